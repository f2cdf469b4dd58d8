// The box editor's field specs and names (see boxfields.h).
#include "sets/core/boxfields.h"

#include "sets/core/setdata.h"

#include <QStringList>

#include <algorithm>

namespace {

// Pads with zeros to at least five characters; a number of more than five digits is not cut, so it
// widens the spec and moves every later column.
QString Zero5(int v)
{
    return QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0'));
}

}  // namespace

QString NewTextFieldSpec(int x, int y)
{
    // Columns: 15 + 27 + 9 = 51 characters, then X in 52-56 and Y in 57-61 (the columns
    // ControlRectOfSpec reads), width and height in 62-71, and one character in 72.
    return QStringLiteral("10-1340000Arial") + QString(27, QLatin1Char(' ')) + QStringLiteral("000000000") + Zero5(x)
        + Zero5(y) + QStringLiteral("0005000050C");
}

QString NewImageFieldSpec(int x, int y)
{
    // Same columns as the text spec, with the first 51 and the last left blank.
    return QString(51, QLatin1Char(' ')) + Zero5(x) + Zero5(y) + QStringLiteral("0005000050 ");
}

QString DeletedFieldSpec()
{
    return QString(BOXSPECWIDTH, QLatin1Char(' '));
}

QString SpecFromControl(const QString& spec, const QRect& control, int band)
{
    // y is brought down by the band, so ControlRectOfSpec with the same band gives the control's
    // rectangle back.
    return SpecWithRect(spec, control.x(), control.y() - band, control.width(), control.height());
}

QRect ControlRectOfSpec(const QString& spec, int band)
{
    return QRect(SpecNumber(spec, 52), SpecNumber(spec, 57) + band, SpecNumber(spec, 62), SpecNumber(spec, 67));
}

QString ImageTextOf(const QString& fileName)
{
    QString t = fileName;
    // "a_" leaves an empty string; "x.bmp" keeps its first character, as its second is a dot.
    if (t.size() >= 2 && t.at(1) == QLatin1Char('_'))
        t = t.mid(2);
    if (t.size() >= 4 && t.at(t.size() - 4) == QLatin1Char('.'))
        t.chop(4);
    return t;
}

QString DroppedFileName(const QString& path)
{
    // lastIndexOf gives -1 when neither separator occurs, so mid(0) returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

bool IsPictureFileName(const QString& path)
{
    const QString name = DroppedFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot, or a dot only in front (".png"), is no extension; only the text after the last dot
    // counts, so "a.tar.png" is a picture.
    if (dot <= 0)
        return false;
    static const QStringList kinds{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                   QStringLiteral("pcx"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                   QStringLiteral("png"), QStringLiteral("gif")};
    return kinds.contains(name.mid(dot + 1).toLower());
}

QString EditTextOf(const QString& stored)
{
    QString t = stored;
    // Pairs are replaced first; turning lone CRs first would make each CR LF two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString StoredTextOf(const QString& edited)
{
    // Normalised first, so a CR LF already in the control's text stays one CR LF and does not
    // become CR CR LF.
    QString t = EditTextOf(edited);
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

QString SavedTextOf(const QString& stored, const QString& edited)
{
    // Line breaks alone never count as a change: stored "a\rb" against edited "a\nb" keeps "a\rb".
    return EditTextOf(stored) == EditTextOf(edited) ? stored : StoredTextOf(edited);
}
