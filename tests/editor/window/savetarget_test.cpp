// The layout window's save writes what its save dialog asked about, as the
// write finds it under layout.dbf's lock: a layout made a SAMPLE, or a name
// another workstation took, since the dialog asked is refused with nothing
// written, and the window keeps its changes.
#include "fixture.h"

#include "support/layoutsession.h"

namespace {

struct SAVEMEANWHILE {
    const char* NAME;
    const char* SAVEAS;
    std::function<void()> CHANGE;   // another workstation, once the dialog has answered
    QString TOLD;
};

// The window holds "Friday" (record 1) and saves over "Saturday" (record 2),
// which the dialog asked about, or under a new name; meanwhile another
// workstation changes layout.dbf.
TEST_F(BingoTest, ASaveOfALayoutChangedElsewhereSinceTheDialogAskedWritesNothing)
{
    auto changeSaturday = [](const DBSERVER::FIELDVALUES& values) {
        LAYOUTS other(std::nullopt, true, false);
        ASSERT_TRUE(other.GOTO(2));
        ASSERT_TRUE(other.RLOCK());
        ASSERT_TRUE(other.PUTRECORD(values));
        other.CLOSE();
    };
    const SAVEMEANWHILE cases[] = {
        {"made a SAMPLE", "Saturday", [&] { changeSaturday({{QStringLiteral("XSIZ"), SAMPLE_LAYOUT_XSIZ}}); },
         QStringLiteral("SAMPLE layout can not be overwritten.")},
        {"renamed", "saturday", [&] { changeSaturday({{QStringLiteral("LODE"), QStringLiteral("Sunday")}}); },
         QStringLiteral("The layout \"saturday\" that was to be overwritten has been renamed or deleted since the "
                        "name was checked (at another workstation or in another window). Nothing was written; save "
                        "again to choose a name.")},
        {"a new name taken", "Sunday",
         [&] {
             LAYOUTS other(std::nullopt, true, false);
             ASSERT_TRUE(other.APPEND());
             ASSERT_TRUE(other.PUTRECORD({{QStringLiteral("FOID"), QStringLiteral("BI50")},
                                          {QStringLiteral("LODE"), QStringLiteral("SUNDAY")}}));
             other.CLOSE();
         },
         QStringLiteral("Another layout has been given the name \"Sunday\" since the name was checked (saved or "
                        "renamed at another workstation or in another window). It was not written over, and nothing "
                        "was written; save again to be asked whether to overwrite it.")},
    };
    for (const SAVEMEANWHILE& c : cases) {
        SCOPED_TRACE(c.NAME);
        StoreFridayAnew();
        StoreLayout("BI50", "Saturday", FiveKindSpecs(), FiveKindTexts());
        Choose(1, "BI50", "Friday");
        BINGO* w = Open("OPENBINGOCUSTOM");
        ASSERT_NE(w, nullptr);
        ASSERT_FALSE(w->LVIEWONLY());
        w->EDITLAYOUT();
        Drag(w, {60, 45}, {70, 55});
        ASSERT_TRUE(w->LCHANGE());
        const QString caption = w->CAPTION();
        SaveAs(c.SAVEAS);
        QByteArray left;
        meanwhile = [&] {
            c.CHANGE();
            left = FileBytes(P("layout.dbf")) + FileBytes(P("layout.dbt"));
        };
        GuiTest::ClearBoxes();
        errors.clear();
        EXPECT_FALSE(w->SAVE());
        meanwhile = nullptr;
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Layout not saved"));
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, c.TOLD);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        // Nothing written; the window keeps its changes.
        ASSERT_FALSE(left.isEmpty());
        EXPECT_EQ(FileBytes(P("layout.dbf")) + FileBytes(P("layout.dbt")), left);
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_EQ(w->CAPTION(), caption);
        // Saved again, it is asked about what is there now, and writes.
        if (QByteArray(c.NAME) != "made a SAMPLE") {
            GuiTest::ClearBoxes();
            EXPECT_TRUE(w->SAVE());
            EXPECT_TRUE(GuiTest::Boxes().isEmpty());
            EXPECT_FALSE(w->LCHANGE());
        }
        LayoutTesting::MarkUnchanged(w);
        ASSERT_TRUE(w->CLOSEWINDOW());
        if (BINGO* chooserAgain = Window()) {
            LayoutTesting::MarkUnchanged(chooserAgain);
            shell->LQUITING = true;
            chooserAgain->CLOSEWINDOW();
            shell->LQUITING = false;
        }
    }
}

} // namespace
