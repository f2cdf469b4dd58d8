/*
 * Reads and writes the fixed 80-column OBJECTSPEC record. Construction forces any text to exactly
 * 80 columns, and every setter goes through SETCOLUMN, so the length never changes. Numbers are
 * read through SpecColumnNumber and written right-aligned by SpecNumberText. Helpers built on
 * these decode and toggle each kind's flag columns, build new descriptors through Made, and split
 * a card grid's slot text into its two lines.
 */
#include "layout/descriptor.h"

#include "layout/kindtable.h"
#include "render/fonts.h"

#include <algorithm>

namespace {

const QChar kBlank = QLatin1Char(' ');

QString Normalised(const QString& text)
{
    QString out;
    out.reserve(OBJECTSPEC::LENGTH);
    // Stops as soon as 80 columns are filled. A surrogate pair consumes two characters but yields
    // one "?", so "a", a pair and "b" give "a?b" followed by 77 blanks.
    for (qsizetype i = 0; i < text.size() && out.size() < OBJECTSPEC::LENGTH; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QLatin1Char('?');
            ++i;
        } else if (c.isSurrogate()) {
            out += QLatin1Char('?');
        } else {
            out += c;
        }
    }
    // Short input is padded with blanks up to column 80.
    if (out.size() < OBJECTSPEC::LENGTH)
        out += QString(OBJECTSPEC::LENGTH - out.size(), kBlank);
    return out;
}

} // namespace

OBJECTSPEC::OBJECTSPEC() : m_text(LENGTH, kBlank) {}

OBJECTSPEC::OBJECTSPEC(const QString& text) : m_text(Normalised(text)) {}

bool OBJECTSPEC::ISBLANK() const
{
    return std::all_of(m_text.cbegin(), m_text.cend(), [](QChar c) { return c == kBlank; });
}

QChar OBJECTSPEC::COLUMN(int n) const
{
    // A column outside 1..80 reads as a blank, so a flag test on it simply fails.
    return n >= 1 && n <= LENGTH ? m_text.at(n - 1) : kBlank;
}

QString OBJECTSPEC::COLUMNS(int first, int width) const
{
    // A start past column 80 or a width of zero or less gives an empty string. A start before
    // column 1 is clipped: COLUMNS(-2, 5) has from 1 and to 2, giving columns 1-2.
    if (width <= 0 || first > LENGTH)
        return QString();
    int from = std::max(first, 1);
    const int to = std::min(first + width - 1, int(LENGTH));
    if (to < from)
        return QString();
    return m_text.mid(from - 1, to - from + 1);
}

void OBJECTSPEC::SETCOLUMN(int n, QChar c)
{
    if (n < 1 || n > LENGTH)
        return;
    // A surrogate is stored as "?" so that each column stays one character.
    m_text[n - 1] = c.isSurrogate() ? QLatin1Char('?') : c;
}

void OBJECTSPEC::SETCOLUMNS(int first, int width, const QString& text)
{
    // Exactly `width` columns are written: short text is padded with blanks, and long text is cut.
    // Columns beyond 80 are dropped by SETCOLUMN.
    for (int k = 0; k < width; ++k)
        SETCOLUMN(first + k, k < text.size() ? text.at(k) : kBlank);
}

int OBJECTSPEC::NUMBER(int first, int width) const
{
    return SpecColumnNumber(COLUMNS(first, width));
}

int OBJECTSPEC::WIDTH() const { return std::max(0, NUMBER(62, 5)); }
int OBJECTSPEC::HEIGHT() const { return std::max(0, NUMBER(67, 5)); }

void OBJECTSPEC::SETGEOMETRY(const CANVASBOX& box, bool zeroPadded)
{
    // Width and height below zero are written as 0, matching what WIDTH() and HEIGHT() read back.
    SETCOLUMNS(52, 5, SpecNumberText(box.X, 5, zeroPadded));
    SETCOLUMNS(57, 5, SpecNumberText(box.Y, 5, zeroPadded));
    SETCOLUMNS(62, 5, SpecNumberText(std::max(0, box.W), 5, zeroPadded));
    SETCOLUMNS(67, 5, SpecNumberText(std::max(0, box.H), 5, zeroPadded));
}

