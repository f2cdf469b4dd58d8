// Date and time helpers of the shell.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// Whole years from dFrom to dTo: 0 when either date is empty or dTo is
// earlier than dFrom; otherwise the difference of the years, less one when
// dTo's month and day come before dFrom's.
qint32 __GETYEARS(const QDate& dFrom, const QDate& dTo);

// The last day of the date's month; a value that is not a date gives the
// empty date.
QDate EOM(const QVariant& date);
// The first Saturday on or after the date; a value that is not a date gives
// the empty date.
QDate EOW(const QVariant& date);

// "0930a" -> "9:30 am", "1215p" -> "12:15 pm": four digits (hours and
// minutes) and the letter a or p; any other text gives "".
QString SHOWTIMEA(const QString& time);
