#include "fixture.h"

#include "editor/core/menus.h"
#include "editor/core/modes.h"
#include "editor/core/painting.h"
#include "fields/core/images.h"
#include "fields/kindcontrol.h"
#include "layout/layoutslots.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(Menus, WhichMenuARightPressOpens)
{
    const QChar none(' ');
    const struct { int mode; bool onObject; bool inBand; QChar kind; CANVASMENU menu; } cases[] = {
        {SELECTMODE, false, false, none, CANVASMENU::DAMENU},
        {SELECTMODE, false, true, 'B', CANVASMENU::DAMENU},   // the band's margin is empty canvas
        {SELECTMODE, true, true, 'I', CANVASMENU::IDMENU},
        {SELECTMODE, true, true, 'R', CANVASMENU::TDMENU},
        {SELECTMODE, true, true, 'D', CANVASMENU::ODMENU},
        {SELECTMODE, true, true, 'N', CANVASMENU::ODMENU},
        {SELECTMODE, true, true, 'B', CANVASMENU::BMENU},
        {SELECTMODE, true, false, 'B', CANVASMENU::NONE},     // an object outside the band
        {SELECTMODE, true, true, 'Z', CANVASMENU::NONE},
        {BACKGROUNDMODE, false, false, none, CANVASMENU::NONE},
        {BACKGROUNDMODE, true, true, 'I', CANVASMENU::IDMENU},
        {TEXTMODE, true, false, 'D', CANVASMENU::DEMENU},
        {TEXTMODE, true, false, 'N', CANVASMENU::NMENU},
        {TEXTMODE, true, false, 'R', CANVASMENU::NONE},
        {TEXTMODE, false, false, none, CANVASMENU::NONE},
        {PREVIEWMODE, false, false, none, CANVASMENU::PMENU},
        {PREVIEWMODE, true, true, 'B', CANVASMENU::PMENU},
    };
    // The menus of each kind come from its control in the table of kinds; a
    // letter of no kind has none.
    for (const auto& c : cases) {
        const KINDCONTROL* kind = KindControlOf(c.kind);
        EXPECT_EQ(RightPressMenu(c.mode, c.onObject, c.inBand, kind ? kind->MENUS() : KINDMENUS{}), c.menu)
            << c.mode << " " << c.onObject << c.inBand << " " << QString(c.kind).toStdString();
    }
    EXPECT_EQ(CanvasMenuName(CANVASMENU::BMENU), L("BMENU"));
    EXPECT_EQ(CanvasMenuName(CANVASMENU::NONE), QString());
}