QString SpecNumberText(int value, int width, bool zeroPadded)
{
    if (width <= 0)
        return QString();
    // top is 10^width. For width 5, v is held to -9999..99999, so 123456 becomes 99999. A width of
    // 1 leaves no room for a sign, so its bottom is 0.
    long long top = 1;
    for (int i = 0; i < width; ++i)
        top *= 10;
    long long bottom = width > 1 ? -(top / 10 - 1) : 0;
    const long long v = std::clamp<long long>(value, bottom, top - 1);
    // Blank padding puts the sign before the digits: 42 in width 5 gives "   42".
    if (!zeroPadded)
        return QString::number(v).rightJustified(width, kBlank);
    // Zero padding puts the sign first and zeros after it: -42 in width 5 gives "-0042".
    const QString digits = QString::number(v < 0 ? -v : v);
    return v < 0 ? QLatin1Char('-') + digits.rightJustified(width - 1, QLatin1Char('0'))
                 : digits.rightJustified(width, QLatin1Char('0'));
}

QString TrimBlanks(const QString& s)
{
    // Only spaces are removed; tabs and line breaks stay.
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a) == kBlank)
        ++a;
    while (b > a && s.at(b - 1) == kBlank)
        --b;
    return s.mid(a, b - a);
}

// ---------------------------------------------------------------------------
// Rich-text fields

std::optional<RGBVALUE> RichBackground(const OBJECTSPEC& spec)
{
    // Nine blank columns mean no colour. Otherwise each part is read on its own, a blank part
    // reads 0, and each part is held to 0-255.
    if (TrimBlanks(spec.COLUMNS(43, 9)).isEmpty())
        return std::nullopt;
    auto part = [&](int first) { return std::clamp(spec.NUMBER(first, 3), 0, 255); };
    return RGBVALUE{part(43), part(46), part(49)};
}

void SetRichBackground(OBJECTSPEC& spec, const std::optional<RGBVALUE>& colour)
{
    if (!colour) {
        // An empty text makes SETCOLUMNS write nine blanks, which reads back as no colour.
        spec.SETCOLUMNS(43, 9, QString());
        return;
    }
    spec.SETCOLUMNS(43, 3, SpecNumberText(std::clamp(colour->RED, 0, 255), 3, false));
    spec.SETCOLUMNS(46, 3, SpecNumberText(std::clamp(colour->GREEN, 0, 255), 3, false));
    spec.SETCOLUMNS(49, 3, SpecNumberText(std::clamp(colour->BLUE, 0, 255), 3, false));
}

RICHALIGN RichAlignment(const OBJECTSPEC& spec)
{
    const QChar c = spec.COLUMN(72);
    if (c == QLatin1Char('R'))
        return RICHALIGN::RIGHT;
    if (c == QLatin1Char('C'))
        return RICHALIGN::CENTER;
    // Any letter other than "R" or "C", including a blank, means left.
    return RICHALIGN::LEFT;
}

// ---------------------------------------------------------------------------
// Image objects

QChar ImageLayer(const OBJECTSPEC& spec) { return spec.COLUMN(72); }
bool ImageFits(const OBJECTSPEC& spec) { return spec.COLUMN(73) == QLatin1Char('B'); }
bool ImageIsFrame(const OBJECTSPEC& spec) { return spec.COLUMN(74) == QLatin1Char('T'); }
int ImageRotation(const OBJECTSPEC& spec) { return spec.NUMBER(77, 3); }

bool IsBackgroundImage(const OBJECTSPEC& spec)
{
    const LAYOUTKIND* kind = LAYOUTKINDS::OF(spec);
    return kind && kind->ISPICTURE() && !ImageIsFrame(spec) && ImageLayer(spec) == QLatin1Char('B');
}

