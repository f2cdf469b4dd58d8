// The chooser's Rename and Delete decide under the layout's record lock,
// and never take a record they could not read for "no such layout": a
// SAMPLE guard, a list or a re-read that meets such a record refuses with
// the file and the cause; a layout made a SAMPLE, renamed or deleted by
// another workstation since the list was read is left as it is, and told.
#include "fixture.h"

#include "editor/damagedlayouts.h"
#include "support/dbfbytes.h"
#include "support/iofaults.h"

#include <QFile>

namespace {


class ChooserReadTest : public LayoutDialogsTest {
protected:
    // "Bingo" is record 2, the SAMPLE "Sample 1" record 3.
    void FiveLayouts()
    {
        StandardFormats();
        Layouts({Layout("Bingo 2", "BI10"), Layout("Bingo", "BI10"), Layout("Sample 1", "BI10", -1),
                 Layout("Legal one", "BI11"), Layout("apple", "BI10")});
    }
    std::unique_ptr<SELECTLAYOUT> OpenOn(const char* layout)
    {
        SELECTLAYOUTINPUT in;
        in.FORMAT = QStringLiteral("BI10");
        in.LAYOUT = QLatin1String(layout);
        return std::make_unique<SELECTLAYOUT>(nullptr, in);
    }
    // The boxes shown, as "title|text".
    static QStringList Shown()
    {
        QStringList out;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            out << b.TITLE + QLatin1Char('|') + b.TEXT;
        return out;
    }
    QByteArray TableBytes() { return FileBytes(P("layout.dbf")) + FileBytes(P("layout.dbt")); }
};

struct CHOOSERACTION {
    const char* BUTTON;
    bool DELETING;
    const char* TITLE;   // the refusal's title
};
const CHOOSERACTION kChooserActions[] = {
    {"PUSHBUTTON2", false, "Layout not renamed"},
    {"PUSHBUTTON3", true, "Layout not deleted"},
};

// The SAMPLE guard cannot read the record of the layout selected (a SAMPLE):
// whether it is one cannot be told, so nothing is asked and nothing changes.
TEST_F(ChooserReadTest, TheSampleGuardThatCannotReadTheLayoutRefuses)
{
    for (const CHOOSERACTION& a : kChooserActions) {
        SCOPED_TRACE(a.BUTTON);
        FreshFolder(QLatin1String(a.BUTTON));
        FiveLayouts();
        const RECORDREAD flagged = FlagRecordForFileRead(P("layout.dbf"), 3);
        const off_t at = off_t(flagged.OFFSET);
        const size_t length = size_t(flagged.LENGTH);
        ASSERT_GT(length, 0U);
        auto dlg = OpenOn("Sample 1");
        ASSERT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QStringLiteral("Sample 1"));
        const QByteArray before = TableBytes();
        GuiTest::ClearBoxes();
        bool renameAsked = false;
        OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
            renameAsked = true;
            Type(d, QStringLiteral("Renamed"));
            Click(d, "PUSHBUTTON1");
        });
        GuiTest::QueueBoxReply(BOXREPLYOK);   // were the delete asked
        {
            const iofaults::FailingRead fails("layout.dbf", length, at);
            Click(dlg.get(), a.BUTTON);
            ASSERT_GT(fails.failed(), 0) << "the record was never read: the test proves nothing";
        }
        EXPECT_FALSE(renameAsked);
        const QStringList shown = Shown();
        ASSERT_EQ(shown.size(), 1) << shown.join(" || ").toStdString();
        EXPECT_TRUE(shown[0].startsWith(QLatin1String(a.TITLE) + QLatin1Char('|'))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("is a SAMPLE cannot be told"))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("Input/output error"))) << shown[0].toStdString();
        EXPECT_FALSE(dlg->LRNMDEL);
        EXPECT_EQ(TableBytes(), before);
    }
}

