// The program's pictures, each recorded once through the drawing surface in
// pixels of the picture (y down, origin top-left).
#include "platform/gui/stockpictures.h"

#include <functional>
#include <map>

namespace {

// A recording surface with the few strokes the pictures are made of.
class Pen {
public:
    // A transparent background mode keeps text from painting a box behind it.
    explicit Pen(DC& dc) : dc_(dc) { dc_.SetBkMode(TRANSPARENT); }

    void line(COLORREF c) { dc_.SelectPen(PEN{PS_SOLID, 0, c}); }
    void noLine() { dc_.SelectPen(PEN{PS_NULL, 0, 0}); }
    void fill(COLORREF c) { dc_.SelectBrush(BRUSH{BS_SOLID, c}); }
    void noFill() { dc_.SelectBrush(BRUSH{BS_NULL, 0}); }
    void font(int px, bool bold = false, bool italic = false, bool underline = false)
    {
        LOGFONT f;
        f.HEIGHT = -px;
        f.WEIGHT = bold ? FW_BOLD : FW_NORMAL;
        f.ITALIC = italic ? 1 : 0;
        f.UNDERLINE = underline ? 1 : 0;
        f.FACENAME = QStringLiteral("MS Shell Dlg");
        dc_.SelectFont(f);
    }
    // Outlines and fills take x, y, width and height.
    void rect(int x, int y, int w, int h) { dc_.Rectangle(x, y, x + w, y + h); }
    void ellipse(int x, int y, int w, int h) { dc_.Ellipse(x, y, x + w, y + h); }
    void block(int x, int y, int w, int h, COLORREF c) { dc_.FillRect(QRect(x, y, w, h), c); }
    void stroke(int x1, int y1, int x2, int y2)
    {
        dc_.MoveTo(x1, y1);
        dc_.LineTo(x2, y2);
    }
    // One line of text centred in a rectangle.
    void text(int x, int y, int w, int h, const QString& t, COLORREF c)
    {
        dc_.SetTextColor(c);
        dc_.SetTextAlign(TA_CENTER | TA_TOP);
        const QSize extent = dc_.GetTextExtent(t);
        // TA_CENTER puts the text's middle at x. The top is placed from the measured height. With
        // h 16 and a text 13 high, the text starts one pixel down.
        dc_.TextOut(x + w / 2, y + (h - extent.height()) / 2, t);
    }
    // Pixel art: one character a pixel, `colours` giving each character's
    // colour (characters not listed stay clear).
    void pixels(int x, int y, std::initializer_list<const char*> rows,
                const std::map<char, COLORREF>& colours)
    {
        // Characters with no colour, such as spaces, are skipped and leave what lies beneath.
        int row = 0;
        for (const char* r : rows) {
            for (int col = 0; r[col]; ++col) {
                auto it = colours.find(r[col]);
                if (it != colours.end())
                    block(x + col, y + row, 1, 1, it->second);
            }
            ++row;
        }
    }
    // Horizontal bands from one colour at the top to another at the bottom.
    void shade(int x, int y, int w, int h, COLORREF top, COLORREF bottom, int band = 2)
    {
        // Linear blend. std::max avoids a division by zero when h is 1. For example, red 20 at the
        // top and 90 at the bottom, with h 506, gives 20 + 70 * 252 / 505 = 54 at row 252.
        auto mix = [](int a, int b, int i, int n) { return a + (b - a) * i / std::max(1, n); };
        for (int at = 0; at < h; at += band) {
            const COLORREF c = RGBCOLOR(mix(GETRVALUE(top), GETRVALUE(bottom), at, h - 1),
                                        mix(GETGVALUE(top), GETGVALUE(bottom), at, h - 1),
                                        mix(GETBVALUE(top), GETBVALUE(bottom), at, h - 1));
            // The last band is cut to the picture's height.
            block(x, y + at, w, std::min(band, h - at), c);
        }
    }

private:
    DC& dc_;
};

const COLORREF kBlack = RGBCOLOR(0, 0, 0);
const COLORREF kWhite = RGBCOLOR(255, 255, 255);

// A card outline with the heading BINGO in a box at its top and an empty grid.
void blankCard(Pen& p, int x, int y, int w, int h)
{
    p.line(kBlack);
    p.fill(kWhite);
    p.rect(x, y, w, h);
    // The heading takes a fifth of the height, and its font is never below 6 pixels.
    const int head = h / 5;
    p.rect(x + 3, y + 3, w - 6, head - 3);
    p.font(std::max(6, head * 3 / 5), true);
    p.text(x + 3, y + 3, w - 6, head - 3, QStringLiteral("BINGO"), kBlack);
    const int gx = x + 3, gy = y + head + 3, gw = w - 6, gh = h - head - 6;
    p.line(RGBCOLOR(160, 160, 160));
    p.noFill();
    p.rect(gx, gy, gw, gh);
    for (int i = 1; i < 5; ++i) {
        p.stroke(gx + gw * i / 5, gy, gx + gw * i / 5, gy + gh);
        p.stroke(gx, gy + gh * i / 5, gx + gw, gy + gh * i / 5);
    }
}

// A filled 5 x 5 card with the column letters and a FREE centre square.
void filledCard(Pen& p, int x, int y, int w, int h)
{
    // Indexed by column, then row. The centre value is never drawn, because FREE takes its place.
    static const int numbers[5][5] = {{7, 12, 3, 15, 9}, {22, 18, 29, 16, 25}, {41, 33, 0, 38, 44},
                                      {52, 60, 47, 55, 49}, {68, 73, 61, 66, 75}};
    const QString letters = QStringLiteral("BINGO");
    p.line(kBlack);
    p.fill(kWhite);
    p.rect(x, y, w, h);
    // Five columns and six rows: the letters, then five of numbers. A card 220 by 264 gives cells
    // 44 by 44.
    const int cw = w / 5, ch = h / 6;
    for (int c = 0; c < 5; ++c) {
        const int cx = x + c * cw;
        p.line(kBlack);
        p.fill(RGBCOLOR(200, 30, 40));
        p.rect(cx, y, cw, ch);
        p.font(ch * 7 / 10, true);
        p.text(cx, y, cw, ch, letters.mid(c, 1), kWhite);
        for (int row = 0; row < 5; ++row) {
            const int cy = y + (row + 1) * ch;
            p.line(kBlack);
            p.fill(kWhite);
            p.rect(cx, cy, cw, ch);
            if (c == 2 && row == 2) {
                p.fill(RGBCOLOR(255, 220, 60));
                p.ellipse(cx + 2, cy + 2, cw - 4, ch - 4);
                p.font(ch * 32 / 100, true);
                p.text(cx, cy, cw, ch, QStringLiteral("FREE"), kBlack);
            } else {
                p.font(ch / 2);
                p.text(cx, cy, cw, ch, QString::number(numbers[c][row]), kBlack);
            }
        }
    }
}

void selectionPreview(Pen& p, int width, int height, int cards)
{
    const int gap = 4;
    // For example, 194 pixels with 3 cards gives (194 - 16) / 3 = 59 per card. Each card is drawn
    // one pixel narrower than that.
    const int cw = (width - gap * (cards + 1)) / cards;
    for (int i = 0; i < cards; ++i)
        blankCard(p, gap + i * (cw + gap), gap, cw - 1, height - 2 * gap - 1);
}

// A bingo ball: a red sphere, lit from the top left, with a white disc
// carrying the letter C.
void logo(Pen& p, int x, int y, int s)
{
    p.noLine();
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        // Each ring smaller and lighter, drawn towards the light.
        const int d = s * 92 / 100 - i * s * 7 / 100;
        const int cx = x + s / 2 - (s * 12 / 100) * i / steps;
        const int cy = y + s / 2 - (s * 15 / 100) * i / steps;
        // Starts dark red (170, 0, 20) and lightens with each step.
        p.fill(RGBCOLOR(170 + 85 * i / steps, 120 * i / steps, 20 + 100 * i / steps));
        p.ellipse(cx - d / 2, cy - d / 2, d, d);
    }
    p.fill(kWhite);
    p.ellipse(x + s / 4, y + s / 4, s / 2, s / 2);
    p.font(s * 36 / 100, true);
    p.text(x + s / 4, y + s / 4, s / 2, s / 2, QStringLiteral("C"), RGBCOLOR(20, 20, 120));
}

