// The one layer order, as the print run, the preview and the frame
// picture's underlay take it.
#include "layout/layerorder.h"
#include "support/kinds.h"

#include <gtest/gtest.h>

namespace {

// An object of the kind of a letter, as the layer order sees it.
FORMSLOT object(char letter, char layer = ' ', bool frame = false, bool drawable = true)
{
    QString spec(OBJECTSPEC::LENGTH, QLatin1Char(' '));
    spec[71] = QLatin1Char(layer);
    if (frame)
        spec[73] = QLatin1Char('T');
    spec[79] = QLatin1Char(letter);
    return {LAYOUTKINDS::OF(QLatin1Char(letter)), OBJECTSPEC(spec), drawable};
}

FORMSLOT picture(char layer, bool exists = true, bool frame = false)
{
    return object('I', layer, frame, exists);
}

// "layer:slot" of every step.
QString order(const QList<FORMSTEP>& steps)
{
    QStringList s;
    for (const FORMSTEP& f : steps)
        s << QStringLiteral("%1:%2").arg(f.LAYER).arg(f.SLOT);
    return s.join(QLatin1Char(' '));
}

// The kinds by their letters.
namespace K {
constexpr char RICHTEXT = 'R', CARDGRID = 'B', NUMBER = 'N', ROTATABLETEXT = 'D';
}

} // namespace

TEST(LayerOrder, APrintedForm)
{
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
        {"a frame picture of layer B is no background: the grids stay on top of it",
         {object(K::CARDGRID), picture('B', true, true)}, "3:2 8:1"},
        {"a picture of no layer is not printed", {picture(' '), object(K::RICHTEXT)}, "7:2"},
        {"an empty layout", {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(LayerOrder(c.layout, LAYERUSE::PRINT)), QString::fromLatin1(c.want)) << c.what;
    EXPECT_TRUE(HasBackground({picture('B', false)}));
    EXPECT_FALSE(HasBackground({picture('O'), object(K::CARDGRID)}));
}

// One layout, every use: the preview paints number and rich-text fields in
// one pass in slot order; the underlay leaves out the frame, number fields
// and card grids and takes pictures of no layer after those on top.
TEST(LayerOrder, EachUseOfOneLayout)
{
    const QList<FORMSLOT> layout = {
        object(K::RICHTEXT),         // 1
        object(K::NUMBER),           // 2
        picture('O', true, true),    // 3: a frame on top
        object(K::RICHTEXT),         // 4
        object(K::NUMBER),           // 5
        picture(' '),                // 6
        object(K::CARDGRID),         // 7
        picture('U'),                // 8
        object(K::ROTATABLETEXT),    // 9
        picture('O'),                // 10
        picture('O', false),         // 11: its file is missing
    };
    struct Case {
        LAYERUSE use;
        int leftOut;
        const char* want;
    } cases[] = {
        {LAYERUSE::PRINT, 0, "1:8 4:10 4:3 5:9 6:5 6:2 7:1 7:4 8:7"},
        {LAYERUSE::PREVIEW, 0, "1:8 4:10 4:3 5:9 7:1 7:2 7:4 7:5 8:7"},
        {LAYERUSE::UNDERLAY, 3, "1:8 4:10 4:6 5:9 7:1 7:4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order(LayerOrder(layout, c.use, c.leftOut)), QString::fromLatin1(c.want)) << int(c.use);
    // With a background the grids go beneath it, for print and preview alike.
    QList<FORMSLOT> withBackground = layout;
    withBackground[10] = picture('B');
    EXPECT_EQ(order(LayerOrder(withBackground, LAYERUSE::PREVIEW)), QStringLiteral("1:8 2:7 3:11 4:10 4:3 5:9 7:1 7:2 7:4 7:5"));
    EXPECT_EQ(order(LayerOrder(withBackground, LAYERUSE::UNDERLAY, 3)), QStringLiteral("1:8 3:11 4:10 4:6 5:9 7:1 7:4"));
}
