/*
 * Builds the board tables in the data folder and checks the delivered one. Each builder first
 * makes its boards in memory from the column counts and shuffles. build then passes them through
 * analyze.dbf in a fixed order: append, drop boards with an unusable square, and for two builders
 * drop repeated lines in thirteen index passes. It then numbers SEQ at random and copies the table
 * in SEQ order to its target. ANALYZEBOARDS instead copies bboards52.dbf through boards.dbf into
 * rowcheck.dbf and deletes boards whose rows or diagonals repeat an earlier kept board. Table
 * steps report failure by throwing Failure, which build and ANALYZEBOARDS turn into their result.
 */
#include "printing/core/boardbuild.h"

#include "platform/dbf/dbquiet.h"
#include "platform/files/files.h"
#include "platform/sys/shuffle.h"
#include "platform/sys/sys.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace {

// Whitespace alone counts as blank, so an item of spaces is no usable item.
bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// Board fields are named B1..B25, 1-based, while BOARD is indexed from 0.
QString field(int n)
{
    return QStringLiteral("B%1").arg(n);
}

// Thrown only by must and mustRead; the shown callers catch it in build and ANALYZEBOARDS, so it
// ends there as the result's TEXT.
struct Failure {
    QString text;
};

// A checked table step: throws Failure with what failed.
void must(bool ok, const DBSERVER& db, const QString& what)
{
    // The table's last error is preferred; STATUS is used only when that is empty.
    if (!ok)
        throw Failure{QStringLiteral("%1 failed: %2").arg(what, db.LASTERROR().isEmpty() ? db.STATUS() : db.LASTERROR())};
}

// The current board; a board that could not be read ends the build.
BOARD mustRead(const DBSERVER& db)
{
    QString unread;
    const std::optional<BOARD> b = ReadBoard(db, &unread);
    if (!b)
        throw Failure{QStringLiteral("Reading a board failed: %1").arg(unread)};
    return *b;
}

BUILDRESULT failed(const QString& title, const QString& text)
{
    BUILDRESULT r;
    r.TITLE = title;
    r.TEXT = text;
    return r;
}

BUILDRESULT initFailed(const QString& why)
{
    // The cause is added only when there is one: a failed CREATE, open or ZAP leaves why empty and
    // gives the plain text.
    const QString text = QStringLiteral("Could not initialize analyze database");
    return failed(QStringLiteral("Initialize failed"), why.isEmpty() ? text : text + QStringLiteral(": ") + why);
}

QString dataPath(const QString& name)
{
    return ResolvePath(name);
}

// Opens analyze.dbf exclusive and read-write and empties it; made with the
// board record when it is missing. A look at it that fails makes nothing: a
// table made then would replace one that may be there (and in use by a
// build elsewhere); *why tells the look's cause.
std::unique_ptr<DBSERVER> openWorkTable(QString* why)
{
    // Set on before the work table is opened, as CountBoardTable and ANALYZEBOARDS also do.
    SETDELETED(true);
    const QString name = QStringLiteral("analyze.dbf");
    const DiskAnswer there = FileThere(name);
    // Only an unknown answer fills *why; every later failure returns null with *why untouched.
    if (there.unknown()) {
        *why = there.why;
        return nullptr;
    }
    if (there.isNo() && !DBSERVER::CREATE(dataPath(name), BoardStructure()))
        return nullptr;
    auto db = std::make_unique<DBSERVER>(name, false, false);
    // The ZAP keeps boards of an earlier build from mixing with this one.
    if (!db->USED() || !db->ZAP())
        return nullptr;
    return db;
}

// Column c (0-based) of a board from a shuffled combination: the centre
// column drops the element shuffled into its third place.
void writeColumn(BOARD& board, int c, COMBINATION work)
{
    // Fields run column by column: column c holds fields 5c..5c+4. With c = 1 and work
    // {3,7,1,12,5} the fields 5..9 get 18,22,16,27,20. Field 12, the centre, always gets 0.
    for (int k = 0; k < 5; ++k) {
        const int n = 5 * c + k;
        board[size_t(n)] = (c == 2 && k == 2) ? 0 : work[size_t(k)] + 15 * c;
    }
}

