// Number fields added from the canvas menu at the add point.
#include "support/seams.h"
#include "fixture.h"

#include "fields/numberkind.h"
#include "render/fonts.h"
#include "support/pictures.h"
#include "render/object_text_controls.h"
#include "support/layoutsession.h"

namespace {

class NumberFieldTest : public BingoTest {};

TEST_F(NumberFieldTest, EachAddCommandMakesAFieldOfItsRotationAtTheAddPoint)
{
    const std::pair<const char*, QChar> cases[] = {
        {"ADDNUMBERFIELD", QLatin1Char('C')}, {"ADDNUMBERFIELD270", QLatin1Char('R')},
        {"ADDNUMBERFIELD90", QLatin1Char('L')}};
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    int y = 100;
    for (const auto& [command, rotation] : cases) {
        LayoutTesting::SetAddPoint(w, QPoint(60, y));
        LayoutTesting::MarkUnchanged(w);
        ASSERT_TRUE(w->RUNCOMMAND(QString::fromLatin1(command)));
        EXPECT_TRUE(w->LCHANGE()) << command;
        const QString want = QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' ')) +
                             QStringLiteral("000000000") + QStringLiteral("%1").arg(60, 5, 10, QLatin1Char('0')) +
                             QStringLiteral("%1").arg(y, 5, 10, QLatin1Char('0')) + QStringLiteral("0005000050C") +
                             rotation + QStringLiteral("A00000N");
        int found = 0;
        for (int n = 1; n <= 42; ++n)
            if (w->SLOTS().AT(n).SPEC.TEXT() == want)
                found = n;
        ASSERT_GT(found, 0) << command;
        auto* c = dynamic_cast<TNCONTROL*>(w->CONTROLOF(found));
        ASSERT_NE(c, nullptr) << command;
        EXPECT_FALSE(c->LROMAN);
        EXPECT_FALSE(c->LRAND);
        y += 60;
    }
    EXPECT_TRUE(w->__ISNUM());
    EXPECT_FALSE(w->__ISRAND());
}

// A stored layout with a serial number field (slot 1), a rotatable-text
// field (slot 2) and a random number field (slot 3), opened in TEXT MODE.
class NumberCommandsTest : public BingoTest {
protected:
    void SetUp() override
    {
        BingoTest::SetUp();
        const QString font = QStringLiteral("10-1370000Arial");
        StoreLayout("BI50", "Numbers",
                    {Spec(font, 30, 30, 120, 30, QStringLiteral("CCA00000"), QLatin1Char('N')),
                     Spec(font, 350, 100, 40, 150, QStringLiteral("CRD00000"), QLatin1Char('D')),
                     Spec(font, 30, 200, 120, 30, QStringLiteral("LCAR0000"), QLatin1Char('N'))},
                    {QString(), QStringLiteral("Turned"), QString()});
        Choose(1, "BI50", "Numbers");
        w = Open("OPENBINGOCUSTOM");
        ASSERT_NE(w, nullptr);
        w->EDITFORM();
    }
    // Selects slot n's field as a right press in TEXT MODE does, then runs
    // the command; the descriptor's columns 72-75 afterwards.
    QString Run(int n, const char* command)
    {
        LayoutTesting::Select(w, w->CONTROLOF(n));
        LayoutTesting::MarkUnchanged(w);
        EXPECT_TRUE(w->RUNCOMMAND(QString::fromLatin1(command))) << command;
        return w->SLOTS().AT(n).SPEC.COLUMNS(72, 4);
    }
    TNCONTROL* Number(int n) const { return dynamic_cast<TNCONTROL*>(w->CONTROLOF(n)); }
    BINGO* w = nullptr;
};

