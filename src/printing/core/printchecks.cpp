/*
 * Works out the print dialog's sheet limits and Print's checks. The checks run in a fixed order
 * and stop at the first refusal: the quantity against the maximum, then the random range, then the
 * end of the serial run, and last the overflow question. RandomPool draws a run's distinct random
 * numbers from the checked range.
 */
#include "printing/core/printchecks.h"

#include "printing/core/placement.h"
#include "platform/sys/sys.h"

#include <QHash>

#include <algorithm>
#include <cmath>

// Remainders drop at each division: 1000 records, 2 grids a form and NSUB 4 give 500, then 125.
qint64 MaxSheets(qint64 records, int boardsPerForm, int nsub)
{
    if (boardsPerForm == 0)
        return 1;
    return records / boardsPerForm / FormsPerPage(nsub);
}

qint64 MaxSheetsByQuotient(qint64 records, int boardsPerForm, int nsub)
{
    if (boardsPerForm == 0)
        return 1;
    // 8 grids and NSUB 4 give q = 2, so 1000 records allow 500 sheets.
    const int q = boardsPerForm / FormsPerPage(nsub);
    return q == 0 ? records / boardsPerForm : records / q;
}

qint64 SerialLimit(const QString& nstart)
{
    const QString t = nstart.trimmed();
    // "007" gives 1000; "7" and "0" give 1,000,000.
    if (t.startsWith(QLatin1Char('0')) && t.size() >= 2 && t.size() <= 6) {
        qint64 l = 1;
        for (int i = 0; i < t.size(); ++i)
            l *= 10;
        return l;
    }
    return 1000000;
}

int StartSerial(const QString& nstart)
{
    const qint64 v = WholeValue(nstart);
    return int(std::clamp<qint64>(v, -1000000000, 1000000000));
}

PRINTCHECK CheckPrint(const PRINTREQUEST& request)
{
    PRINTCHECK c;
    const qint64 quantity = WholeValue(request.QUANTITY);
    c.NCARDS = int(std::clamp<qint64>(quantity, -99999, 99999));
    c.NSTART = request.NSTART;
    auto refuse = [&](const char* title, const char* text) {
        c.VERDICT = PRINTVERDICT::REFUSED;
        c.TITLE = QString::fromLatin1(title);
        c.TEXT = QString::fromLatin1(text);
        return c;
    };

    // With no maximum shown, any positive quantity is refused.
    const qint64 maximum = request.HASMAXIMUM ? request.MAXIMUM : 0;
    if (quantity > maximum)
        return refuse("Insufficient board configurations",
                      "There are not enough unique board configurations to produce the requested number of forms");

    if (!request.ISNUM && !request.ISRAND)
        return c;

    const qint64 limit = SerialLimit(request.NSTART);
    if (request.ISRAND) {
        int da = 0, db = 0;
        bool la = false, lb = false;
        const qint64 a = WholeValue(request.RANDA, &da, &lb);
        const qint64 b = WholeValue(request.RANDB, &db, &la);
        if (da > MAXRANDOMDIGITS || db > MAXRANDOMDIGITS || la || lb)
            return refuse("Random number too long", "Random numbers may have at most 9 digits.");
        c.NRANDFROM = std::min(a, b);
        c.NRANDTO = std::max(a, b);
        c.RANDOMSET = true;
        // The range 1 to 10 holds 10 numbers, so 11 forms are refused.
        if (c.NRANDTO - c.NRANDFROM + 1 < quantity)
            return refuse("Insufficient random numbers available",
                          "The range of random numbers specified will not allow for the number of tickets requested.");
    }

    if (request.ISNUM) {
        // A start at or above the limit only overflows (asked below); a
        // serial beyond what the run counts cannot be printed at all.
        bool tooLong = false;
        const qint64 start = WholeValue(request.NSTART, nullptr, &tooLong);
        // A start of 999999990 with 10 forms ends at 999999999 and passes; with 11 forms it is
        // refused.
        if (tooLong || start + std::max<qint64>(quantity, 1) - 1 > MAXSERIAL)
            return refuse("Starting number too long",
                          "The serial numbers of this run would pass 999999999, the largest serial number that can be printed.");
    }

    // This is also asked when only random numbers print. "095" with 905 forms ends at 999, under
    // 1000, and prints; with 906 forms it asks.
    if (WholeValue(request.NSTART) + quantity > limit) {
        c.VERDICT = PRINTVERDICT::ASKOVERFLOW;
        c.TITLE = QStringLiteral("Warning! Overflow will occur");
        c.TEXT = QStringLiteral("Quantity requested will excede number range for specified starting number. Continue print?");
    }
    return c;
}

QList<qint64> RandomPool(qint64 from, qint64 to, int count, const std::function<double()>& rand)
{
    QList<qint64> pool;
    if (count <= 0 || to < from || to - from + 1 < count)
        return pool;
    const std::function<double()> next = rand ? rand : std::function<double()>(Rand);
    const qint64 size = to - from + 1;
    // A partial shuffle of the range 0..size-1 in which only the positions
    // moved so far are stored.
    QHash<qint64, qint64> moved;
    auto at = [&](qint64 i) { return moved.value(i, i); };
    pool.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const double r = next();
        // The clamps keep j in the unshuffled tail i..size-1 even if rand strays outside 0 to 1.
        qint64 j = i + qint64(std::floor(r * double(size - i)));
        if (j < i)
            j = i;
        if (j >= size)
            j = size - 1;
        const qint64 vi = at(i);
        const qint64 vj = at(j);
        moved.insert(j, vi);
        // Position i is never read again, so dropping it keeps the map at no more than count
        // entries.
        moved.remove(i);
        // The range 5..7 with r = 0.5 and then 0 yields 6, then 5.
        pool.append(from + vj);
    }
    return pool;
}
