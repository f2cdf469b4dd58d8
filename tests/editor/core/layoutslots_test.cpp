#include "editor/core/layoutslots.h"

#include <gtest/gtest.h>

#include <map>

namespace {

QString L(const char* s) { return QString::fromLatin1(s); }

// Stand-ins for the window's controls: distinct addresses, never used.
WINDOW* Control(int i)
{
    static char cells[64];
    return reinterpret_cast<WINDOW*>(&cells[i]);
}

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

LAYOUTSLOTS With(const QList<int>& xs)   // 0 = free slot; each used slot gets a control
{
    LAYOUTSLOTS s;
    for (int i = 0; i < xs.size(); ++i)
        if (xs[i]) {
            s.AT(i + 1).SPEC = Obj('D', xs[i]);
            s.AT(i + 1).CONTROL = Control(i);
            s.AT(i + 1).TEXT = QString::number(xs[i]);
        }
    return s;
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
        // Controls and texts travel with their descriptors.
        for (int n = 1; n <= 42; ++n) {
            const auto& e = s.AT(n);
            if (e.SPEC.ISBLANK()) {
                EXPECT_EQ(e.CONTROL, nullptr);
                EXPECT_TRUE(e.TEXT.isEmpty());
            } else {
                EXPECT_EQ(e.TEXT, QString::number(e.SPEC.X()));
            }
        }
    }
}

TEST(LayoutSlots, DeleteGivesTheControlAndCompressionKeepsControlledBlankSlots)
{
    LAYOUTSLOTS s = With({1, 2, 3});
    EXPECT_EQ(s.DELETEOBJECT(2), Control(1));
    EXPECT_EQ(s.AT(2).CONTROL, Control(2));
    EXPECT_EQ(s.DELETEOBJECT(0), nullptr);

    // A rebuild takes every control; the slots keep descriptors and texts.
    LAYOUTSLOTS r = With({1, 0, 3});
    EXPECT_EQ(r.TAKECONTROLS(), (QList<WINDOW*>{Control(0), Control(2)}));
    EXPECT_EQ(r.AT(1).CONTROL, nullptr);
    EXPECT_EQ(r.AT(3).TEXT, L("3"));
    EXPECT_TRUE(r.TAKECONTROLS().isEmpty());

    // A slot whose descriptor is blank but still holds a control is not free
    // for the compression.
    LAYOUTSLOTS t = With({1, 0, 3});
    t.AT(2).CONTROL = Control(7);
    t.COMPRESSLAYOUT();
    EXPECT_EQ(t.AT(2).CONTROL, Control(7));
    EXPECT_EQ(t.AT(3).SPEC.X(), 3);
}

TEST(LayoutSlots, QuestionsAboutTheLayout)
{
    LAYOUTSLOTS s;
    auto put = [&](int n, OBJECTSPEC spec, bool control) {
        s.AT(n).SPEC = spec;
        s.AT(n).CONTROL = control ? Control(n) : nullptr;
    };
    OBJECTSPEC frameBackground = NewBackgroundSpec(10, 10);
    frameBackground.SETCOLUMN(74, QLatin1Char('T'));
    put(1, frameBackground, true);
    EXPECT_FALSE(s.ISBACKGROUND());
    put(2, NewBackgroundSpec(10, 10), false);
    EXPECT_FALSE(s.ISBACKGROUND());   // no control, no background
    put(2, NewBackgroundSpec(10, 10), true);
    EXPECT_TRUE(s.ISBACKGROUND());

    put(3, NewBoardSpec({1, 1, 5, 5}), true);
    put(4, NewBoardSpec({1, 1, 5, 5}), true);
    put(5, NewBoardSpec({1, 1, 5, 5}), false);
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

    EXPECT_EQ(s.SLOTOF(Control(4)), 4);
    EXPECT_EQ(s.SLOTOF(Control(40)), 0);
    EXPECT_EQ(s.SLOTOF(nullptr), 0);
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
        EXPECT_EQ(s.AT(c.n).CONTROL, nullptr);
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
    const BUILDPASSES load = s.LOADPASSES();
    EXPECT_EQ(load.TEXTS, (QList<int>{8, 3, 1}));
    EXPECT_EQ(load.RICH, (QList<int>{2, 6}));
    EXPECT_EQ(load.BOARDS, (QList<int>{4, 7}));
    EXPECT_EQ(load.IMAGES, (QList<int>{9, 5}));
    const BUILDPASSES reload = s.RELOADPASSES();
    EXPECT_EQ(reload.TEXTS, (QList<int>{1, 3, 8}));
    EXPECT_EQ(reload.IMAGES, (QList<int>{9, 5}));
}

