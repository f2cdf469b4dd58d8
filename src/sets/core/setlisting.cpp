/*
 * Turns the set's 80 boxes into listing rows and page heading positions in inches, all measured
 * from the page's printable height.
 */
#include "sets/core/setlisting.h"

#include <QRegularExpression>
#include <QStringList>

QString GETTEXTLINES(const QString& text)
{
    if (text.isEmpty())
        return QString();
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QString out;
    for (const QString& line : text.split(breaks))
        out += line.trimmed() + QLatin1Char(' ');
    return out.trimmed();
}

QString ListingTitle(const QString& setName)
{
    return QStringLiteral("Bingo Set - ") + setName.trimmed();
}

LISTINGHEAD ListingHead(double pageHeight)
{
    const double t = pageHeight - 0.5;
    return LISTINGHEAD{t, t - 0.2, t - 0.25, t - 0.5};
}

QList<LISTINGROW> ListingRows(const SETCOLUMNS& cols, double pageHeight)
{
    constexpr double step = 0.187;
    constexpr double bottom = 0.4;
    constexpr double rightBlock = 4.25;
    const double top = pageHeight - 0.5 - 1.0;
    QList<LISTINGROW> rows;
    int page = 1;
    double x0 = 0;
    double y = top;
    for (int n = 1; n <= SETBOXCOUNT; ++n) {
        const SETBOX& box = BoxAt(cols, n);
        rows << LISTINGROW{n, QString::number(n) + QStringLiteral(".  "), GETTEXTLINES(box.TEXT), box.IMAGEFILE,
                           page, x0, y};
        y -= step;
        // With a printable height of 10.5 the top is 9.0, and y drops below 0.4 after 46 rows (9 -
        // 46 * 0.187 = 0.398), so page 1 holds 46 rows on the left and the other 34 on the right.
        if (y < bottom) {
            y = top;
            if (x0 == 0) {
                x0 = rightBlock;
            } else {
                // Past the right-hand block: the rows go on on a new page.
                x0 = 0;
                ++page;
            }
        }
    }
    return rows;
}
