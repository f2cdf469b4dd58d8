// Small system services: the process-wide random generator, the tick count,
// the program's version and path, and the warning box hook for code below the
// windows layer. The central error handler is in error.h.
#pragma once

#include "platform/sys/seam.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// The process-wide pseudo-random generator. Rand() gives the next fraction r
// with 0 <= r < 1. RandSeed() restarts the sequence: the same seed always gives
// the same sequence (seeds are numbers; 1 and 1.0 are the same seed). Before the
// first reseed the generator runs from the seed 0.
double Rand();
void RandSeed(double seed);

// Milliseconds since the system started (a monotonic clock), as an unsigned
// 32-bit number that wraps after about 49.7 days.
quint32 TickCount();

// The seed used when the program reseeds from the clock: d / 100 x s / 10,
// where d is the number formed by the two decimals of ticks / 10000 written with
// two decimal places (truncated), and s the seconds since midnight.
double ClockSeed(quint32 ticks, int secondsSinceMidnight);
double ClockSeed();                  // from TickCount() and the time of day

// The version of the running program ("1.0.0"), fixed when it is built.
QString ProductVersion();
// The full path of the running program file.
QString ApplicationPath();

// A warning box with a title and a text. Code below the windows layer calls
// ShowWarning; the program plugs in the box. The default writes the warning
// to the standard error stream.
void ShowWarning(const QString& title, const QString& text);
SEAM<std::function<void(const QString& title, const QString& text)>>& WarningUi();

// A wait of the calling thread for something held elsewhere (a table's or
// memo file's lock that another workstation holds). For its length the
// program shows the busy pointer and says in the status bar what is waited
// for; the wait blocks the thread, so the user interface draws the text at
// once. BUSYWAIT announces the wait for its scope; waits nest, and the end of
// an inner one puts the outer one's text back. The user interface gets the
// text, "" when the last wait ends; the program plugs in one that acts on the
// user-interface thread only. Without one nothing is shown.
class BUSYWAIT {
public:
    explicit BUSYWAIT(const QString& text);
    ~BUSYWAIT();
    BUSYWAIT(const BUSYWAIT&) = delete;
    BUSYWAIT& operator=(const BUSYWAIT&) = delete;

private:
    QString outer_;
};
SEAM<std::function<void(const QString& text)>>& BusyWaitUi();
