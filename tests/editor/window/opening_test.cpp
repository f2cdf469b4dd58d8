// Opening a layout window from the Selection commands and the recent list,
// cancelling the chooser, and a format that formats.dbf lacks.
#include "editor/dialogseam.h"
#include "support/seams.h"
#include "fixture.h"
#include "support/capture.h"

#include "shell/core/recent.h"
#include "shell/core/shelldefs.h"
#include "support/capture.h"
#include "support/layoutsession.h"
#include "editor/damagedlayouts.h"
#include "sets/core/fixture.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>

#include <functional>

namespace {

struct SELECTIONCASE {
    const char* COMMAND;
    const char* FORMAT;
    QString FAMILY;
    int GRIDS;
    bool CHANGED;
};

TEST_F(BingoTest, EachSelectionCommandOpensANewLayoutWithItsDefaultCardGrids)
{
    const SELECTIONCASE cases[] = {
        {"OPENBINGO1", "BI10", QStringLiteral("BI1"), 1, true},
        {"OPENBINGO2", "BI20", QStringLiteral("BI2"), 2, true},
        {"OPENBINGOCUSTOM", "BI50", QStringLiteral("BI5"), 0, false},
    };
    for (const SELECTIONCASE& c : cases) {
        SCOPED_TRACE(c.COMMAND);
        chooserAsked.clear();
        Choose(1, c.FORMAT, "");
        BINGO* w = Open(c.COMMAND);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(chooserAsked.value(0).endsWith(QLatin1Char('/') + c.FAMILY));
        EXPECT_EQ(w->CFORMAT(), QString::fromLatin1(c.FORMAT));
        EXPECT_EQ(w->NMODE(), 1);
        EXPECT_EQ(w->__GETNUMBOARDS(), c.GRIDS);
        EXPECT_EQ(w->LCHANGE(), c.CHANGED);
        EXPECT_EQ(StatusMode(), QStringLiteral("SELECT MODE - Click '?' for options"));
        for (int item : {cmd::OPENBINGO1, cmd::OPENBINGO2, cmd::OPENBINGO3, cmd::OPENBINGOCUSTOM})
            EXPECT_FALSE(shell->MENU_()->ISENABLED(item)) << item;
        EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(13121));
        EXPECT_TRUE(shell->GETTOOLBAR()->ISENABLED(13119));
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;   // no chooser comes back
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
        for (int item : {cmd::OPENBINGO1, cmd::OPENBINGO2, cmd::OPENBINGO3, cmd::OPENBINGOCUSTOM})
            EXPECT_TRUE(shell->MENU_()->ISENABLED(item)) << item;
        EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    }
}

// What the window's print said (here: its print dialog cancelled) goes
// with the window; the next window does not find it in the status bar.
// The layout's set is read (a window whose set could not be read offers
// no print dialog).
TEST_F(BingoTest, WhatItsPrintSaidGoesWithTheWindow)
{
    MakeTable(P("bsets.dbf"), BsetsStructure(), NumbersSetRecords(QStringLiteral("10-1370000Arial")));
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    GuiTest::ClearBoxes();
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) { d->ENDDIALOG(2); });
    w->PRINTIT();
    GuiTest::SetModalHandler({});
    ASSERT_EQ(shell->GETSTATUSBAR()->MESSAGE(), "Printing cancelled: nothing was printed.");
    LayoutTesting::MarkUnchanged(w);
    shell->LQUITING = true;   // no chooser comes back
    ASSERT_TRUE(w->CLOSEWINDOW());
    shell->LQUITING = false;
    EXPECT_EQ(shell->GETSTATUSBAR()->MESSAGE(), "");
}

