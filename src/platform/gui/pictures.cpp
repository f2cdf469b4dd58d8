// The program's pictures, drawn by this layer at first use: bitmap
// resources by name, the stock tool-bar pictures by button number, the
// program icon and cursors.
#include "platform/gui/gui_qt.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace {

QFont pixelFont(int px, bool bold = false, bool italic = false)
{
    QFont f(DialogFontFace(QStringLiteral("MS Shell Dlg")));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A card outline with the heading BINGO in a box at its top and an empty grid.
void blankCard(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    const qreal head = r.height() * 0.2;
    QRectF box(r.left() + 3, r.top() + 3, r.width() - 6, head - 3);
    p.setBrush(QColor(255, 255, 255));
    p.drawRect(box);
    p.setFont(pixelFont(qMax(6, int(head * 0.6)), true));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("BINGO"));
    QRectF grid(r.left() + 3, r.top() + head + 3, r.width() - 6, r.height() - head - 6);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(grid);
    for (int i = 1; i < 5; ++i) {
        const qreal x = grid.left() + grid.width() * i / 5;
        const qreal y = grid.top() + grid.height() * i / 5;
        p.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
        p.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }
}

// A filled 5 x 5 card with the column letters and a FREE centre square.
void filledCard(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    const qreal cw = r.width() / 5, ch = r.height() / 6;
    static const int numbers[5][5] = {{7, 12, 3, 15, 9}, {22, 18, 29, 16, 25}, {41, 33, 0, 38, 44},
                                      {52, 60, 47, 55, 49}, {68, 73, 61, 66, 75}};
    const QString letters = QStringLiteral("BINGO");
    for (int c = 0; c < 5; ++c) {
        QRectF head(r.left() + c * cw, r.top(), cw, ch);
        p.setBrush(QColor(200, 30, 40));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(head);
        p.setPen(Qt::white);
        p.setFont(pixelFont(int(ch * 0.7), true));
        p.drawText(head, Qt::AlignCenter, letters.mid(c, 1));
        for (int row = 0; row < 5; ++row) {
            QRectF cell(r.left() + c * cw, r.top() + (row + 1) * ch, cw, ch);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(cell);
            if (c == 2 && row == 2) {
                p.setBrush(QColor(255, 220, 60));
                p.drawEllipse(cell.adjusted(2, 2, -2, -2));
                p.setFont(pixelFont(int(ch * 0.32), true));
                p.drawText(cell, Qt::AlignCenter, QStringLiteral("FREE"));
            } else {
                p.setFont(pixelFont(int(ch * 0.5)));
                p.drawText(cell, Qt::AlignCenter, QString::number(numbers[c][row]));
            }
        }
    }
}

QImage selectionPreview(int width, int height, int cards, QColor ground)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(ground);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const int gap = 4;
    const qreal cw = (width - gap * (cards + 1)) / qreal(cards);
    for (int i = 0; i < cards; ++i)
        blankCard(p, QRectF(gap + i * (cw + gap), gap, cw - 1, height - 2 * gap - 1));
    return img;
}

QImage logo(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // A bingo ball: red sphere with a white disc carrying the letter C.
    QRadialGradient g(QPointF(s * 0.38, s * 0.35), s * 0.6);
    g.setColorAt(0, QColor(255, 120, 120));
    g.setColorAt(1, QColor(170, 0, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5));
    p.setPen(QColor(20, 20, 120));
    p.setFont(pixelFont(int(s * 0.36), true));
    p.drawText(QRectF(s * 0.25, s * 0.25, s * 0.5, s * 0.5), Qt::AlignCenter, QStringLiteral("C"));
    return img;
}

QImage splash()
{
    const int w = 332, h = 506;
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(20, 40, 120));
    g.setColorAt(1, QColor(90, 150, 230));
    p.fillRect(img.rect(), g);
    p.drawImage(QRect(w / 2 - 40, 24, 80, 80), logo(80));
    p.setPen(Qt::white);
    p.setFont(pixelFont(34, true));
    p.drawText(QRect(0, 112, w, 44), Qt::AlignCenter, QStringLiteral("Calloverdyne"));
    p.setFont(pixelFont(17));
    p.drawText(QRect(0, 156, w, 26), Qt::AlignCenter, QStringLiteral("Bingo Card Publishing"));
    p.setRenderHint(QPainter::Antialiasing, false);
    filledCard(p, QRectF(56, 200, 220, 264));
    return img;
}

// The program's picture strip: eight 16 x 16 pictures.
QImage cpStrip()
{
    QImage img(128, 16, QImage::Format_ARGB32);
    img.fill(Qt::white);   // the strip's pictures lie on white
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    auto cell = [](int n) { return QRect((n - 1) * 16, 0, 16, 16); };
    auto letter = [&](int n, const QString& t, QColor c, int px) {
        p.setPen(c);
        p.setFont(pixelFont(px, true));
        p.drawText(cell(n), Qt::AlignCenter, t);
    };
    letter(1, QStringLiteral("F"), Qt::black, 14);
    // 2: a red book.
    p.setPen(QColor(90, 0, 0));
    p.setBrush(QColor(200, 20, 20));
    p.drawRect(QRect(16 + 3, 2, 10, 12));
    p.setPen(Qt::white);
    p.drawLine(16 + 5, 4, 16 + 11, 4);
    letter(3, QStringLiteral("T"), QColor(0, 0, 200), 14);
    // 4: an arrow pointer.
    {
        QPainterPath path;
        const qreal x = 48 + 4, y = 1;
        path.moveTo(x, y);
        path.lineTo(x, y + 12);
        path.lineTo(x + 3, y + 9);
        path.lineTo(x + 5, y + 14);
        path.lineTo(x + 7, y + 13);
        path.lineTo(x + 5, y + 8);
        path.lineTo(x + 9, y + 8);
        path.closeSubpath();
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawPath(path);
    }
    // 5: a magnifying glass.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(64 + 2, 2, 8, 8));
    p.drawLine(QPointF(64 + 9, 9), QPointF(64 + 14, 14));
    p.setRenderHint(QPainter::Antialiasing, false);
    letter(6, QStringLiteral("V"), Qt::black, 14);
    letter(7, QStringLiteral("TL"), Qt::black, 10);
    // 8: a letter B with a small 9.
    p.setPen(Qt::black);
    p.setFont(pixelFont(13, true));
    p.drawText(QRect(112, 0, 11, 16), Qt::AlignCenter, QStringLiteral("B"));
    p.setFont(pixelFont(7, true));
    p.drawText(QRect(122, 7, 6, 9), Qt::AlignCenter, QStringLiteral("9"));
    return img;
}