// Arabic/Roman and random/sequential toggles: Roman clears random, random
// clears Roman; the control's flags (and so its placeholder word) follow.
TEST_F(NumberCommandsTest, RomanAndRandomExcludeEachOther)
{
    struct CASE {
        int slot;
        const char* commands[2];
        const char* columns;      // 72-75 after the commands
        const char* word;
        bool num, rand;           // __ISNUM, __ISRAND of the layout afterwards
    } cases[] = {
        {1, {"NUMCHANGE", nullptr}, "CCR0", "RNUM", true, true},
        {1, {"NUMCHANGER", nullptr}, "CCAR", "RAND", false, true},
        {3, {"NUMCHANGE", nullptr}, "LCR0", "RNUM", true, false},
        {3, {"NUMCHANGER", "NUMCHANGER"}, "LCAR", "RAND", true, true},
        {1, {"NUMCHANGE", "NUMCHANGE"}, "CCA0", "NUM", true, true},
        {1, {"NUMCHANGER", "NUMCHANGE"}, "CCR0", "RNUM", true, true},
    };
    for (const CASE& c : cases) {
        // Each case starts from the stored flags.
        w->SLOTS().AT(1).SPEC.SETCOLUMNS(74, 2, QStringLiteral("A0"));
        w->SLOTS().AT(3).SPEC.SETCOLUMNS(74, 2, QStringLiteral("A0"));
        w->SLOTS().AT(3).SPEC.SETCOLUMN(75, QLatin1Char('R'));
        QString columns;
        for (const char* command : c.commands)
            if (command)
                columns = Run(c.slot, command);
        EXPECT_EQ(columns, QString::fromLatin1(c.columns)) << c.slot << c.commands[0];
        EXPECT_EQ(Number(c.slot)->WORD(), QString::fromLatin1(c.word)) << c.columns;
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_EQ(w->__ISNUM(), c.num) << c.columns;
        EXPECT_EQ(w->__ISRAND(), c.rand) << c.columns;
    }
}

// The alignment commands write column 72 and the control's CALIGN, for a
// number field and a rotatable-text field alike.
TEST_F(NumberCommandsTest, AlignmentServesNumberAndRotatableFields)
{
    const std::pair<const char*, QChar> commands[] = {
        {"NUMBERLEFT", QLatin1Char('L')}, {"NUMBERRIGHT", QLatin1Char('R')}, {"NUMBERCENTER", QLatin1Char('C')}};
    for (int slot : {1, 2}) {
        for (const auto& [command, letter] : commands) {
            const QString before = w->SLOTS().AT(slot).SPEC.TEXT();
            EXPECT_EQ(Run(slot, command).at(0), letter) << slot << command;
            EXPECT_TRUE(w->LCHANGE());
            QString expected = before;
            expected[71] = letter;
            EXPECT_EQ(w->SLOTS().AT(slot).SPEC.TEXT(), expected) << "only column 72 changes";
            WINDOW* c = w->CONTROLOF(slot);
            const QString calign = slot == 1 ? dynamic_cast<TNCONTROL*>(c)->CALIGN : dynamic_cast<DECONTROL*>(c)->CALIGN;
            EXPECT_EQ(calign, QString(letter)) << slot << command;
        }
    }
}

// The font dialog's choice replaces columns 1-51 and reaches the control;
// Cancel keeps the font and still marks the layout changed.
TEST_F(NumberCommandsTest, FontCommandTakesTheChosenFont)
{
    FONTCHOICE chosen;
    chosen.FACE = QStringLiteral("Courier New");
    chosen.POINTTENTHS = 240;
    chosen.WEIGHT = 400;
    chosen.RED = 200;
    FONTCHOICE preset;
    TESTSEAMS::SET(FontDialog()) = [&](WINDOW*, const FONTCHOICE& p, FONTCHOICE& out) {
        preset = p;
        out = chosen;
        return true;
    };
    const QString want = FontSelectResult(chosen);
    for (int slot : {1, 2}) {
        const QString rest = w->SLOTS().AT(slot).SPEC.COLUMNS(52, 29);
        Run(slot, "NUMFONT");
        EXPECT_EQ(preset.FACE, QStringLiteral("Arial")) << slot;
        EXPECT_EQ(w->SLOTS().AT(slot).SPEC.STYLE(), want) << slot;
        EXPECT_EQ(w->SLOTS().AT(slot).SPEC.COLUMNS(52, 29), rest) << slot;
        WINDOW* c = w->CONTROLOF(slot);
        EXPECT_EQ(slot == 1 ? dynamic_cast<TNCONTROL*>(c)->CFNT : dynamic_cast<DECONTROL*>(c)->CFNT, want);
        EXPECT_TRUE(w->LCHANGE());
    }
    TESTSEAMS::SET(FontDialog()) = [](WINDOW*, const FONTCHOICE&, FONTCHOICE&) { return false; };
    Run(3, "NUMFONT");
    EXPECT_EQ(w->SLOTS().AT(3).SPEC.STYLE().left(15), QStringLiteral("10-1370000Arial"));
    EXPECT_TRUE(w->LCHANGE());
}

