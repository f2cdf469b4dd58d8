// Card grids in the layout window: the free-space picture chosen in the
// picture picker, and the count of card grids the print dialog asks for.
#include "fixture.h"
#include "support/paintrun.h"
#include "fields/boardkind.h"

#include "fields/fieldkind.h"
#include "library/library.h"
#include "render/card_grid.h"
#include "support/pictures.h"
#include "support/layoutsession.h"

namespace {

class CardGridTest : public BingoTest {
protected:
    void SetUp() override
    {
        BingoTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(P(QStringLiteral("assets"))));
        for (const char* name : {"apple.bmp", "freespot.bmp", "pear.bmp"})
            WritePicture(P(QStringLiteral("assets/") + QString::fromLatin1(name)), 8, 6, [](int, int) { return 0xff0000u; });
    }
    // The next picker: its preselected entry is recorded, then `choice` is
    // picked and "&Select" pressed (empty: "&Cancel").
    void Picker(const QString& choice)
    {
        GuiTest::SetModalHandler([this, choice](DIALOGWINDOW* d) {
            auto* picker = dynamic_cast<DLGBIMAGES*>(d);
            if (!picker)
                return;
            preselected = picker->SELECTEDNAME();
            if (choice.isEmpty()) {
                picker->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON3"))->CLICK();
                return;
            }
            const int n = picker->LIST()->FINDITEM(choice);
            picker->LIST()->CURRENTITEMNO(n);
            CONTROLEVENT e;
            e.CONTROL_ = picker->LIST();
            e.ID = picker->LIST()->CONTROLID();
            e.NAME = picker->LIST()->NAME();
            e.NOTIFY = NOTIFYSELCHANGE;
            e.ITEMNO = n;
            picker->LISTBOXSELECT(e);
            picker->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
        });
    }
    BCONTROL* Grid(int n) const { return dynamic_cast<BCONTROL*>(w->CONTROLOF(n)); }
    BINGO* w = nullptr;
    QString preselected;
};

// "&Change freespot image" opens the picker on the grid's own picture (line
// 1 of its slot text, "assets\freespot.bmp" for a grid just added), and the choice
// becomes line 1 with the header font kept; Cancel changes nothing.
TEST_F(CardGridTest, TheFreeSpacePictureComesFromThePicker)
{
    w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    LayoutTesting::SetAddPoint(w, QPoint(10, 10));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("ADDBINGOFIELD")));
    ASSERT_NE(Grid(1), nullptr);
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.TEXT(),
              QStringLiteral("!  7270000Times New Roman") + QString(26, QLatin1Char(' ')) +
                  QStringLiteral("00022000220027700332V0000000B"));
    const QString header = QStringLiteral("!  7270000Times New Roman");
    // The default picture by its name from the data folder, which a copy
    // of the folder finds in its own assets.
    EXPECT_EQ(w->SLOTS().AT(1).TEXT, QStringLiteral("assets\\freespot.bmp\r\n") + header);
    EXPECT_EQ(w->__GETNUMBOARDS(), 1);

    struct CASE {
        const char* choice;
        const char* preselected;
        const char* line1;         // afterwards
        bool changed;
    } cases[] = {
        {"", "freespot.bmp", nullptr, false},
        {"pear.bmp", "freespot.bmp", "pear.bmp", true},
        {"apple.bmp", "pear.bmp", "apple.bmp", true},
        {"", "apple.bmp", "apple.bmp", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.choice);
        const QString before = w->SLOTS().AT(1).TEXT;
        LayoutTesting::Select(w, Grid(1));
        LayoutTesting::MarkUnchanged(w);
        Picker(QString::fromLatin1(c.choice));
        ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("FREEIMAGE")));
        EXPECT_EQ(preselected, QString::fromLatin1(c.preselected));
        EXPECT_EQ(w->LCHANGE(), c.changed);
        if (!c.changed) {
            EXPECT_EQ(w->SLOTS().AT(1).TEXT, before);
            continue;
        }
        EXPECT_EQ(w->SLOTS().AT(1).TEXT, QString::fromLatin1(c.line1) + QStringLiteral("\r\n") + header);
        EXPECT_TRUE(Grid(1)->CFREE.endsWith(QString::fromLatin1(c.line1))) << Grid(1)->CFREE.toStdString();
    }

    // Without a card grid selected the picker starts on its first entry and
    // its choice changes nothing.
    LayoutTesting::Select(w, nullptr);
    LayoutTesting::MarkUnchanged(w);
    Picker(QStringLiteral("pear.bmp"));
    w->RUNCOMMAND(QStringLiteral("FREEIMAGE"));
    EXPECT_EQ(preselected, QStringLiteral("apple.bmp"));
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(BoardFreePicture(w->SLOTS().AT(1).TEXT), QStringLiteral("apple.bmp"));

    // The chosen picture is saved with the layout and comes back.
    SaveAs("Free space");
    ASSERT_TRUE(w->SAVE());
    // The header font is never applied and a save writes it empty.
    EXPECT_EQ(Stored("BI50", "Free space", &LAYOUTFIELDS::OT).at(0), QStringLiteral("apple.bmp\r\n"));
}