TEST_F(BingoTest, TheDefaultGridOfA1OnLayoutStandsWhereTheFormatPutsIt)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    const LAYOUTSLOTS::ENTRY& e = w->SLOTS().AT(1);
    EXPECT_EQ(e.SPEC.GEOMETRY(), (CANVASBOX{90, 107, 433, 522}));
    ASSERT_NE(w->CONTROLOF(1), nullptr);
    EXPECT_EQ(w->CONTROLOF(1)->ORIGIN(), QPoint(90, 107));
    EXPECT_EQ(w->CAPTION(), QStringLiteral("Bingo 1-on portrait  -  "));
}

TEST_F(BingoTest, CancellingTheChooserOpensNoWindowAndLeavesTheSelectionItemsEnabled)
{
    Choose(0, "", "");
    EXPECT_EQ(Open("OPENBINGO1"), nullptr);
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(shell->MENU_()->ISENABLED(cmd::OPENBINGO1));
    EXPECT_TRUE(shell->MENU_()->ISENABLED(cmd::OPENBINGOCUSTOM));
}

// A damaged layouts table is told once, in one box and one entry of
// RTERROR.LOG, when a layout window opens with its chooser, though the
// window, the chooser's format and layout lists and the recent list each open
// the table anew; the next opening tells it again.
TEST_F(BingoTest, ADamagedLayoutsTableIsToldOncePerOpening)
{
    for (const LAYOUTSTABLEDAMAGE& d : kLayoutsTableDamages) {
        SCOPED_TRACE(d.NAME);
        StoreFridayAnew();
        d.DO(root + QLatin1Char('/'));
        // The chooser itself, cancelled.
        TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = TESTSEAMS::DEFAULTOF(LayoutDialogSeam()).CHOOSE;
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            errors.clear();
            GuiTest::ClearBoxes();
            const int logged = ErrorLogEntries(root + QLatin1Char('/'));
            EXPECT_EQ(Open("OPENBINGO1"), nullptr);
            QStringList told = errors;
            for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
                told << b.TITLE + QLatin1Char('|') + b.TEXT;
            ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
            EXPECT_TRUE(told[0].contains(QStringLiteral("layout.db"))) << told[0].toStdString();
            EXPECT_EQ(ErrorLogEntries(root + QLatin1Char('/')) - logged, 1);
        }
    }
}

// A layout.dbt that holds no stored texts of the layout: garbled throughout
// (its texts read as random characters), or cut back so that every text of
// the layout points past its end. Each is told in one box naming the file
// and the layout at each opening of the layout, however often the texts are
// read while the window is open.
TEST_F(BingoTest, ALayoutMemoFileHoldingNoStoredTextsIsToldOncePerOpening)
{
    struct DAMAGE {
        const char* NAME;
        std::function<void()> DO;
        QStringList SAYS;
    };
    const DAMAGE damages[] = {
        {"garbled throughout",
         [&] {
             QFile f(P("layout.dbt"));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray bytes(int(f.size()), '\0');
             quint32 x = 2463534242u;
             for (char& c : bytes) {
                 x ^= x << 13;
                 x ^= x >> 17;
                 x ^= x << 5;
                 c = char(x & 0xFF);
             }
             f.write(bytes);
         },
         {"lack the end mark of a stored text"}},
        {"every text past the end",
         [&] {
             QFile f(P("layout.dbt"));
             ASSERT_TRUE(f.resize(512));
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const char next[4] = {1, 0, 0, 0};
             f.write(next, 4);
         },
         {"Slot 1: its field OT1 cannot be read, so it reads as empty", "the memo field OT1 of record 1",
          "points past the end of the memo file"}},
    };
    for (const DAMAGE& d : damages) {
        SCOPED_TRACE(d.NAME);
        StoreFridayAnew();
        d.DO();
        for (int opening = 1; opening <= 2; ++opening) {
            errors.clear();
            GuiTest::ClearBoxes();
            const int logged = ErrorLogEntries(root + QLatin1Char('/'), QStringLiteral("layout.dbt"));
            Choose(1, "BI50", "Friday");
            BINGO* w = Open("OPENBINGOCUSTOM");
            ASSERT_NE(w, nullptr);
            w->EDITLAYOUT();
            w->FORMVIEW();
            (void)CaptureWindow(w);
            QStringList told;
            for (const QString& e : errors)
                if (e.contains(QStringLiteral("layout.dbt")))
                    told << e;
            for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
                if (b.TEXT.contains(QStringLiteral("layout.dbt")))
                    told << b.TEXT;
            ASSERT_EQ(told.size(), 1) << opening << ": " << errors.join(" | ").toStdString();
            EXPECT_TRUE(told[0].contains(QStringLiteral("layout \"Friday\" of format BI50"))) << told[0].toStdString();
            for (const QString& says : d.SAYS)
                EXPECT_TRUE(told[0].contains(says)) << told[0].toStdString();
            EXPECT_EQ(ErrorLogEntries(root + QLatin1Char('/'), QStringLiteral("layout.dbt")) - logged, 1);
            LayoutTesting::MarkUnchanged(w);
            shell->LQUITING = true;   // no chooser comes back
            ASSERT_TRUE(w->CLOSEWINDOW());
            shell->LQUITING = false;
        }
    }
}

