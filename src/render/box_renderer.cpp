#include "render/box_renderer.h"

#include "platform/draw/wrap_text.h"
#include "platform/files/files.h"
#include "render/fonts.h"
#include "render/helpers.h"
#include "render/pictures.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

bool IsBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Whole numbers from doubles, kept inside the int range.
int ToInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

}  // namespace

bool BoxSpecIsBlank(const QString& spec)
{
    for (QChar c : spec)
        if (!IsBlankChar(c))
            return false;
    return true;
}

double BoxSpecNumber(const QString& spec, int first)
{
    const QString field = spec.mid(first - 1, 5);
    int i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' '))
        ++i;
    int start = i;
    if (i < field.size() && (field[i] == QLatin1Char('-') || field[i] == QLatin1Char('+')))
        ++i;
    bool digits = false, point = false;
    for (; i < field.size(); ++i) {
        if (field[i].isDigit() && field[i].unicode() < 128)
            digits = true;
        else if (field[i] == QLatin1Char('.') && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return 0;
    return field.mid(start, i - start).toDouble();
}

QChar BoxSpecAlign(const QString& spec)
{
    return spec.size() >= 72 ? spec.at(71) : QLatin1Char(' ');
}

QString BoxSpecFont(const QString& spec)
{
    return spec.left(51).leftJustified(51, QLatin1Char(' '));
}

QString MakeBoxSpec(const QString& fontSpec, int x, int y, int w, int h, QChar align)
{
    auto num = [](int v) { return QString::number(v).rightJustified(5, QLatin1Char(' '), true); };
    return fontSpec.left(51).leftJustified(51, QLatin1Char(' ')) + num(x) + num(y) + num(w) + num(h) +
           align;
}

QString MakeImageSpec(int x, int y, int w, int h)
{
    auto num = [](int v) { return QString::number(v).rightJustified(5, QLatin1Char('0'), true); };
    return QString(51, QLatin1Char(' ')) + num(x) + num(y) + num(w) + num(h) + QLatin1Char(' ');
}

bool SETITEM::ISUSABLE() const
{
    return !BoxSpecIsBlank(TEXT) || (!BoxSpecIsBlank(IMAGESPEC) && !BoxSpecIsBlank(IMAGEFILE));
}

int BOXSCALE::Trunc(double v) const
{
    return ToInt(std::trunc(v * NUM / DEN));
}

int BOXSCALE::Ceil(double v) const
{
    return ToInt(std::ceil(v * NUM / DEN));
}

QStringList BLOCKLOADBOX(const QString& spec, const QString& text, int maxLines)
{
    if (BoxSpecIsBlank(spec))
        return {};
    // The edit control is as wide as the box spec at design size (screen pixels)
    // and keeps its inner margins on both sides.
    const int width = ToInt(std::trunc(BoxSpecWidth(spec))) - 2 * EDITTEXTMARGIN;
    const LOGFONT font = FONTOBJECT(BoxSpecFont(spec), 1.0).ToLogFont();
    return WrapTextLines(text, font, width, maxLines);
}

QRect BoxSpecRect(const QString& spec, QPoint origin, BOXSCALE scale)
{
    return QRect(scale.Ceil(BoxSpecX(spec)) + origin.x(), scale.Ceil(BoxSpecY(spec)) + origin.y(),
                 scale.Trunc(BoxSpecWidth(spec)), scale.Trunc(BoxSpecHeight(spec)));
}

namespace {

int LineX(QChar align, const QRect& r, int w)
{
    if (align == QLatin1Char('C'))
        return r.x() + FloorHalf(r.width()) - FloorHalf(w);
    if (align == QLatin1Char('R'))
        return r.x() + r.width() - w - 3;
    return r.x() + 3;
}

}  // namespace

namespace {

// The metafile form's lines of one text, laid out once: where each line goes
// relative to the origin, in which font and colour. A set's texts are the
// same on every card, so a print run measures and wraps each of them once.
struct TEXTLAYOUT {
    LOGFONT font;
    COLORREF colour = 0;
    QList<QPair<QPoint, QString>> lines;
};

TEXTLAYOUT LayOutTextM(DC* dc, const QString& spec, const QString& text, BOXSCALE scale, double fontScale)
{
    TEXTLAYOUT out;
    const QString fontSpec = BoxSpecFont(spec);
    out.colour = FontSpecColour(fontSpec);
    out.font = ROTFONT(fontSpec, 0, SCREENLOGPIXELS, fontScale > 0 ? fontScale : scale.Value());
    const LOGFONT oldFont = dc->SelectFont(out.font);
    const QRect r = BoxSpecRect(spec, QPoint(0, 0), scale);
    const QChar align = BoxSpecAlign(spec);
    const int lh = GETTXHGT(dc, QString(text).left(EDITTEXTLIMIT));
    // Only the lines that can be drawn are wrapped: the first, then as many
    // as fit the rectangle (all of them when the line height is 0).
    const int fit = lh > 0 ? std::max(1, std::max(0, r.height()) / lh) + 1 : -1;
    const QStringList lines = BLOCKLOADBOX(spec, text, fit);
    const int top = r.y() + r.height();
    for (int i = 1; i <= lines.size(); ++i) {
        const QString line = lines[i - 1].left(MAXLINECHARS).trimmed();
        const int w = GETTXLEN(dc, line);
        out.lines.append({QPoint(LineX(align, r, w), top - (i - 1) * lh), line});
        if (top - i * lh - lh < r.y())
            break;
    }
    dc->SelectFont(oldFont);
    return out;
}

// Layouts of recent texts by BOXSPEC, text and scale; emptied when it grows
// past a few sets' worth (painting runs on one thread).
const TEXTLAYOUT& CachedTextLayout(DC* dc, const QString& spec, const QString& text, BOXSCALE scale,
                                   double fontScale)
{
    static QHash<QString, TEXTLAYOUT> cache;
    const QString key = spec + QChar(0x1F) + text + QChar(0x1F) + QString::number(scale.NUM) + QLatin1Char('/') +
                        QString::number(scale.DEN) + QLatin1Char('/') + QString::number(fontScale, 'g', 17);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= 4096)
        cache.clear();
    return *cache.insert(key, LayOutTextM(dc, spec, text, scale, fontScale));
}

}  // namespace