void appendBoards(DBSERVER& db, const std::vector<BOARD>& boards)
{
    // One commit follows all the appends; a failed append or field write throws and leaves the
    // boards written so far uncommitted by this step.
    for (const BOARD& b : boards) {
        must(db.APPEND(), db, QStringLiteral("Appending a board"));
        for (int n = 1; n <= BOARDSQUARES; ++n)
            must(db.FIELDPUT(field(n), b[size_t(n - 1)]), db, QStringLiteral("Writing %1").arg(field(n)));
    }
    must(db.COMMIT(), db, QStringLiteral("Committing the boards"));
}

void usabilityFilter(DBSERVER& db, const BOARDCOLUMNS& columns)
{
    // With no index the walk is in record order and reaches each record once.
    must(db.CLEARINDEX(), db, QStringLiteral("Clearing the indexes"));
    db.GOTOP();
    while (!db.ISEOF()) {
        const BOARD b = mustRead(db);
        for (int n = 1; n <= BOARDSQUARES; ++n) {
            // A single failing square condemns the board; the break keeps DELETE to one call per
            // board.
            if (!CHECKCOL(columns, b[size_t(n - 1)])) {
                must(db.DELETE(), db, QStringLiteral("Deleting an unusable board"));
                break;
            }
        }
        db.SKIP();
    }
    // The pack removes the deleted boards, so later RECNO values run 1..RECCOUNT without gaps.
    must(db.PACK(), db, QStringLiteral("Packing analyze.dbf"));
}

void duplicatePasses(DBSERVER& db)
{
    // Each pass indexes on the sorted key of one line, so boards sharing that line's values stand
    // next to each other.
    for (const DUPLICATEPASS& pass : DuplicatePasses()) {
        must(db.CREATEINDEX(dataPath(QLatin1String(pass.INDEX)), PassKeyText(pass)), db,
             QStringLiteral("Creating %1").arg(QLatin1String(pass.INDEX)));
        db.GOTOP();
        // An empty table skips the walk but its index file is still made.
        if (db.ISEOF())
            continue;
        QString key = LineKey(mustRead(db), pass.LINE);
        db.SKIP();
        while (!db.ISEOF()) {
            const QString next = LineKey(mustRead(db), pass.LINE);
            if (next == key)
                must(db.DELETE(), db, QStringLiteral("Deleting a repeated board"));
            // The key moves on even after a delete: of three boards with equal keys the first is
            // kept and the other two are deleted.
            key = next;
            db.SKIP();
        }
    }
    must(db.CLEARINDEX(), db, QStringLiteral("Clearing the indexes"));
    must(db.PACK(), db, QStringLiteral("Packing analyze.dbf"));
}

// SEQ := a random permutation of 1..R, then the table in SEQ order to target.
int numberAndCopy(DBSERVER& db, const QString& target)
{
    // RECNO order is needed here, because SEQ is looked up by RECNO - 1.
    must(db.CLEARINDEX(), db, QStringLiteral("Clearing the indexes"));
    const int r = db.RECCOUNT();
    std::vector<int> seq(static_cast<size_t>(r));
    // After the packs RECNO runs 1..r, so seq, once shuffled, gives each record a distinct SEQ.
    // With r = 3 and seq shuffled to {2,3,1}, record 1 gets SEQ 2.
    for (int i = 0; i < r; ++i)
        seq[size_t(i)] = i + 1;
    _SHAKEARRAY(seq);
    db.GOTOP();
    while (!db.ISEOF()) {
        must(db.FIELDPUT(QStringLiteral("SEQ"), seq[size_t(db.RECNO() - 1)]), db, QStringLiteral("Writing SEQ"));
        db.SKIP();
    }
    // Copying from the top of the seq index writes the target in SEQ order, not record order.
    must(db.CREATEINDEX(dataPath(QStringLiteral("bs1.ntx")), QStringLiteral("seq")), db, QStringLiteral("Creating bs1.ntx"));
    db.GOTOP();
    must(db.COPYTO(dataPath(target)), db, QStringLiteral("Writing %1").arg(target));
    must(db.CLEARINDEX(), db, QStringLiteral("Clearing the indexes"));
    // r is taken after every pack, so it is the number of boards in the target.
    return r;
}