// A layout.dbt cut back to its header (512 bytes, its count of blocks kept)
// or into its header (100 bytes): every text of the layout lies past the end
// of the file. Each opening of the layout tells it in one box, and writes one
// entry to RTERROR.LOG, naming the file and the layout.
TEST_F(BingoTest, ALayoutMemoFileCutToItsHeaderIsToldOncePerOpening)
{
    for (const qint64 size : {512, 100}) {
        SCOPED_TRACE(size);
        StoreFridayAnew();
        MakeTable(P("bsets.dbf"), BsetsStructure(), SetRecords("Numbers (default)"));
        ASSERT_TRUE(QFile::resize(P("layout.dbt"), size));
        const QByteArray cut = FileBytes(P("layout.dbt"));
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            errors.clear();
            GuiTest::ClearBoxes();
            const int logged = ErrorLogEntries(root + QLatin1Char('/'));
            const int loggedMemo = ErrorLogEntries(root + QLatin1Char('/'), QStringLiteral("layout.dbt"));
            Choose(1, "BI50", "Friday");
            BINGO* w = Open("OPENBINGOCUSTOM");
            ASSERT_NE(w, nullptr);
            QStringList told = errors;
            for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
                told << b.TITLE + QLatin1Char('|') + b.TEXT;
            EXPECT_EQ(ErrorLogEntries(root + QLatin1Char('/')) - logged, 1) << FileBytes(P("RTERROR.LOG")).toStdString();
            EXPECT_EQ(ErrorLogEntries(root + QLatin1Char('/'), QStringLiteral("layout.dbt")) - loggedMemo, 1);
            ASSERT_EQ(told.size(), 1) << told.join(" || ").toStdString();
            EXPECT_TRUE(told[0].startsWith(QStringLiteral("Damaged table|layout.dbf, layout \"Friday\" of format BI50:\n"
                                                         "The memo file layout.dbt is damaged: its header gives block 5 "
                                                         "as the next free one")))
                << told[0].toStdString();
            for (int slot : {1, 2, 3, 5})
                EXPECT_TRUE(told[0].contains(QStringLiteral("Slot %1: its field OT%1 cannot be read, so it reads as empty").arg(slot)))
                    << told[0].toStdString();
            // The texts past the end read as empty; the file keeps its bytes.
            EXPECT_TRUE(w->SLOTS().AT(1).TEXT.isEmpty());
            EXPECT_EQ(FileBytes(P("layout.dbt")), cut);
            LayoutTesting::MarkUnchanged(w);
            shell->LQUITING = true;   // no chooser comes back
            ASSERT_TRUE(w->CLOSEWINDOW());
            shell->LQUITING = false;
        }
    }
}