void BoxShowTextM(DC* dc, const QString& spec, const QString& text, QPoint origin, BOXSCALE scale,
                  double fontScale)
{
    if (!dc || BoxSpecIsBlank(spec))
        return;
    const TEXTLAYOUT& layout = CachedTextLayout(dc, spec, text, scale, fontScale);
    dc->SetTextColor(layout.colour);
    const LOGFONT oldFont = dc->SelectFont(layout.font);
    const unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    for (const auto& [at, line] : layout.lines)
        dc->TextOut(origin.x() + at.x(), origin.y() + at.y(), line);
    dc->SetTextAlign(oldAlign);
    dc->SelectFont(oldFont);
}

QString BoxPictureFile(const QString& file)
{
    if (BoxSpecIsBlank(file))
        return {};
    // A name that cannot be looked at gives no picture, and not the one of
    // its bare name in "assets\": screen and print ask the same look-ups, so
    // both draw the box without it (pictures.h says how it is told).
    const DiskAnswer given = PictureFileThere(file);
    if (given.isYes())
        return file;
    if (given.unknown())
        return {};
    const QString bare = BareFileName(file);
    if (bare.isEmpty())
        return {};
    const QString inAssets = QStringLiteral("assets\\") + bare;
    return PictureFileExists(inAssets) ? inAssets : QString();
}

std::optional<QRect> BoxImageRectM(const QString& spec, QPoint origin, BOXSCALE scale, int shrink)
{
    if (BoxSpecIsBlank(spec))
        return std::nullopt;
    const int w = scale.Trunc(BoxSpecWidth(spec)) - shrink;
    const int h = scale.Trunc(BoxSpecHeight(spec)) - shrink;
    const int x = scale.Ceil(BoxSpecX(spec)) + origin.x();
    const int y = scale.Ceil(BoxSpecY(spec)) + origin.y() + h;
    // A rectangle without width or height (or a negative one, which would
    // mirror the picture) has no room for a picture.
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return QRect(x, y, w, h);
}

void BoxShowImageM(DC* dc, const QString& spec, const QString& file, QPoint origin, BOXSCALE scale,
                   int shrink)
{
    if (!dc)
        return;
    const std::optional<QRect> r = BoxImageRectM(spec, origin, scale, shrink);
    if (!r)
        return;
    const QString path = BoxPictureFile(file);
    if (path.isEmpty())
        return;
    dc->SetStretchBltMode(COLORONCOLOR);
    _STRETCHDIB(dc, r->x(), r->y(), r->width(), -r->height(), path, 0);
}

QRect BoxSpecCanvasRect(const QString& spec, QPoint cellOrigin)
{
    auto div25 = [](double v) { return ToInt(std::trunc(v / 2.5)); };
    return QRect(div25(BoxSpecX(spec)) + cellOrigin.x(), div25(BoxSpecY(spec)) + cellOrigin.y(),
                 div25(BoxSpecWidth(spec)), div25(BoxSpecHeight(spec)));
}

void BoxShowTextCanvas(DC* dc, const QString& spec, const QString& text, QPoint cellOrigin)
{
    if (!dc || BoxSpecIsBlank(spec))
        return;
    const QString fontSpec = BoxSpecFont(spec);
    const LOGFONT oldFont = dc->SelectFont(FONTOBJECT(fontSpec, SETGRIDFONTSCALE).ToLogFont());
    const COLORREF oldColour = dc->SetTextColor(FontSpecColour(fontSpec));
    const unsigned oldAlign = dc->SetTextAlign(TA_LEFT | TA_BOTTOM);
    const QRect r = BoxSpecCanvasRect(spec, cellOrigin);
    const QChar align = BoxSpecAlign(spec);
    const int lh = GETTXHGT(dc, QStringLiteral("test"));
    // Enough lines to tell one line from more, and all that can fit.
    const int fit = lh > 0 ? std::max(2, std::max(0, r.height() - 2) / lh + 2) : -1;
    const QStringList lines = BLOCKLOADBOX(spec, text, fit);
    const int top = r.y() + r.height();
    for (int i = 1; i <= lines.size(); ++i) {
        if (lines.size() > 1 && top - i * lh < r.y() + 2)
            break;
        const QString line = lines[i - 1].left(MAXLINECHARS);
        const int w = GETTXLEN(dc, line);
        dc->TextOut(LineX(align, r, w), top - i * lh, line);
    }
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColour);
    dc->SelectFont(oldFont);
}
