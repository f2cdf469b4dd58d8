// What the print system (CUPS) says of a print queue and of the last job
// sent to it, for the printing device and the print job of this folder.
//
// Qt hands a finished document to CUPS as QPainter::end() returns and keeps
// CUPS's answer to itself: a queue that rejects jobs, or refuses this one,
// still gives a painter that ended well. CUPS keeps the status of the last
// request made on a thread (cupsLastError), and Qt's submission is made on
// the thread that ends the painter; so the job's own status is the one read
// right after the painter ended, provided the status read right before it
// was a success (a request that succeeded, the queue's state, is made first
// when it was not).
//
// The CUPS library is loaded when first asked for (it is the one Qt's CUPS
// support has loaded, so its statuses are the ones Qt's requests left).
// Without it nothing can be asked: every queue counts as taking jobs.
#pragma once

#include <QString>

namespace cupsqueue {

// IPP's status of a queue that does not accept jobs.
constexpr int NOTACCEPTINGJOBS = 0x0506;

// The status of the last request the print system answered on this thread.
struct STATUS {
    int CODE = 0;                        // IPP status (0 successful-ok)
    QString TEXT;                        // the print system's own words
    bool OK() const { return CODE >= 0 && CODE < 0x0200; }
};

// Whether the print system can be asked at all (its library is there).
bool AVAILABLE();

// The status of the last request on this thread (successful-ok when the
// library is not there).
STATUS LASTSTATUS();

// The queue's state, asked of the print system: ANSWERED false when it could
// not be asked (no library, no answer); else ACCEPTING and the queue's state
// message ("Rejecting Jobs", or the reason given when it was set to reject).
struct QUEUESTATE {
    bool ANSWERED = false;
    bool ACCEPTING = true;
    QString MESSAGE;
};
QUEUESTATE ASK(const QString& queue);

// The reason of a queue that does not accept jobs, as the messages give it:
// "not accepting jobs", with the queue's state message in parentheses when
// it has one.
QString NotAcceptingReason(const QString& message);

// The print system's words of a refused request as a reason: without the
// full stop at their end.
QString RefusalReason(const QString& text);

}  // namespace cupsqueue