TEST_F(BingoTest, ClosingAWindowBringsBackTheChooserOfItsFamilyUntilItIsCancelled)
{
    Choose(1, "BI20", "");
    answers.append({0, QString(), QString(), false});
    BINGO* w = Open("OPENBINGO2");
    ASSERT_NE(w, nullptr);
    LayoutTesting::MarkUnchanged(w);
    chooserAsked.clear();
    ASSERT_TRUE(w->CLOSEWINDOW());
    EXPECT_EQ(chooserAsked, QStringList{QStringLiteral("BI20/BI2")});
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
}

TEST_F(BingoTest, ARecentSelectionOpensItsLayoutWithoutTheChooserInPreviewMode)
{
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
    TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = TESTSEAMS::DEFAULTOF(LayoutDialogSeam()).CHOOSE;
    ARECENT = {RECENTSLOT{QStringLiteral("BI50"), QStringLiteral("Friday").leftJustified(40)}};
    shell->OPENITEM(1);
    BINGO* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->NKEY(), 1);
    EXPECT_EQ(w->NMODE(), 4);
    EXPECT_EQ(w->CAPTION(), QStringLiteral("Bingo Card  -  Friday"));
    EXPECT_EQ(StatusMode(), QStringLiteral("PREVIEW MODE - Click '?' for options"));
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(BINGO::CLASTLAYOUT(), QStringLiteral("Friday").leftJustified(40));
    for (int n = 1; n <= 5; ++n) {
        ASSERT_NE(w->CONTROLOF(n), nullptr) << n;
        EXPECT_FALSE(w->CONTROLOF(n)->ISVISIBLE()) << n;
    }
}

TEST_F(BingoTest, AFormatMissingFromFormatsOpensViewOnlyWithAMessage)
{
    StoreLayout("BI59", "Gone", FiveKindSpecs(), FiveKindTexts());
    Choose(1, "BI59", "Gone");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->CFORMAT().isEmpty());
    EXPECT_TRUE(w->LVIEWONLY());
    ASSERT_FALSE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, QStringLiteral("Sheet format not found"));
    EXPECT_FALSE(shell->GETTOOLBAR()->ISENABLED(13115));
    // Pressing and dragging on a canvas without a form divides by nothing.
    Drag(w, {10, 10}, {40, 40});
    EXPECT_FALSE(w->SAVE());
    // A print asked of it names the format it lacks.
    GuiTest::ClearBoxes();
    w->PRINTIT();
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Cannot print");
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "The sheet format BI59 is not in formats.dbf, so nothing is printed.");
}

// Layouts whose sheet format formats.dbf lacks cannot be listed under any
// format: the chooser of their family tells how many and under which format,
// once at each of its openings; a family without such layouts tells nothing.
TEST_F(BingoTest, TheChooserTellsTheLayoutsOfItsFamilyWhoseFormatIsMissing)
{
    StoreLayout("BI59", "Gone", FiveKindSpecs(), FiveKindTexts());
    StoreLayout("BI50", "Kept", FiveKindSpecs(), FiveKindTexts());
    StoreLayout("BI59", "Old", FiveKindSpecs(), FiveKindTexts());
    TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = TESTSEAMS::DEFAULTOF(LayoutDialogSeam()).CHOOSE;
    auto told = [] {
        QStringList texts;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            if (b.TITLE == QStringLiteral("Sheet format not found"))
                texts << b.TEXT;
        return texts;
    };
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        GuiTest::ClearBoxes();
        EXPECT_EQ(Open("OPENBINGOCUSTOM"), nullptr);
        const QStringList texts = told();
        ASSERT_EQ(texts.size(), 1);
        EXPECT_TRUE(texts[0].startsWith("layout.dbf holds 2 layouts whose sheet format is not in formats.dbf"))
            << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains("format BI59: \"Gone\", \"Old\"")) << texts[0].toStdString();
        EXPECT_FALSE(texts[0].contains("Kept")) << texts[0].toStdString();
    }
    GuiTest::ClearBoxes();
    EXPECT_EQ(Open("OPENBINGO1"), nullptr);
    EXPECT_TRUE(told().isEmpty()) << told().join(" | ").toStdString();
}

