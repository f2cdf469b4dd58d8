// The set editor's painting: the 80 cells, the selection mark and the box
// texts at the grid's scale; and the text helpers no command reaches
// (BLOCKLOAD, BLOCKSHOW, CENTER).
#include "sets/setedit.h"

#include "platform/draw/draw.h"
#include "sets/gridpicture.h"
#include "render/box_renderer.h"
#include "render/fonts.h"
#include "render/text_controls.h"

namespace {

const COLORREF kHeaderFill = RGBCOLOR(192, 210, 240);
const COLORREF kItemFill = RGBCOLOR(255, 255, 255);
const PEN kOutline{PS_SOLID, 0, RGBCOLOR(0, 0, 0)};
const PEN kSelectionPen{PS_DASH, 3, RGBCOLOR(200, 0, 0)};

COLORREF FillOf(int k)
{
    return IsHeaderBox(k) ? kHeaderFill : kItemFill;
}

// The font, colour and alignment of a text spec on a multi-line edit.
void StyleTextControl(MULTILINEEDIT* edit, const QString& spec, double scale)
{
    const FONT font = FONTOBJECT(BoxSpecFont(spec), scale);
    edit->SETFONT(font.FACE, font.SIZE, font.BOLD, font.ITALIC, font.UNDERLINE);
    const SPECRGB rgb = SpecColour(spec);
    edit->SETCOLOR(rgb.R, rgb.G, rgb.B);
    const QChar align = SpecAlign(spec);
    edit->ALIGNMENT(align == QLatin1Char('R') ? 2 : align == QLatin1Char('C') ? 3 : 1);
    edit->BORDER(false);
}

// The x where a line of width w starts in a rectangle (x, width) by column 72.
int AlignedX(QChar align, int x, int width, int w)
{
    if (align == QLatin1Char('C'))
        return x + width / 2 - w / 2;
    if (align == QLatin1Char('R'))
        return x + width - 3 - w;
    return x + 3;
}

} // namespace

// The canvas is painted y down; the grid's rectangles are y up.
void BINGOSET::EXPOSE(DC& dc)
{
    if (ABOXS.size() != SETBOXCOUNT)
        return;
    // The height the cells were laid out against.
    const int h = gridHeight_;
    auto down = [h](const GRIDRECT& r) { return QRect(r.X, h - r.Y - r.H, r.W, r.H); };
    const PEN oldPen = dc.SelectPen(kOutline);
    const BRUSH oldBrush = dc.SelectBrush(BRUSH{BS_SOLID, kItemFill});
    // Every cell has the size of the first.
    const QSize cell(ABOXS[0].W, ABOXS[0].H);
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        if (k == NSELBOX)
            continue;
        const GRIDRECT& c = ABOXS[k - 1];
        const QRect r = down(GRIDRECT{c.X, c.Y, cell.width(), cell.height()});
        dc.SelectBrush(BRUSH{BS_SOLID, FillOf(k)});
        // The outline on the cell's own first and last pixels, where its
        // neighbours draw theirs: the grid's right and bottom edges stay
        // inside the canvas.
        dc.Rectangle(r.left(), r.top(), r.right(), r.bottom());
    }
    if (NSELBOX >= 1 && NSELBOX <= SETBOXCOUNT) {
        const QRect m = down(SelectionMark(ABOXS[NSELBOX - 1]));
        dc.SelectPen(kSelectionPen);
        dc.SelectBrush(BRUSH{BS_SOLID, FillOf(NSELBOX)});
        dc.Rectangle(m.left(), m.top(), m.left() + m.width(), m.top() + m.height());
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    // The texts on a y-up surface.
    dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    SelectYUpMapping(dc, h);
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        const SETBOX& box = BoxAt(ACOLS, k);
        if (!IsBlankText(box.TEXTSPEC))
            SHOWTEXT(dc, box.TEXTSPEC, box.TEXT, k);
    }
    dc.RestoreDC();
}

void BINGOSET::drawSelectionMark(int k)
{
    // The mark goes on at once; it is drawn in the item fill until the
    // cell's next paint, which gives a header its own fill again.
    REPAINTRECT(k);
}

void BINGOSET::REPAINTRECT(int k)
{
    if (k < 1 || k > ABOXS.size())
        return;
    const GRIDRECT& c = ABOXS[k - 1];
    REPAINTBOUNDINGBOX(QRect(c.X, c.Y, c.W, c.H));
}

void BINGOSET::SHOWTEXT(DC& dc, const QString& textSpec, const QString& text, int k)
{
    if (IsBlankText(textSpec) || k < 1 || k > ABOXS.size())
        return;
    const GRIDRECT& c = ABOXS[k - 1];
    BoxShowTextCanvas(&dc, textSpec, text, QPoint(c.X, c.Y));
}

OWNED<MULTILINEEDIT> BINGOSET::BLOCKLOADBOX(const QString& textSpec, int id, WINDOW* owner)
{
    if (IsBlankText(textSpec) || !owner)
        return {};
    auto edit = MAKEOWNED<MULTILINEEDIT>(owner, 4000 + id, QStringLiteral("EDIT%1").arg(4000 + id),
                                         QPoint(SpecNumber(textSpec, 52), SpecNumber(textSpec, 57)),
                                         QSize(SpecNumber(textSpec, 62), SpecNumber(textSpec, 67)));
    StyleTextControl(edit.GET(), textSpec, 1.0);
    return edit;
}

OWNED<MULTILINE> BINGOSET::BLOCKLOAD(const QString& textSpec, int k)
{
    if (IsBlankText(textSpec) || k < 1 || k > ABOXS.size())
        return {};
    const GRIDRECT& c = ABOXS[k - 1];
    // Halves made whole by truncation.
    auto half = [&](int first) { return SpecNumber(textSpec, first) / 2; };
    auto control = MAKEOWNED<MULTILINE>(this, 4000 + k, QPoint(half(52) + c.X, half(57) + c.Y),
                                        QSize(half(62), half(67)));
    StyleTextControl(control.GET(), textSpec, 0.5);
    return control;
}

void BINGOSET::BLOCKSHOW(DC& dc, const CONTROL* control, const QString& textSpec)
{
    const auto* edit = dynamic_cast<const MULTILINE*>(control);
    if (!edit)
        return;
    const QRect r = edit->RECTIN(this);
    const int h = CANVASAREA().height();
    const FONT font = FONTOBJECT(BoxSpecFont(textSpec), 0.5);
    const LOGFONT oldFont = dc.SelectFont(font.ToLogFont());
    const COLORREF oldColour = dc.SetTextColor(FontSpecColour(BoxSpecFont(textSpec)));
    const unsigned oldAlign = dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    const int lh = dc.GetTextExtent(QStringLiteral("test")).height();
    const QChar align = SpecAlign(textSpec);
    for (int i = 1; i <= edit->LINECOUNT() && lh > 0; ++i) {
        const QString line = edit->LINE(i).left(1000);
        const int w = dc.GetTextExtent(line).width();
        const int y = r.y() + r.height() - 4 - lh * i;
        if (y < r.y() + 2)
            break;
        dc.TextOut(AlignedX(align, r.x(), r.width(), w), h - y, line);
    }
    dc.SetTextAlign(oldAlign);
    dc.SetTextColor(oldColour);
    dc.SelectFont(oldFont);
}

void BINGOSET::CENTER()
{
    // Acts only on a selected rich-text field, which the set editor never has.
}
