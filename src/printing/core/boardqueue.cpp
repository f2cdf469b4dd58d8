#include "printing/core/boardqueue.h"

#include "platform/dbf/dbquiet.h"
#include "platform/files/files.h"

#include <algorithm>
#include <utility>

namespace {

QString fieldName(int n)
{
    return QStringLiteral("B%1").arg(n);
}

const char* columnLetter(int c)
{
    static const char* letters[] = {"B", "I", "N", "G", "O"};
    return letters[c];
}

} // namespace

QString CountQueueBoards(DBSERVER& queue, int* left)
{
    int count = 0;
    for (bool moved = queue.GOTOP();; moved = queue.SKIP()) {
        if (!moved)
            return DbMoveRefused(queue);
        if (queue.ISEOF())
            break;
        // The record's own answer: a field of a record that could not be
        // read answers "not read", and its mark is no mark.
        const FieldRead first = queue.FIELDGET(1);
        if (!first.isRead())
            return QStringLiteral("board %1: %2").arg(queue.RECNO()).arg(first.cause());
        count += queue.DELETED() ? 0 : 1;
    }
    *left = count;
    return {};
}

DBSTRUCTURE BoardStructure()
{
    DBSTRUCTURE s;
    for (int n = 1; n <= BOARDSQUARES; ++n)
        s << DBSTRUCTROW{fieldName(n), QLatin1Char('N'), 2, 0};
    s << DBSTRUCTROW{QStringLiteral("SEQ"), QLatin1Char('N'), 4, 0};
    return s;
}

BOARDSOURCE ChooseBoardSource(bool setComplete, bool groupSet, int setBoxes)
{
    if (setComplete)
        return BOARDSOURCE::BBOARDS;
    if (groupSet)
        return BOARDSOURCE::GBOARDS;
    if (setBoxes == 52)
        return BOARDSOURCE::BBOARDS52;
    return BOARDSOURCE::NONE;
}

QString NoBoardsForSetText(int setItems, int setBoxes)
{
    const int items = std::clamp(setItems, 0, 75);
    const QString marked = setBoxes > 0 && setBoxes != items
                               ? QStringLiteral(", is marked as a set of %1 boxes").arg(setBoxes)
                               : QString();
    return QStringLiteral("The set in use holds %1 of the 75 items a complete set has%2 and is no group set. Boards "
                          "are dealt only for a complete set, a group set or a Standard set of 52 items, so Print "
                          "is not available.")
        .arg(items)
        .arg(marked);
}

QString BoardSourceFile(BOARDSOURCE source)
{
    switch (source) {
    case BOARDSOURCE::BBOARDS: return QStringLiteral("bboards.dbf");
    case BOARDSOURCE::GBOARDS: return QStringLiteral("gboards.dbf");
    case BOARDSOURCE::BBOARDS52: return QStringLiteral("bboards52.dbf");
    case BOARDSOURCE::NONE: break;
    }
    return QString();
}

QString BoardMisfit(const BOARD& board, const COLUMNCOUNTS& counts, bool groupSet, int* field)
{
    for (int n = 1; n <= BOARDSQUARES; ++n) {
        if (n == 13)
            continue;
        const int v = board[size_t(n - 1)];
        const int c = groupSet ? (v - 1) / 15 : (n - 1) / 5;
        const int item = v - 15 * c;
        const bool inColumn = v >= 1 && v <= 75 && c >= 0 && c < 5;
        if (!inColumn || item < 1 || item > counts[size_t(c)]) {
            if (field)
                *field = n;
            if (!inColumn || c < 0 || c > 4)
                return QStringLiteral("B%1 holds %2, which names no item of the set").arg(n).arg(v);
            return QStringLiteral("B%1 holds %2, item %3 of column %4, which has %5 usable items")
                .arg(n).arg(v).arg(item).arg(QLatin1String(columnLetter(c))).arg(counts[size_t(c)]);
        }
    }
    return QString();
}

