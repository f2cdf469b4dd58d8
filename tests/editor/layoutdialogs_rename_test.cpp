// The layout chooser's "Rename selected layout" dialog from the keyboard:
// Return in the name field presses "&OK", as it does in the other name
// dialogs, with the same checks as a click. A name is accepted only against
// the names of layout.dbf as read: when they cannot be read, the rename is
// refused and told.
#include "fixture.h"

#include "support/input.h"
#include "support/iofaults.h"

#include <functional>
#include <memory>

namespace {

class RenameReturnTest : public LayoutDialogsTest {
protected:
    std::unique_ptr<SELECTLAYOUT> Open(const char* format, const char* layout)
    {
        SELECTLAYOUTINPUT in;
        in.FORMAT = QLatin1String(format);
        in.CAPTION = QStringLiteral("Select a bingo card");
        in.LAYOUT = QLatin1String(layout);
        return std::make_unique<SELECTLAYOUT>(nullptr, in);
    }
};

TEST_F(RenameReturnTest, ReturnInTheNameFieldPressesOk)
{
    const struct {
        const char* typed;
        bool renamed;
        int boxes;
    } cases[] = {
        {"Evening game", true, 0},
        {"apple", false, 1},   // another layout's name: refused, then cancelled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        StandardFormats();
        Layouts({Layout("Bingo", "BI10", 0, "20260102", "09:00:00"), Layout("apple", "BI10", 0, "", "")});
        GuiTest::ClearBoxes();
        bool stayedOpen = false;
        OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
            Type(d, QString::fromLatin1(c.typed));
            CONTROL* edit = d->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
            ASSERT_NE(edit, nullptr);
            PressReturn(edit);
            stayedOpen = d->RESULT() != 1;
            if (stayedOpen)
                Click(d, "PUSHBUTTON2");
        });
        auto dlg = Open("BI10", "Bingo");
        ASSERT_EQ(List(dlg.get(), "LISTBOX1")->CURRENTITEM(), QStringLiteral("Bingo"));
        Click(dlg.get(), "PUSHBUTTON2");
        EXPECT_EQ(stayedOpen, !c.renamed);
        EXPECT_EQ(dlg->LRNMDEL, c.renamed);
        EXPECT_EQ(GuiTest::Boxes().size(), c.boxes);
        EXPECT_TRUE(LayoutNames("BI10").contains(QLatin1String(c.typed)));
        EXPECT_EQ(LayoutNames("BI10").contains(QStringLiteral("Bingo")), !c.renamed);
    }
}

// layout.dbf cannot be read when OK is pressed (its open, or its opening
// lock, fails): the typed name, another layout's, cannot be checked, so the
// rename is refused with the file and the cause, and nothing is written.
TEST_F(RenameReturnTest, ANameListThatCannotBeReadRefusesTheRename)
{
    const struct {
        const char* NAME;
        std::function<std::shared_ptr<void>()> FAULT;
    } cases[] = {
        {"layout.dbf cannot be opened",
         [] { return std::make_shared<iofaults::FailingLookup>("layout.dbf", iofaults::OPEN); }},
        {"layout.dbf cannot take its opening lock",
         [] { return std::make_shared<iofaults::FailingLock>("layout.dbf", 3000000000LL); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        StandardFormats();
        Layouts({Layout("Bingo", "BI10", 0, "20260102", "09:00:00"), Layout("apple", "BI10", 0, "", "")});
        const QByteArray before = FileBytes(P("layout.dbf"));
        GuiTest::ClearBoxes();
        bool stayedOpen = false;
        OnDialog(QStringLiteral("DlgRenameLayout"), [&](DIALOGWINDOW* d) {
            Type(d, QStringLiteral("apple"));
            {
                const std::shared_ptr<void> fault = c.FAULT();
                Click(d, "PUSHBUTTON1");
            }
            stayedOpen = d->RESULT() != 1;
            if (stayedOpen)
                Click(d, "PUSHBUTTON2");
        });
        auto dlg = Open("BI10", "Bingo");
        Click(dlg.get(), "PUSHBUTTON2");
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(dlg->LRNMDEL);
        QStringList told;
        for (const auto& box : GuiTest::Boxes())
            if (box.TITLE == QStringLiteral("Layout not renamed"))
                told << box.TEXT;
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("layout.dbf could not be read"))) << told[0].toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("Input/output error"))) << told[0].toStdString();
        EXPECT_EQ(LayoutNames("BI10"), QStringList({"Bingo", "apple"}));
        EXPECT_EQ(FileBytes(P("layout.dbf")), before);
    }
}

} // namespace