BUILDRESULT build(const BOARDCOLUMNS& columns, const std::vector<BOARD>& boards, bool passes,
                  const QString& target, std::unique_ptr<DBSERVER> db)
{
    BUILDRESULT result;
    // Only the success result keeps GENERATED; a failure result is built afresh, with GENERATED
    // and RECORDS at 0.
    result.GENERATED = int(boards.size());
    try {
        appendBoards(*db, boards);
        usabilityFilter(*db, columns);
        if (passes)
            duplicatePasses(*db);
        result.RECORDS = numberAndCopy(*db, target);
        must(db->CLOSE(), *db, QStringLiteral("Closing analyze.dbf"));
    } catch (const Failure& f) {
        return failed(QStringLiteral("Board table not built"), f.text);
    }
    result.OK = true;
    return result;
}

} // namespace

TABLECOUNT CountBoardTable(const QString& name, bool pack)
{
    TABLECOUNT r;
    const DiskAnswer there = FileThere(name);
    if (there.unknown()) {
        // Not called missing: the caller tells it as a table it cannot read.
        r.EXISTS = true;
        r.TEXT = QStringLiteral("The board table %1 cannot be read: %2").arg(name, there.why);
        return r;
    }
    r.EXISTS = there.isYes();
    if (!r.EXISTS)
        return r;
    SETDELETED(true);
    const DBQUIET quiet;
    // The two flags follow pack, so a table that is packed is opened in the other mode from one
    // that is only counted.
    DBSERVER db(name, !pack, !pack);
    if (!db.USED()) {
        r.TEXT = QStringLiteral("The board table %1 cannot be opened: %2").arg(name, db.STATUS());
        return r;
    }
    if (pack && !db.PACK()) {
        r.TEXT = QStringLiteral("The board table %1 cannot be packed: %2").arg(name, db.LASTERROR());
        return r;
    }
    // A count that cannot be read is never taken for a number of boards.
    const int records = db.RECCOUNT();
    // A negative count is an error, never a number of boards; the table is still closed before
    // returning.
    if (records < 0) {
        r.TEXT = QStringLiteral("The board table %1 cannot be read: %2").arg(name, db.LASTERROR());
        db.CLOSE();
        return r;
    }
    r.RECORDS = records;
    // RECORDS is already set when the close fails, but OK is then false.
    r.OK = db.CLOSE();
    if (!r.OK)
        r.TEXT = QStringLiteral("The board table %1 cannot be written: %2").arg(name, db.LASTERROR());
    return r;
}

COLUMNCOUNTS ColumnCounts(const BOARDCOLUMNS& columns)
{
    COLUMNCOUNTS counts{};
    // The counts are the sizes of the column lists, not the highest usable item.
    for (int c = 0; c < 5; ++c)
        counts[size_t(c)] = int(columns[size_t(c)].size());
    return counts;
}

bool CHECKCOL(const BOARDCOLUMNS& columns, int value)
{
    if (value < 0 || value > 75)
        return false;
    if (value == 0)
        return true;
    // A value maps to a column and an item: 37 gives c = 2 and item 7, the seventh item of column
    // 3; 15 gives item 15 of column 1; 16 gives item 1 of column 2.
    const int c = (value - 1) / 15;
    const int item = value - 15 * c;
    const QList<BOARDITEM>& column = columns[size_t(c)];
    if (item > column.size())
        return false;
    const BOARDITEM& it = column.at(item - 1);
    // Text or picture file is enough here; PICTURESPEC is not looked at, unlike in
    // __GETGROUPSETNO.
    return !(blank(it.TEXT) && blank(it.PICTURE));
}