void splash(Pen& p)
{
    const int w = 332, h = 506;
    p.shade(0, 0, w, h, RGBCOLOR(20, 40, 120), RGBCOLOR(90, 150, 230));
    logo(p, w / 2 - 40, 24, 80);
    p.font(34, true);
    p.text(0, 112, w, 44, QStringLiteral("Calloverdyne"), kWhite);
    p.font(17);
    p.text(0, 156, w, 26, QStringLiteral("Bingo Card Publishing"), kWhite);
    filledCard(p, 56, 200, 220, 264);
}

// The program's picture strip: eight 16 x 16 pictures on white.
void cpStrip(Pen& p)
{
    auto letter = [&](int n, const QString& t, COLORREF c, int px) {
        p.font(px, true);
        p.text((n - 1) * 16, 0, 16, 16, t, c);
    };
    letter(1, QStringLiteral("F"), kBlack, 14);
    // 2: a red book.
    p.line(RGBCOLOR(90, 0, 0));
    p.fill(RGBCOLOR(200, 20, 20));
    p.rect(16 + 3, 2, 10, 12);
    p.line(kWhite);
    p.stroke(16 + 5, 4, 16 + 11, 4);
    letter(3, QStringLiteral("T"), RGBCOLOR(0, 0, 200), 14);
    // 4: an arrow pointer.
    p.pixels(48 + 4, 1,
             {"X", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X......X", "X...XXXXX", "X..X.X",
              "X.X X.X", "XX   X.X", "     X.X", "      X"},
             {{'X', kBlack}, {'.', kWhite}});
    // 5: a magnifying glass.
    p.line(kBlack);
    p.fill(RGBCOLOR(200, 230, 255));
    p.ellipse(64 + 2, 2, 8, 8);
    p.stroke(64 + 9, 9, 64 + 14, 14);
    p.stroke(64 + 10, 9, 64 + 14, 13);
    letter(6, QStringLiteral("V"), kBlack, 14);
    letter(7, QStringLiteral("TL"), kBlack, 10);
    // 8: a letter B with a small 9.
    p.font(13, true);
    p.text(112, 0, 11, 16, QStringLiteral("B"), kBlack);
    p.font(7, true);
    p.text(122, 7, 6, 9, QStringLiteral("9"), kBlack);
}

