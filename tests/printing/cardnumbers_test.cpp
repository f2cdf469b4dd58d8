// The numbers of a printed card stand as large in their squares as on the
// canvas: a card of the delivered number sets' item BOXSPEC printed at 300 dpi
// and at 600 x 300 dpi, and the same card painted as the layout window
// previews it; the ink of a square's number measured against the square.
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/printrun.h"
#include "setboxes.h"
#include "support/scripted.h"

#include <QPainter>

namespace {

class CardNumbersTest : public PrintFolderTest {
protected:
    ScriptedGui scripted;
};

// The "Numbers (default)" set with the delivered number sets' item BOXSPEC.
QList<QList<SETITEM>> DeliveredNumberColumns()
{
    QList<QList<SETITEM>> columns = numbersset::Columns();
    for (QList<SETITEM>& column : columns)
        for (SETITEM& item : column)
            item.TEXTSPEC = mkdata::numberTextSpec();
    return columns;
}

// The height of the ink inside a square (its lines left out), as a share of
// the square's height; the square in image pixels.
double NumberShare(const QImage& image, const QRectF& square)
{
    const QRect inner = square.toRect().adjusted(int(square.width() / 10), int(square.height() / 10),
                                                 -int(square.width() / 10), -int(square.height() / 10));
    const QRect ink = InkBox(image, inner);
    return ink.isNull() ? 0.0 : ink.height() / square.height();
}

// The square of item 1 (column B, bottom row) of a card frame of 326 x 392
// units played into `card`, anisotropically stretched.
QRectF BottomLeftSquare(const QRectF& card)
{
    const double sx = card.width() / 326.0, sy = card.height() / 392.0;
    return QRectF(card.left() + 1 * sx, card.top() + 326 * sy, 64 * sx, 64 * sy);
}

}  // namespace

TEST_F(CardNumbersTest, APrintedNumberIsAsLargeInItsSquareAsOnTheCanvas)
{
    MakeQueue(2);
    TESTLAYOUT layout;
    layout.columns = DeliveredNumberColumns();
    BCONTROL* grid = layout.AddGrid(1, QRect(0, 0, 192, 192));

    // The canvas: the card as the preview plays it (isotropic) into a box as
    // large as the printed one.
    QImage canvas(600, 600, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    BOARDARRAY board = grid->ASET;
    board[0] = layout.columns[0][0];     // "1" in the bottom square of column B
    {
        DC dc(&canvas);
        HMETAFILE card = grid->GETMETA(board);
        ASSERT_TRUE(card);
        dc.PlayMetafile(*card, QRect(0, 0, 600, 600), true);
    }
    const double a = 600.0 / 392.0;
    const QRectF shown((600 - 326 * a) / 2, 0, 326 * a, 392 * a);
    const double onCanvas = NumberShare(canvas, BottomLeftSquare(shown));
    EXPECT_GT(onCanvas, 0.3) << "a number fills a good third of its square";

    struct Case {
        const char* name;
        int dpiX, dpiY;
    } cases[] = {{"300 dpi", 300, 300}, {"600 x 300 dpi", 600, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeQueue(1);                    // the first board: "1" in column B's bottom square
        auto dev = PRINTINGDEVICE::IMAGES(c.dpiX, c.dpiY, QSizeF(4.5, 4.5));
        PRINTORDER order;
        order.NCARDS = 1;
        ASSERT_EQ(RUNPRINT(layout, *dev, order, PRINTSETTINGS()).FORMS, 1);
        ASSERT_EQ(dev->PAGEIMAGES().size(), 1);
        const QImage page = dev->PAGEIMAGES()[0];
        // The form's two inches stand on the printable area's bottom-left.
        const QRectF form(0, page.height() - 2 * c.dpiY, 2 * c.dpiX, 2 * c.dpiY);
        const double printed = NumberShare(page, BottomLeftSquare(form));
        EXPECT_NEAR(printed, onCanvas, 0.04);
    }
}