std::optional<BOARD> ReadBoard(const DBSERVER& db, QString* unread)
{
    BOARD b{};
    FieldReader read(db);
    for (int n = 1; n <= BOARDSQUARES; ++n)
        b[size_t(n - 1)] = int(read.number(fieldName(n)));
    if (read.isRead())
        return b;
    if (unread)
        *unread = read.cause();
    return std::nullopt;
}

namespace {

// Whether a print run holds the queue: boards.dbf refused to a reader for
// sharing. The engine's "in use" of a refill is checked so: a refusal for
// another cause (a lock or file call that failed) is told by its own cause,
// never as another run's. Called quiet.
DiskAnswer QueueHeldElsewhere()
{
    NETERR(false);
    DBSERVER probe(QStringLiteral("boards.dbf"), true, true);
    if (probe.USED())
        return DiskAnswer::no();
    if (NETERR())
        return DiskAnswer::yes();
    return DiskAnswer::cannotTell(probe.STATUS());
}

bool hasBoardFields(const DBSERVER& db)
{
    for (int n = 1; n <= BOARDSQUARES; ++n) {
        const int pos = db.FIELDPOS(fieldName(n));
        if (pos == 0)
            return false;
        if (db.DBSTRUCT().at(pos - 1).TYPE != QLatin1Char('N'))
            return false;
    }
    return true;
}

} // namespace

QUEUEFILL CheckBoardTable(const QString& name, const COLUMNCOUNTS& counts, bool groupSet)
{
    QUEUEFILL f;
    auto warn = [&](const QString& title, const QString& text) {
        f.OK = false;
        f.TITLE = title;
        f.TEXT = text;
        return f;
    };
    // A look that fails cannot tell: the table is not called missing.
    const DiskAnswer there = FileThere(name);
    if (there.unknown())
        return warn(QStringLiteral("Board table not read"),
                    QStringLiteral("The board table %1 cannot be looked at (%2), so no sheets can be printed.")
                        .arg(name, there.why));
    if (!there.isYes())
        return warn(QStringLiteral("Board table missing"),
                    QStringLiteral("The board table %1 is missing from the data folder, so no sheets can be printed.").arg(name));
    // Quiet: a damaged table is explained by the warning below, never by the
    // error handler's box first.
    const DBQUIET quiet;
    DBSERVER src(name, true, true);
    if (!src.USED())
        return warn(QStringLiteral("Board table unreadable"),
                    QStringLiteral("The board table %1 cannot be read, so no sheets can be printed.").arg(name));
    if (!hasBoardFields(src))
        return warn(QStringLiteral("Board table unreadable"),
                    QStringLiteral("The board table %1 lacks the board fields B1 to B25, so no sheets can be printed.").arg(name));
    int board = 0;
    // Each move is judged by its own answer: one refused (a record count
    // that cannot be read) leaves the boards after it unchecked.
    for (bool moved = src.GOTOP();; moved = src.SKIP()) {
        if (!moved)
            return warn(QStringLiteral("Board table unreadable"),
                        QStringLiteral("Board %1 of the board table %2 cannot be read (%3), so no sheets can be printed.")
                            .arg(board + 1)
                            .arg(name, DbMoveRefused(src)));
        if (src.ISEOF())
            break;
        ++board;
        QString unread;
        const std::optional<BOARD> read = ReadBoard(src, &unread);
        if (!read)
            return warn(QStringLiteral("Board table unreadable"),
                        QStringLiteral("Board %1 of the board table %2 cannot be read (%3), so no sheets can be printed.")
                            .arg(board).arg(name, unread));
        const QString misfit = BoardMisfit(*read, counts, groupSet);
        if (!misfit.isEmpty())
            return warn(QStringLiteral("Board table does not fit the set"),
                        QStringLiteral("Board %1 of %2 does not fit the set in use (%3), so no sheets can be printed.")
                            .arg(board).arg(name, misfit));
    }
    // A count that cannot be read is never taken for a number of boards.
    const int records = src.RECCOUNT();
    if (records < 0)
        return warn(QStringLiteral("Board table unreadable"),
                    QStringLiteral("The board table %1 cannot be read (%2), so no sheets can be printed.")
                        .arg(name, src.LASTERROR()));
    f.OK = true;
    f.RECORDS = records;
    return f;
}