// Unknown numbers draw nothing and return false, so StockToolbarPicture reports no picture for
// them.
bool stock(Pen& p, int n)
{
    auto text = [&](const QString& t, bool bold, bool italic, bool underline, COLORREF c = kBlack) {
        p.font(13, bold, italic, underline);
        p.text(0, 0, 16, 16, t, c);
    };
    auto lines = [&](int align) {
        p.line(kBlack);
        static const int widths[5] = {12, 8, 12, 8, 12};
        for (int i = 0; i < 5; ++i) {
            const int w = align == 4 ? 12 : widths[i];
            const int x = align == 1 ? 2 : align == 3 ? 14 - w : align == 2 ? (16 - w) / 2 : 2;
            // Rows fall at y 3, 5, 8, 10 and 13, with an extra pixel after each pair.
            const int y = 3 + i * 2 + i / 2;
            p.stroke(x, y, x + w - 1, y);
        }
    };
    switch (n) {
    case 4:   // save: a diskette
        p.line(kBlack);
        p.fill(RGBCOLOR(40, 60, 160));
        p.rect(1, 1, 13, 13);
        p.fill(kWhite);
        p.rect(4, 1, 7, 5);
        p.fill(RGBCOLOR(200, 200, 200));
        p.rect(3, 9, 9, 5);
        return true;
    case 5:   // print: a printer
        p.line(kBlack);
        p.fill(kWhite);
        p.rect(4, 1, 8, 5);
        p.fill(RGBCOLOR(170, 170, 170));
        p.rect(1, 6, 14, 6);
        p.fill(kWhite);
        p.rect(4, 10, 8, 5);
        return true;
    case 8: text(QStringLiteral("B"), true, false, false); return true;
    case 9: text(QStringLiteral("I"), false, true, false); return true;
    case 10: text(QStringLiteral("U"), false, false, true); return true;
    case 21: lines(1); return true;
    case 22: lines(2); return true;
    case 23: lines(3); return true;
    case 24: lines(4); return true;
    case 27:   // the set choice: a small grid of boxes
        p.line(kBlack);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                p.fill(r == 0 ? RGBCOLOR(200, 30, 40) : kWhite);
                p.rect(1 + c * 5, 1 + r * 5, 4, 4);
            }
        return true;
    case 85:   // colour: a letter A over a colour bar
        text(QStringLiteral("A"), true, false, false);
        p.block(1, 13, 14, 3, RGBCOLOR(220, 0, 0));
        return true;
    case 120: text(QStringLiteral("?"), true, false, false, RGBCOLOR(0, 0, 160)); return true;
    default: return false;
    }
}

