// The state of a print run (a layout window keeps one, a run with no window
// its own): the counters and references a running print shares between the
// run, its printer jobs, the form composition, the number fields, the card
// grids and the abort box.
#pragma once

#include "fields/fieldkind.h"
#include "printing/core/boardqueue.h"

#include <QList>
#include <QString>

class PRINTER;

struct PRINTRUNSTATE {
    int NCARDS = 0;                // forms requested (the dialog's default quantity)
    int NLEFT = 0;                 // forms still to print
    int NTIC = 0;                  // serial of the form being composed
    QString NSTART;                // serial-start text as the dialog gave it
    QList<qint64> ARA;             // the shuffled pool of random numbers
    BOARDQUEUE OBSERV;             // the board queue, open while a run prints
    PRINTER* OPRNTR = nullptr;     // the printer job now running; none when idle
    // A run is going, from its first printer job until it has ended, whatever
    // Cancel did meanwhile: the window holding this state refuses to close
    // and to start another run.
    bool RUNNING = false;
    // The operator cancelled the run in its abort box: no further form is
    // composed or dealt and no further job starts.
    bool CANCELLED = false;
    // Why the run stopped on its own (a board that could not be dealt); empty
    // while it goes well. Such a form is not printed nor counted.
    QString ERROR;
    // The parts of a form that stay the same for the whole run, recorded by
    // their painters on the first form and played on every later one; the
    // run's own, emptied when it starts and when it ends.
    PAINTRECORDS RECORDS;

    bool PRINTING() const { return OPRNTR != nullptr; }
};