QUEUEFILL FillBoardQueue(BOARDSOURCE source, const COLUMNCOUNTS& counts)
{
    const QString name = BoardSourceFile(source);
    if (name.isEmpty())
        return QUEUEFILL{};
    QUEUEFILL f = CheckBoardTable(name, counts, source == BOARDSOURCE::GBOARDS);
    if (!f.OK)
        return f;
    auto warn = [&](const QString& title, const QString& text) {
        f.OK = false;
        f.TITLE = title;
        f.TEXT = text;
        return f;
    };
    const DBQUIET quiet;
    {
        DBSERVER src(name, true, true);
        NETERR(false);
        const bool copied = src.USED() && src.COPYTO(ResolvePath(QStringLiteral("boards.dbf")));
        if (!copied && NETERR() && QueueHeldElsewhere().isYes())
            return warn(BoardQueueBusyTitle(), BoardQueueBusyText());
        const QString why = src.LASTERROR().isEmpty() ? src.STATUS() : src.LASTERROR();
        // A copy stopped past its last point of return: the queue in place
        // is whole, the new one or the old, and which cannot be told here.
        if (!copied && src.LASTWRITE().UNFINISHED)
            return warn(QStringLiteral("Board queue outcome cannot be told"),
                        QStringLiteral("Whether the board queue boards.dbf was written cannot be told, so no sheets "
                                       "can be printed: %1")
                            .arg(why));
        if (!copied)
            return warn(QStringLiteral("Board queue not written"),
                        QStringLiteral("The board queue boards.dbf could not be written: %1").arg(why));
    }
    DBSERVER queue(QStringLiteral("boards.dbf"), true, true);
    if (!queue.USED())
        return warn(QStringLiteral("Board queue unreadable"),
                    QStringLiteral("The board queue boards.dbf cannot be read after it was written."));
    const int records = queue.RECCOUNT();
    if (records < 0)
        return warn(QStringLiteral("Board queue unreadable"),
                    QStringLiteral("The board queue boards.dbf cannot be read after it was written (%1).")
                        .arg(queue.LASTERROR()));
    f.OK = true;
    f.RECORDS = records;
    return f;
}

QString BoardQueueBusyTitle()
{
    return QStringLiteral("Board queue in use");
}

QString BoardQueueBusyText()
{
    return QStringLiteral("Another print run is printing from the board queue boards.dbf of this data folder. "
                          "Nothing was printed here; print again when that run has ended.");
}

QUEUEFILL CountBoardQueue()
{
    QUEUEFILL f;
    const QString name = QStringLiteral("boards.dbf");
    const DiskAnswer there = FileThere(name);
    if (there.unknown()) {
        f.TITLE = QStringLiteral("Board queue not read");
        f.TEXT = QStringLiteral("The board queue boards.dbf cannot be looked at (%1), so no sheets can be printed.")
                     .arg(there.why);
        return f;
    }
    if (!there.isYes()) {
        f.TITLE = QStringLiteral("Board queue missing");
        f.TEXT = QStringLiteral("The board queue boards.dbf is missing from the data folder, so no sheets can be printed.");
        return f;
    }
    const DBQUIET quiet;
    DBSERVER queue(name, true, true);
    if (!queue.USED()) {
        f.TITLE = NETERR() ? BoardQueueBusyTitle() : QStringLiteral("Board queue unreadable");
        f.TEXT = NETERR() ? BoardQueueBusyText()
                          : QStringLiteral("The board queue boards.dbf cannot be read: %1").arg(queue.STATUS());
        return f;
    }
    // A board that cannot be read, or a move refused, is never counted nor
    // passed over: the boards left are then not told as a number.
    const QString unread = CountQueueBoards(queue, &f.RECORDS);
    if (!unread.isEmpty()) {
        f.RECORDS = 0;
        f.TITLE = QStringLiteral("Board queue unreadable");
        f.TEXT = QStringLiteral("The boards left in the board queue boards.dbf cannot be counted, so no sheets can "
                                "be printed: %1")
                     .arg(unread);
        return f;
    }
    f.OK = true;
    return f;
}