bool ImageTurnsOnLoad(const OBJECTSPEC& spec)
{
    const int d = ImageRotation(spec);
    // 0, 360 and above, and negative values leave the picture unturned.
    return d > 0 && d < 360;
}

void ToggleImageFit(OBJECTSPEC& spec)
{
    spec.SETCOLUMN(73, ImageFits(spec) ? QLatin1Char('S') : QLatin1Char('B'));
}

void RotateImage(OBJECTSPEC& spec)
{
    // 270 becomes 360 and wraps to 0. A stored "-99" reads -99, which becomes -9 and is set to 0.
    int g = ImageRotation(spec) + 90;
    if (g >= 360 || g < 0)
        g = 0;
    // Zero-padded to three digits, so 90 is written "090".
    spec.SETCOLUMNS(77, 3, SpecNumberText(g, 3, true));
}

void ResetImageRotation(OBJECTSPEC& spec) { spec.SETCOLUMNS(77, 3, QStringLiteral("000")); }

bool SetImageLayer(OBJECTSPEC& spec, QChar layer)
{
    const LAYOUTKIND* kind = LAYOUTKINDS::OF(spec);
    // An object that is not a picture keeps its descriptor unchanged, and the call returns false.
    if (!kind || !kind->ISPICTURE())
        return false;
    spec.SETCOLUMN(72, layer);
    return true;
}

// ---------------------------------------------------------------------------
// Rotatable-text and number fields

QString FieldFontSpec(const OBJECTSPEC& spec) { return spec.STYLE(); }

QChar FieldAlignment(const OBJECTSPEC& spec)
{
    const QChar c = spec.COLUMN(72);
    return c == QLatin1Char('L') || c == QLatin1Char('R') ? c : QLatin1Char('C');
}

QChar NumberRotation(const OBJECTSPEC& spec)
{
    const QChar c = spec.COLUMN(73);
    // Unlike DescRotation, any letter other than "L" or "R" reads "C" here.
    return c == QLatin1Char('L') || c == QLatin1Char('R') ? c : QLatin1Char('C');
}

QChar DescRotation(const OBJECTSPEC& spec)
{
    // Every letter other than "R", including a blank, reads "L".
    return spec.COLUMN(73) == QLatin1Char('R') ? QLatin1Char('R') : QLatin1Char('L');
}

bool NumberIsRoman(const OBJECTSPEC& spec) { return spec.COLUMN(74) == QLatin1Char('R'); }
bool NumberIsRandom(const OBJECTSPEC& spec) { return spec.COLUMN(75) == QLatin1Char('R'); }

void SetFieldAlignment(OBJECTSPEC& spec, QChar align) { spec.SETCOLUMN(72, align); }

void ToggleNumberRoman(OBJECTSPEC& spec)
{
    if (NumberIsRoman(spec)) {
        // Turning Roman off writes "A". Turning it on also writes "0" in column 75, which switches
        // random off.
        spec.SETCOLUMN(74, QLatin1Char('A'));
    } else {
        spec.SETCOLUMN(74, QLatin1Char('R'));
        spec.SETCOLUMN(75, QLatin1Char('0'));
    }
}

void ToggleNumberRandom(OBJECTSPEC& spec)
{
    if (NumberIsRandom(spec)) {
        spec.SETCOLUMN(75, QLatin1Char('0'));
    } else {
        // Turning random on also writes "A" in column 74, which switches Roman off.
        spec.SETCOLUMN(75, QLatin1Char('R'));
        spec.SETCOLUMN(74, QLatin1Char('A'));
    }
}

// ---------------------------------------------------------------------------
// New descriptors

QString NewFieldFontSpec()
{
    // 15 + 27 + 9 characters fill the whole 51-column style area.
    return QStringLiteral("10-1370000Arial") + QString(27, kBlank) + QStringLiteral("000000000");
}

QString NewBoardFontSpec()
{
    // 25 characters plus 26 blanks give exactly 51 columns.
    return QStringLiteral("!  7270000Times New Roman") + QString(26, kBlank);
}