TEST(Menus, AddAndDeleteItemStates)
{
    auto enabled = [](const QList<MENUITEMSTATE>& items, int id) {
        for (const auto& i : items)
            if (i.ID == id)
                return i.ENABLED;
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    const auto free2on = DaMenuStates(false, L("BI20"), 1);
    EXPECT_EQ(free2on.size(), 8);
    for (const auto& i : free2on)
        EXPECT_TRUE(i.ENABLED) << i.ID;
    EXPECT_FALSE(enabled(DaMenuStates(false, L("BI20"), 2), damenu::ADDBINGOFIELD));
    EXPECT_TRUE(enabled(DaMenuStates(false, L("BI20"), 2), damenu::ADDIMAGE));
    EXPECT_TRUE(enabled(DaMenuStates(false, L("BI50"), 30), damenu::ADDBINGOFIELD));
    for (const auto& i : DaMenuStates(true, L("BI50"), 0))
        EXPECT_FALSE(i.ENABLED) << i.ID;
    EXPECT_FALSE(enabled(BMenuStates(L("BI10"), 1), bmenu::DELETEOBJECT));
    EXPECT_TRUE(enabled(BMenuStates(L("BI10"), 1), bmenu::FREEIMAGE));
    EXPECT_TRUE(enabled(BMenuStates(L("BI50"), 1), bmenu::DELETEOBJECT));
}

TEST(Menus, PictureMenuByLayerAndFit)
{
    OBJECTSPEC over = NewImageSpec(1, 1);                  // "O", fitted
    OBJECTSPEC under = over;
    under.SETCOLUMN(72, QLatin1Char('U'));
    under.SETCOLUMN(73, QLatin1Char('S'));
    const OBJECTSPEC background = NewBackgroundSpec(10, 10);   // stretched
    const QList<int> layers = {idmenu::SETOVER, idmenu::SETUNDER};
    const QList<int> all = {idmenu::MOVETOBACK, idmenu::MOVETOFRONT, idmenu::SETOVER, idmenu::SETUNDER};
    const struct { OBJECTSPEC spec; bool isBackground; IMAGEMENUSTATE state; } cases[] = {
        {over, false, {false, false, false, layers}},
        {over, true, {false, true, false, {}}},
        {under, true, {true, false, true, {}}},
        {background, true, {true, false, false, all}},
        {under, false, {true, false, false, layers}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageMenuState(c.spec, c.isBackground), c.state) << c.spec.TEXT().toStdString();
}

// A layout: U picture (1), O picture (2), frame in layer O (3), rich (4),
// number (5), rotatable text (6), card grid (7), rich (8), O picture (9);
// with a background picture in slot 12.
// An object of the kind of a letter; a picture of a layer (column 72),
// a frame picture (column 74 "T").
FORMSLOT Object(char letter, char layer = ' ', bool frame = false)
{
    QString spec(OBJECTSPEC::LENGTH, QLatin1Char(' '));
    spec[71] = QLatin1Char(layer);
    if (frame)
        spec[73] = QLatin1Char('T');
    spec[79] = QLatin1Char(letter);
    return {LAYOUTKINDS::OF(QLatin1Char(letter)), OBJECTSPEC(spec), true};
}

QList<FORMSLOT> Layout(bool withBackground)
{
    QList<FORMSLOT> s(LAYOUTSLOTS::COUNT);
    const FORMSLOT objects[] = {Object('I', 'U'), Object('I', 'O'), Object('I', 'O', true), Object('R'), Object('N'),
                                Object('D'),      Object('B'),      Object('R'),            Object('I', 'O')};
    for (int i = 0; i < 9; ++i)
        s[i] = objects[i];
    if (withBackground)
        s[11] = Object('I', 'B');
    return s;
}

// Each step as the letter of its slot's kind and the slot; "S" before the
// background SELECT MODE shows.
QString Plan(int mode, bool withBackground)
{
    const QList<FORMSLOT> layout = Layout(withBackground);
    QStringList out;
    for (const PAINTSTEP& p : PaintPlan(mode, layout))
        out << (p.SELECTBACKGROUND ? QStringLiteral("S") : QString()) + layout.at(p.SLOT - 1).KIND->LETTER()
                   + QString::number(p.SLOT);
    return out.join(' ');
}

TEST(Painting, LayersAndOrderOfEachMode)
{
    EXPECT_EQ(Plan(PREVIEWMODE, false), L("I1 I9 I3 I2 D6 R4 N5 R8 B7"));
    EXPECT_EQ(Plan(PREVIEWMODE, true), L("I1 B7 I12 I9 I3 I2 D6 R4 N5 R8"));
    EXPECT_EQ(Plan(TEXTMODE, true), L("I1 I12 I9 I3 I2"));
    EXPECT_EQ(Plan(SELECTMODE, true), L("SI12"));
    EXPECT_EQ(Plan(SELECTMODE, false), QString());
    EXPECT_EQ(Plan(BACKGROUNDMODE, true), QString());
}

TEST(Painting, PictureRectangles)
{
    const CANVASBOX c{10, 20, 100, 50};
    // A plain picture covers x from X + 1 to X + W + 1 and y from Y - 2 to
    // Y + H - 2; a frame picture x from X + 1 to X + W - 1, y from Y to Y + H - 2.
    EXPECT_EQ(PictureBox(PICTUREBOX::BOX, c), (CANVASBOX{11, 18, 100, 50}));
    EXPECT_EQ(PictureBox(PICTUREBOX::FRAMEBOX, c), (CANVASBOX{11, 20, 98, 48}));
    EXPECT_EQ(PictureBox(PICTUREBOX::FITTED, c, 40, 30), (CANVASBOX{11, 38, 40, 30}));
    // In SELECT MODE one pixel higher, and 2 pixels taller when stretched.
    EXPECT_EQ(PictureBox(PICTUREBOX::SELECTBOX, c), (CANVASBOX{11, 17, 100, 52}));
    EXPECT_EQ(PictureBox(PICTUREBOX::SELECTFITTED, c, 40, 30), (CANVASBOX{11, 39, 40, 30}));

    const struct { char fit; char frame; PICTUREDRAW how; } draws[] = {
        {'B', 'T', PICTUREDRAW::FRAMEFITTED}, {'B', ' ', PICTUREDRAW::FITTED},
        {'S', 'T', PICTUREDRAW::FRAMESTRETCHED}, {' ', 'x', PICTUREDRAW::STRETCHED},
    };
    for (const auto& d : draws) {
        OBJECTSPEC s = NewImageSpec(0, 0);
        s.SETCOLUMN(73, QLatin1Char(d.fit));
        s.SETCOLUMN(74, QLatin1Char(d.frame));
        EXPECT_EQ(PictureDrawing(s), d.how) << d.fit << d.frame;
    }
}

} // namespace
