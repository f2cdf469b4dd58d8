/*
 * Reads and writes the fixed-column FONTSPEC records and turns them into painting fonts (LOGFONT)
 * and window-layer fonts (FONT). FONTSELECT runs the font dialog round trip: FontSelectPreset
 * makes a FONTCHOICE from a spec, the dialog held in the FontDialog seam edits it, and
 * FontSelectResult writes the confirmed choice back as a current-form spec. The numeric readers
 * all go through Columns and SpecColumnNumber, so a short spec reads 0 or empty instead of
 * failing. FaceNamesOffered builds the face lists from the font system's family names; _FILLAFONTS
 * sorts them into the shared AFONTNAMES.
 */
#include "render/fonts.h"

#include "render/font_dialog.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

QString Blanks(int n) { return QString(n, QLatin1Char(' ')); }

// Columns first..first+width-1 (1-based) of a spec, shorter when the font spec is.
QString Columns(const QString& spec, int first, int width)
{
    // mid gives fewer characters, or none, past the end of the spec.
    return spec.mid(first - 1, width);
}

// Rounds halves upward, as the sizes are rounded everywhere here.
int RoundHalfUp(double v)
{
    // Halves round up: 9.5 becomes 10, and -9.5 becomes -9. Callers negate after rounding a
    // positive value, so -RoundHalfUp(9.5) is -10.
    return int(std::floor(v + 0.5));
}

// A flag column as the painting conversions read it: 0 when missing or "0",
// otherwise the character's code (a blank counts as on).
int FlagCode(const QString& spec, int column)
{
    if (spec.size() < column)
        return 0;
    const QChar c = spec.at(column - 1);
    // The code is kept, not turned into a boolean, so the dialog can write it back unchanged. For
    // example, "1" gives 49, "Y" gives 89 and a blank gives 32.
    return c == QLatin1Char('0') ? 0 : int(c.unicode());
}

// A flag column as the windows fonts read it: on for any character but "0" and blank.
bool FlagOn(const QString& spec, int column)
{
    if (spec.size() < column)
        return false;
    const QChar c = spec.at(column - 1);
    // Unlike FlagCode, a blank or NUL reads as off here. So one spec can be italic for ROTFONT and
    // upright for FONTOBJECT.
    return c != QLatin1Char('0') && c != QLatin1Char(' ') && c.unicode() != 0;
}


}  // namespace