std::vector<COMBINATION> _GETCOLUMNARRAY(int n)
{
    std::vector<COMBINATION> out;
    // There are C(n,5) tuples: 3003 for n = 15, one for n = 5, none below 5.
    for (int a = 1; a <= n - 4; ++a)
        for (int b = a + 1; b <= n; ++b)
            for (int c = b + 1; c <= n; ++c)
                for (int d = c + 1; d <= n; ++d)
                    for (int e = d + 1; e <= n; ++e)
                        out.push_back({a, b, c, d, e});
    return out;
}

QList<int> __GETGROUPSETNO(const BOARDCOLUMNS& columns)
{
    QList<int> values;
    for (int c = 0; c < 5; ++c) {
        const QList<BOARDITEM>& column = columns[size_t(c)];
        // At most 15 items of a column count. The third item of column 2 gives 18.
        for (int p = 1; p <= column.size() && p <= 15; ++p) {
            const BOARDITEM& it = column.at(p - 1);
            if (!blank(it.TEXT) || (!blank(it.PICTURESPEC) && !blank(it.PICTURE)))
                values.append(p + 15 * c);
        }
    }
    return values;
}

QString LineKey(const BOARD& board, const BOARDLINE& line)
{
    std::array<QString, 5> pieces;
    for (int i = 0; i < 5; ++i)
        pieces[size_t(i)] = QStringLiteral("%1").arg(board[size_t(line[size_t(i)])], 2, 10, QLatin1Char('0')).right(2);
    std::sort(pieces.begin(), pieces.end());
    return pieces[0] + pieces[1] + pieces[2] + pieces[3] + pieces[4];
}

const std::array<DUPLICATEPASS, 13>& DuplicatePasses()
{
    // Line fields are 0-based and column-major, so row r is r, r+5, ..., r+20. The corners line
    // includes the centre field 12.
    static const std::array<DUPLICATEPASS, 13> passes{{
        {"Row1", "br1.ntx", {0, 5, 10, 15, 20}},
        {"Row2", "br2.ntx", {1, 6, 11, 16, 21}},
        {"Row3", "br3.ntx", {2, 7, 12, 17, 22}},
        {"Row4", "br4.ntx", {3, 8, 13, 18, 23}},
        {"Row5", "br5.ntx", {4, 9, 14, 19, 24}},
        {"Diag1", "bd1.ntx", {0, 6, 12, 18, 24}},
        {"Diag2", "bd2.ntx", {4, 8, 12, 16, 20}},
        {"Corners", "bd3.ntx", {0, 4, 12, 20, 24}},
        {"Col1", "bc1.ntx", {0, 1, 2, 3, 4}},
        {"Col2", "bc2.ntx", {5, 6, 7, 8, 9}},
        {"Col3", "bc3.ntx", {10, 11, 12, 13, 14}},
        {"Col4", "bc4.ntx", {15, 16, 17, 18, 19}},
        {"Col5", "bc5.ntx", {20, 21, 22, 23, 24}},
    }};
    return passes;
}

QString PassKeyText(const DUPLICATEPASS& pass)
{
    QStringList parts;
    for (int f : pass.LINE)
        parts << QStringLiteral("StrZero(B%1,2)").arg(f + 1);
    return QStringLiteral("Sort5(%1)").arg(parts.join(QLatin1Char('+')));
}

