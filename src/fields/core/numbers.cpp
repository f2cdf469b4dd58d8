/*
 * Turns serial-start texts and serials into the text a number field prints, and places that text.
 * WholeValue parses a text's leading whole number; StartValue, NumberFillWidth and NumberLimit
 * derive from the serial-start text the first serial, the zero-fill width and the widest value
 * shown. PrintedNumberText chooses Roman, random or plain digits; its random values come from a
 * pool shuffled by SHAKE and indexed by NUMRANDOM. PrintNumberPlace and NewNumberPlace give where
 * the text is drawn and where a new field goes.
 */
#include "fields/core/numbers.h"

#include "fields/core/addplace.h"
#include "platform/sys/sys.h"

#include <cmath>

qint64 WholeValue(const QString& text, int* digits, bool* tooLong)
{
    int i = 0;
    const int n = int(text.size());
    // Only spaces are skipped; a tab ends the number at once and gives 0.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    int significant = 0;
    bool overflow = false;
    // Parsing stops at the first non-digit, so "12.7" gives 12 and "abc" gives 0.
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int d = text.at(i).unicode() - '0';
        // Leading zeros count neither as digits nor toward the cap: "007" gives 7 with *digits 1.
        if (significant == 0 && d == 0)
            continue;
        // Digits past the 18th are dropped so value stays within qint64: twenty nines give
        // eighteen nines with *tooLong set.
        if (++significant > 18) {
            overflow = true;
            continue;
        }
        value = value * 10 + d;
    }
    if (digits)
        *digits = significant;
    if (tooLong)
        *tooLong = overflow;
    return negative ? -value : value;
}

qint64 StartValue(const QString& nstart) { return WholeValue(nstart); }

int NumberFillWidth(const QString& nstart)
{
    const QString t = nstart.trimmed();
    if (!t.startsWith(QLatin1Char('0')))
        return 0;
    const int n = int(t.size());
    // Example: "0042" gives 4, while "0" and "0000000" both give 6.
    return n >= 2 && n <= 6 ? n : 6;
}

qint64 NumberLimit(const QString& nstart)
{
    const int width = NumberFillWidth(nstart);
    qint64 limit = 1;
    // Plain digits loop 6 times as well, so the limit is 999999; "0042" gives 9999.
    for (int i = 0; i < (width == 0 ? 6 : width); ++i)
        limit *= 10;
    return limit - 1;
}

QString NUMROMAN(qint64 n)
{
    if (n < 1 || n > 3998)
        return {};
    static const char* const thousands[] = {"", "M", "MM", "MMM"};
    static const char* const hundreds[] = {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"};
    static const char* const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char* const units[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    return QLatin1String(thousands[n / 1000]) + QLatin1String(hundreds[n / 100 % 10]) +
           QLatin1String(tens[n / 10 % 10]) + QLatin1String(units[n % 10]);
}

qint64 NUMRANDOM(qint64 serial, const QString& nstart, const QList<qint64>& pool)
{
    // k is the form's 1-based place in the run: start "100" and serial 102 give k 3, pool index 2.
    const qint64 k = serial - StartValue(nstart) + 1;
    if (pool.isEmpty() || k < 1 || k > pool.size())
        return 0;
    return pool.at(qsizetype(k - 1));
}

QString PrintedNumberText(bool roman, bool random, qint64 serial, const QString& nstart,
                          const QList<qint64>& pool)
{
    if (roman)
        return NUMROMAN(serial);
    const qint64 n = random ? NUMRANDOM(serial, nstart, pool) : serial;
    const int width = NumberFillWidth(nstart);
    if (width == 0)
        return QString::number(n);
    const QString digits = QString::number(n < 0 ? -n : n);
    // A minus sign takes one fill place: -5 at width 4 prints "-005".
    QString text = digits.rightJustified(n < 0 ? width - 1 : width, QLatin1Char('0'));
    return n < 0 ? QLatin1Char('-') + text : text;
}

QString NumberSample(bool roman) { return roman ? QStringLiteral("MM") : QStringLiteral("000001"); }

QList<qint64>& SHAKE(QList<qint64>& pool, qint64, int count, const std::function<double()>& rand)
{
    // With no generator given, the platform's Rand is drawn.
    const std::function<double()> next = rand ? rand : std::function<double()>(Rand);
    const int n = int(std::min<qsizetype>(count, pool.size()));
    if (n <= 0)
        return pool;
    for (int i = 0; i < pool.size(); ++i) {
        // ceil maps a fraction in (0, 1] to 1..n; a draw of 0 becomes n and anything above n is
        // capped, so m - 1 is always an index below n.
        int m = int(std::ceil(next() * n));
        if (m <= 0)
            m = n;
        if (m > n)
            m = n;
        pool.swapItemsAt(i, m - 1);
    }
    return pool;
}

NUMBERPLACE PrintNumberPlace(QChar rotation, QChar alignment, int ox, int oy, int w, int h, int s, int ntopy)
{
    const bool l = alignment == QLatin1Char('L'), r = alignment == QLatin1Char('R');
    // R turns 2700 tenths with x three pixels in from the box's right edge; L turns 900 with x
    // three in from the left; otherwise the text is unturned, starting at the box's top.
    if (rotation == QLatin1Char('R'))
        return {ox + w - 3, ntopy - (l ? oy + h : r ? oy + s : oy + h / 2 + s / 2), 2700};
    if (rotation == QLatin1Char('L'))
        return {ox + 3, ntopy - (l ? oy : r ? oy + h - s : oy + h / 2 - s / 2), 900};
    // Centred example: ox 10, w 100, s 20 gives x = 10 + 1 + 50 - 10 = 51.
    return {l ? ox + 3 : r ? ox + w - 3 - s : ox + 1 + w / 2 - s / 2, ntopy - (oy + h), 0};
}

QPoint NewNumberPlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s)
{
    const int m = 0;
    // With no add point the field sits at the left edge, 52 below the canvas top.
    if (!addPoint)
        return {0, ntopy - 52 - m};
    return ClampToAddPoint(*addPoint, QSize(52 + m, 52 + m), m, nendx, ntopy, s);
}