// Layouts whose sheet format lies in no family of the chooser ("BIZZ", a
// blank format) are listed by no chooser: every chooser counts them with
// the layouts whose format is missing, at each of its openings.
TEST_F(BingoTest, EveryChooserTellsTheLayoutsOfNoFamily)
{
    TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = TESTSEAMS::DEFAULTOF(LayoutDialogSeam()).CHOOSE;
    const auto told = [] {
        QStringList texts;
        for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
            if (b.TITLE == QStringLiteral("Sheet format not found"))
                texts << b.TEXT;
        return texts;
    };
    struct Case {
        const char* name;
        QList<QPair<const char*, const char*>> layouts;   // format, name
        const char* command;
        QString text;
    } cases[] = {
        {"every layout of format BIZZ",
         {{"BIZZ", "Alpha"}, {"BIZZ", "Beta"}, {"BIZZ", "Gamma"}},
         "OPENBINGOCUSTOM",
         "layout.dbf holds 3 layouts whose sheet format is in no family of the layout chooser:\n"
         "format BIZZ (no family): \"Alpha\", \"Beta\", \"Gamma\"\n"
         "They cannot be listed or opened: the chooser offers the families BI1 to BI5 only."},
        {"the same told by the chooser of another family",
         {{"BIZZ", "Alpha"}, {"BI10", "Kept"}},
         "OPENBINGO1",
         "layout.dbf holds 1 layout whose sheet format is in no family of the layout chooser:\n"
         "format BIZZ (no family): \"Alpha\"\n"
         "It cannot be listed or opened: the chooser offers the families BI1 to BI5 only."},
        {"with a missing format of the family and a blank format",
         {{"BI59", "Gone"}, {"", "Blank"}, {"BIZZ", "Alpha"}, {"BI50", "Kept"}},
         "OPENBINGOCUSTOM",
         "layout.dbf holds 3 layouts whose sheet format is not in formats.dbf or in no family of the layout "
         "chooser:\n"
         "format BI59: \"Gone\"\n"
         "format (blank) (no family): \"Blank\"\n"
         "format BIZZ (no family): \"Alpha\"\n"
         "Those of a format not in formats.dbf cannot be listed or opened until their formats are added again.\n"
         "Those of no family cannot be listed or opened: the chooser offers the families BI1 to BI5 only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBCLOSEALL();
        QFile::remove(P("layout.dbf"));
        QFile::remove(P("layout.dbt"));
        MakeTable(P("layout.dbf"), LayoutsStructure(), {});
        for (const auto& [format, name] : c.layouts)
            StoreLayout(format, name, FiveKindSpecs(), FiveKindTexts());
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening);
            GuiTest::ClearBoxes();
            EXPECT_EQ(Open(c.command), nullptr);
            EXPECT_EQ(told().join(" | ").toStdString(), c.text.toStdString());
        }
    }
}

