// The layout chooser's "Rename selected layout" dialog from the keyboard:
// Return in the name field presses "&OK", as it does in the other name
// dialogs, with the same checks as a click.
#include "fixture.h"

#include "support/input.h"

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

} // namespace
