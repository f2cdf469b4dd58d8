/*
 * Tests the helpers behind opening a layout and switching editing modes: reading a selection code,
 * the card-grid rules of each format family, window captions, the close and save decisions, which
 * links may open, and how each mode sets its button, tool-bar items and object controls. Each test
 * walks a table of cases and tags any failure with its input, so a failing row can be found by its
 * values.
 */
#include "fixture.h"

#include "editor/core/modes.h"
#include "fields/kindcontrol.h"
#include "editor/core/opening.h"
#include "shell/core/shelldefs.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(Opening, SelectionCodes)
{
    // A fifth digit becomes the key ("BI213" gives "BI21" and 3), a non-digit fifth character
    // gives key 0, and four characters or a trailing space give -1. Codes not starting with
    // upper-case "BI" fall back to "BI01"; the empty code stays empty.
    const struct { const char* code; const char* cformat; int nkey; } cases[] = {
        {"BI100", "BI10", 0}, {"BI200", "BI20", 0}, {"BI300", "BI30", 0}, {"BI400", "BI40", 0},
        {"BI500", "BI50", 0}, {"BI213", "BI21", 3}, {"BI10", "BI10", -1}, {"BI10 ", "BI10", -1},
        {"BI10x", "BI10", 0}, {"XX100", "BI01", 0}, {"bi100", "BI01", 0}, {"B", "BI01", -1},
        {"", "", -1}, {"BI1", "BI1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSelectionCode(L(c.code)), (SELECTIONCODE{L(c.cformat), c.nkey})) << c.code;
    // Per these cases, key 3 opens directly while 0 and -1 do not.
    EXPECT_TRUE(IsDirectOpening(3));
    EXPECT_FALSE(IsDirectOpening(0));
    EXPECT_FALSE(IsDirectOpening(-1));
    // The family is the format minus its last character: "BI01" gives "BI0".
    EXPECT_EQ(FormatFamily(L("BI01")), L("BI0"));
}

TEST(Opening, FamilyRules)
{
    // Families 1, 2 and 3 allow that many card grids, family 4 allows one, and family 5 has no
    // limit (0) and is the only one whose grids move. An unknown or too short format gets 0, false
    // and no command.
    const struct { const char* cformat; int limit; bool moves; const char* reopen; } cases[] = {
        {"BI10", 1, false, "OPENBINGO1"}, {"BI21", 2, false, "OPENBINGO2"}, {"BI32", 3, false, "OPENBINGO3"},
        {"BI40", 1, false, "OPENBINGOPOPOUT"}, {"BI50", 0, true, "OPENBINGOCUSTOM"}, {"BI01", 0, false, ""},
        {"BI", 0, false, ""}, {"", 0, false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FamilyCardGridLimit(L(c.cformat)), c.limit) << c.cformat;
        EXPECT_EQ(CardGridsMove(L(c.cformat)), c.moves) << c.cformat;
        // A key of 0 and a key of -1 both give the family's command.
        EXPECT_EQ(ReopenCommand(L(c.cformat), 0, false), L(c.reopen)) << c.cformat;
        EXPECT_EQ(ReopenCommand(L(c.cformat), -1, false), L(c.reopen)) << c.cformat;
        // From a recent item, or while quitting, nothing re-opens.
        EXPECT_EQ(ReopenCommand(L(c.cformat), 2, false), QString()) << c.cformat;
        EXPECT_EQ(ReopenCommand(L(c.cformat), 0, true), QString()) << c.cformat;
    }
}

TEST(Opening, CardGridMenuItems)
{
    // Columns are the format, the grids already placed, and whether a grid is out. Adding needs a
    // count below the family limit, or family 5 (41 grids still add). Per these rows, a grid being
    // out blocks only adding, and deleting is refused once the count reaches the limit.
    const struct { const char* cformat; int boards; bool out; bool add; bool del; } cases[] = {
        {"BI20", 1, false, true, true},  {"BI20", 2, false, false, false}, {"BI10", 1, false, false, false},
        {"BI40", 1, false, false, false}, {"BI10", 0, false, true, true},  {"BI30", 3, false, false, false},
        {"BI50", 41, false, true, true}, {"BI50", 1, true, false, true},  {"BI20", 0, true, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanAddCardGrid(L(c.cformat), c.boards, c.out), c.add) << c.cformat << " " << c.boards;
        EXPECT_EQ(CanDeleteCardGrid(L(c.cformat), c.boards), c.del) << c.cformat << " " << c.boards;
    }
}

TEST(Opening, DefaultCardGridsOfNewLayouts)
{
    // A box is X, Y, width, height; the one "BI10" grid starts at 90, 107 and is 433 by 522.
    EXPECT_EQ(DefaultCardGrids(L("BI10")), (QList<CANVASBOX>{{90, 107, 433, 522}}));
    // The three grids come in this order, not sorted by Y.
    EXPECT_EQ(DefaultCardGrids(L("BI31")),
              (QList<CANVASBOX>{{139, 626, 310, 300}, {139, 19, 310, 300}, {139, 322, 310, 300}}));
    // Trailing spaces of the id are ignored; a leading space or lower case gives no grids.
    EXPECT_EQ(DefaultCardGrids(L("BI20  ")).size(), 2);
    const struct { const char* id; int count; } cases[] = {
        {"BI11", 1}, {"BI21", 2}, {"BI30", 3}, {"BI32", 3}, {"BI40", 1}, {"BI50", 0}, {" BI10", 0}, {"bi10", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultCardGrids(L(c.id)).size(), c.count) << c.id;
    // Every default grid fits the limit of its family.
    for (const char* id : {"BI10", "BI11", "BI20", "BI21", "BI30", "BI31", "BI32", "BI40"})
        EXPECT_EQ(DefaultCardGrids(L(id)).size(), FamilyCardGridLimit(L(id))) << id;
}

TEST(Opening, CaptionsByRouteAndQuickHelp)
{
    EXPECT_EQ(CaptionOpening(), L("Bingo Card - "));
    // After a load the name is trimmed and set off by two spaces each side of the dash, unlike the
    // single spaces of the opening caption.
    EXPECT_EQ(CaptionAfterLoad(L("  Party night  ")), L("Bingo Card  -  Party night"));
    EXPECT_EQ(CaptionAfterLoad(QString()), L("Bingo Card  -  "));
    // Rebuild and save trim both the format's description and the name, differing only in "Bingo "
    // against "Bingo Card ".
    EXPECT_EQ(CaptionAfterRebuild(L("1-on Standard   "), L("Party ")), L("Bingo 1-on Standard  -  Party"));
    EXPECT_EQ(CaptionAfterSave(L("1-on Standard   "), L("Party ")), L("Bingo Card 1-on Standard  -  Party"));
    // An empty layout name picks the New page, any other the Open page.
    EXPECT_EQ(QuickHelpPage(QString()), L("qhfiles\\bingo_card_layout_New.rtf"));
    EXPECT_EQ(QuickHelpPage(L("Party")), L("qhfiles\\bingo_card_layout_Open.rtf"));
}

TEST(Opening, CloseQuestionAndSaving)
{
    // Printing outranks an error (REFUSETONE), an error outranks a change (REFUSE), and only an
    // unsaved change with neither asks.
    const struct { bool printing, error, changed; CLOSESTEP step; } steps[] = {
        {true, false, true, CLOSESTEP::REFUSETONE}, {true, true, false, CLOSESTEP::REFUSETONE},
        {false, true, true, CLOSESTEP::REFUSE},     {false, true, false, CLOSESTEP::REFUSE},
        {false, false, true, CLOSESTEP::ASK},       {false, false, false, CLOSESTEP::ALLOW},
    };
    for (const auto& c : steps)
        EXPECT_EQ(QueryCloseStep(c.printing, c.error, c.changed), c.step) << c.printing << c.error << c.changed;
    // Yes closes only after a save that wrote; No closes; Cancel stays.
    EXPECT_TRUE(CloseAfterSaver(1, true));
    EXPECT_FALSE(CloseAfterSaver(1, false));
    EXPECT_TRUE(CloseAfterSaver(2, false));
    EXPECT_FALSE(CloseAfterSaver(3, true));
    // Answer 0 is none of the three and never closes.
    EXPECT_FALSE(CloseAfterSaver(0, true));
    // Saving needs a non-empty format.
    EXPECT_TRUE(CanSave(L("BI10")));
    EXPECT_FALSE(CanSave(QString()));
}

TEST(Opening, OnlyWebAndMailLinksOpen)
{
    // Per these cases, only http, https and mailto with something after the scheme pass;
    // surrounding spaces are trimmed and scheme and host come out in lower case. A space or line
    // break inside, a leading option, a file path or any other scheme gives an empty result.
    const struct { const char* target; const char* opened; } cases[] = {
        {"http://example.com/bingo", "http://example.com/bingo"},
        {" https://example.com/a?b=c ", "https://example.com/a?b=c"},
        {"HTTPS://Example.com", "https://example.com"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"mailto:", ""},
        {"http://", ""},
        {"file:///etc/passwd", ""},
        {"C:\\Windows\\notepad.exe", ""},
        {"/usr/bin/xterm", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.com", ""},
        {"http://exa mple.com", ""},
        {"http://example.com/\n--flag", ""},
        {"-e http://example.com", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkTarget(L(c.target)), L(c.opened)) << c.target;
}

TEST(Modes, FlagsMethodsAndButtons)
{
    // Mode numbers 0 and 7 match no mode and get the preview mode's flags, method and button.
    const struct { int mode; MODEFLAGS flags; const char* method; int button; } cases[] = {
        {SELECTMODE, {true, false}, "EDITLAYOUT", cmd::EDITLAYOUT},
        {TEXTMODE, {false, true}, "EDITFORM", cmd::EDITFORM},
        {BACKGROUNDMODE, {true, false}, "EDITBACK", cmd::EDITBACK},
        {PREVIEWMODE, {false, false}, "FORMVIEW", cmd::FORMVIEW},
        {0, {false, false}, "FORMVIEW", cmd::FORMVIEW},
        {7, {false, false}, "FORMVIEW", cmd::FORMVIEW},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModeFlags(c.mode), c.flags) << c.mode;
        EXPECT_EQ(ModeMethod(c.mode), L(c.method)) << c.mode;
        EXPECT_EQ(ModeButton(c.mode), c.button) << c.mode;
    }
}

// The final state of each tool-bar item after a mode has set them.
std::map<int, bool> Final(int mode, bool viewOnly)
{
    // A mode may set an item more than once; the map keeps the last state per command, which is
    // what the tool bar ends with.
    std::map<int, bool> out;
    for (const TOOLSTATE& t : ModeToolbar(mode, viewOnly))
        out[t.COMMAND] = t.ENABLED;
    return out;
}

TEST(Modes, ToolBarOfEachMode)
{
    using namespace cmd;
    // Rows: the item; columns SELECT, TEXT, BACKGROUND, PREVIEW, PREVIEW view-only.
    const struct { int command; bool on[5]; } rows[] = {
        {EDITLAYOUT, {false, true, true, true, false}},
        {EDITFORM, {true, false, true, true, false}},
        {EDITBACK, {true, true, false, true, false}},
        {FORMVIEW, {true, true, true, false, false}},
        {SAVE, {true, true, true, true, false}},
        {SELECTSET, {true, false, false, false, false}},
        {TEXTLEFT, {false, true, false, false, false}},
        {TEXTJUSTIFY, {false, true, false, false, false}},
        {FONTBOLD, {false, true, false, false, false}},
        {FONTCOLOR, {false, true, false, false, false}},
    };
    // The order here matches the five columns of each row's on array.
    const std::pair<int, bool> modes[] = {
        {SELECTMODE, false}, {TEXTMODE, false}, {BACKGROUNDMODE, false}, {PREVIEWMODE, false}, {PREVIEWMODE, true},
    };
    for (int m = 0; m < 5; ++m) {
        const auto state = Final(modes[m].first, modes[m].second);
        for (const auto& r : rows) {
            // The mode must set every listed item; a missing one ends the test before at() would
            // throw.
            ASSERT_TRUE(state.count(r.command)) << m << " " << r.command;
            EXPECT_EQ(state.at(r.command), r.on[m]) << "mode column " << m << " item " << r.command;
        }
        // Print and quick help are never touched; exactly the mode's button
        // is disabled among the four (all four when view-only).
        EXPECT_FALSE(state.count(PRINTIT));
        EXPECT_FALSE(state.count(QUICKHELP));
        // Counts the mode buttons left disabled after the mode has set the tool bar.
        int disabled = 0;
        for (int b : {EDITLAYOUT, EDITFORM, EDITBACK, FORMVIEW})
            disabled += !state.at(b);
        EXPECT_EQ(disabled, modes[m].second ? 4 : 1) << m;
        // In a view-only preview every button is off, so the mode's own button is checked only
        // otherwise.
        if (!modes[m].second) {
            EXPECT_FALSE(state.at(ModeButton(modes[m].first)));
        }
    }
    // Only TEXT MODE leaves the font boxes usable.
    EXPECT_TRUE(ModeDisablesFontBoxes(SELECTMODE));
    EXPECT_FALSE(ModeDisablesFontBoxes(TEXTMODE));
    EXPECT_TRUE(ModeDisablesFontBoxes(BACKGROUNDMODE));
    EXPECT_TRUE(ModeDisablesFontBoxes(PREVIEWMODE));
}

TEST(Modes, ObjectControlsOfEachMode)
{
    OBJECTSPEC background = NewBackgroundSpec(100, 100);
    OBJECTSPEC frameBackground = background;
    // Column 74 "T" marks the background as a frame picture, which BACKGROUNDMODE then hides and
    // leaves untouched.
    frameBackground.SETCOLUMN(74, QLatin1Char('T'));
    const OBJECTSPEC picture = NewImageSpec(1, 1);
    const OBJECTSPEC rich = NewRichSpec(1, 1);
    const OBJECTSPEC number = NewNumberSpec(1, 1, QLatin1Char('C'));
    const OBJECTSPEC grid = NewBoardSpec({1, 1, 5, 5});

    using S = CONTROLSHOW;
    using E = CONTROLENABLE;
    // Only a plain background in BACKGROUNDMODE gets the third flag set. A rich control stays
    // enabled, though hidden, in preview.
    const struct { const OBJECTSPEC* spec; int mode; CONTROLSTATE state; } cases[] = {
        {&background, SELECTMODE, {S::HIDE, E::DISABLE, false}},
        {&background, TEXTMODE, {S::HIDE, E::KEEP, false}},
        {&background, BACKGROUNDMODE, {S::SHOW, E::DISABLE, true}},
        {&frameBackground, BACKGROUNDMODE, {S::HIDE, E::KEEP, false}},
        {&background, PREVIEWMODE, {S::HIDE, E::DISABLE, false}},
        {&picture, SELECTMODE, {S::SHOW, E::DISABLE, false}},
        {&picture, TEXTMODE, {S::SHOW, E::DISABLE, false}},
        {&picture, BACKGROUNDMODE, {S::HIDE, E::KEEP, false}},
        {&picture, PREVIEWMODE, {S::HIDE, E::DISABLE, false}},
        {&rich, SELECTMODE, {S::SHOW, E::DISABLE, false}},
        {&rich, TEXTMODE, {S::SHOW, E::ENABLE, false}},
        {&rich, BACKGROUNDMODE, {S::HIDE, E::KEEP, false}},
        {&rich, PREVIEWMODE, {S::HIDE, E::ENABLE, false}},
        {&number, TEXTMODE, {S::SHOW, E::DISABLE, false}},
        {&grid, SELECTMODE, {S::SHOW, E::DISABLE, false}},
        {&grid, PREVIEWMODE, {S::HIDE, E::DISABLE, false}},
    };
    for (const auto& c : cases)
    {
        // Whether the control takes typing comes from its kind's control.
        const KINDCONTROL* kind = KindControlOf(c.spec->KIND());
        // A spec whose kind letter has no control counts as not taking typing.
        EXPECT_EQ(ModeControlState(c.mode, *c.spec, kind && kind->TYPEDIN()), c.state)
            << c.spec->TEXT().toStdString() << " mode " << c.mode;
    }
}

} // namespace