// Every read of the layout's record failed in turn, one in each run: the
// rename or delete either changes the layout selected or tells why not,
// with the cause; never nothing changed and nothing told, and no other
// layout changed. One of the reads is the re-read under the record's lock.
TEST_F(ChooserReadTest, AReadOfTheLayoutFailedInTurnChangesItOrTellsWhyNot)
{
    for (const CHOOSERACTION& a : kChooserActions) {
        SCOPED_TRACE(a.BUTTON);
        bool reReadFailed = false;
        bool doneAtLast = false;
        for (int nth = 1; nth <= 40 && !doneAtLast; ++nth) {
            SCOPED_TRACE(nth);
            FreshFolder(QStringLiteral("%1_%2").arg(QLatin1String(a.BUTTON)).arg(nth));
            FiveLayouts();
            const RECORDREAD flagged = FlagRecordForFileRead(P("layout.dbf"), 2);
            const off_t at = off_t(flagged.OFFSET);
            const size_t length = size_t(flagged.LENGTH);
            ASSERT_GT(length, 0U);
            auto dlg = OpenOn("Bingo");
            ASSERT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QStringLiteral("Bingo"));
            GuiTest::ClearBoxes();
            errors.clear();
            OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
                Type(d, QStringLiteral("Renamed"));
                Click(d, "PUSHBUTTON1");
                if (d->RESULT() != 1)
                    Click(d, "PUSHBUTTON2");   // refused: give up
            });
            GuiTest::QueueBoxReply(BOXREPLYOK);   // the delete question
            int failed = 0;
            {
                const iofaults::FailingRead fails("layout.dbf", length, at, nth);
                Click(dlg.get(), a.BUTTON);
                failed = fails.failed();
            }
            const QStringList names = LayoutNames("BI10");
            const bool changed = a.DELETING ? !names.contains(QStringLiteral("Bingo"))
                                            : names.contains(QStringLiteral("Renamed"));
            QStringList told;
            for (const QString& s : Shown())
                if (s.startsWith(QLatin1String(a.TITLE) + QLatin1Char('|')))
                    told << s;
            for (const char* other : {"Bingo 2", "Sample 1", "apple"})
                EXPECT_TRUE(names.contains(QLatin1String(other))) << other;
            if (failed == 0) {
                // Past the last read: the change is made, nothing told.
                EXPECT_TRUE(changed);
                EXPECT_TRUE(told.isEmpty()) << told.join(" || ").toStdString();
                doneAtLast = true;
                continue;
            }
            EXPECT_EQ(dlg->LRNMDEL, changed);
            if (!changed) {
                ASSERT_EQ(told.size(), 1) << "nothing changed and nothing told";
                EXPECT_TRUE(told[0].contains(QStringLiteral("Input/output error"))) << told[0].toStdString();
                reReadFailed = reReadFailed || told[0].contains(QStringLiteral("is still the layout selected"));
            }
        }
        EXPECT_TRUE(doneAtLast) << "the reads of the record never ran out";
        EXPECT_TRUE(reReadFailed) << "no run failed the re-read under the lock";
    }
}