struct Recipe {
    QSize size;
    bool clear;
    COLORREF ground;
    std::function<void(Pen&)> draw;
};

// Keys are upper case, and lookups trim and upper-case the name to match.
const std::map<QString, Recipe>& recipes()
{
    static const std::map<QString, Recipe> m = {
        {QStringLiteral("SPLASH_BMP"), {{332, 506}, false, kWhite, splash}},
        {QStringLiteral("ID_B11"), {{73, 102}, false, RGBCOLOR(0, 160, 70), [](Pen& p) { selectionPreview(p, 73, 102, 1); }}},
        {QStringLiteral("ID_B21"), {{134, 102}, false, RGBCOLOR(0, 220, 230), [](Pen& p) { selectionPreview(p, 134, 102, 2); }}},
        {QStringLiteral("ID_B31"), {{194, 102}, false, RGBCOLOR(250, 230, 40), [](Pen& p) { selectionPreview(p, 194, 102, 3); }}},
        {QStringLiteral("ID_B00"), {{141, 162}, false, kWhite, [](Pen& p) { filledCard(p, 0, 0, 140, 161); }}},
        {QStringLiteral("IDT_CPBITMAP"), {{128, 16}, false, kWhite, cpStrip}},
        {QStringLiteral("CVLOGO1"), {{64, 64}, true, kWhite, [](Pen& p) { logo(p, 0, 0, 64); }}},
        {QStringLiteral("IDT_WEXAM"), {{300, 200}, false, RGBCOLOR(230, 230, 230), [](Pen& p) { selectionPreview(p, 300, 200, 2); }}},
    };
    return m;
}

// The drawing is returned only when draw reports success; otherwise the result is null. End closes
// the recording first.
std::shared_ptr<const METAFILE> record(QSize size, const std::function<bool(Pen&)>& draw)
{
    auto drawing = std::make_shared<METAFILE>();
    DC dc(drawing.get(), size);
    Pen pen(dc);
    const bool drawn = draw(pen);
    dc.End();
    return drawn ? drawing : nullptr;
}

}  // namespace

bool ResourcePicture(const QString& name, RESOURCEPICTURE* out)
{
    const auto it = recipes().find(name.trimmed().toUpper());
    if (it == recipes().end())
        return false;
    const Recipe& r = it->second;
    out->SIZE = r.size;
    out->CLEAR = r.clear;
    out->GROUND = r.ground;
    // Each call records the drawing afresh; only BitmapResource keeps the played images.
    out->DRAWING = record(r.size, [&](Pen& p) {
        r.draw(p);
        return true;
    });
    return true;
}

bool HasResourcePicture(const QString& name)
{
    return recipes().count(name.trimmed().toUpper()) != 0;
}

bool StockToolbarPicture(int buttonNo, RESOURCEPICTURE* out)
{
    std::shared_ptr<const METAFILE> drawing = record(QSize(16, 16), [&](Pen& p) { return stock(p, buttonNo); });
    if (!drawing)
        return false;
    out->SIZE = QSize(16, 16);
    // Stock pictures are always clear, so play fills them transparent rather than with the ground
    // colour.
    out->CLEAR = true;
    out->GROUND = kWhite;
    out->DRAWING = drawing;
    return true;
}

QString IconBitmapName(int iconNumber)
{
    // 101 is the only icon number with a picture.
    return iconNumber == 101 ? QStringLiteral("CVLOGO1") : QString();
}
