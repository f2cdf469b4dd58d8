// The layer order of a printed form, where its objects land, and the
// printer adjustments' texts.
#include "printing/core/composition.h"

#include <gtest/gtest.h>

namespace {

FORMSLOT picture(char layer, bool exists = true, bool frame = false)
{
    return {frame ? FORMOBJECT::FRAMEPICTURE : FORMOBJECT::PICTURE, QLatin1Char(layer), exists};
}

FORMSLOT object(FORMOBJECT k)
{
    return {k, QChar(), true};
}

// "layer:slot" of every step.
QString order(const QList<FORMSTEP>& steps)
{
    QStringList s;
    for (const FORMSTEP& f : steps)
        s << QStringLiteral("%1:%2").arg(f.LAYER).arg(f.SLOT);
    return s.join(QLatin1Char(' '));
}

} // namespace

TEST(Composition, LayerOrder)
{
    using K = FORMOBJECT;
    struct Case {
        const char* what;
        QList<FORMSLOT> layout;
        const char* want;
    };
    const Case cases[] = {
        {"pictures on top in layout 2 and 5: slot 2 drawn last",
         {{}, picture('O'), {}, {}, picture('O')}, "4:5 4:2"},
        {"rich text in layout 2 and 5: slot 5 drawn last",
         {{}, object(K::RICHTEXT), {}, {}, object(K::RICHTEXT)}, "7:2 7:5"},
        {"no background: grids last, in slot order (slot 3 deals first)",
         {picture('U'), {}, object(K::CARDGRID), object(K::NUMBER), picture('O', true, true), object(K::ROTATABLETEXT),
          object(K::CARDGRID), object(K::NUMBER)},
         "1:1 4:5 5:6 6:8 6:4 8:3 8:7"},
        {"background: grids under it, the missing background file left out",
         {object(K::CARDGRID), picture('B', false), object(K::RICHTEXT), picture('U')}, "1:4 2:1 7:3"},
        {"background drawn over the grids", {picture('B'), object(K::CARDGRID), picture('U', false)}, "2:2 3:1"},
        {"an empty layout", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(FormSteps(c.layout)), QString::fromLatin1(c.want)) << c.what;
    EXPECT_TRUE(HasBackground({picture('B', false)}));
    EXPECT_FALSE(HasBackground({picture('O'), object(FORMOBJECT::CARDGRID)}));
}

TEST(Composition, TheFormSurfacesFrame)
{
    // 1920 x 1080 pixels on 508 x 286 mm: 612 pixels are 16192 hundredths.
    EXPECT_EQ(FormFrame(612, 792, 1920, 1080, 508, 286), (TWIPRECT{0, 0, 16192, 20973}));
}

TEST(Composition, AdjustmentTextsAndDiagram)
{
    struct Case {
        ADJUSTBOX box;
        int p;
        const char* want;
    };
    const Case cases[] = {
        {ADJUSTBOX::HORIZONTAL, -5, "Left 5/32 Inch"}, {ADJUSTBOX::HORIZONTAL, 0, "0"},
        {ADJUSTBOX::HORIZONTAL, 32, "Right 32/32 Inch"}, {ADJUSTBOX::VERTICAL, 3, "Up 3/32 Inch"},
        {ADJUSTBOX::VERTICAL, -1, "Down 1/32 Inch"},   {ADJUSTBOX::SCALE, 12, "12% larger than normal"},
        {ADJUSTBOX::SCALE, -5, "5% smaller than normal"}, {ADJUSTBOX::SCALE, 0, "0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdjustText(c.box, c.p), QString::fromLatin1(c.want)) << c.want;
    const std::pair<int, std::pair<int, int>> sizes[] = {{12, {44, 67}}, {-20, {32, 48}}, {-5, {38, 57}}, {20, {48, 72}}, {0, {40, 60}}};
    for (auto [s, wh] : sizes) {
        EXPECT_EQ(ScaledDiagram(s).W, wh.first) << s;
        EXPECT_EQ(ScaledDiagram(s).H, wh.second) << s;
    }
}