TEST_F(BingoTest, WhatALayoutsLoadingCannotUseIsToldOnceNamingTheTableTheLayoutAndTheSlot)
{
    // Slot 1 a picture that does not decode, slot 2 a card grid whose
    // free-space picture claims 30000 x 30000 pixels, slot 3 a kind no object
    // has, slot 4 a width that is no number, slot 5 a good text.
    QDir(P("assets")).mkpath(".");
    {
        QFile f(P("assets/broken.bmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM this is no bitmap at all");
    }
    {
        // A PCX header claiming 30000 x 30000 pixels, without pixel data.
        QByteArray pcx(128, '\0');
        pcx[0] = 0x0A;
        pcx[1] = 5;
        pcx[2] = 1;
        pcx[3] = 8;
        pcx[8] = char(29999 & 0xFF);
        pcx[9] = char(29999 >> 8);
        pcx[10] = char(29999 & 0xFF);
        pcx[11] = char(29999 >> 8);
        pcx[65] = 1;
        QFile f(P("assets/huge.pcx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pcx);
    }
    QString badWidth = Spec(QString(), 10, 10, 100, 40, QString(), QLatin1Char('D'));
    badWidth.replace(61, 5, "1o0  ");
    StoreLayout("BI50", "Damaged",
                {Spec(QString(), 10, 10, 100, 100, QString(), QLatin1Char('I')),
                 Spec(QString(), 120, 10, 200, 200, QString(), QLatin1Char('B')),
                 Spec(QString(), 10, 200, 100, 40, QString(), QLatin1Char('Z')), badWidth,
                 Spec(QString(), 10, 300, 100, 40, QString(), QLatin1Char('D'))},
                {"broken.bmp", "huge.pcx\r\nArial", "", "", "Hello"});
    GuiTest::ClearBoxes();
    Choose(1, "BI50", "Damaged");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    QList<GuiTest::BoxRecord> told;
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
        if (b.TEXT.contains("layout.dbf"))
            told << b;
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].TITLE, QStringLiteral("Damaged table"));
    const QStringList lines = told[0].TEXT.split('\n');
    ASSERT_EQ(lines.size(), 5) << told[0].TEXT.toStdString();
    EXPECT_EQ(lines[0], "layout.dbf, layout \"Damaged\" of format BI50:");
    EXPECT_TRUE(lines[1].startsWith("Slot 1: the picture \"broken.bmp\" cannot be shown")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Slot 2: the picture \"huge.pcx\" cannot be shown")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("30000 x 30000")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("Slot 3: the object kind \"Z\"")) << lines[3].toStdString();
    EXPECT_TRUE(lines[4].startsWith("Slot 4: the width \"1o0  \"")) << lines[4].toStdString();
    // Painting again and switching modes tell nothing more.
    w->EDITLAYOUT();
    w->FORMVIEW();
    (void)CaptureWindow(w);
    int count = 0;
    for (const GuiTest::BoxRecord& b : GuiTest::Boxes())
        count += b.TEXT.contains("layout.dbf") ? 1 : 0;
    EXPECT_EQ(count, 1);
}

// An object of a kind this program does not know is no damage: it is told
// as an object not shown and kept as stored, under a title that says so;
// with damage beside it, the message is the damaged table's.
TEST_F(BingoTest, AnObjectOfAnUnknownKindIsToldAsNotShownAndKept)
{
    struct Case {
        const char* name;
        QStringList ob;
        const char* title;
        int lines;
    } cases[] = {
        {"one in slot 9", {}, "Object not shown", 2},
        {"two", {QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                 Spec(QString(), 10, 10, 40, 40, QString(), QLatin1Char('Y'))},
         "Objects not shown", 3},
        {"beside a width that is no number",
         {Spec(QString(), 10, 10, 40, 40, QString(), QLatin1Char('D')).replace(61, 5, "1o0  ")},
         "Damaged table", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ob = c.ob;
        while (ob.size() < 8)
            ob << QString();
        ob << Spec(QStringLiteral("a kind to come"), 60, 60, 40, 40, QStringLiteral("ZZZZZZZZ"), QLatin1Char('X'));
        const QString name = QString::fromLatin1(c.name);
        StoreLayout("BI50", c.name, ob, QStringList(ob.size(), QString()));
        GuiTest::ClearBoxes();
        Choose(1, "BI50", c.name);
        BINGO* w = Open("OPENBINGOCUSTOM");
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        const GuiTest::BoxRecord box = GuiTest::Boxes()[0];
        EXPECT_EQ(box.TITLE, QLatin1String(c.title));
        const QStringList lines = box.TEXT.split('\n');
        ASSERT_EQ(lines.size(), c.lines) << box.TEXT.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("layout.dbf, layout \"%1\" of format BI50:").arg(name));
        EXPECT_EQ(lines.last(), QStringLiteral("Slot 9: the object kind \"X\" (column 80) is none of %1; the object is "
                                               "not shown; kept as stored.")
                                    .arg(LAYOUTKINDS::LETTERLIST()));
        LayoutTesting::MarkUnchanged(w);
        shell->LQUITING = true;
        ASSERT_TRUE(w->CLOSEWINDOW());
        shell->LQUITING = false;
    }
}

