// The print dialog's arithmetic: the maximum number of sheets, the checks of
// Print (quantity against boards, random range, serial start and overflow),
// and the pool of random numbers a run draws from its range.
#pragma once

// The boxes are read as the number fields read their start (WholeValue).
#include "fields/core/numbers.h"

#include <QList>
#include <QString>

#include <functional>

// The maximum number of sheets of "Print Bingo sheets": the whole part of
// R / b / g (records, card grids per form, forms per page outside 1 to 10
// counting as 1); 1 when the layout has no card grid. Also the "forms
// permitted" of the board-source dialogs.
qint64 MaxSheets(qint64 records, int boardsPerForm, int nsub);

// The maximum sheets of the plain board-source dialog: records / q with q the
// card grids divided by the forms per page (remainder dropped); 1 without a
// card grid. When the layout has fewer card grids than forms per page (q = 0)
// it is records / card grids.
qint64 MaxSheetsByQuotient(qint64 records, int boardsPerForm, int nsub);

// The serial limit L: 10 to the power of the trimmed start's length when it
// begins with "0" and is 2 to 6 characters long, else 1,000,000 (a lone "0"
// fills the printed number to six digits, as a start of seven characters does).
qint64 SerialLimit(const QString& nstart);

// The largest serial a run counts to: a start whose run would pass it is
// refused (a start of seven digits and more only asks about the overflow).
constexpr qint64 MAXSERIAL = 999999999;

// Digits a random-range box may hold.
constexpr int MAXRANDOMDIGITS = 9;

// What Print reads of the dialog.
struct PRINTREQUEST {
    QString QUANTITY;              // box 107
    bool HASMAXIMUM = true;        // box 105 shows a number
    qint64 MAXIMUM = 0;            // its whole part
    QString NSTART;                // box 114, untrimmed
    bool ISNUM = false;            // the layout has a serial number field
    bool ISRAND = false;           // ... a random number field
    QString RANDA;                 // box 116
    QString RANDB;                 // box 117
};

enum class PRINTVERDICT {
    PRINT,                         // close with 1
    REFUSED,                       // warning box TITLE / TEXT, the dialog stays
    ASKOVERFLOW,                   // OK/Cancel question TITLE / TEXT; OK prints
};

struct PRINTCHECK {
    PRINTVERDICT VERDICT = PRINTVERDICT::PRINT;
    QString TITLE;
    QString TEXT;
    int NCARDS = 0;
    QString NSTART;
    qint64 NRANDFROM = 0;
    qint64 NRANDTO = 0;
    bool RANDOMSET = false;        // NRANDFROM / NRANDTO were read
};

// Print's checks in the dialog's order.
PRINTCHECK CheckPrint(const PRINTREQUEST& request);

// The first serial of a run: the whole value of NSTART (0 for no number).
int StartSerial(const QString& nstart);

// The run's pool of random numbers (ARA): `count` distinct numbers of
// from..to in random order, drawn one by one without building the range, so
// a range of a billion costs what the quantity costs. rand gives fractions
// 0 <= r < 1 (the process-wide generator by default). Empty when the range
// is smaller than count or count <= 0.
QList<qint64> RandomPool(qint64 from, qint64 to, int count, const std::function<double()>& rand = {});
