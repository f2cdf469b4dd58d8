// The caller's call lists (its "P&rint" button): the list choice
// DLGPRINTLIST, the session's call list LPRINTER (the lines of the list of
// called items, numbered, two columns a page, going on on the next page) and
// the complete randomized call list CLPRINTER (numbered rows of a header
// square and an item square, two columns a page, "Page n of m" footers).
// Where each line and row goes is caller/core/calllist.h.
#pragma once

#include "platform/gui/gui.h"
#include "platform/print/print.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class BINGOCALLER;
class PRINTINGDEVICE;

// The list choice: "Print list for this caller session." (ticked on opening)
// or "Print a complete randomized call list for seleted set.", one of the
// two ticked at any time; "&Print" ends it with 1 or 2, "&Cancel" with 0,
// "&Setup" opens the printer set-up of the device it was handed.
class DLGPRINTLIST : public DIALOGWINDOW {
public:
    DLGPRINTLIST(WINDOW* owner, PRINTINGDEVICE* device);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    CHECKBOX* SESSIONBOX() const;     // CHECKBOX1
    CHECKBOX* COMPLETEBOX() const;    // CHECKBOX2

private:
    PRINTINGDEVICE* device_ = nullptr;
};

// The session's call list: the given lines (those of the list of called
// items) under the title "Bingo Call List" and the date line.
class LPRINTER : public PRINTER {
public:
    LPRINTER(const QString& jobName, PRINTINGDEVICE* device, const QStringList& lines,
             std::function<QDateTime()> clock);
    bool PRINTEREXPOSE() override;

private:
    QStringList lines_;
    std::function<QDateTime()> clock_;
};

// The complete randomized call list of the caller's set, in the call order
// given ({column, position} pairs); each square is the caller's recorded
// drawing of the header (BOXMETAGET1) or the item (BOXMETAGET2).
class CLPRINTER : public PRINTER {
public:
    CLPRINTER(const QString& jobName, PRINTINGDEVICE* device, BINGOCALLER* owner,
              const QList<QPair<int, int>>& order, std::function<QDateTime()> clock);
    bool PRINTEREXPOSE() override;

private:
    WEAK<BINGOCALLER> owner_;
    QList<QPair<int, int>> order_;
    std::function<QDateTime()> clock_;
};