TEST_F(BingoTest, AFormatWithoutASheetSizeIsToldAtOpeningAndRefusesToPrint)
{
    MakeTable(P("formats.dbf"), FormatsStructure(), {Format("BI50", "Custom", 450, 500, 4.5, 5)});
    {
        FORMATS f(std::nullopt, true, false);
        ASSERT_TRUE(LocateFormat(f, "BI50"));
        f.FIELDPUT("FWID", 0);
        f.FIELDPUT("FHIG", 0);
        f.COMMIT();
    }
    GuiTest::ClearBoxes();
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.startsWith("formats.dbf, format BI50:\nThe sheet size 0 x 0 inches"))
        << GuiTest::Boxes()[0].TEXT.toStdString();
    GuiTest::ClearBoxes();
    w->PRINTIT();
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Cannot print");
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("nothing is printed"));
}

// A damaged format record: what could not be read is named in the one box
// of the opening, and the window opens with the rest.
TEST_F(BingoTest, AFormatRecordWithMissingOrUnreadableFieldsIsToldAtOpening)
{
    DBSTRUCTURE s = FormatsStructure();
    s.removeIf([](const DBSTRUCTROW& f) { return f.NAME == "X5UP" || f.NAME == "Y5UP"; });
    for (DBSTRUCTROW& f : s) {
        if (f.NAME == "FHIG") {
            f.TYPE = QLatin1Char('C');
            f.DEC = 0;
        }
    }
    Record r = Format("BI50", "Custom", 450, 500, 4.5, 5);
    r["FHIG"] = QStringLiteral("five");
    MakeTable(P("formats.dbf"), s, {r});
    GuiTest::ClearBoxes();
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    const QStringList lines = GuiTest::Boxes()[0].TEXT.split('\n');
    ASSERT_EQ(lines.size(), 4) << GuiTest::Boxes()[0].TEXT.toStdString();
    EXPECT_EQ(lines[0], "formats.dbf, format BI50:");
    EXPECT_EQ(lines[1], "The table has no fields X5UP, Y5UP: they read as 0 or blank.");
    EXPECT_EQ(lines[2], "FHIG holds \"five  \", which is no number: it reads as 0.");
    EXPECT_TRUE(lines[3].startsWith("The sheet size 4.5 x 0 inches")) << lines[3].toStdString();
    EXPECT_EQ(w->MODEL().FORMAT.SUBW, 4.5);
    EXPECT_EQ(w->MODEL().FORMAT.DESCRIPTION(), "Custom");
}

} // namespace

// The window sizes itself to its card: the user can neither size nor
// maximize it, and the card's objects keep their places whatever becomes of
// the window. Where the window shows more than the card, what lies around it
// is clearly darker than the card's grey edge band, so that the band reads
// as the card's own edge.
TEST_F(BingoTest, TheCardKeepsItsPlaceAndStandsOutFromTheWindowAroundIt)
{
    Choose(1, "BI10", "");
    BINGO* w = Open("OPENBINGO1");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->ISFIXEDFRAME());
    const QRect canvas = w->CANVASAREA();
    const QSize frame = w->SIZE();
    w->SHOWMAXIMIZED();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->SIZE(), frame);
    w->SIZE(frame + QSize(60, 60));
    w->FORMVIEW();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->CANVASAREA(), canvas);
    EXPECT_EQ(w->CONTROLOF(1)->ORIGIN(), QPoint(90, 107));
    // Along the middle row of the frame: the card's band, and to the right
    // of the card the window around it.
    const QImage shot = CaptureWindow(w);
    ASSERT_FALSE(shot.isNull());
    const int row = shot.height() / 2;
    const QColor bandGrey(EDGEBANDGREY, EDGEBANDGREY, EDGEBANDGREY);
    bool bandSeen = false;
    for (int x = 0; x < shot.width() / 4 && !bandSeen; ++x)
        bandSeen = shot.pixelColor(x, row) == bandGrey;
    EXPECT_TRUE(bandSeen);
    const QColor band = bandGrey;
    const QColor around = shot.pixelColor(shot.width() - 20, row);
    EXPECT_EQ(around, QColor(LAYOUTSURROUNDRED, LAYOUTSURROUNDGREEN, LAYOUTSURROUNDBLUE));
    EXPECT_GE(band.lightness() - around.lightness(), 80);
}