// Another workstation changes the layout selected while the user answers
// the chooser (the delete question, the rename dialog): made a SAMPLE, it is
// refused under its lock as a SAMPLE is; renamed or deleted, the chooser
// says so; either way nothing is written.
TEST_F(ChooserReadTest, ALayoutChangedElsewhereMeanwhileIsLeftAsItIs)
{
    const struct {
        const char* NAME;
        DBSERVER::FIELDVALUES VALUES;   // written into record 2 ("Bingo")
        bool DELETED;
        const char* TITLE;              // "" : the action's own refusal title
        const char* TEXT;               // a part of the text told
    } cases[] = {
        {"made a SAMPLE", {{QStringLiteral("XSIZ"), SAMPLE_LAYOUT_XSIZ}}, false, "This action is not permitted",
         "This SAMPLE layout can not be"},
        {"renamed", {{QStringLiteral("LODE"), QStringLiteral("Bingo 3")}}, false, "",
         "has been renamed or deleted at another workstation"},
        {"deleted", {}, true, "", "has been renamed or deleted at another workstation"},
    };
    for (const auto& c : cases) {
        for (const CHOOSERACTION& a : kChooserActions) {
            SCOPED_TRACE(std::string(c.NAME) + " " + a.BUTTON);
            FreshFolder(QStringLiteral("%1_%2").arg(QLatin1String(c.NAME)).arg(QLatin1String(a.BUTTON)).replace(
                QLatin1Char(' '), QLatin1Char('_')));
            FiveLayouts();
            QByteArray leftElsewhere;
            auto elsewhere = [&] {
                LAYOUTS other(std::nullopt, true, false);
                ASSERT_TRUE(other.GOTO(2));
                ASSERT_TRUE(other.RLOCK());
                if (c.DELETED) {
                    ASSERT_TRUE(other.DELETE());
                }
                ASSERT_TRUE(other.PUTRECORD(c.VALUES));
                other.CLOSE();
                leftElsewhere = TableBytes();
            };
            GuiTest::ClearBoxes();
            OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
                elsewhere();
                Type(d, QStringLiteral("Renamed"));
                Click(d, "PUSHBUTTON1");
            });
            GuiTest::SetBoxHandler([&](const GuiTest::BoxRecord& b) {
                if (b.TITLE == QStringLiteral("Delete selected item."))
                    elsewhere();
            });
            GuiTest::QueueBoxReply(BOXREPLYOK);   // the delete question
            auto dlg = OpenOn("Bingo");
            Click(dlg.get(), a.BUTTON);
            GuiTest::SetBoxHandler({});
            ASSERT_FALSE(leftElsewhere.isEmpty());
            EXPECT_EQ(TableBytes(), leftElsewhere);
            const QStringList shown = Shown();
            ASSERT_FALSE(shown.isEmpty());
            const QString title = *c.TITLE ? QLatin1String(c.TITLE) : QLatin1String(a.TITLE);
            EXPECT_TRUE(shown.last().startsWith(title + QLatin1Char('|'))) << shown.last().toStdString();
            EXPECT_TRUE(shown.last().contains(QLatin1String(c.TEXT))) << shown.last().toStdString();
            EXPECT_FALSE(dlg->LRNMDEL);
            EXPECT_FALSE(LayoutNames("BI10").contains(QStringLiteral("Renamed")));
        }
    }
}

// Another workstation saves a layout under the new name while the rename
// waits for layout.dbf's writer lock (the rename dialog had found the name
// free): the rename looks for the name again under the lock and refuses,
// writing nothing; one layout of the name.
TEST_F(ChooserReadTest, ANameSavedElsewhereWhileTheRenameWaitsIsNotTakenTwice)
{
    FiveLayouts();
    WorkstationAtItsLock other;
    bool started = false;
    OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
        Type(d, QStringLiteral("Evening"));
        Click(d, "PUSHBUTTON1");
        // The name was checked: the other workstation's save is under way.
        started = d->RESULT() == 1 && other.Start([] { return SaveLayoutRecord("EVENING", 0, "theirs").isEmpty(); });
    });
    bool waited = false;
    DbSetTestHook([&](const char* point) {
        if (std::string(point) == "lock:waiting" && !waited) {
            waited = true;
            other.LetGo();
        }
    });
    GuiTest::ClearBoxes();
    auto dlg = OpenOn("Bingo");
    Click(dlg.get(), "PUSHBUTTON2");
    DbSetTestHook(nullptr);
    ASSERT_TRUE(started);
    EXPECT_TRUE(other.Finish());
    EXPECT_TRUE(waited);
    const QStringList shown = Shown();
    ASSERT_EQ(shown.size(), 1) << shown.join(" || ").toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Layout not renamed|Another layout has been given the name \"Evening\" since the "
                                       "name was checked (saved or renamed at another workstation); the layout keeps "
                                       "its name."));
    EXPECT_FALSE(dlg->LRNMDEL);
    EXPECT_EQ(LayoutNames(), QStringList({"Bingo 2", "Bingo", "Sample 1", "Legal one", "apple", "EVENING"}));
}

} // namespace
