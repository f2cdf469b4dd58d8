// The layout chooser's rename and delete when layout.dbf cannot be flushed
// to the disk: the change is put back and told not done, and what the box
// says is what the table then holds.
#include "fixture.h"

#include "support/iofaults.h"

namespace {

class ChooserFlushTest : public LayoutDialogsTest {
protected:
    void Prepare(const QString& folder)
    {
        FreshFolder(folder);
        StandardFormats();
        Layouts({Layout("Bingo", "BI10"), Layout("apple", "BI10")});
    }
    // Renames (or deletes) "Bingo" through the chooser; the box shown, if any.
    QString Act(bool deleting, bool* changed)
    {
        GuiTest::ClearBoxes();
        OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
            Type(d, QStringLiteral("Renamed"));
            Click(d, "PUSHBUTTON1");
        });
        SELECTLAYOUTINPUT in;
        in.FORMAT = QStringLiteral("BI10");
        in.LAYOUT = QStringLiteral("Bingo");
        SELECTLAYOUT dlg(nullptr, in);
        if (deleting)
            GuiTest::QueueBoxReply(BOXREPLYOK);
        Click(&dlg, deleting ? "PUSHBUTTON3" : "PUSHBUTTON2");
        *changed = dlg.LRNMDEL;
        QString told;
        for (const auto& box : GuiTest::Boxes())
            if (box.TITLE.startsWith(QStringLiteral("Layout not")))
                told += box.TITLE + QStringLiteral(": ") + box.TEXT;
        return told;
    }
};

} // namespace

// The flush of layout.dbf that would prove the change on the disk fails,
// once (the put-back then reaches the disk) or for good (the change's
// journal stays, and the next opening of the table puts the layout back).
TEST_F(ChooserFlushTest, AChangeWhoseFlushFailsIsPutBackAndToldNotDone)
{
    struct Case {
        bool deleting;
        iofaults::MODE mode;
        const char* told;
    } cases[] = {
        {false, iofaults::MODE::ONCE, "Layout not renamed"},
        {false, iofaults::MODE::FORGOOD, "Layout not renamed"},
        {true, iofaults::MODE::ONCE, "Layout not deleted"},
        {true, iofaults::MODE::FORGOOD, "Layout not deleted"},
    };
    const iofaults::PICK flush{"flush", "layout.dbf", 1};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.told) + (c.mode == iofaults::MODE::ONCE ? " once" : " for good"));
        // A clean run changes the layout and flushes layout.dbf.
        Prepare(QStringLiteral("clean%1").arg(++n));
        {
            const iofaults::IOFAULTS count(root, 0, iofaults::MODE::ONCE);
            bool changed = false;
            ASSERT_TRUE(Act(c.deleting, &changed).isEmpty());
            ASSERT_TRUE(changed);
            ASSERT_GT(iofaults::Find(count.log(), flush), 0) << "a clean run makes no " << iofaults::Describe(flush);
        }

        // The same change with that flush failing.
        Prepare(QStringLiteral("fail%1").arg(n));
        bool changed = true;
        QString told;
        {
            const iofaults::PICKEDFAULT fail(root, flush, c.mode);
            told = Act(c.deleting, &changed);
            ASSERT_TRUE(fail.met()) << fail.told();
        }
        EXPECT_TRUE(told.startsWith(QLatin1String(c.told))) << told.toStdString();
        // A put-back that could not be flushed either is left to the next opening, and said so.
        // (A disk failing for good fails every later call too: the text then
        // names the last of them, in layout.dbf.)
        if (c.mode == iofaults::MODE::FORGOOD) {
            // (The rename is a change of its own, which says it in its words.)
            EXPECT_TRUE(told.contains(QStringLiteral("until its next opening"))
                        || told.contains(QStringLiteral("the next opening of its tables puts it back whole")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("layout.dbf: "))) << told.toStdString();
        } else {
            EXPECT_TRUE(told.contains(QStringLiteral("cannot flush to the disk"))) << told.toStdString();
        }
        EXPECT_FALSE(changed);
        // Told not done, and not done: a sound opening finds "Bingo" as it was.
        EXPECT_EQ(LayoutNames("BI10"), QStringList({"Bingo", "apple"})) << told.toStdString();
        EXPECT_FALSE(Has(QStringLiteral("layout.dbf.cvdunit")));
    }
}