BUILDRESULT ANALYZEPRINT(const BOARDCOLUMNS& columns, bool setComplete)
{
    const DBQUIET quiet;      // failures are reported by the result
    QString why;
    auto db = openWorkTable(&why);
    if (!db)
        return initFailed(why);
    const COLUMNCOUNTS m = ColumnCounts(columns);
    std::vector<COMBINATION> combos;
    // Each combination is ascending with a ≤ m[0]-4 and each later value bounded by its own
    // column's count. A value can still exceed the count of another column that uses it, which
    // usabilityFilter removes later.
    for (int a = 1; a <= m[0] - 4; ++a)
        for (int b = 1; b <= m[1]; ++b)
            for (int c = 1; c <= m[2]; ++c)
                for (int d = 1; d <= m[3]; ++d)
                    for (int e = 1; e <= m[4]; ++e)
                        if (a < b && b < c && c < d && d < e)
                            combos.push_back({a, b, c, d, e});
    std::array<std::vector<COMBINATION>, 5> lists;
    // Without setComplete all five columns take the same combination at each index; only a
    // complete set shuffles the five lists independently.
    lists.fill(combos);
    if (setComplete)
        for (auto& list : lists)
            _SHAKEARRAY(list);
    std::vector<BOARD> boards(combos.size());
    for (size_t i = 0; i < combos.size(); ++i) {
        BOARD& b = boards[i];
        for (int c = 0; c < 5; ++c) {
            // Shuffling the five values decides which one lands in the centre row; for column 3
            // that value is dropped.
            std::vector<int> work(lists[size_t(c)][i].begin(), lists[size_t(c)][i].end());
            _SHAKEARRAY(work);
            writeColumn(b, c, {work[0], work[1], work[2], work[3], work[4]});
        }
    }
    return build(columns, boards, true, QStringLiteral("boards.dbf"), std::move(db));
}

BUILDRESULT ANALYZESHORTSET(const BOARDCOLUMNS& columns)
{
    const DBQUIET quiet;      // failures are reported by the result
    const COLUMNCOUNTS m = ColumnCounts(columns);
    for (int c = 0; c < 5; ++c)
        if (m[size_t(c)] < 5 && m[0] >= 5)
            return failed(QStringLiteral("Set too small"),
                          QStringLiteral("Every column of the set needs at least five usable items to build boards."));
    QString why;
    auto db = openWorkTable(&why);
    if (!db)
        return initFailed(why);
    std::array<std::vector<COMBINATION>, 5> lists;
    for (int c = 0; c < 5; ++c)
        lists[size_t(c)] = _GETCOLUMNARRAY(std::min(m[size_t(c)], 15));
    for (auto& list : lists)
        _SHAKEARRAY(list);
    // Column 1's list sets the board count. The size check above ensures no list is empty while
    // column 1's has entries.
    std::vector<BOARD> boards(lists[0].size());
    for (size_t i = 0; i < boards.size(); ++i) {
        for (int c = 0; c < 5; ++c) {
            const auto& list = lists[size_t(c)];
            // A shorter list repeats its first combination. With 15 items in column 1 and 6 in
            // column 3, boards 7 onward reuse column 3's first pick.
            const COMBINATION& pick = i < list.size() ? list[i] : list.front();
            std::vector<int> work(pick.begin(), pick.end());
            _SHAKEARRAY(work);
            writeColumn(boards[i], c, {work[0], work[1], work[2], work[3], work[4]});
        }
    }
    return build(columns, boards, true, QStringLiteral("boards.dbf"), std::move(db));
}

BUILDRESULT ANALYZEGROUP(const BOARDCOLUMNS& columns)
{
    const DBQUIET quiet;      // failures are reported by the result
    const QList<int> group = __GETGROUPSETNO(columns);
    if (group.size() < 25)
        return failed(QStringLiteral("Set too small"),
                      QStringLiteral("A group set needs at least 25 usable items to build boards."));
    QString why;
    auto db = openWorkTable(&why);
    if (!db)
        return initFailed(why);
    std::vector<int> list(group.begin(), group.end());
    // 500 boards, each the first 25 values of a fresh shuffle, so no board repeats a value; the
    // centre, index 12, is set to 0.
    std::vector<BOARD> boards(500);
    for (BOARD& b : boards) {
        _SHAKEARRAYLONG(list);
        for (int n = 0; n < 25; ++n)
            b[size_t(n)] = n == 12 ? 0 : list[size_t(n)];
    }
    // Group boards skip the duplicate passes but still pass the usability filter and the SEQ
    // numbering.
    return build(columns, boards, false, QStringLiteral("gboards.dbf"), std::move(db));
}