// Nothing selected, a field of another kind, or a control no visible slot
// holds: nothing changes, the change mark included.
TEST_F(NumberCommandsTest, CommandsWithoutTheirFieldChangeNothing)
{
    const QString spec1 = w->SLOTS().AT(1).SPEC.TEXT();
    const QString spec2 = w->SLOTS().AT(2).SPEC.TEXT();
    for (const char* command : {"NUMCHANGE", "NUMCHANGER", "NUMBERLEFT", "NUMFONT"}) {
        LayoutTesting::Select(w, nullptr);
        LayoutTesting::MarkUnchanged(w);
        w->RUNCOMMAND(QString::fromLatin1(command));
        EXPECT_FALSE(w->LCHANGE()) << command;
    }
    // The Roman and random toggles are for number fields only.
    for (const char* command : {"NUMCHANGE", "NUMCHANGER"}) {
        Run(2, command);
        EXPECT_FALSE(w->LCHANGE()) << command;
    }
    // A hidden control is held by no visible slot.
    w->CONTROLOF(1)->HIDE();
    Run(1, "NUMCHANGE");
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.TEXT(), spec1);
    EXPECT_EQ(w->SLOTS().AT(2).SPEC.TEXT(), spec2);
}

// On a printed form (y down from the card's top) the number hangs from the
// top edge of its box, 3 pixels inside the left edge; turned right it reads
// downwards from the box's top with the letters' tops 3 pixels inside the
// right edge; turned left it reads upwards from the box's bottom.
TEST_F(NumberFieldTest, PrintedNumbersStandAtTheirReferenceCorner)
{
    const QString font = QStringLiteral("10-1370000Arial");
    StoreLayout("BI50", "Placed",
                {Spec(font, 30, 30, 120, 30, QStringLiteral("LCA00000"), QLatin1Char('N')),
                 Spec(font, 200, 100, 30, 120, QStringLiteral("LRA00000"), QLatin1Char('N')),
                 Spec(font, 300, 100, 30, 120, QStringLiteral("LLA00000"), QLatin1Char('N'))},
                {});
    Choose(1, "BI50", "Placed");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    auto ink = [w](int slot) {
        const QImage img = Draw(QSize(450, 500), [&](DC& dc) {
            PrintNumberText(dc, w->MODEL().BOX(slot), w->SLOTS().AT(slot).SPEC, QStringLiteral("000001"), 500);
        });
        return BoxOf(img, [](QRgb c) { return qGray(c) < 128; });
    };
    const QRect flat = ink(1);
    EXPECT_GE(flat.left(), 33);
    EXPECT_LE(flat.left(), 36);
    EXPECT_GE(flat.top(), 440);
    EXPECT_LE(flat.bottom(), 470);
    EXPECT_GT(flat.width(), flat.height());

    const QRect right = ink(2);
    EXPECT_LE(right.right(), 227);
    EXPECT_GE(right.right(), 220);
    EXPECT_GE(right.top(), 280);
    EXPECT_LE(right.top(), 286);
    EXPECT_GT(right.height(), right.width());

    const QRect left = ink(3);
    EXPECT_GE(left.left(), 303);
    EXPECT_LE(left.left(), 310);
    EXPECT_LE(left.bottom(), 400);
    EXPECT_GE(left.bottom(), 394);
    EXPECT_GT(left.height(), left.width());
}

} // namespace