// Line 2 of a grid's slot text (a header FONTSPEC) is never applied: the
// column headers show in their set's header spec, blue here, both on a grid
// just added (whose line 2 is the black default) and on one loaded with a red
// Arial there; a save writes line 1, CR LF and an empty header font.
TEST_F(CardGridTest, HeadersTakeTheSetsHeaderSpecWhateverTheSlotTextSays)
{
    const QString blue = QStringLiteral("!  7270000Times New Roman") + QString(17, QLatin1Char(' ')) +
                         QStringLiteral("  0  0255   13    9  117  126C");
    MakeTable(P("bsets.dbf"), BsetsStructure(), NumbersSetRecords(blue));
    const QString red = QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' ')) + QStringLiteral("255  0  0");
    StoreLayout("BI50", "Red headers",
                {Spec(QStringLiteral("!  7270000Times New Roman"), 40, 80, 277, 300, QStringLiteral("V0000000"),
                      QLatin1Char('B'))},
                {QStringLiteral("freespot.bmp\r\n") + red});
    Choose(1, "BI50", "Red headers");
    w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    LayoutTesting::SetAddPoint(w, QPoint(10, 10));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("ADDBINGOFIELD")));
    ASSERT_EQ(w->__GETNUMBOARDS(), 2);
    ASSERT_EQ(w->AHEAD().size(), 5);
    EXPECT_EQ(w->AHEAD().at(0).TEXTSPEC, blue);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n == 1 ? "added" : "loaded");
        ASSERT_NE(Grid(n), nullptr);
        EXPECT_TRUE(Grid(n)->CHFNT.isEmpty());
        ASSERT_EQ(Grid(n)->AHD.size(), 5);
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(Grid(n)->AHD.at(c), w->AHEAD().at(c)) << c;
    }
    EXPECT_EQ(BoardHeaderFont(w->SLOTS().AT(2).TEXT), red);   // kept in the slot for its readers

    SaveAs("Red headers");
    ASSERT_TRUE(w->SAVE());
    const QStringList ot = Stored("BI50", "Red headers", &LAYOUTFIELDS::OT);
    EXPECT_EQ(ot.at(1), QStringLiteral("freespot.bmp\r\n"));
    EXPECT_EQ(ot.at(0), QStringLiteral("assets\\freespot.bmp\r\n"));
}

// PREVIEW MODE shows each grid with the sample board its control dealt (the
// squares the grid shows in the other modes), exactly as a form prints a card
// that is dealt that board: the same drawing in the same box.
TEST_F(CardGridTest, ThePreviewShowsTheBoardEachGridDealt)
{
    MakeTable(P("bsets.dbf"), BsetsStructure(), NumbersSetRecords(QStringLiteral("!  7270000Times New Roman")));
    const QString font = QStringLiteral("!  7270000Times New Roman");
    StoreLayout("BI50", "Two grids",
                {Spec(font, 10, 80, 200, 240, QStringLiteral("V0000000"), QLatin1Char('B')),
                 Spec(font, 230, 80, 200, 240, QStringLiteral("V0000000"), QLatin1Char('B'))},
                {QStringLiteral("freespot.bmp\r\n"), QStringLiteral("freespot.bmp\r\n")});
    Choose(1, "BI50", "Two grids");
    w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    const QSize canvas(w->NENDX(), w->NTOPY());
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        BCONTROL* grid = Grid(n);
        ASSERT_NE(grid, nullptr);
        const QImage preview = Draw(canvas, [&](DC& dc) {
            SelectYUpMapping(dc, canvas.height());
            FieldKindOf(QLatin1Char('B'))->PAINT(PAINTJOB{PAINTPURPOSE::PREVIEW, dc, w->MODEL(), n, canvas});
        });
        const QList<int> places = SampleBoardPlaces(grid->ASET, w->MODEL());
        ASSERT_EQ(places.size(), 25);
        EXPECT_EQ(places.count(-1), 1) << "every square but the centre is an item of the set";
        TESTPAINTRUN run(w->MODEL(), 1, QStringLiteral("1"), {}, {BoardValuesOfPlaces(places)});
        const QImage printed = Draw(canvas, [&](DC& dc) {
            FieldKindOf(QLatin1Char('B'))->PAINT(PAINTJOB{PAINTPURPOSE::PRINT, dc, w->MODEL(), n, canvas, &run});
        });
        EXPECT_EQ(preview, printed);
    }
}