// The save as the layout window makes it: every slot with a kind gets its
// control, which holds the slot's text and stands where the descriptor says.
LAYOUTFIELDS SaveAsBuilt(LAYOUTSLOTS& s, const std::map<const WINDOW*, CONTROLVIEW>& moved = {})
{
    std::map<const WINDOW*, CONTROLVIEW> views;
    int i = 0;
    for (int n = 1; n <= 42; ++n) {
        auto& e = s.AT(n);
        if (e.SPEC.ISBLANK() || !QString(L("DNRBI")).contains(e.SPEC.KIND()))
            continue;
        e.CONTROL = Control(i++);
        views[e.CONTROL] = {e.SPEC.GEOMETRY(), e.TEXT};
    }
    for (const auto& [c, v] : moved)
        views[c] = v;
    return s.SAVEFIELDS([&](const WINDOW* c) { return views.at(c); });
}

TEST(LayoutSlots, SaveAndReloadAreByteExact)
{
    LAYOUTSLOTS first;
    first.LOAD(Record());
    const LAYOUTFIELDS saved = SaveAsBuilt(first);
    ASSERT_EQ(saved.OB.size(), 42);
    ASSERT_EQ(saved.OT.size(), 42);
    // Compressed: slot 9 moved up behind the six used slots.
    EXPECT_EQ(saved.OB[6], NewRichSpec(1, 2).TEXT().left(51) + L("    1    2   50   50C0000000R"));
    EXPECT_EQ(saved.OT[6], L("later"));
    // Geometry is written blank-padded; a number field writes the OT its
    // record held.
    EXPECT_EQ(saved.OB[0].mid(51, 20), L("   10   20   50   50"));
    EXPECT_EQ(saved.OT[1], L("rich text of an earlier field"));
    // An unknown kind keeps its descriptor and its text; free slots are 80
    // blanks and empty.
    EXPECT_EQ(saved.OB[5], QString(79, '-') + L("Z"));
    EXPECT_EQ(saved.OT[5], L("kept?"));
    for (int n = 8; n <= 42; ++n) {
        EXPECT_EQ(saved.OB[n - 1], QString(80, ' '));
        EXPECT_EQ(saved.OT[n - 1], QString());
    }

    // What was saved loads and saves again to the same bytes.
    LAYOUTSLOTS second;
    second.LOAD(saved);
    const LAYOUTFIELDS again = SaveAsBuilt(second);
    EXPECT_EQ(again.OB, saved.OB);
    EXPECT_EQ(again.OT, saved.OT);
}

TEST(LayoutSlots, SaveTakesGeometryAndTextFromTheControls)
{
    LAYOUTSLOTS s;
    s.LOAD(Record());
    s.AT(1).CONTROL = Control(50);
    std::map<const WINDOW*, CONTROLVIEW> views = {{Control(50), {{11, 22, 33, 44}, L("new text")}}};
    const LAYOUTFIELDS f = s.SAVEFIELDS([&](const WINDOW* c) {
        return views.count(c) ? views.at(c) : CONTROLVIEW{};
    });
    EXPECT_EQ(f.OB[0].mid(51, 20), L("   11   22   33   44"));
    EXPECT_EQ(f.OT[0], L("new text"));
    // The refreshed descriptor stays in the slot; slots without controls are
    // written as held.
    EXPECT_EQ(s.AT(1).SPEC.GEOMETRY(), (CANVASBOX{11, 22, 33, 44}));
    EXPECT_EQ(f.OB[2], Record().OB[2]);
    EXPECT_EQ(f.OT[4], L("C:\\pics\\a.bmp"));

    EXPECT_TRUE(s.SETGEOMETRY(3, {1, 2, 3, 4}));
    EXPECT_EQ(s.AT(3).SPEC.COLUMNS(52, 20), L("    1    2    3    4"));
    EXPECT_FALSE(s.SETGEOMETRY(0, {1, 2, 3, 4}));
}

} // namespace
