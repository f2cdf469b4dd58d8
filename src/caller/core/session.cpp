// The caller's session table bcalled.dbf and the shake's walk.
#include "caller/core/session.h"

#include "platform/dbf/dbquiet.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/shuffle.h"

#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QString kTable = QStringLiteral("bcalled.dbf");
const QString kIndex = QStringLiteral("bord.ntx");

QString TablePath() { return DataFolder() + kTable; }

// The table opened exclusively for writing, made with its known structure
// when it is missing (a new data folder, or a file the user removed). The
// object is quiet: what it fails at (the open, a write) reaches the user once,
// in the text its caller shows, never also as the engine's error box. A
// refusal for sharing is told as another program's use; any other failure
// (a damaged table, a file that can not be read) with its own cause.
bool OpenExclusive(std::unique_ptr<DBSERVER>& t, QString* error, bool* made = nullptr)
{
    // Only a table that is not there is made: one that cannot be looked at
    // is never made anew over the session it may hold.
    const DiskAnswer there = FileThere(kTable);
    if (there.unknown()) {
        *error = QStringLiteral("The session table %1 can not be opened: %2").arg(kTable, there.why);
        return false;
    }
    if (there.isNo()) {
        QString why;
        if (!DBSERVER::CREATE(TablePath(), SessionStructure(), &why)) {
            *error = QStringLiteral("The session table %1 is missing and can not be made: %2").arg(kTable, why);
            return false;
        }
        if (made)
            *made = true;
    }
    {
        const DBQUIET quiet;
        NETERR(false);
        t = std::make_unique<DBSERVER>(kTable, false, false);
    }
    if (!t->USED()) {
        if (NETERR())
            *error = QStringLiteral("The session table %1 can not be opened for this calling session "
                                    "(another program may be using it).")
                         .arg(kTable);
        else
            *error = QStringLiteral("The session table %1 can not be opened for this calling session: %2")
                         .arg(kTable, t->STATUS());
        t.reset();
        return false;
    }
    return true;
}

// The current record, or none when a field could not be read (*unread: the
// file and the cause).
std::optional<SESSIONRECORD> CurrentRecord(const DBSERVER& t, QString* unread)
{
    FieldReader read(t);
    SESSIONRECORD r;
    r.RECNO = t.RECNO();
    r.COL = int(read.number(QStringLiteral("COL")));
    r.ROW = int(read.number(QStringLiteral("ROW")));
    r.CALLED = read.logical(QStringLiteral("CALLED"));
    r.CORD = int(read.number(QStringLiteral("CORD")));
    r.CDAT = read.date(QStringLiteral("CDAT"));
    r.CTIM = read.text(QStringLiteral("CTIM"));
    if (read.isRead())
        return r;
    if (unread && unread->isEmpty())
        *unread = read.cause();
    return std::nullopt;
}

// Keeps the first cause of a read that failed; a failure that says no
// words is kept too, never taken for a read made.
void KeepUnread(QString* unread, const QString& cause)
{
    if (unread && unread->isEmpty())
        *unread = cause.isEmpty() ? QStringLiteral("%1 could not be read").arg(kTable) : cause;
}

} // namespace

QString SessionTableName() { return kTable; }

DBSTRUCTURE SessionStructure()
{
    return {
        {QStringLiteral("SETNAME"), QLatin1Char('C'), 25, 0},
        {QStringLiteral("COL"), QLatin1Char('N'), 1, 0},
        {QStringLiteral("ROW"), QLatin1Char('N'), 2, 0},
        {QStringLiteral("CALLED"), QLatin1Char('L'), 1, 0},
        {QStringLiteral("CORD"), QLatin1Char('N'), 3, 0},
        {QStringLiteral("CDAT"), QLatin1Char('D'), 8, 0},
        {QStringLiteral("CTIM"), QLatin1Char('C'), 8, 0},
    };
}

bool _BOXVALID(const SETCOLUMNS& cols, int column, int element)
{
    if (column < 1 || column > SETCOLUMNCOUNT || element < 2 || element > COLUMNBOXES)
        return false;
    const SETBOX& box = cols[size_t(column - 1)][size_t(element - 1)];
    return !IsBlankText(box.TEXT) || !IsBlankText(box.IMAGEFILE);
}