BOARDQUEUE::BOARDQUEUE() = default;
BOARDQUEUE::~BOARDQUEUE() = default;

bool BOARDQUEUE::OPEN(QString* error)
{
    CLOSE();
    const QString name = QStringLiteral("boards.dbf");
    const DiskAnswer there = FileThere(name);
    if (!there.isYes()) {
        if (error)
            *error = there.unknown()
                         ? QStringLiteral("The board queue boards.dbf cannot be looked at: %1").arg(there.why)
                         : QStringLiteral("The board queue boards.dbf is missing from the data folder.");
        return false;
    }
    const DBQUIET quiet;
    auto db = std::make_unique<DBSERVER>(name, false, false);
    if (!db->USED()) {
        if (error)
            *error = NETERR() ? BoardQueueBusyText()
                              : QStringLiteral("The board queue boards.dbf cannot be opened: %1").arg(db->STATUS());
        return false;
    }
    // A board that cannot be read is neither counted nor skipped: the
    // queue is not opened, and the run deals nothing.
    left_ = 0;
    if (const QString unread = CountQueueBoards(*db, &left_); !unread.isEmpty()) {
        if (error)
            *error = QStringLiteral("The board queue boards.dbf cannot be read: %1").arg(unread);
        left_ = 0;
        return false;
    }
    unmoved_.clear();
    if (!db->GOTOP())
        unmoved_ = DbMoveRefused(*db);
    db_ = std::move(db);
    return true;
}

bool BOARDQUEUE::ISOPEN() const
{
    return db_ != nullptr;
}

bool BOARDQUEUE::ATEND() const
{
    // A move that was refused stands at the end but is no end of the queue.
    return !db_ || (db_->ISEOF() && unmoved_.isEmpty());
}

std::optional<BOARD> BOARDQUEUE::DEAL(const COLUMNCOUNTS& counts, bool groupSet, QString* error)
{
    if (ATEND())
        return std::nullopt;
    // A move to the board that was refused is told by its cause; a board
    // whose read failed (its fields answer "not read") by ReadBoard: never
    // dealt nor taken for one that does not fit.
    if (!unmoved_.isEmpty()) {
        if (error)
            *error = QStringLiteral("The next board of boards.dbf cannot be read: %1. The print run stops here; the "
                                    "board stays in the queue.")
                         .arg(unmoved_);
        return std::nullopt;
    }
    QString unread;
    const std::optional<BOARD> read = ReadBoard(*db_, &unread);
    if (!read) {
        if (error)
            *error = QStringLiteral("Board %1 of boards.dbf cannot be read: %2. It was not printed, and the print run "
                                    "stops here; the board stays in the queue.")
                         .arg(db_->RECNO())
                         .arg(unread);
        return std::nullopt;
    }
    const BOARD b = *read;
    const QString misfit = BoardMisfit(b, counts, groupSet);
    if (!misfit.isEmpty()) {
        if (error)
            *error = QStringLiteral("Board %1 of the queue does not fit the set in use: %2").arg(db_->RECNO()).arg(misfit);
        return std::nullopt;
    }
    const int recno = db_->RECNO();
    if (!db_->DELETE()) {
        if (error)
            *error = QStringLiteral("The dealt board could not be marked in boards.dbf: %1").arg(db_->LASTERROR());
        return std::nullopt;
    }
    // The mark goes to the file now (written through, no flush to the disk
    // per board) and is read back: a board is dealt only once the file holds
    // its mark, so that no later run deals it again. One whose mark could
    // not be written is not printed, and the run stops.
    const bool written = db_->GOTO(recno);
    if (!written || !db_->DELETED()) {
        if (error)
            *error = QStringLiteral("Board %1 could not be marked as dealt in boards.dbf: %2. It was not printed, and "
                                    "the print run stops here; %3")
                         .arg(recno)
                         .arg(db_->LASTERROR().isEmpty() ? QStringLiteral("the mark is not in the file")
                                                         : db_->LASTERROR())
                         .arg(db_->DELETED() ? QStringLiteral("the board is out of the queue.")
                                             : QStringLiteral("the board stays in the queue."));
        return std::nullopt;
    }
    sinceMark_.append(recno);
    sinceJob_.append(recno);
    // The next board is the next one not yet dealt.
    if (!db_->SKIP())
        unmoved_ = DbMoveRefused(*db_);
    left_ = std::max(0, left_ - 1);
    return b;
}

