/*
 * Maps box numbers 1 to 80 onto the five column arrays, reads and rewrites the fixed-column box
 * specs, and tests boxes for blankness and usability. Every box access goes through BoxAt, which
 * checks the number first and otherwise hands back a throwaway blank box, so no number outside the
 * set indexes the arrays. Usability comes from BoxUsable, a three-way answer that reaches the disk
 * through FileThere; IsUsableBox, FirstUnusableBox, _ISCOMPLETE and UnusableBoxCause all call it,
 * so each of them looks at the picture files again.
 */
#include "sets/core/setdata.h"

#include "platform/files/files.h"
#include "platform/sys/softcheck.h"

#include <QList>

int BoxColumn(int k)
{
    // Box 33 gives (32 / 16) + 1 = column 3 and, below, 32 % 16 + 1 = position 1, the N header;
    // box 80 gives column 5, position 16.
    return (k >= 1 && k <= SETBOXCOUNT) ? (k - 1) / COLUMNBOXES + 1 : 0;
}

int BoxPosition(int k)
{
    return (k >= 1 && k <= SETBOXCOUNT) ? (k - 1) % COLUMNBOXES + 1 : 0;
}

namespace {

bool BoxInSet(int k)
{
    return CVD_CHECK(k >= 1 && k <= SETBOXCOUNT, "a box number from 1 to 80");
}

// What a box number outside the set reaches: a blank box of its own, so
// nothing of the set is read or changed through it.
SETBOX& BoxOutside()
{
    // Reset on every call, so whatever was written through an earlier out-of-range reference is
    // gone; all such references on one thread share this one object.
    thread_local SETBOX outside;
    outside = SETBOX();
    return outside;
}

} // namespace

SETBOX& BoxAt(SETCOLUMNS& cols, int k)
{
    if (!BoxInSet(k))
        return BoxOutside();
    return cols[size_t(BoxColumn(k) - 1)][size_t(BoxPosition(k) - 1)];
}

const SETBOX& BoxAt(const SETCOLUMNS& cols, int k)
{
    if (!BoxInSet(k))
        return BoxOutside();
    return cols[size_t(BoxColumn(k) - 1)][size_t(BoxPosition(k) - 1)];
}

QString ColumnLetter(int column)
{
    static const char* letters[] = {"B", "I", "N", "G", "O"};
    return (column >= 1 && column <= SETCOLUMNCOUNT) ? QString::fromLatin1(letters[column - 1])
                                                     : QStringLiteral("?");
}

QString GETBOXNO(int n, int column)
{
    if (column < 1 || column > SETCOLUMNCOUNT)
        return QStringLiteral("??");
    if (n == BoxNumber(column, 1))
        return QStringLiteral("Header");
    // Box 18 of column 2 gives 18 - 2 = 16, shown "16"; box 2 of column 1 gives " 1".
    return QString::number(n - column).rightJustified(2, QLatin1Char(' '));
}

QString BoxEditorCaption(int n)
{
    const int c = (n + COLUMNBOXES - 1) / COLUMNBOXES;   // n / 16 rounded up
    return QStringLiteral("Edit - ") + ColumnLetter(c) + GETBOXNO(n, c).trimmed();
}

// ---------------------------------------------------------------------------

bool IsBlankText(const QString& text)
{
    for (QChar ch : text)
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && ch != QLatin1Char('\r') && ch != QLatin1Char('\n'))
            return false;
    return true;
}

int SpecNumber(const QString& spec, int first)
{
    // first is a 1-based column, hence first - 1; a fraction is cut toward zero ("12.7" reads 12),
    // and a spec too short to reach the field reads 0.
    const QString part = spec.mid(first - 1, 5).trimmed();
    bool ok = false;
    const double v = part.toDouble(&ok);
    return ok ? int(v) : 0;
}

QChar SpecAlign(const QString& spec)
{
    return spec.size() >= BOXSPECWIDTH ? spec.at(BOXSPECWIDTH - 1) : QLatin1Char(' ');
}

