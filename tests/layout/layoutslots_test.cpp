#include "fixture.h"

#include "layout/layoutdoc.h"
#include "layout/layoutslots.h"
#include "platform/rich/rich.h"

#include "support/kinds.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>

namespace {

// A descriptor of a kind with a recognisable X.
OBJECTSPEC Obj(char kind, int x)
{
    OBJECTSPEC s;
    s.SETGEOMETRY({x, 10, 50, 50}, true);
    s.SETCOLUMN(80, QLatin1Char(kind));
    return s;
}

// The X of each used slot in order, "." for a free one, up to the last used.
QString Order(const LAYOUTSLOTS& layout)
{
    QStringList out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
        out << (layout.AT(n).SPEC.ISBLANK() ? L(".") : QString::number(layout.AT(n).SPEC.X()));
    while (!out.isEmpty() && out.last() == L("."))
        out.removeLast();
    return out.join(' ');
}

LAYOUTSLOTS With(const QList<int>& xs)   // 0 = free slot
{
    LAYOUTSLOTS s;
    for (int i = 0; i < xs.size(); ++i)
        if (xs[i]) {
            s.AT(i + 1).SPEC = Obj('D', xs[i]);
            s.AT(i + 1).TEXT = QString::number(xs[i]);
        }
    return s;
}

// The key of each used slot by its X.
std::map<int, quint64> Keys(const LAYOUTSLOTS& s)
{
    std::map<int, quint64> out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
        if (!s.AT(n).SPEC.ISBLANK())
            out[s.AT(n).SPEC.X()] = s.AT(n).KEY;
    return out;
}

TEST(LayoutSlots, FreeSlotSearchAndOutOfObjects)
{
    LAYOUTSLOTS s = With({1, 2, 0, 4});
    EXPECT_EQ(s.GETOPENLAYOUTNO(), 3);
    EXPECT_FALSE(s.OUTOFOBJECTS());
    // A descriptor with a blank kind column but other columns filled is used.
    s.AT(3).SPEC = OBJECTSPEC(L("x"));
    EXPECT_EQ(s.GETOPENLAYOUTNO(), 5);

    LAYOUTSLOTS full;
    for (int n = 1; n <= 42; ++n)
        full.AT(n).SPEC = Obj('N', n);
    EXPECT_EQ(full.GETOPENLAYOUTNO(), 0);
    EXPECT_TRUE(full.OUTOFOBJECTS());
    // Compression and moving leave the flag; a delete clears it.
    full.COMPRESSLAYOUT();
    full.MOVETOFRONT(5);
    EXPECT_TRUE(full.OUTOFOBJECTS());
    full.DELETEOBJECT(9);
    EXPECT_FALSE(full.OUTOFOBJECTS());
    EXPECT_EQ(full.GETOPENLAYOUTNO(), 42);
}

TEST(LayoutSlots, StackingOperations)
{
    const struct { QList<int> start; const char* op; int n; const char* order; } cases[] = {
        {{1, 0, 2, 0, 3}, "compress", 0, "1 2 3"},
        {{1, 2, 3}, "compress", 0, "1 2 3"},
        {{1, 2, 3}, "back", 1, "2 3 1"},
        {{1, 2, 3}, "front", 3, "3 1 2"},
        {{1, 0, 2, 3}, "front", 4, "3 1 2"},
        {{1, 2, 3}, "front", 0, "1 2 3"},
        {{1, 2, 3}, "back", 43, "1 2 3"},
        {{1, 2, 3}, "delete", 2, "1 3"},
        // Delete with nothing selected still compresses.
        {{1, 0, 3}, "delete", 0, "1 3"},
    };
    for (const auto& c : cases) {
        LAYOUTSLOTS s = With(c.start);
        const std::map<int, quint64> keys = Keys(s);
        QSet<quint64> freeKeys;
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
            if (s.AT(n).SPEC.ISBLANK())
                freeKeys << s.AT(n).KEY;
        const QString op = L(c.op);
        if (op == L("compress"))
            s.COMPRESSLAYOUT();
        else if (op == L("front"))
            s.MOVETOFRONT(c.n);
        else if (op == L("back"))
            s.MOVETOBACK(c.n);
        else
            s.DELETEOBJECT(c.n);
        EXPECT_EQ(Order(s), L(c.order)) << c.op << " " << c.n;
        // Keys and texts travel with their descriptors; a free slot left by
        // the operation is a new entry with a key of its own.
        QSet<quint64> seen;
        for (int n = 1; n <= 42; ++n) {
            const auto& e = s.AT(n);
            EXPECT_FALSE(seen.contains(e.KEY)) << n;
            seen << e.KEY;
            if (e.SPEC.ISBLANK()) {
                EXPECT_TRUE(e.TEXT.isEmpty());
            } else {
                EXPECT_EQ(e.TEXT, QString::number(e.SPEC.X()));
                EXPECT_EQ(e.KEY, keys.at(e.SPEC.X())) << c.op << " " << n;
                EXPECT_FALSE(freeKeys.contains(e.KEY));
            }
        }
    }
}

TEST(LayoutSlots, DeleteSaysWhetherAnObjectWentAndKeysFindTheirSlots)
{
    LAYOUTSLOTS s = With({1, 2, 3});
    const quint64 third = s.AT(3).KEY;
    const quint64 second = s.AT(2).KEY;
    EXPECT_EQ(s.SLOTOFKEY(third), 3);
    EXPECT_TRUE(s.DELETEOBJECT(2));
    EXPECT_EQ(s.SLOTOFKEY(third), 2);
    EXPECT_EQ(s.SLOTOFKEY(second), 0);
    EXPECT_FALSE(s.DELETEOBJECT(0));
    EXPECT_FALSE(s.DELETEOBJECT(30));   // a free slot
    EXPECT_EQ(s.SLOTOFKEY(0), 0);

    // A copy keeps the keys; a cleared layout has new ones.
    LAYOUTSLOTS copy = s;
    EXPECT_EQ(copy.AT(1).KEY, s.AT(1).KEY);
    copy.CLEAR();
    EXPECT_EQ(s.SLOTOFKEY(copy.AT(1).KEY), 0);
    EXPECT_NE(copy.AT(1).KEY, copy.AT(2).KEY);
}

TEST(LayoutSlots, QuestionsAboutTheLayout)
{
    LAYOUTSLOTS s;
    auto put = [&](int n, OBJECTSPEC spec, bool = true) { s.AT(n).SPEC = spec; };
    OBJECTSPEC frameBackground = NewBackgroundSpec(10, 10);
    frameBackground.SETCOLUMN(74, QLatin1Char('T'));
    put(1, frameBackground);
    EXPECT_FALSE(s.ISBACKGROUND());   // a frame picture is no background
    put(2, NewBackgroundSpec(10, 10));
    EXPECT_TRUE(s.ISBACKGROUND());

    put(3, NewBoardSpec({1, 1, 5, 5}));
    put(4, NewBoardSpec({1, 1, 5, 5}));
    EXPECT_EQ(s.GETNUMBOARDS(), 2);

    EXPECT_FALSE(s.ISNUM());
    EXPECT_FALSE(s.ISRAND());
    OBJECTSPEC roman = NewNumberSpec(0, 0, QLatin1Char('C'));
    ToggleNumberRoman(roman);
    put(6, roman, true);
    EXPECT_TRUE(s.ISNUM());   // a Roman field prints the serial
    EXPECT_FALSE(s.ISRAND());
    OBJECTSPEC random = NewNumberSpec(0, 0, QLatin1Char('C'));
    ToggleNumberRandom(random);
    put(7, random, true);
    EXPECT_TRUE(s.ISRAND());
    // Roman and random both set: random, not serial.
    OBJECTSPEC both = random;
    both.SETCOLUMN(74, QLatin1Char('R'));
    put(6, both, true);
    EXPECT_FALSE(s.ISNUM());
    EXPECT_TRUE(s.ISRAND());
}

LAYOUTFIELDS Record()
{
    LAYOUTFIELDS f;
    for (int n = 1; n <= 42; ++n) {
        f.OB << QString(80, ' ');
        f.OT << QString();
    }
    const QString desc = NewDescSpec(10, 20, L("CRD")).TEXT();
    f.OB[0] = desc;
    f.OT[0] = L("  two\r\nlines  ");
    f.OB[1] = NewNumberSpec(30, 40, QLatin1Char('C')).TEXT();
    f.OT[1] = L("rich text of an earlier field");
    f.OB[2] = NewRichSpec(50, 60).TEXT();
    f.OT[2] = L("{\\rtf1 hello }  ");
    f.OB[3] = NewBoardSpec({90, 107, 433, 522}).TEXT();
    f.OT[3] = L("  freespot.bmp\r\n") + NewBoardFontSpec();
    f.OB[4] = NewImageSpec(5, 6).TEXT();
    f.OT[4] = L("  C:\\pics\\a.bmp  ");
    f.OB[5] = QString(79, '-') + L("Z");
    f.OT[5] = L("kept?");
    // A gap: slot 8 used after two free ones.
    f.OB[8] = NewRichSpec(1, 2).TEXT();
    f.OT[8] = L("later");
    return f;
}

TEST(LayoutSlots, LoadingKeepsDescriptorsAndTheTextOfEachKind)
{
    LAYOUTSLOTS s;
    s.LOAD(Record());
    const struct { int n; QString text; QChar kind; } cases[] = {
        {1, L("  two\r\nlines  "), 'D'},                                    // as stored
        {2, L("rich text of an earlier field"), 'N'},                         // as stored, not shown
        {3, L("{\\rtf1 hello }  "), 'R'},                                     // as stored
        {4, L("freespot.bmp\r\n") + TrimBlanks(NewBoardFontSpec()), 'B'},    // trimmed
        {5, L("C:\\pics\\a.bmp"), 'I'},                                       // trimmed
        {6, L("kept?"), 'Z'},                                                 // unknown kind: as stored
        {7, QString(), ' '},
        {9, L("later"), 'R'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.AT(c.n).TEXT, c.text) << c.n;
        EXPECT_EQ(s.AT(c.n).SPEC.KIND(), c.kind) << c.n;
    }
    EXPECT_EQ(s.AT(1).SPEC.TEXT(), Record().OB[0]);
    EXPECT_TRUE(s.AT(7).ISFREE());

    // Missing fields read as empty.
    LAYOUTSLOTS partial;
    partial.LOAD({{NewRichSpec(1, 1).TEXT()}, {}});
    EXPECT_EQ(partial.AT(1).SPEC.KIND(), QLatin1Char('R'));
    EXPECT_TRUE(partial.AT(2).ISFREE());
}

TEST(LayoutSlots, BuildOrderOfLoadingAndRebuild)
{
    LAYOUTSLOTS s;
    const char kinds[] = "DRNBIRBDI";
    for (int i = 0; kinds[i]; ++i)
        s.AT(i + 1).SPEC = Obj(kinds[i], i + 1);
    s.AT(12).SPEC = Obj('Q', 12);
    // Rotatable texts and number fields, rich text, card grids (once the
    // set is bound), images; the object of no kind (Q) in none.
    const QList<BUILDPASS> load = s.LOADPASSES();
    EXPECT_EQ(load, (QList<BUILDPASS>{{{8, 3, 1}, false}, {{2, 6}, false}, {{4, 7}, true}, {{9, 5}, true}}));
    const QList<BUILDPASS> reload = s.RELOADPASSES();
    EXPECT_EQ(reload, (QList<BUILDPASS>{{{1, 3, 8}, false}, {{2, 6}, false}, {{4, 7}, true}, {{9, 5}, true}}));
}

// The save is the model's alone (LAYOUTDOC::SAVEFIELDS): what the window
// writes, whether or not a window ever showed the layout.
TEST(LayoutSlots, TheModelsSaveAndReloadAreByteExact)
{
    LAYOUTDOC first;
    first.LOAD(Record());
    const LAYOUTFIELDS saved = first.SAVEFIELDS();
    ASSERT_EQ(saved.OB.size(), 42);
    ASSERT_EQ(saved.OT.size(), 42);
    // Compressed: slot 9 moved up behind the six used slots; its rich text
    // is written as its document holds it.
    EXPECT_EQ(saved.OB[6], NewRichSpec(1, 2).TEXT().left(51) + L("    1    2   50   50C0000000R"));
    EXPECT_EQ(saved.OT[6], first.RICH(7)->VALUE());
    EXPECT_TRUE(first.RICH(7)->TEXTVALUE().contains(L("later")));
    // Geometry is written blank-padded; a number field writes the OT its
    // record held; a picture whose name nobody changed its stored name,
    // byte for byte (here one that names no file); a card grid its
    // free-space picture and an empty header font line.
    EXPECT_EQ(saved.OB[0].mid(51, 20), L("   10   20   50   50"));
    EXPECT_EQ(saved.OT[0], L("  two\r\nlines  "));
    EXPECT_EQ(saved.OT[1], L("rich text of an earlier field"));
    EXPECT_EQ(saved.OT[3], L("freespot.bmp\r\n"));
    EXPECT_EQ(saved.OT[4], L("  C:\\pics\\a.bmp  "));
    // An unknown kind keeps its descriptor and its text; free slots are 80
    // blanks and empty.
    EXPECT_EQ(saved.OB[5], QString(79, '-') + L("Z"));
    EXPECT_EQ(saved.OT[5], L("kept?"));
    for (int n = 8; n <= 42; ++n) {
        EXPECT_EQ(saved.OB[n - 1], QString(80, ' '));
        EXPECT_EQ(saved.OT[n - 1], QString());
    }

    // What was saved loads and saves again to the same bytes.
    LAYOUTDOC second;
    second.LOAD(saved);
    const LAYOUTFIELDS again = second.SAVEFIELDS();
    EXPECT_EQ(again.OB, saved.OB);
    EXPECT_EQ(again.OT, saved.OT);
}

TEST(LayoutSlots, TheModelsSaveWritesItsEdits)
{
    LAYOUTDOC m;
    m.LOAD(Record());
    EXPECT_TRUE(m.SETBOX(1, {11, 22, 33, 44}));
    EXPECT_TRUE(m.SETTEXT(1, L("new text")));
    const LAYOUTFIELDS f = m.SAVEFIELDS();
    EXPECT_EQ(f.OB[0].mid(51, 20), L("   11   22   33   44"));
    EXPECT_EQ(f.OT[0], L("new text"));
    // The blank-padded descriptor stays in the slot.
    EXPECT_EQ(m.SPEC(1).GEOMETRY(), (CANVASBOX{11, 22, 33, 44}));
    EXPECT_EQ(m.SPEC(1).TEXT(), f.OB[0]);

    LAYOUTSLOTS s;
    s.LOAD(Record());
    EXPECT_TRUE(s.SETGEOMETRY(3, {1, 2, 3, 4}));
    EXPECT_EQ(s.AT(3).SPEC.COLUMNS(52, 20), L("    1    2    3    4"));
    EXPECT_FALSE(s.SETGEOMETRY(0, {1, 2, 3, 4}));
}

} // namespace