void BOARDQUEUE::MARK()
{
    sinceMark_.clear();
}

bool BOARDQUEUE::PUTBACK(QString* error)
{
    const QList<int> dealt = std::exchange(sinceMark_, {});
    for (const int recno : dealt)
        sinceJob_.removeOne(recno);
    return recall(dealt, error);
}

void BOARDQUEUE::JOBMARK()
{
    sinceJob_.clear();
}

bool BOARDQUEUE::PUTBACKJOB(QString* error)
{
    const QList<int> dealt = std::exchange(sinceJob_, {});
    for (const int recno : dealt)
        sinceMark_.removeOne(recno);
    return recall(dealt, error);
}

bool BOARDQUEUE::recall(const QList<int>& dealt, QString* error)
{
    if (dealt.isEmpty())
        return true;
    if (!db_) {
        if (error)
            *error = QStringLiteral("The board queue boards.dbf is closed: %1 dealt boards cannot be put back.")
                         .arg(dealt.size());
        return false;
    }
    // The boards go back as one change: each recall is written to the file
    // and read back before the next (its failure then names its own board),
    // and the unit commits them all or puts every mark back as it was.
    DBUNIT unit;
    if (!unit.BEGIN({{db_.get(), dealt}})) {
        if (error)
            *error = QStringLiteral("The %1 dealt boards could not be put back into the queue boards.dbf: %2")
                         .arg(dealt.size())
                         .arg(unit.LASTERROR());
        return false;
    }
    // The queue stands on the first of them again, put back or not.
    // A board that cannot be read there is told by ReadBoard as it is dealt.
    struct Back {
        DBSERVER& db;
        int first;
        QString& unmoved;
        ~Back()
        {
            unmoved.clear();
            if (!db.GOTO(first) && db.ISEOF())
                unmoved = db.LASTERROR();
        }
    } back{*db_, dealt.first(), unmoved_};
    bool ok = true;
    for (const int recno : dealt) {
        if (db_->GOTO(recno) && db_->RECALL() && db_->GOTO(recno) && !db_->DELETED())
            continue;
        ok = false;
        if (error)
            *error = QStringLiteral("Board %1 of boards.dbf could not be put back into the queue: %2. No board was "
                                    "put back")
                         .arg(recno)
                         .arg(db_->LASTERROR().isEmpty() ? QStringLiteral("its mark is still in the file")
                                                         : db_->LASTERROR());
        break;
    }
    if (!ok) {
        if (!unit.ROLLBACK() && error)
            *error += QStringLiteral("; the marks could not all be taken back at once: the next opening of "
                                     "boards.dbf takes them back (%1)")
                          .arg(unit.LASTERROR());
        return false;
    }
    if (!unit.COMMIT()) {
        if (error)
            *error = QStringLiteral("The boards put back into the queue could not be written to the disk, and none "
                                    "was put back: %1")
                         .arg(unit.LASTERROR());
        return false;
    }
    left_ += int(dealt.size());
    return true;
}

bool BOARDQUEUE::CLOSE(QString* error)
{
    bool ok = true;
    if (db_) {
        // The marks of the boards dealt were written through, not flushed
        // board by board: they reach the disk here, so that no later run
        // deals those boards again. A flush that fails is told.
        if (!db_->COMMIT()) {
            ok = false;
            if (error)
                *error = QStringLiteral("The marks of the boards dealt could not be flushed to boards.dbf on the disk: "
                                        "%1. They stand in the file but are not proven: if the computer stops now, a "
                                        "later print run may deal those boards again.")
                             .arg(db_->LASTERROR());
        }
        db_->CLOSE();
    }
    db_.reset();
    unmoved_.clear();
    left_ = 0;
    sinceMark_.clear();
    sinceJob_.clear();
    return ok;
}