QString SpecWithRect(const QString& spec, int x, int y, int w, int h)
{
    // The third argument truncates: a number longer than five characters keeps its first five, so
    // 123456 is written as 12345, every field stays five wide, and the result is 72 characters.
    auto num = [](int v) { return QString::number(v).rightJustified(5, QLatin1Char(' '), true); };
    return spec.left(51).leftJustified(51, QLatin1Char(' ')) + num(x) + num(y) + num(w) + num(h) + SpecAlign(spec);
}

SPECRGB SpecColour(const QString& spec)
{
    auto part = [&](int first) { return spec.mid(first - 1, 3).trimmed().toInt(); };
    return SPECRGB{part(43), part(46), part(49)};
}

QString HeaderTextSpec()
{
    return QStringLiteral("!  7270000Times New Roman                   0  0255   13    9  117  126C");
}

QString TextOnlyItemSpec()
{
    return QStringLiteral("!  1470000Arial                             0  0  0    4    4  136  139C");
}

QString CaptionTextSpec()
{
    return QStringLiteral("!  1270000Arial                             0  0  0    4    4  136   29C");
}

QString FullBoxImageSpec()
{
    // 51 + 20 = 71 characters, one short of column 72, so SpecAlign reads a blank for this spec.
    return QString(51, QLatin1Char(' ')) + QStringLiteral("    4    4  136  139");
}

QString UpperImageSpec()
{
    return QString(51, QLatin1Char(' ')) + QStringLiteral("    4   35  136  113");
}

// ---------------------------------------------------------------------------

bool IsBlankBox(const SETBOX& box)
{
    return IsBlankText(box.TEXTSPEC) && IsBlankText(box.IMAGESPEC);
}

DiskAnswer BoxUsable(const SETBOX& box)
{
    if (!IsBlankText(box.TEXT))
        return DiskAnswer::yes();
    if (IsBlankText(box.IMAGESPEC))
        return DiskAnswer::no();
    const QString name = box.IMAGEFILE.trimmed();
    if (name.isEmpty())
        return DiskAnswer::no();
    // Always looked for in "assets\", whatever folder the stored name holds.
    return FileThere(QStringLiteral("assets\\") + name);
}

bool IsUsableBox(const SETBOX& box)
{
    // A picture that cannot be looked at does not make its box usable: the
    // set is not taken for complete (what depends on it is refused, and
    // nothing is written from it); BoxUsable gives the cause to tell.
    return BoxUsable(box).isYes();
}

bool _ISEMPTYBOX(const SETCOLUMNS& cols)
{
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        if (IsBlankBox(BoxAt(cols, k)))
            return true;
    return false;
}

int FirstUnusableBox(const SETCOLUMNS& cols)
{
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        if (!IsUsableBox(BoxAt(cols, k)))
            return k;
    return 0;
}

QString UnusableBoxCause(const SETCOLUMNS& cols)
{
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        if (const DiskAnswer usable = BoxUsable(BoxAt(cols, k)); usable.unknown())
            return usable.why;
    return QString();
}

bool _ISCOMPLETE(const SETCOLUMNS& cols)
{
    return FirstUnusableBox(cols) == 0;
}

QList<int> SETFORM(SETCOLUMNS& cols, const QString& textSpec, const QString& imageSpec)
{
    QList<int> changed;
    // Columns 52-72 of the picture spec; a spec stored shorter is read as the
    // table pads it, so its numbers keep their columns.
    const QString image = QString(51, QLatin1Char(' '))
        + (imageSpec.isEmpty() ? QString() : imageSpec.leftJustified(BOXSPECWIDTH, QLatin1Char(' ')).right(21));
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        SETBOX& box = BoxAt(cols, k);
        if (!IsBlankBox(box))
            continue;
        // With an empty imageSpec this is 51 blanks, which IsBlankText counts as blank, so the box
        // stays blank unless textSpec has content.
        box.IMAGESPEC = image;
        box.TEXTSPEC = textSpec;
        changed << k;
    }
    return changed;
}