namespace {

OBJECTSPEC Made(const QString& style, const CANVASBOX& box, const QString& flags, QChar kind)
{
    // Starts from 80 blanks, then writes the style into 1-51, zero-padded geometry into 52-71, the
    // flags cut or padded to 8 in 72-79, and the kind letter in 80.
    OBJECTSPEC spec;
    spec.SETSTYLE(style);
    spec.SETGEOMETRY(box, true);
    spec.SETCOLUMNS(72, 8, flags);
    spec.SETCOLUMN(80, kind);
    return spec;
}

} // namespace

OBJECTSPEC NewRichSpec(int x, int y)
{
    return Made(QStringLiteral(".RTF"), {x, y, 50, 50}, QStringLiteral("C0000000"), QLatin1Char('R'));
}

OBJECTSPEC NewImageSpec(int x, int y)
{
    return Made(QString(), {x, y, 50, 50}, QStringLiteral("OB"), QLatin1Char('I'));
}

OBJECTSPEC NewBackgroundSpec(int width, int height)
{
    return Made(QString(), {40, 40, width, height}, QStringLiteral("B"), QLatin1Char('I'));
}

OBJECTSPEC NewDescSpec(int x, int y, const QString& flags)
{
    // The flags are cut or padded to three letters: "CR" becomes "CR " and then "CR 00000".
    return Made(NewFieldFontSpec(), {x, y, 50, 50}, flags.left(3).leftJustified(3, kBlank) + QStringLiteral("00000"),
                QLatin1Char('D'));
}

OBJECTSPEC NewNumberSpec(int x, int y, QChar rotation)
{
    // "C", the rotation letter and "A00000" make the eight flag columns.
    return Made(NewFieldFontSpec(), {x, y, 50, 50},
                QStringLiteral("C") + rotation + QStringLiteral("A00000"), QLatin1Char('N'));
}

bool CardGridSizeAbsurd(const OBJECTSPEC& spec)
{
    // A negative stored width or height reads 0 here, so only an oversized value counts.
    return spec.WIDTH() > MAXCARDGRIDSIDE || spec.HEIGHT() > MAXCARDGRIDSIDE;
}

OBJECTSPEC NewBoardSpec(const CANVASBOX& box)
{
    return Made(NewBoardFontSpec(), box, QStringLiteral("V0000000"), QLatin1Char('B'));
}

// ---------------------------------------------------------------------------
// Card grid slot texts

QString BoardSlotText(const QString& freePicture, const QString& headerFont)
{
    // Both lines are trimmed of blanks before being joined by CR LF.
    return TrimBlanks(freePicture) + QStringLiteral("\r\n") + TrimBlanks(headerFont);
}

namespace {

// Gives the index of the first CR or LF at or after `from`, or -1 when there is none.
qsizetype LineBreak(const QString& s, qsizetype from)
{
    for (qsizetype i = from; i < s.size(); ++i)
        if (s.at(i) == QLatin1Char('\r') || s.at(i) == QLatin1Char('\n'))
            return i;
    return -1;
}

qsizetype AfterBreak(const QString& s, qsizetype at)
{
    // CR LF counts as one break; a lone CR or LF is one character.
    if (s.at(at) == QLatin1Char('\r') && at + 1 < s.size() && s.at(at + 1) == QLatin1Char('\n'))
        return at + 2;
    return at + 1;
}

} // namespace

QString BoardFreePicture(const QString& slotText)
{
    const qsizetype end = LineBreak(slotText, 0);
    // With no break, the whole text, trimmed, is the picture.
    return TrimBlanks(end < 0 ? slotText : slotText.left(end));
}

QString BoardHeaderFont(const QString& slotText)
{
    const qsizetype end = LineBreak(slotText, 0);
    // With no break there is no second line, so the header font is empty.
    if (end < 0)
        return QString();
    const qsizetype from = AfterBreak(slotText, end);
    const qsizetype next = LineBreak(slotText, from);
    return next < 0 ? slotText.mid(from) : slotText.mid(from, next - from);
}