SESSIONRESULT RefillSession(const QString& setName, const SETCOLUMNS& cols)
{
    SESSIONRESULT r;
    std::unique_ptr<DBSERVER> t;
    bool made = false;
    if (!OpenExclusive(t, &r.ERROR, &made))
        return r;
    // A table just made holds no record: it is not emptied again (which
    // would replace it a second time, and tell a folder that cannot be
    // flushed twice).
    if (!made && !t->ZAP()) {
        r.ERROR = QStringLiteral("The session table %1 can not be emptied for a new calling session: %2")
                      .arg(kTable, t->LASTERROR());
        t->CLOSE();
        return r;
    }
    t->GOTOP();
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c)
        for (int e = 2; e <= COLUMNBOXES; ++e) {
            if (!_BOXVALID(cols, c, e))
                continue;
            // The table is held alone: an append fails only where the file
            // can not be written, and the session is not started on part of
            // the set.
            const bool written = t->APPEND() && t->FIELDPUT(QStringLiteral("SETNAME"), setName.left(25))
                && t->FIELDPUT(QStringLiteral("COL"), c) && t->FIELDPUT(QStringLiteral("ROW"), e)
                && t->FIELDPUT(QStringLiteral("CALLED"), false);
            if (!written) {
                r.ERROR = QStringLiteral("The session table %1 can not be written for a new calling session: %2")
                              .arg(kTable, t->LASTERROR());
                t->CLOSE();
                r.RECORDS = 0;
                return r;
            }
            ++r.RECORDS;
        }
    if (!t->COMMIT()) {
        r.ERROR = QStringLiteral("The session table %1 can not be written for a new calling session: %2")
                      .arg(kTable, t->LASTERROR());
        t->CLOSE();
        r.RECORDS = 0;
        return r;
    }
    t->CLOSE();
    r.OK = true;
    return r;
}

CALLSREAD UncalledRecords()
{
    // Quiet: what fails is told once, by the caller, with this cause.
    const DBQUIET quiet;
    DBSERVER t(kTable, true, true);
    if (!t.USED())
        return CALLSREAD::notRead(t.STATUS());
    // Each move and each mark is judged by its own answer: a move refused
    // (a record count that cannot be read) ends the walk short, and a mark
    // that cannot be read is called or not, which cannot be told. Either
    // leaves the list not read, never a list that lacks records.
    QList<int> out;
    for (bool moved = t.GOTOP();; moved = t.SKIP()) {
        if (!moved) {
            const QString why = DbMoveRefused(t);
            t.CLOSE();
            return CALLSREAD::notRead(why);
        }
        if (t.ISEOF())
            break;
        const FieldRead called = t.FIELDGET(QStringLiteral("CALLED"));
        if (!called.isRead()) {
            t.CLOSE();
            return CALLSREAD::notRead(called.cause());
        }
        if (!*called.logical())
            out << t.RECNO();
    }
    t.CLOSE();
    return CALLSREAD::read(out);
}

CALLSREAD _GETCALLARRAY()
{
    CALLSREAD calls = UncalledRecords();
    if (QList<int>* records = calls.RECORDS())
        _SHAKEARRAY(*records);
    return calls;
}

QString ShakeUnreadText(const QString& cause)
{
    return TextWithCause(QStringLiteral("The calls of this session could not be read from %1, so the Shake called "
                                        "nothing. Shake again to read them again.")
                             .arg(kTable),
                         cause);
}

BOARDCALLS ReadBoardCalls()
{
    BOARDCALLS out;
    const DBQUIET quiet;
    DBSERVER t(kTable, true, true);
    if (!t.USED()) {
        KeepUnread(&out.UNREAD, t.STATUS());
        return out;
    }
    // A record that could not be read is neither called nor uncalled; a
    // move refused leaves the records after it so.
    for (bool moved = t.GOTOP();; moved = t.SKIP()) {
        if (!moved) {
            KeepUnread(&out.UNREAD, DbMoveRefused(t));
            break;
        }
        if (t.ISEOF())
            break;
        FieldReader read(t);
        const bool called = read.logical(QStringLiteral("CALLED"));
        const int box = int(read.number(QStringLiteral("COL"))) * 100 + int(read.number(QStringLiteral("ROW")));
        if (!read.isRead())
            KeepUnread(&out.UNREAD, read.cause());
        else
            (called ? out.CALLED : out.UNCALLED).insert(box);
    }
    t.CLOSE();
    return out;
}

QString BoardUnreadText(const QString& unread)
{
    return QStringLiteral("The calls could not all be read from %1: %2\nA grey box may be called or not.")
        .arg(kTable, unread);
}

SESSIONRECORD ReadSessionRecord(int recno)
{
    DBSERVER t(kTable, true, true);
    if (!t.USED() || recno < 1 || recno > t.RECCOUNT() || !t.GOTO(recno) || t.ISEOF())
        return {};
    const std::optional<SESSIONRECORD> r = CurrentRecord(t, nullptr);
    t.CLOSE();
    return r.value_or(SESSIONRECORD{});
}