int SpecColumnNumber(const QString& col)
{
    qsizetype i = 0;
    // Only blanks are skipped. A sign with no digits reads 0, and " 7a" reads 7.
    while (i < col.size() && col.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < col.size() && (col.at(i) == QLatin1Char('-') || col.at(i) == QLatin1Char('+'))) {
        negative = col.at(i) == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    // Digits stop being read at the first other character, or once the value reaches 1000000000.
    while (i < col.size() && col.at(i) >= QLatin1Char('0') && col.at(i) <= QLatin1Char('9') && v < 1000000000LL) {
        v = v * 10 + (col.at(i).unicode() - '0');
        ++i;
    }
    return int(negative ? -v : v);
}

int FontSpecNumber(const QString& spec, int first, int width)
{
    return SpecColumnNumber(Columns(spec, first, width));
}

bool FontSpecIsCurrent(const QString& spec)
{
    return !spec.isEmpty() && spec.at(0) == QLatin1Char('!');
}

int FontSpecPoints(const QString& spec)
{
    // "!  12..." reads 12. In the older form, "10-13..." reads 10 from columns 1-2.
    return FontSpecIsCurrent(spec) ? FontSpecNumber(spec, 2, 4) : FontSpecNumber(spec, 1, 2);
}

// In "10-1370000Arial", columns 3-5 give -13 and columns 6-8 give the weight 700.
int FontSpecHeight(const QString& spec) { return FontSpecNumber(spec, 3, 3); }
int FontSpecWeight(const QString& spec) { return FontSpecNumber(spec, 6, 3); }

QString FontSpecFace(const QString& spec)
{
    return Columns(spec, 11, 32).trimmed();
}

bool FontSpecHasFace(const QString& spec) { return !FontSpecFace(spec).isEmpty(); }

int FontSpecRed(const QString& spec) { return FontSpecNumber(spec, 43, 3); }
int FontSpecGreen(const QString& spec) { return FontSpecNumber(spec, 46, 3); }
int FontSpecBlue(const QString& spec) { return FontSpecNumber(spec, 49, 3); }

COLORREF FontSpecColour(const QString& spec)
{
    // The colour is held to 0-255. FontSelectPreset passes the raw numbers on instead.
    return RGBCOLOR(std::clamp(FontSpecRed(spec), 0, 255), std::clamp(FontSpecGreen(spec), 0, 255),
                    std::clamp(FontSpecBlue(spec), 0, 255));
}

QString MakeFontSpec(int points, int weight, QChar italic, QChar underline, const QString& face,
                     int red, int green, int blue)
{
    // Values that do not fit their columns are held to them, so the record
    // keeps its width and its columns.
    auto num = [](int v, int width) {
        // Points get four columns (0-9999) and every other number three (0-999). Each is padded
        // with blanks on the left: 12 becomes "  12".
        const int top = width == 4 ? 9999 : 999;
        return QString::number(std::clamp(v, 0, top)).rightJustified(width, QLatin1Char(' '));
    };
    // 1 + 4 + 3 + 1 + 1 + 32 + 9 = 51 columns. For example, (12, 700, '0', '0', "Arial", 0, 0,
    // 255) gives "!  1270000Arial", 27 blanks, then "  0  0255".
    QString f = face.trimmed().left(32);
    return QStringLiteral("!") + num(points, 4) + num(weight, 3) + italic + underline +
           f.leftJustified(32, QLatin1Char(' ')) + num(red, 3) + num(green, 3) + num(blue, 3);
}

// Each default is 51 columns. Where the colour columns are blank, they read as 0.
QString DefaultControlFontSpec() { return QStringLiteral("10-1380000Arial") + Blanks(27) + QStringLiteral("000000000"); }
QString DefaultCardGridFontSpec() { return QStringLiteral("!  7270000Times New Roman") + Blanks(26); }
QString DefaultFieldFontSpec() { return QStringLiteral("10-1370000Arial") + Blanks(27) + QStringLiteral("000000000"); }
QString DefaultBoxTextFontSpec() { return QStringLiteral("10-1340000Arial") + Blanks(27) + QStringLiteral("000000000"); }
QString DefaultSetHeaderFontSpec() { return QStringLiteral("!  7270000Times New Roman") + Blanks(17) + QStringLiteral("  0  0255"); }
QString DefaultSetItemFontSpec(int points)
{
    return QStringLiteral("!") + QString::number(points).rightJustified(4, QLatin1Char(' ')) +
           QStringLiteral("70000Arial") + Blanks(27) + QStringLiteral("  0  0  0");
}

LOGFONT ROTFONT(const QString& spec, int angle, int windowDpiY, double scale)
{
    // A scale of 0 means 1.
    if (scale == 0)
        scale = 1;
    LOGFONT lf;
    // Without a face, the angle is ignored as well.
    if (!FontSpecHasFace(spec))
        return lf;   // the default font, unturned
    lf.FACENAME = FontSpecFace(spec).left(31);
    double h;
    // For example, 10 points at 96 dpi gives -round(13.33) = -13, and 12 points at 120 dpi gives
    // -20.
    if (FontSpecIsCurrent(spec))
        h = -RoundHalfUp(FontSpecPoints(spec) * double(windowDpiY) / 72.0);
    else
        h = FontSpecHeight(spec);
    // The smallest whole number not below the product: toward zero for the
    // usual negative heights (-41.6 becomes -41). A hair of tolerance keeps
    // exact products exact.
    lf.HEIGHT = int(std::ceil(h * scale - 1e-9));
    lf.WEIGHT = FontSpecWeight(spec);
    // The flags go in as their character codes. Strikeout is always off.
    lf.ITALIC = FlagCode(spec, 9);
    lf.UNDERLINE = FlagCode(spec, 10);
    lf.STRIKEOUT = 0;
    lf.CLIPPRECISION = CLIP_LH_ANGLES;
    if (angle != 0) {
        lf.ESCAPEMENT = angle;
        lf.ORIENTATION = angle;
    }
    return lf;
}

LOGFONT FONT::ToLogFont() const
{
    LOGFONT lf;
    lf.FACENAME = FACE;
    // For example, 10 points at 96 dpi gives -13. Bold takes precedence over light.
    lf.HEIGHT = -RoundHalfUp(SIZE * double(SCREENLOGPIXELS) / 72.0);
    lf.WEIGHT = BOLD ? FW_BOLD : LIGHT ? 300 : FW_NORMAL;
    lf.ITALIC = ITALIC ? 1 : 0;
    lf.UNDERLINE = UNDERLINE ? 1 : 0;
    lf.STRIKEOUT = STRIKETHRU ? 1 : 0;
    return lf;
}

FONT FONTOBJECT(const QString& spec, double scale)
{
    // The comparisons also reject NaN.
    if (!(scale > 0 && scale <= 100))
        scale = 1;
    FONT f;
    if (!FontSpecHasFace(spec)) {
        f.FACE = QStringLiteral("Arial");
        // Without a face, the fraction is dropped (10 × 1.25 gives 12). With a face, 10 points ×
        // 1.25 rounds up to 13.
        f.SIZE = int(10 * scale);
        return f;
    }
    f.SIZE = RoundHalfUp(FontSpecPoints(spec) * scale);
    f.FACE = FontSpecFace(spec);
    const int w = FontSpecWeight(spec);
    f.ITALIC = FlagOn(spec, 9);
    f.UNDERLINE = FlagOn(spec, 10);
    // Weight 700 is bold and 200 is light. Everything from 300 through 500 is normal.
    f.BOLD = w > 500;
    f.LIGHT = w < 300;
    f.NORMAL = !f.BOLD && !f.LIGHT;
    return f;
}

SEAM<FONTDIALOG>& FontDialog()
{
    // The seam is created on the first call, with the FONTSELECTDIALOG dialog as its value.
    static SEAM<FONTDIALOG> dialog("FontDialog", FontSelectDialog());
    return dialog;
}

FONTCHOICE FontSelectPreset(const QString& spec, int windowDpiY)
{
    FONTCHOICE c;
    // A spec without a face presets only the colour. Its numbers pass unclamped, and the dialog
    // keeps their low 8 bits.
    if (FontSpecHasFace(spec)) {
        c.FACE = FontSpecFace(spec).left(31);
        if (FontSpecIsCurrent(spec))
            c.HEIGHT = -RoundHalfUp(FontSpecPoints(spec) * double(windowDpiY) / 72.0);
        else
            c.HEIGHT = FontSpecHeight(spec);
        c.WEIGHT = FontSpecWeight(spec);
        c.ITALIC = FlagCode(spec, 9);
        c.UNDERLINE = FlagCode(spec, 10);
    }
    c.RED = FontSpecRed(spec);
    c.GREEN = FontSpecGreen(spec);
    c.BLUE = FontSpecBlue(spec);
    return c;
}

QString FontSelectResult(const FONTCHOICE& chosen)
{
    // The tenths are truncated, so 105 gives 10 and 95 gives 9. A size of 0 (none typed) or 35
    // gives a whole point count outside 4 to 400, so it is stored as 10.
    int points = chosen.POINTTENTHS / 10;
    if (points < 4 || points > 400)
        points = 10;
    // An off flag is written as "0". Any other code goes in as its own character, so a preset's
    // "Y" comes back as "Y".
    auto flag = [](int code) { return code == 0 ? QChar(QLatin1Char('0')) : QChar(char16_t(code)); };
    QString face = chosen.FACE.trimmed();
    if (face.isEmpty())
        face = QStringLiteral("Arial");
    return MakeFontSpec(points, chosen.WEIGHT, flag(chosen.ITALIC), flag(chosen.UNDERLINE), face,
                        chosen.RED, chosen.GREEN, chosen.BLUE);
}

QString FONTSELECT(const QString& spec, WINDOW* owner)
{
    FONTCHOICE chosen;
    // When the dialog returns false, the spec comes back exactly as given.
    if (!FontDialog()(owner, FontSelectPreset(spec), chosen))
        return spec;
    return FontSelectResult(chosen);
}

namespace {

// The faces the system's specs name, and the metric-compatible faces that
// stand in for them (same widths, so a layout keeps its line breaks).
struct StandIn { const char* face; const char* standIns[2]; };
const StandIn kStandIns[] = {
    {"Arial", {"Liberation Sans", "Arimo"}},
    {"Times New Roman", {"Liberation Serif", "Tinos"}},
    {"Courier New", {"Liberation Mono", "Cousine"}},
    {"Arial Narrow", {"Liberation Sans Narrow", nullptr}},
};

}  // namespace

QStringList FaceNamesOffered(const QStringList& families)
{
    // Only a bracketed tag at the end of the name is removed, with its surrounding blanks: "Nimbus
    // Sans [URW ]" becomes "Nimbus Sans".
    static const QRegularExpression foundryTag(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
    static const QStringList generic = {QStringLiteral("SANS SERIF"), QStringLiteral("SERIF"),
                                        QStringLiteral("MONOSPACE")};
    QStringList faces;
    QSet<QString> seen;
    for (QString f : families) {
        f.remove(foundryTag);
        f = f.trimmed();
        const QString key = f.toUpper();
        // Comparisons use the upper-case form, so the first spelling reported is the one kept. The
        // generic names match in any case.
        if (f.isEmpty() || generic.contains(key) || seen.contains(key))
            continue;
        seen.insert(key);
        faces << f;
    }
    // The added faces come after the reported ones, in table order. Each is added at most once.
    for (const StandIn& s : kStandIns) {
        const QString face = QString::fromLatin1(s.face);
        if (seen.contains(face.toUpper()))
            continue;
        for (const char* standIn : s.standIns) {
            if (standIn && seen.contains(QString::fromLatin1(standIn).toUpper())) {
                seen.insert(face.toUpper());
                faces << face;
                break;
            }
        }
    }
    return faces;
}

QStringList AFONTNAMES;

bool _FILLAFONTS()
{
    QStringList families = EnumerateFontFaces(false);
    // An empty Latin list means no display, and AFONTNAMES keeps its old contents.
    if (families.isEmpty())
        return false;   // no display to ask: the list stays as it was
    families << EnumerateFontFaces(true);
    QStringList names;
    for (const QString& f : FaceNamesOffered(families))
        names << f.leftJustified(40, QLatin1Char(' '));
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    AFONTNAMES = names;
    return true;
}