// A stored card grid of an absurd size (60000 x 60000 design pixels) is
// named once, with its layout and slot, when the layout opens; it is neither
// shown nor painted (no black bands over the canvas or the form) and the
// save keeps it as stored.
TEST_F(CardGridTest, AGridOfAnAbsurdSizeIsNamedOnceAndNotDrawn)
{
    const QString font = QStringLiteral("!  7270000Times New Roman");
    const QString huge = Spec(font, 10, 10, 60000, 60000, QStringLiteral("V0000000"), QLatin1Char('B'));
    StoreLayout("BI50", "Huge", {Spec(font, 230, 80, 200, 240, QStringLiteral("V0000000"), QLatin1Char('B')), huge},
                {QStringLiteral("freespot.bmp\r\n"), QStringLiteral("freespot.bmp\r\n")});
    GuiTest::ClearBoxes();
    Choose(1, "BI50", "Huge");
    w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    const QString text = GuiTest::Boxes().at(0).TEXT;
    EXPECT_TRUE(text.contains(QStringLiteral("layout \"Huge\" of format BI50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Slot 2: the card grid's size 60000 x 60000 is beyond any sheet")))
        << text.toStdString();
    EXPECT_NE(w->CONTROLOF(1), nullptr);
    EXPECT_EQ(w->CONTROLOF(2), nullptr);
    w->FORMVIEW();
    const QSize canvas(w->NENDX(), w->NTOPY());
    auto dark = [](QRgb c) { return qGray(c) < 60; };
    for (const PAINTPURPOSE purpose : {PAINTPURPOSE::PREVIEW, PAINTPURPOSE::PRINT}) {
        TESTPAINTRUN run(w->MODEL(), 1, QStringLiteral("1"), {}, {BoardValuesOfPlaces({})});
        const QImage painted = Draw(canvas, [&](DC& dc) {
            if (purpose == PAINTPURPOSE::PREVIEW)
                SelectYUpMapping(dc, canvas.height());
            FieldKindOf(QLatin1Char('B'))->PAINT(PAINTJOB{purpose, dc, w->MODEL(), 2, canvas, &run});
        });
        EXPECT_EQ(CountPixels(painted, dark), 0);
    }
    // The whole canvas as the window paints it: the good grid's ink, no band.
    const QImage shown = Draw(canvas, [&](DC& dc) { w->EXPOSE(dc); });
    EXPECT_LT(CountPixels(shown, dark), canvas.width() * canvas.height() / 10);
    SaveAs("Huge");
    w->MARKCHANGED();
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI50", "Huge", &LAYOUTFIELDS::OB).value(1), huge);
    EXPECT_EQ(GuiTest::Boxes().size(), 1) << "told once";
}

// "Add &bingo card" places the 277 x 332 grid at the add point, kept 26
// pixels inside the right and top edges and at least 22 from the left and
// bottom ones (a custom canvas of 450 x 500), and brings it to the front.
TEST_F(CardGridTest, ANewGridStandsAtTheAddPointInsideTheCanvas)
{
    w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    struct CASE {
        QPoint press;
        CANVASBOX stored;
    } cases[] = {
        {{10, 10}, {22, 22, 277, 332}},
        {{100, 100}, {100, 100, 277, 332}},
        {{200, 100}, {450 - 303, 100, 277, 332}},
        {{100, 300}, {100, 500 - 358, 277, 332}},
        {{300, 400}, {450 - 303, 500 - 358, 277, 332}},
    };
    int count = 0;
    for (const CASE& c : cases) {
        LayoutTesting::SetAddPoint(w, c.press);
        LayoutTesting::MarkUnchanged(w);
        ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("ADDBINGOFIELD")));
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_EQ(w->__GETNUMBOARDS(), ++count);
        ASSERT_NE(Grid(1), nullptr);
        EXPECT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), c.stored) << c.press.x() << "," << c.press.y();
        EXPECT_EQ(ControlBox(Grid(1)), c.stored);
        EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(72, 9), QStringLiteral("V0000000B"));
    }
}

} // namespace