SESSIONRESULT WritePick(int recno, int order, const QDateTime& when)
{
    SESSIONRESULT r;
    std::unique_ptr<DBSERVER> t;
    const DiskAnswer there = FileThere(kTable);
    if (there.unknown()) {
        r.ERROR = QStringLiteral("The session table %1 can not be opened: %2\nThe pick is not recorded.")
                      .arg(kTable, there.why);
        return r;
    }
    if (!there.isYes()) {
        r.ERROR = QStringLiteral("The session table %1 is missing: the pick is not recorded.").arg(kTable);
        return r;
    }
    if (!OpenExclusive(t, &r.ERROR)) {
        r.ERROR += QStringLiteral("\nThe pick is not recorded.");
        return r;
    }
    // A record that cannot be read, or is called already, takes no pick.
    if (recno < 1 || recno > t->RECCOUNT() || !t->GOTO(recno) || t->ISEOF()
        || t->FIELDGET(QStringLiteral("CALLED")).logical().value_or(true)) {
        r.ERROR = QStringLiteral("Record %1 of the session table %2 can not be reached: the pick is not recorded.")
                      .arg(recno)
                      .arg(kTable);
        t->CLOSE();
        return r;
    }
    // One change of the record (PUTRECORD): a pick whose flush to the disk
    // fails is put back, so a pick told "not written" is not called at the
    // next opening either.
    const bool ok = t->PUTRECORD({{QStringLiteral("CALLED"), true},
                                  {QStringLiteral("CORD"), order},
                                  {QStringLiteral("CDAT"), when.date()},
                                  {QStringLiteral("CTIM"), when.time().toString(QStringLiteral("hh:mm:ss"))}});
    if (!ok) {
        r.ERROR = QStringLiteral("The pick can not be written to the session table %1: %2").arg(kTable, t->LASTERROR());
        const DBSERVER::WRITEOUTCOME left = t->LASTWRITE();
        if (left.UNDECIDED)
            r.ERROR += QStringLiteral("\nWhether the pick was written cannot be told: the next opening of %1 keeps it "
                                      "or puts the record back.")
                           .arg(kTable);
        else if (!left.RECORDSASTHEYWERE || left.UNDONEATNEXTOPEN)
            r.ERROR += QStringLiteral("\nThe record could not be put back as it was at once: it may show the pick until "
                                      "the next opening of %1 puts it back.")
                           .arg(kTable);
    }
    t->CLOSE();
    r.OK = ok;
    return r;
}

QList<SESSIONRECORD> CalledRecords(QString* unread)
{
    QList<SESSIONRECORD> out;
    DBSERVER t(kTable, true, true);
    if (!t.USED()) {
        KeepUnread(unread, t.STATUS());
        return out;
    }
    // A record whose order cannot be read passes the filter: its read below
    // tells it.
    t.SETFILTER([](DBSERVER& d) { return d.FIELDGET(QStringLiteral("CORD")).number().value_or(1) > 0; });
    const bool indexed = t.CREATEINDEX(DataFolder() + kIndex, QStringLiteral("CORD"));
    // A move that fails (a record count that cannot be read) ends the walk
    // short: told as a read that failed, by the move's own answer.
    for (bool moved = t.GOTOP();; moved = t.SKIP()) {
        if (!moved) {
            KeepUnread(unread, DbMoveRefused(t));
            break;
        }
        if (t.ISEOF())
            break;
        const std::optional<SESSIONRECORD> r = CurrentRecord(t, unread);
        if (r && r->CALLED && r->CORD > 0)
            out << *r;
    }
    t.CLOSE();
    // Without the index file the picks still come in call order.
    if (!indexed)
        std::stable_sort(out.begin(), out.end(),
                         [](const SESSIONRECORD& a, const SESSIONRECORD& b) { return a.CORD < b.CORD; });
    return out;
}

QString CalledListUnreadLine(const QString& unread)
{
    return QStringLiteral("(Not every call could be read from %1: %2)").arg(kTable, unread);
}

QString CalledListUnreadText(const QString& unread)
{
    return QStringLiteral("Not every call of the session could be read from %1, so the called list is not printed: "
                          "it would lack calls.\n%2")
        .arg(kTable, unread);
}

QString CallDateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QStringLiteral("  /  /    ");
}

QString CalledItemLine(const SETCOLUMNS& cols, const SESSIONRECORD& rec)
{
    QString header, text, picture;
    if (rec.COL >= 1 && rec.COL <= SETCOLUMNCOUNT) {
        const SETCOLUMN& column = cols[size_t(rec.COL - 1)];
        header = column[0].TEXT;
        if (rec.ROW >= 1 && rec.ROW <= COLUMNBOXES) {
            text = GETTEXTLINES(column[size_t(rec.ROW - 1)].TEXT);
            picture = column[size_t(rec.ROW - 1)].IMAGEFILE;
        }
    }
    return header + QStringLiteral(" - ") + text + QStringLiteral(" - ") + picture + QStringLiteral(", ")
        + CallDateText(rec.CDAT) + QStringLiteral(", ") + rec.CTIM;
}

int ShakeTick(SHAKESTATE& s)
{
    if (s.ACALL.isEmpty())
        return 0;
    if (s.NITEM < 1 || s.NITEM > s.ACALL.size())
        s.NITEM = 1;
    s.NDRAW = s.NITEM;
    const int rec = s.ACALL.at(s.NDRAW - 1);
    if (++s.NITEM > s.ACALL.size())
        s.NITEM = 1;
    return rec;
}

int PickedRecord(const SHAKESTATE& s)
{
    if (s.NDRAW < 1 || s.NDRAW > s.ACALL.size())
        return 0;
    return s.ACALL.at(s.NDRAW - 1);
}

bool StartShake(SHAKESTATE& s, const QList<int>& calls)
{
    s.ACALL = calls;
    if (s.ACALL.isEmpty())
        return false;
    s.NITEM = 1;
    s.NDRAW = 0;
    s.LRUNNING = true;
    return true;
}
