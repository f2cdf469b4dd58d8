/*
 * Builds the fixed-width text specs of a set's card boxes. A text spec is a 51-character font
 * spec, a 20-character rectangle and one alignment letter. A picture spec is 51 blanks and a
 * rectangle. Each named spec fixes one font and box.
 */
#include "setboxes.h"

namespace mkdata {

namespace {

// Right-aligned to the width, so num(7, 3) gives "  7".
QString num(int v, int width)
{
    return QStringLiteral("%1").arg(v, width);
}

QString rect(int x, int y, int w, int h)
{
    return num(x, 5) + num(y, 5) + num(w, 5) + num(h, 5);
}

} // namespace

QString fontSpec(const FontSpec& f)
{
    // The parts add up to 1 + 4 + 3 + 1 + 1 + 32 + 9 = 51 characters; the face is cut or padded to
    // 32.
    QString s = QStringLiteral("!") + num(f.points, 4) + num(f.weight, 3)
        + (f.italic ? QStringLiteral("1") : QStringLiteral("0"))
        + (f.underline ? QStringLiteral("1") : QStringLiteral("0"))
        + f.face.left(32).leftJustified(32, QLatin1Char(' '))
        + num(f.red, 3) + num(f.green, 3) + num(f.blue, 3);
    return s;
}

QString textBoxSpec(const FontSpec& f, int x, int y, int w, int h, QChar align)
{
    return fontSpec(f) + rect(x, y, w, h) + align;
}

QString pictureBoxSpec(int x, int y, int w, int h)
{
    // The 51 blanks take the place of the font spec. No alignment letter follows, so a picture
    // spec is 71 characters long against 72 for a text spec.
    return QString(51, QLatin1Char(' ')) + rect(x, y, w, h);
}

QString headerTextSpec()
{
    return textBoxSpec({72, 700, false, false, QStringLiteral("Times New Roman"), 0, 0, 255},
                       13, 9, 117, 126, QLatin1Char('C'));
}

QString itemTextSpec()
{
    return textBoxSpec({14, 700, false, false, QStringLiteral("Arial"), 0, 0, 0},
                       4, 4, 136, 139, QLatin1Char('C'));
}

QString numberTextSpec()
{
    // 60 points at the card's scale fill a good third of a square; the
    // rectangle's top stands so that the one line sits in the box's middle.
    return textBoxSpec({60, 700, false, false, QStringLiteral("Arial"), 0, 0, 0},
                       4, 4, 142, 116, QLatin1Char('C'));
}

QString captionTextSpec()
{
    return textBoxSpec({12, 700, false, false, QStringLiteral("Arial"), 0, 0, 0},
                       4, 4, 136, 29, QLatin1Char('C'));
}

QString fullPictureSpec()
{
    return pictureBoxSpec(4, 4, 136, 139);
}

QString upperPictureSpec()
{
    return pictureBoxSpec(4, 35, 136, 113);
}

} // namespace mkdata
