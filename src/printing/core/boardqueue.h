// Board tables and the board queue: the board record, the choice of the
// delivered table for the set in use, the refill of boards.dbf (checked
// against the set before anything is copied), and the dealing of one board.
#pragma once

#include "platform/dbf/dbf.h"
#include "tables/boardshape.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// The board table record: B1 .. B25 N2 and SEQ N4 (the structure of the
// delivered tables; analyze.dbf is made with it when it is missing).
DBSTRUCTURE BoardStructure();

// Usable items of the set's columns (ACOL1 .. ACOL5 lengths).
using COLUMNCOUNTS = std::array<int, BOARDCOLUMNCOUNT>;

enum class BOARDSOURCE { NONE, BBOARDS, GBOARDS, BBOARDS52 };

// bboards.dbf when complete, else gboards.dbf for a group set, else
// bboards52.dbf for 52 boxes, else none (Print disabled).
BOARDSOURCE ChooseBoardSource(bool setComplete, bool groupSet, int setBoxes);
QString BoardSourceFile(BOARDSOURCE source);     // "bboards.dbf", ...; empty for NONE

// Why no board table fits the set in use (NONE), as the print dialog tells
// it: the usable items the set holds of the 75 of a complete set, the box
// count it is marked with when that is not what it holds, and that it is no
// group set ("The set in use holds 74 of the 75 items a complete set has and
// is no group set. ...").
QString NoBoardsForSetText(int setItems, int setBoxes);

// A board value that the set in use cannot show: outside its column's usable
// items (or for a group set outside every column's items). Empty when the
// whole board fits. `field` is 1-based.
QString BoardMisfit(const BOARD& board, const COLUMNCOUNTS& counts, bool groupSet, int* field = nullptr);

// Outcome of a refill: OK with the record count of the new queue, or a
// warning (TITLE, TEXT) and the queue left as it was.
struct QUEUEFILL {
    bool OK = false;
    int RECORDS = 0;
    QString TITLE;
    QString TEXT;
};

// Checks a board table of the data folder against the set in use without
// changing it: OK with its record count (deleted records included), or a
// warning when it is missing, unreadable or holds a board the set cannot
// show (a table made for another set).
QUEUEFILL CheckBoardTable(const QString& name, const COLUMNCOUNTS& counts, bool groupSet = false);

// Refills boards.dbf in the data folder from the source table: a missing or
// unreadable table, or one holding a board the set cannot show, gives a
// warning and leaves boards.dbf alone; so does a queue that a print run
// (of this or another instance of the program) holds. A copy that fails
// is "Board queue not written"; one whose replacement of boards.dbf cannot
// be told (the queue stands whole, new or as it was) is "Board queue
// outcome cannot be told". NONE gives !OK without a warning.
QUEUEFILL FillBoardQueue(BOARDSOURCE source, const COLUMNCOUNTS& counts);

// The boards of boards.dbf not yet dealt (deleted records left out), as
// Print counts them again just before a run: a warning when the queue is
// missing, unreadable or held by a print run.
QUEUEFILL CountBoardQueue();

// The warning of a queue that a running print holds.
QString BoardQueueBusyTitle();
QString BoardQueueBusyText();

// The board queue of a running print (OBSERV): boards.dbf held for exclusive
// use from the start of the run to its end, so that two runs (two instances
// of the program on one data folder) never deal the same boards; positioned
// on the next board to deal.
class BOARDQUEUE {
public:
    BOARDQUEUE();
    ~BOARDQUEUE();
    BOARDQUEUE(const BOARDQUEUE&) = delete;
    BOARDQUEUE& operator=(const BOARDQUEUE&) = delete;

    // Opens boards.dbf (data folder) for exclusive use and goes to its first
    // board; false with the reason in *error (a missing queue, or one another
    // run holds, is reported, not raised; so is a queue whose boards cannot
    // all be read as they are counted).
    bool OPEN(QString* error = nullptr);
    bool ISOPEN() const;
    bool ATEND() const;
    // Boards not yet dealt: counted when the queue is opened (nobody else
    // can change it while it is held), one less for every board dealt.
    int LEFT() const { return left_; }

    // Deals the current board (one whose read failed is not dealt: *error
    // says why, and the board stays in the queue): reads it, marks it deleted and moves on, so
    // the deletion reaches the file before the next board is read (written
    // through at once and read back; no disk sync per board). nullopt at the
    // end of the queue (an empty board), when the board does not fit the set
    // (*error says why; the board is left in the queue), or when its mark
    // could not be written (*error says why and whether the file holds it;
    // the board is not dealt, so that no run deals it twice).
    std::optional<BOARD> DEAL(const COLUMNCOUNTS& counts, bool groupSet = false, QString* error = nullptr);

    // A form begins: the boards dealt from here on are its own until the
    // next MARK.
    void MARK();
    // Boards dealt since the last MARK.
    int DEALTSINCEMARK() const { return int(sinceMark_.size()); }
    // The form was not printed: its boards go back into the queue (their
    // records recalled, written through) and the queue stands on the first
    // of them again, so that the next form deals them. False with the
    // reason when a record could not be recalled or the recalls could not
    // be flushed to the disk (they then stand in the file, unproven).
    bool PUTBACK(QString* error = nullptr);

    // A printer job begins: the boards dealt from here on are its forms'
    // until the next JOBMARK (a form put back with PUTBACK leaves them).
    void JOBMARK();
    // The job's forms were not printed (the printer did not take the job):
    // all their boards go back into the queue, as PUTBACK puts back one
    // form's, and the queue stands on the first of them.
    bool PUTBACKJOB(QString* error = nullptr);

    // The marks written since the opening are flushed to the disk, then the
    // queue is closed. False with the reason when the flush failed (the
    // marks stand in the file, unproven).
    bool CLOSE(QString* error = nullptr);

private:
    std::unique_ptr<DBSERVER> db_;
    int left_ = 0;
    // Recalls the records dealt (in the order dealt) and stands on the first.
    bool recall(const QList<int>& dealt, QString* error);

    // Why the last move to a board was refused (the file and the cause);
    // empty when it was made. The queue then stands at its end, which is
    // not the end of its boards.
    QString unmoved_;
    QList<int> sinceMark_;       // record numbers dealt since MARK
    QList<int> sinceJob_;        // record numbers dealt since JOBMARK
};

// Counts the boards of a board queue not yet dealt into *left, each move and
// each record judged by its own answer: empty when all were counted, else
// the cause (the file and why, or the board and why) and *left unchanged.
QString CountQueueBoards(DBSERVER& queue, int* left);

// Reads B1 .. B25 of the table's current record; no board when a field
// could not be read (*unread, when given: the file and the cause).
std::optional<BOARD> ReadBoard(const DBSERVER& db, QString* unread = nullptr);