using Maker = std::function<QImage()>;

const std::map<QString, Maker>& bitmapMakers()
{
    static const std::map<QString, Maker> m = {
        {QStringLiteral("SPLASH_BMP"), [] { return splash(); }},
        {QStringLiteral("ID_B11"), [] { return selectionPreview(73, 102, 1, QColor(0, 160, 70)); }},
        {QStringLiteral("ID_B21"), [] { return selectionPreview(134, 102, 2, QColor(0, 220, 230)); }},
        {QStringLiteral("ID_B31"), [] { return selectionPreview(194, 102, 3, QColor(250, 230, 40)); }},
        {QStringLiteral("ID_B00"), [] {
             QImage img(141, 162, QImage::Format_RGB32);
             img.fill(Qt::white);
             QPainter p(&img);
             filledCard(p, QRectF(0, 0, 140, 161));
             return img;
         }},
        {QStringLiteral("IDT_CPBITMAP"), [] { return cpStrip(); }},
        {QStringLiteral("CVLOGO1"), [] { return logo(64); }},
        {QStringLiteral("IDT_WEXAM"), [] { return selectionPreview(300, 200, 2, QColor(230, 230, 230)); }},
    };
    return m;
}

// Stock tool-bar pictures, 16 x 16 on a transparent ground.
QImage stock(int n)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    auto text = [&](const QString& t, bool bold, bool italic, bool underline, QColor c = Qt::black) {
        QFont f = pixelFont(13, bold, italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.setPen(c);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, t);
    };
    auto lines = [&](int align) {
        p.setPen(Qt::black);
        static const int widths[5] = {12, 8, 12, 8, 12};
        for (int i = 0; i < 5; ++i) {
            int w = align == 4 ? 12 : widths[i];
            int x = align == 1 ? 2 : align == 3 ? 14 - w : align == 2 ? (16 - w) / 2 : 2;
            p.drawLine(x, 3 + i * 2 + i / 2, x + w - 1, 3 + i * 2 + i / 2);
        }
    };
    switch (n) {
    case 4:   // save: a diskette
        p.setPen(Qt::black);
        p.setBrush(QColor(40, 60, 160));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 9, 9, 5);
        break;
    case 5:   // print: a printer
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
        break;
    case 8: text(QStringLiteral("B"), true, false, false); break;
    case 9: text(QStringLiteral("I"), false, true, false); break;
    case 10: text(QStringLiteral("U"), false, false, true); break;
    case 21: lines(1); break;
    case 22: lines(2); break;
    case 23: lines(3); break;
    case 24: lines(4); break;
    case 27: {   // the set choice: a small grid of boxes
        p.setPen(Qt::black);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                p.setBrush(r == 0 ? QColor(200, 30, 40) : Qt::white);
                p.drawRect(1 + c * 5, 1 + r * 5, 4, 4);
            }
        break;
    }
    case 85: {   // colour: a letter A over a colour bar
        text(QStringLiteral("A"), true, false, false);
        p.fillRect(QRect(1, 13, 14, 3), QColor(220, 0, 0));
        break;
    }
    case 120: text(QStringLiteral("?"), true, false, false, QColor(0, 0, 160)); break;
    default:
        return {};
    }
    return img;
}

}  // namespace

QImage BitmapResource(const QString& name)
{
    static std::map<QString, QImage> cache;
    const QString key = name.trimmed().toUpper();
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto m = bitmapMakers().find(key);
    if (m == bitmapMakers().end())
        return {};
    QImage img = m->second();
    cache[key] = img;
    return img;
}

QImage StockToolbarImage(int buttonNo)
{
    static std::map<int, QImage> cache;
    auto it = cache.find(buttonNo);
    if (it != cache.end())
        return it->second;
    QImage img = stock(buttonNo);
    cache[buttonNo] = img;
    return img;
}

QImage PictureFromStrip(const QString& stripName, int position)
{
    QImage strip = BitmapResource(stripName);
    if (strip.isNull() || position < 1 || position * 16 > strip.width())
        return {};
    return strip.copy((position - 1) * 16, 0, 16, 16);
}

QIcon IconResource(int number)
{
    if (number == 101)
        return QIcon(QPixmap::fromImage(BitmapResource(QStringLiteral("CVLOGO1"))));
    return {};
}

QCursor CursorResource(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("IDC_BUSYL"))
        return QCursor(Qt::WaitCursor);
    if (n == QLatin1String("IDC_SIZET"))
        return QCursor(Qt::SizeAllCursor);
    return QCursor(Qt::ArrowCursor);
}

bool BITMAPEXISTS(const QString& name) { return !BitmapResource(name).isNull(); }
QSize BITMAPSIZE(const QString& name) { return BitmapResource(name).size(); }
