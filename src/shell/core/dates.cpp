/*
 * Turns stored dates and four-character time texts into the values the shell shows: whole years
 * between two dates, the end of a month or week, and a 12-hour time. Empty or ill-typed input
 * gives an empty result, never a failure.
 */
#include "shell/core/dates.h"

namespace {
// Only a variant that holds a QDate itself counts; a date text or a datetime gives the empty date.
QDate asDate(const QVariant& v)
{
    if (v.typeId() != QMetaType::QDate)
        return QDate();
    return v.toDate();
}
} // namespace

qint32 __GETYEARS(const QDate& dFrom, const QDate& dTo)
{
    if (!dFrom.isValid() || !dTo.isValid() || dTo < dFrom)
        return 0;
    qint32 years = dTo.year() - dFrom.year();
    // Example: from 2000-05-10 to 2010-05-09 the year difference 10 drops to 9, as the 9th comes
    // before the 10th.
    if (dTo.month() < dFrom.month() || (dTo.month() == dFrom.month() && dTo.day() < dFrom.day()))
        --years;
    return years;
}

QDate EOM(const QVariant& date)
{
    const QDate d = asDate(date);
    if (!d.isValid())
        return QDate();
    QDate next = d;
    for (int i = 0; i < 32 && next.month() == d.month(); ++i)
        next = next.addDays(1);
    return next.addDays(-1);
}

QDate EOW(const QVariant& date)
{
    const QDate d = asDate(date);
    if (!d.isValid())
        return QDate();
    QDate day = d;
    for (int i = 0; i < 7 && day.dayOfWeek() != Qt::Saturday; ++i)
        day = day.addDays(1);
    return day;
}

QString SHOWTIMEA(const QString& time)
{
    if (time.size() != 5)
        return QString();
    for (int i = 0; i < 4; ++i)
        if (!time.at(i).isDigit() || time.at(i).unicode() > '9')
            return QString();
    const QChar half = time.at(4).toLower();
    if (half != QLatin1Char('a') && half != QLatin1Char('p'))
        return QString();
    const int hours = time.left(2).toInt();
    return QString::number(hours) + QLatin1Char(':') + time.mid(2, 2) + QLatin1Char(' ')
           + (half == QLatin1Char('a') ? QStringLiteral("am") : QStringLiteral("pm"));
}