CHECKRESULT ANALYZEBOARDS(const std::function<void(const QString&)>& out)
{
    auto write = [&](const QString& line) {
        if (out) {
            out(line);
        } else {
            std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
            std::fflush(stdout);
        }
    };
    CHECKRESULT r;
    const DBQUIET quiet;
    SETDELETED(true);
    try {
        const DiskAnswer there = FileThere(QStringLiteral("bboards52.dbf"));
        if (there.unknown())
            throw Failure{QStringLiteral("The board table bboards52.dbf cannot be read: %1").arg(there.why)};
        if (!there.isYes())
            throw Failure{QStringLiteral("The board table bboards52.dbf is missing from the data folder.")};
        {
            // The delivered table is only read.
            DBSERVER src(QStringLiteral("bboards52.dbf"), true, true);
            must(src.USED(), src, QStringLiteral("Opening bboards52.dbf"));
            must(src.COPYTO(dataPath(QStringLiteral("boards.dbf"))), src, QStringLiteral("Writing boards.dbf"));
        }
        {
            DBSERVER boards(QStringLiteral("boards.dbf"), false, false);
            must(boards.USED(), boards, QStringLiteral("Opening boards.dbf"));
            // The copy from the seq index makes rowcheck.dbf's record order its SEQ order, the
            // order in which boards are judged.
            must(boards.CREATEINDEX(dataPath(QStringLiteral("bs1.ntx")), QStringLiteral("seq")), boards,
                 QStringLiteral("Creating bs1.ntx"));
            boards.GOTOP();
            must(boards.COPYTO(dataPath(QStringLiteral("rowcheck.dbf"))), boards, QStringLiteral("Writing rowcheck.dbf"));
            must(boards.CLOSE(), boards, QStringLiteral("Closing boards.dbf"));
        }
        DBSERVER check(QStringLiteral("rowcheck.dbf"), false, false);
        must(check.USED(), check, QStringLiteral("Opening rowcheck.dbf"));
        r.BEFORE = check.RECCOUNT();
        write(QString::number(r.BEFORE));
        // A board is kept when none of its rows and diagonals is a line of a
        // board kept before it (equal keys: the same five values, whatever
        // kind of line holds them).
        std::unordered_set<std::string> held;
        for (check.GOTOP(); !check.ISEOF(); check.SKIP()) {
            const BOARD b = mustRead(check);
            std::vector<std::string> keys;
            // Only the first seven passes are used: rows 1-5 and the two diagonals, not the
            // corners or the columns.
            for (int p = 0; p < 7; ++p)
                keys.push_back(LineKey(b, DuplicatePasses()[size_t(p)].LINE).toStdString());
            const bool clash = std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return held.count(k) > 0; });
            if (clash) {
                must(check.DELETE(), check, QStringLiteral("Deleting a board"));
                ++r.DELETED;
            } else {
                // Only kept boards add their keys, so a deleted board never causes a later
                // deletion.
                held.insert(keys.begin(), keys.end());
            }
        }
        write(QString::number(r.DELETED));
        must(check.PACK(), check, QStringLiteral("Packing rowcheck.dbf"));
        // SEQ is renumbered 1..KEPT in record order, keeping the order but closing the gaps of the
        // deleted boards.
        for (check.GOTOP(); !check.ISEOF(); check.SKIP()) {
            must(check.FIELDPUT(QStringLiteral("SEQ"), check.RECNO()), check, QStringLiteral("Writing SEQ"));
            write(QString::number(check.RECNO()));
        }
        r.KEPT = check.RECCOUNT();
        write(QString::number(r.KEPT));
        must(check.CLOSE(), check, QStringLiteral("Closing rowcheck.dbf"));
    } catch (const Failure& f) {
        r.TEXT = f.text;
        return r;
    }
    r.OK = true;
    return r;
}