// The card's light edge band meets a dark strip of the window on all four
// sides, not the light frame of the window, so the card shows its whole
// size; the window is larger by that strip, so the card needs no scrolling.
TEST_F(BingoTest, ADarkStripSurroundsTheWholeCard)
{
    for (const char* format : {"BI10", "BI50"}) {
        SCOPED_TRACE(format);
        Choose(1, format, "");
        BINGO* w = Open("OPENBINGO1");
        ASSERT_NE(w, nullptr);
        w->FORMVIEW();
        QCoreApplication::processEvents();
        const QImage shot = CaptureWindow(w);
        ASSERT_FALSE(shot.isNull());
        const QColor dark(LAYOUTSURROUNDRED, LAYOUTSURROUNDGREEN, LAYOUTSURROUNDBLUE);
        const QColor band(EDGEBANDGREY, EDGEBANDGREY, EDGEBANDGREY);
        const int cw = w->CANVASAREA().width(), ch = w->CANVASAREA().height();
        EXPECT_EQ(w->SCROLLPOSITION(), QPoint(0, 0));
        // The card's left and top edges: the first band pixel along the
        // middle row and column of the capture.
        int left = -1, top = -1;
        for (int x = 0; x < shot.width() && left < 0; ++x)
            if (shot.pixelColor(x, shot.height() / 2) == band)
                left = x;
        ASSERT_GE(left, 0);
        for (int y = 0; y < shot.height() && top < 0; ++y)
            if (shot.pixelColor(left + cw / 2, y) == band)
                top = y;
        ASSERT_GE(top, 0);
        const QRect card(left, top, cw, ch);
        ASSERT_TRUE(shot.rect().adjusted(LAYOUTSURROUNDMARGIN, LAYOUTSURROUNDMARGIN, -LAYOUTSURROUNDMARGIN,
                                         -LAYOUTSURROUNDMARGIN).contains(card));
        // Every pixel of the strip just outside each edge is dark.
        int wrong = 0, seen = 0;
        auto check = [&](int x, int y) {
            ++seen;
            wrong += shot.pixelColor(x, y) == dark ? 0 : 1;
        };
        for (int d = 1; d <= LAYOUTSURROUNDMARGIN; ++d) {
            for (int x = card.left() - d; x <= card.right() + d; x += 7) {
                check(x, card.top() - d);
                check(x, card.bottom() + d);
            }
            for (int y = card.top() - d; y <= card.bottom() + d; y += 7) {
                check(card.left() - d, y);
                check(card.right() + d, y);
            }
        }
        EXPECT_GT(seen, 100);
        EXPECT_EQ(wrong, 0);
        // Just inside each edge: the card's own light band.
        for (const QPoint p : {QPoint(card.left(), card.center().y()), QPoint(card.right(), card.center().y()),
                               QPoint(card.center().x(), card.top()), QPoint(card.center().x(), card.bottom())})
            EXPECT_EQ(shot.pixelColor(p), band) << p.x() << "," << p.y();
        w->DESTROY();
        QCoreApplication::processEvents();
    }
}
