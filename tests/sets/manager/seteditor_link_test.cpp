// "Bingo &Set Manager" of the main window opens the set editor, which asks
// for its set with the set manager, names a copy with DLGNEWCOPY and prints
// its listing: all three as the program plugs them in.
#include "render/rich_field.h"
#include "shell/shellwindow.h"
#include "support/seams.h"
#include "fixture.h"

#include "sets/setedit.h"

#include <QProcess>

class SetEditorLinkTest : public SetManagerTest {
protected:
    void SetUp() override
    {
        SetManagerTest::SetUp();
        TESTSEAMS::SET(BINGOSET::LISTINGPRINTER()) = SetListingPrinter();
        ShowShellWithSetEditor();
    }
    void OpenSetManagerItem() { shell->DISPATCHCOMMAND(23959); }
};

TEST_F(SetEditorLinkTest, TheMenuItemOpensTheSetChosenOrAddedInTheSetManager)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    // Cancelled: no set editor, the item stays enabled.
    Script({ClickStep("PUSHBUTTON2")});
    OpenSetManagerItem();
    EXPECT_EQ(shown, QStringList{"Select bingo set"});
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(shell->MENU_()->ISENABLED(23959));

    // The set manager opens on "Numbers (default)"; another set is chosen.
    QString sidAtOpening;
    Script({Manager([&](SELECTSET* d) {
        sidAtOpening = d->SID.trimmed();
        Pick(d, 1);
        Click(d, "PUSHBUTTON1");
    })});
    OpenSetManagerItem();
    EXPECT_EQ(sidAtOpening, "Numbers (default)");
    BINGOSET* w = Editor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CSETN, "Animals");
    EXPECT_FALSE(w->LNEWSET);
    EXPECT_EQ(BoxAt(w->ACOLS, 2).TEXT, "1");
    EXPECT_FALSE(shell->MENU_()->ISENABLED(23959));
    ASSERT_TRUE(w->CLOSEWINDOW());

    // A set added in the set manager opens as a new set.
    Script({Manager([](SELECTSET* d) { Click(d, "PUSHBUTTON5"); }), Name("Words")});
    OpenSetManagerItem();
    w = Editor();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CSETN, "Words");
    EXPECT_TRUE(w->LNEWSET);
    EXPECT_EQ(BoxAt(w->ACOLS, 17).TEXT, "I");
    EXPECT_EQ(BoxAt(w->ACOLS, 18).TEXTSPEC, TextOnlyItemSpec());
}

TEST_F(SetEditorLinkTest, CopyToNewSetAsksForAFreeNameAndPrintItPrintsTheListing)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    Script({ClickStep("PUSHBUTTON1")});
    OpenSetManagerItem();
    BINGOSET* w = Editor();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CSETN, "Numbers (default)");

    // A name in use is refused, the copy cancelled: nothing written.
    const auto before = Tables();
    Script({Refused(" animals ")});
    ASSERT_TRUE(w->RUNCOMMAND("COPYSET"));
    EXPECT_EQ(BoxTitles(), QStringList{"A set with that name already exists."});
    EXPECT_EQ(w->CSETN, "Numbers (default)");
    EXPECT_EQ(Tables(), before);

    Script({Name("Numbers again")});
    ASSERT_TRUE(w->RUNCOMMAND("COPYSET"));
    EXPECT_EQ(w->CSETN, "Numbers again");
    const LOADEDSET copy = GETSET("Numbers again");
    EXPECT_EQ(copy.FOUND, 5);
    EXPECT_EQ(BoxAt(copy.COLUMNS, 80).TEXT, "75");
    EXPECT_EQ(shown.last(), "Name a new set");

    // The listing goes to the main window's printer.
    BoxAt(w->ACOLS, 2).TEXT = "Unsaved";
    shell->OPRINTDEVICE = PRINTINGDEVICE::PDF(root + "listing.pdf");
    ASSERT_TRUE(w->RUNCOMMAND("PRINTIT"));
    ASSERT_TRUE(QFile::exists(root + "listing.pdf"));
    QProcess p;
    p.start("pdftotext", {root + "listing.pdf", "-"});
    if (!p.waitForStarted())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Bingo Set - Numbers again")) << text.toStdString();
    EXPECT_TRUE(text.contains("Unsaved"));   // what the editor holds, saved or not
}
