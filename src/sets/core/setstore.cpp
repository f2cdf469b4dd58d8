#include "sets/core/setstore.h"

#include "platform/dbf/dbf.h"
#include "platform/dbf/dbquiet.h"
#include "platform/dbf/memocheck.h"
#include "platform/sys/cp1252.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "tables/tables.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// The four fields of position p (1 = header) of a column record.
struct BOXFIELDS {
    QString TEXTSPEC, TEXT, IMAGESPEC, IMAGEFILE;
};

BOXFIELDS fieldsOf(int p)
{
    if (p == 1)
        return {QStringLiteral("THD"), QStringLiteral("TTH"), QStringLiteral("IHD"), QStringLiteral("ITH")};
    const QString n = QString::number(p - 1);
    return {QStringLiteral("TO") + n, QStringLiteral("TT") + n, QStringLiteral("IM") + n, QStringLiteral("IT") + n};
}

QString digit(int c)
{
    return QString::number(c);
}

const QString kNotSaved = QStringLiteral("Set not saved");
const QString kNotCopied = QStringLiteral("Set not copied");

} // namespace

SETSOPEN OpenSetsTable(std::optional<BSETS>& bsets, bool readOnly)
{
    auto opened = [&] {
        NETERR(false);
        bsets.reset();
        bsets.emplace(std::nullopt, true, readOnly);
        if (bsets->USED())
            return SETSOPEN::OPENED;
        // Refused for sharing: another workstation uses the table
        // exclusively. Any other failure (a roll-back of another
        // workstation's change that outlasted the wait, a journal that
        // cannot be settled, a call that failed) was told by the table
        // engine with its own cause, once, and is not waited for again.
        return bsets->SHARINGREFUSED() ? SETSOPEN::DELETING : SETSOPEN::FAILED;
    };
    SETSOPEN result = opened();
    if (result != SETSOPEN::DELETING)
        return result;
    // The delete holds the table from its opening to the end of its pack:
    // the opening is tried again until the wait a lock held elsewhere gets.
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(DbLockWaitMs());
    const BUSYWAIT wait(QStringLiteral("Waiting for bsets.dbf, locked by another workstation …"));
    for (int pauseMs = 2; result == SETSOPEN::DELETING && clock::now() < until; pauseMs = std::min(pauseMs * 2, 50)) {
        std::this_thread::sleep_for(std::min<clock::duration>(std::chrono::milliseconds(pauseMs),
                                                             std::max<clock::duration>(until - clock::now(), {})));
        result = opened();
    }
    return result;
}

QString SetsDeletingText(const QString& what)
{
    return QStringLiteral("Another workstation is deleting a set from bsets.dbf: the table stayed in its exclusive "
                          "use past the wait, so %1.")
        .arg(what);
}

bool GETCOL(SETCOLUMN& column, const DBSERVER& bsets, QString* unread)
{
    FieldReader read(bsets);
    for (int p = 1; p <= COLUMNBOXES; ++p) {
        const BOXFIELDS f = fieldsOf(p);
        SETBOX& box = column[size_t(p - 1)];
        box.TEXTSPEC = read.text(f.TEXTSPEC);
        box.TEXT = read.text(f.TEXT);
        box.IMAGESPEC = read.text(f.IMAGESPEC);
        box.IMAGEFILE = read.text(f.IMAGEFILE);
    }
    if (read.isRead())
        return true;
    // Nothing of a column read in part is a column.
    column = SETCOLUMN{};
    if (unread)
        *unread = read.cause();
    return false;
}

namespace {

// The 64 values of one column record.
DBSERVER::FIELDVALUES ColumnValues(const SETCOLUMN& column)
{
    DBSERVER::FIELDVALUES values;
    for (int p = 1; p <= COLUMNBOXES; ++p) {
        const BOXFIELDS f = fieldsOf(p);
        const SETBOX& box = column[size_t(p - 1)];
        values.append({f.TEXTSPEC, box.TEXTSPEC});
        values.append({f.TEXT, box.TEXT});
        values.append({f.IMAGESPEC, box.IMAGESPEC});
        values.append({f.IMAGEFILE, box.IMAGEFILE});
    }
    return values;
}

} // namespace

namespace {

// Takes column c (1..5) of a set from the current record; the first column
// also carries the set's size and its standard-set lock. False, with the
// file and the cause in *unread, when a field of the record (a text of the
// memo file, or the record itself) could not be read: the set is then not
// read.
bool ReadSetColumn(LOADEDSET& set, int c, BSETS& bsets, QString* unread)
{
    if (!GETCOL(set.COLUMNS[size_t(c - 1)], bsets, unread))
        return false;
    ++set.FOUND;
    if (c == 1) {
        FieldReader read(bsets);
        const double size = read.number(QStringLiteral("XSIZ"));
        const QString mark = read.text(QStringLiteral("SETX"));
        if (!read.isRead()) {
            *unread = read.cause();
            return false;
        }
        set.XSIZE = int(size);
        set.LLOCK = mark == StandardSetMark();
    }
    return true;
}

// The set made not read by a field of record `recno` that could not be read.
void ColumnNotRead(LOADEDSET& set, int recno, const QString& why, bool told)
{
    set = LOADEDSET{};
    set.STATE = SETREADSTATE::NOTREAD;
    set.CAUSE = why.isEmpty() ? QStringLiteral("Record %1 of bsets.dbf could not be read.").arg(recno) : why;
    set.TOLD = told && !why.isEmpty();
}

} // namespace

RECORDLOOK LookUpSetColumnRecords(DBSERVER& bsets, const QString& name, NameCase nameCase, SetAccess access,
                                  QList<int>& records)
{
    records.clear();
    bool any = false;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        const RECORDLOOK look = LookUpSetColumn(bsets, name, digit(c), nameCase, access);
        if (look.NOTREAD()) {
            records = QList<int>(SETCOLUMNCOUNT, 0);
            return look;
        }
        records << (look.FOUND() ? bsets.RECNO() : 0);
        any = any || look.FOUND();
    }
    return {any ? LOOKED::FOUND : LOOKED::ABSENT, QString()};
}

QList<int> SetColumnRecords(DBSERVER& bsets, const QString& name, NameCase nameCase, SetAccess access)
{
    QList<int> records;
    (void)LookUpSetColumnRecords(bsets, name, nameCase, access, records);
    return records;
}

SETHOLD HoldSetForReading(DBSERVER& bsets, const QString& name, NameCase nameCase)
{
    // A lock that could not be had: busy elsewhere past the wait (`waited`),
    // or refused for another reason, told with the engine's words.
    auto gaveUp = [&bsets](bool busy, SETWAIT waited) {
        return busy ? SETHOLD{waited, QString()} : SETHOLD{SETWAIT::FAILED, bsets.LASTERROR()};
    };
    // Appends are held off first: a set being added or copied (appended as
    // one unit, under the append lock to its end) is waited for, and no set
    // appears between the lookups of its columns here and the reader's own.
    NETERR(false);
    if (!bsets.HOLDAPPENDS())
        return gaveUp(NETERR(), SETWAIT::APPENDS);
    // The records found may change while the locks are waited for (a save
    // rolled back, a rename done): looked up again under the locks.
    // A record that cannot be read while they are looked up leaves which
    // records are the set's untold: nothing is held, and nothing is read.
    QList<int> held;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QList<int> records;
        if (const RECORDLOOK look = LookUpSetColumnRecords(bsets, name, nameCase, SetAccess::Read, records);
            look.NOTREAD())
            return {SETWAIT::UNREAD, look.CAUSE};
        records.removeAll(0);
        if (records.isEmpty())
            return {};   // no record to guard: the reader finds none
        // A wait that gives up leaves the records to their writer, who may
        // have written some columns and not yet the others.
        int busy = 0;
        if (!bsets.LOCKRECORDS(records, true, 10000, &busy))
            return gaveUp(busy > 0, SETWAIT::RECORDS);
        held.append(records);
        QList<int> again;
        if (const RECORDLOOK look = LookUpSetColumnRecords(bsets, name, nameCase, SetAccess::Read, again);
            look.NOTREAD())
            return {SETWAIT::UNREAD, look.CAUSE};
        again.removeAll(0);
        if (std::all_of(again.cbegin(), again.cend(), [&](int r) { return held.contains(r); }))
            return {};
    }
    return {SETWAIT::MOVING, QString()};
}

QString SetBusyTitle(const SETHOLD& why)
{
    return why.WAITED == SETWAIT::FAILED || why.WAITED == SETWAIT::UNREAD
               ? QStringLiteral("Set not read")
               : QStringLiteral("Set in use at another workstation");
}

QString SetBusyText(const QString& set, const SETHOLD& why)
{
    switch (why.WAITED) {
    case SETWAIT::APPENDS:
        return QStringLiteral("Another workstation is adding a set to bsets.dbf (a new set or a copy): the table "
                              "stayed locked for appending past the wait, so nothing of the set \"%1\" was read. "
                              "Try again once that set is written.")
            .arg(set);
    case SETWAIT::MOVING:
        return QStringLiteral("The records of the set \"%1\" kept moving in bsets.dbf while they were being locked "
                              "(sets are being renamed or changed at another workstation), so nothing of it was "
                              "read. Try again in a moment.")
            .arg(set);
    case SETWAIT::FAILED: {
        const QString text = QStringLiteral("The records of the set \"%1\" in bsets.dbf could not be locked, so "
                                            "nothing of it was read.")
                                 .arg(set);
        return TextWithCause(text, why.CAUSE);
    }
    case SETWAIT::UNREAD:
        return TextWithCause(QStringLiteral("Nothing of the set \"%1\" was read from bsets.dbf.").arg(set), why.CAUSE);
    case SETWAIT::DELETING:
        return SetsDeletingText(QStringLiteral("nothing of the set \"%1\" was read. Try again once the delete is done")
                                    .arg(set));
    case SETWAIT::RECORDS:
    case SETWAIT::NONE:
        break;
    }
    return QStringLiteral("The set \"%1\" is being changed at another workstation: bsets.dbf kept its records "
                          "locked past the wait, so nothing of it was read. Try again once that workstation has "
                          "saved it.")
        .arg(set);
}

bool TellSetMemoFaults(const QString& table, const QList<int>& records, const QString& set)
{
    QStringList fields;
    for (int p = 1; p <= COLUMNBOXES; ++p) {
        const BOXFIELDS f = fieldsOf(p);
        fields << f.TEXT << f.IMAGEFILE;
    }
    // One column's signs are enough to tell the file: the first column that
    // shows any is named, and the others are not told again. Each column is
    // looked at once: what the look told is what is told (a second look
    // could pass where the first could not read).
    for (int i = 0; i < records.size(); ++i)
        if (records[i] > 0
            && !DbTellMemoFaults(table, records[i], fields,
                                 QStringLiteral("column %1 of the set \"%2\"").arg(ColumnLetterOf(i + 1), set)))
            return false;
    return true;
}

QString ColumnLetterOf(int c)
{
    return c >= 1 && c <= SETCOLUMNCOUNT ? QString(QLatin1Char("BINGO"[c - 1])) : QString();
}

QString MissingColumnsTitle()
{
    return QStringLiteral("Incomplete set");
}

QString MissingColumnsText(const QString& missing)
{
    QStringList letters;
    for (QChar c : missing)
        letters << QString(c);
    const QString which = letters.size() == 1
                              ? QStringLiteral("Column %1 has").arg(letters.first())
                              : QStringLiteral("Columns %1 and %2 have")
                                    .arg(letters.mid(0, letters.size() - 1).join(QStringLiteral(", ")), letters.last());
    return QStringLiteral("%1 no record in bsets.dbf. The other columns are shown, and Save writes them.").arg(which);
}

namespace {

// An opening of bsets.dbf that failed for another cause than a delete: the
// table engine told it with its cause (but for a quiet object, which tells
// nothing), and its words are the cause the reader keeps.
void NotOpened(SETREADOUTCOME& out, const BSETS& bsets)
{
    out.STATE = SETREADSTATE::NOTREAD;
    out.CAUSE = bsets.STATUS().isEmpty() ? bsets.LASTERROR() : bsets.STATUS();
    if (out.CAUSE.isEmpty())
        out.CAUSE = QStringLiteral("bsets.dbf could not be opened.");
    out.TOLD = !DbQuiet();
}

} // namespace

SETREADOUTCOME SetsTableOutcome(SETSOPEN how, const BSETS& bsets)
{
    SETREADOUTCOME out;
    switch (how) {
    case SETSOPEN::OPENED:
        out.STATE = SETREADSTATE::READ;
        break;
    case SETSOPEN::DELETING:
        out.STATE = SETREADSTATE::BUSY;
        out.HOLD = {SETWAIT::DELETING, QString()};
        break;
    case SETSOPEN::FAILED:
        NotOpened(out, bsets);
        break;
    }
    return out;
}

SETREADOUTCOME SetHoldOutcome(const SETHOLD& hold)
{
    SETREADOUTCOME out;
    out.HOLD = hold;
    if (hold) {
        out.STATE = SETREADSTATE::READ;
    } else if (hold.WAITED == SETWAIT::FAILED) {
        // A lock that could not be taken tells nothing of the set: not read.
        out.STATE = SETREADSTATE::NOTREAD;
        out.CAUSE = hold.CAUSE;
    } else if (hold.WAITED == SETWAIT::UNREAD) {
        // A record read that failed was told by the table engine (but for
        // a quiet object), with its cause.
        out.STATE = SETREADSTATE::NOTREAD;
        out.CAUSE = hold.CAUSE;
        out.TOLD = !DbQuiet();
    } else {
        out.STATE = SETREADSTATE::BUSY;
    }
    return out;
}

bool SetReadToldAlready(const SETREADOUTCOME& outcome)
{
    return outcome.STATE == SETREADSTATE::NOTREAD && outcome.TOLD;
}

bool SetReadToldInThisTry(const SETREADOUTCOME& outcome, const ERRORWATCH& told)
{
    return SetReadToldAlready(outcome) && told.SHOWN() > 0;
}

QString SetReadFaultTitle(const SETREADOUTCOME& outcome)
{
    if (outcome.STATE == SETREADSTATE::GONE)
        return QStringLiteral("Set not found");
    if (outcome.STATE == SETREADSTATE::BUSY || outcome.HOLD.WAITED == SETWAIT::FAILED)
        return SetBusyTitle(outcome.HOLD);
    return QStringLiteral("Set not read");
}

QString SetReadFaultText(const QString& set, const SETREADOUTCOME& outcome)
{
    if (outcome.STATE == SETREADSTATE::GONE)
        return SetNoLongerThereText(set);
    if (outcome.STATE == SETREADSTATE::BUSY || outcome.HOLD.WAITED == SETWAIT::FAILED)
        return SetBusyText(set, outcome.HOLD);
    // A text of the memo file that could not be read: the file that failed
    // is named, not the table whose records were read.
    if (outcome.CAUSE.contains(QLatin1String("bsets.dbt"), Qt::CaseInsensitive)
        && !outcome.CAUSE.contains(QLatin1String("bsets.dbf"), Qt::CaseInsensitive))
        return TextWithCause(QStringLiteral("The texts of the set \"%1\" could not all be read from bsets.dbt, so "
                                            "nothing of the set was read.")
                                 .arg(set),
                             outcome.CAUSE);
    return TextWithCause(QStringLiteral("Nothing of the set \"%1\" was read from bsets.dbf.").arg(set), outcome.CAUSE);
}

namespace {

// The column records' bytes as the file holds them now, and the memo file
// that holds their texts (SETSTAMP).
SETSTAMP StampOf(DBSERVER& bsets, const QList<int>& records)
{
    SETSTAMP stamp;
    stamp.MEMOFILE = bsets.MEMOFILEKEY();
    for (const int r : records)
        stamp.RECORDS << (r > 0 && bsets.GOTO(r) ? bsets.RECORDBYTES() : QByteArray());
    return stamp;
}

// The records hold the very bytes of the stamp, in the same memo file.
bool HoldStamp(DBSERVER& bsets, const QList<int>& records, const SETSTAMP& stamp)
{
    if (stamp.MEMOFILE.isEmpty() || stamp.RECORDS.size() != records.size() || bsets.MEMOFILEKEY() != stamp.MEMOFILE)
        return false;
    for (int c = 0; c < records.size(); ++c) {
        if (records[c] <= 0)
            continue;
        if (stamp.RECORDS[c].isEmpty() || !bsets.GOTO(records[c]) || bsets.RECORDBYTES() != stamp.RECORDS[c])
            return false;
    }
    return true;
}

} // namespace

LOADEDSET GETSET(const QString& name)
{
    LOADEDSET set;
    std::optional<BSETS> opened;
    const SETSOPEN how = OpenSetsTable(opened, true);
    static_cast<SETREADOUTCOME&>(set) = SetsTableOutcome(how, *opened);
    if (how != SETSOPEN::OPENED)
        return set;
    BSETS& bsets = *opened;
    // A save of the set in progress is waited for: the set is read whole,
    // or not at all when the wait gives up or a lock cannot be taken.
    if (SETHOLD hold = HoldSetForReading(bsets, name, NameCase::Ignored); !hold) {
        static_cast<SETREADOUTCOME&>(set) = SetHoldOutcome(hold);
        bsets.UNLOCK();
        bsets.CLOSE();
        return set;
    }
    // A record that cannot be read while the columns are looked up is no
    // column without a record: nothing of the set is read.
    QList<int> records;
    const RECORDLOOK look = LookUpSetColumnRecords(bsets, name, NameCase::Ignored, SetAccess::Read, records);
    if (look.NOTREAD()) {
        static_cast<SETREADOUTCOME&>(set) = SetHoldOutcome({SETWAIT::UNREAD, look.CAUSE});
        bsets.UNLOCK();
        bsets.CLOSE();
        return set;
    }
    // No record bears the name: the set was renamed or deleted since it was
    // chosen. There is no set to read, least of all an empty one.
    if (!look.FOUND()) {
        set.STATE = SETREADSTATE::GONE;
        bsets.UNLOCK();
        bsets.CLOSE();
        return set;
    }
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c)
        if (records[c - 1] <= 0)
            set.MISSING += ColumnLetterOf(c);
    // A memo file that does not hold the set's texts as stored is told once,
    // before the texts are read: reading them from such a file (pointers past
    // its end) would tell the same damage again. Then they are read from a
    // quiet object of the table, as the file gives them.
    const bool memoWhole = TellSetMemoFaults(bsets.FULLPATH(), records, name.trimmed());
    std::optional<DBQUIET> quiet;
    std::optional<BSETS> quietly;
    if (!memoWhole) {
        quiet.emplace();
        quietly.emplace(std::nullopt, true, true);
    }
    BSETS& from = quietly && quietly->USED() ? *quietly : bsets;
    const bool fromQuiet = &from != &bsets || DbQuiet();
    // A record found that cannot be read, or a text of it that cannot be
    // read from the memo file, makes the set not read: a column or a text
    // taken as empty would be written back empty by a Save.
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        if (records[c - 1] <= 0)
            continue;
        // The record's own fields answer whether it was read.
        const bool moved = from.GOTO(records[c - 1]);
        QString unread;
        if (!ReadSetColumn(set, c, from, &unread) || !moved) {
            ColumnNotRead(set, records[c - 1], unread, !fromQuiet);
            break;
        }
        // The name the records bear, which a Save of them looks for again.
        if (set.SETN.isEmpty()) {
            const FieldRead setn = from.FIELDGET(QStringLiteral("SETN"));
            if (!setn.isRead()) {
                ColumnNotRead(set, records[c - 1], setn.cause(), !fromQuiet);
                break;
            }
            set.SETN = setn.text()->trimmed();
        }
    }
    if (set.ISREAD()) {
        set.RECORDS = records;
        // Taken under the hold of the read, from the table itself (a memo
        // file that does not hold the texts as stored gives no stamp).
        if (&from == &bsets)
            set.STAMP = StampOf(bsets, records);
    }
    if (quietly)
        quietly->CLOSE();
    bsets.UNLOCK();
    bsets.CLOSE();
    return set;
}

QString NameTakenText(const QString& what)
{
    return QStringLiteral("A set with that name already exists. %1; nothing was written to bsets.dbf.").arg(what);
}

QString NameUnreadText(const QString& what, const QString& cause)
{
    return TextWithCause(QStringLiteral("Whether a set of that name is in bsets.dbf could not be told. %1; nothing "
                                        "was written to bsets.dbf.")
                             .arg(what),
                         cause);
}

QString SetNoLongerThereText(const QString& name)
{
    return QStringLiteral("The set \"%1\" is no longer in bsets.dbf under that name: it was renamed or deleted at "
                          "another workstation since it was chosen.")
        .arg(name.trimmed());
}

QString SetGoneText(const QString& name, const SETCOLUMNS& cols)
{
    const QString head = QStringLiteral("The set \"%1\" is no longer in bsets.dbf under that name: it was renamed or "
                                        "deleted at another workstation. Nothing was written; the changes are still in "
                                        "the set window. To keep them as a new set, ")
                             .arg(name.trimmed());
    const QString copy = QStringLiteral("right click on the set window and select 'Copy to new set'.");
    // The copy takes only a set whose every box has a text or a picture.
    const int blank = FirstUnusableBox(cols);
    if (blank == 0)
        return head + copy;
    const int c = (blank + COLUMNBOXES - 1) / COLUMNBOXES;
    const QString box = blank == BoxNumber(c, 1)
                            ? QStringLiteral("the header %1").arg(ColumnLetter(c))
                            : QStringLiteral("box %1%2").arg(ColumnLetter(c), GETBOXNO(blank, c).trimmed());
    return head + QStringLiteral("first give every box a text or a picture ('Copy to new set' copies only a set "
                                 "whose every box has one; %1 has none), then ")
                      .arg(box)
        + copy;
}

namespace {

// A value as the table gives it back once written: through the code page
// of the files, and without the blanks that pad a character field.
QString AsStored(const QString& value)
{
    QString stored = cp1252::Decode(cp1252::Encode(value));
    while (stored.endsWith(QLatin1Char(' ')))
        stored.chop(1);
    return stored;
}

bool SameAsStored(const SETCOLUMN& a, const SETCOLUMN& b)
{
    for (size_t p = 0; p < a.size(); ++p)
        if (AsStored(a[p].TEXTSPEC) != AsStored(b[p].TEXTSPEC) || AsStored(a[p].TEXT) != AsStored(b[p].TEXT)
            || AsStored(a[p].IMAGESPEC) != AsStored(b[p].IMAGESPEC)
            || AsStored(a[p].IMAGEFILE) != AsStored(b[p].IMAGEFILE))
            return false;
    return true;
}

} // namespace

RECORDSNOW LookAtSetRecords(BSETS& bsets, const QList<int>& records, const QString& stored, const SETCOLUMNS* asRead,
                            QString* cause)
{
    // Each read is judged by its own answer: the count by its value, a
    // record by its fields.
    const int count = bsets.RECCOUNT();
    if (count < 0) {
        *cause = bsets.LASTERROR().isEmpty() ? QStringLiteral("The number of records of bsets.dbf could not be read.")
                                             : bsets.LASTERROR();
        return RECORDSNOW::UNREAD;
    }
    for (int c = 1; c <= SETCOLUMNCOUNT && c <= records.size(); ++c) {
        const int r = records[c - 1];
        if (r <= 0)
            continue;
        if (r > count)
            return RECORDSNOW::GONE;
        const bool moved = bsets.GOTO(r);
        FieldReader read(bsets);
        const QString setn = read.text(QStringLiteral("SETN")).trimmed();
        const QString setc = read.text(QStringLiteral("SETC")).trimmed();
        if (!read.isRead()) {
            *cause = read.cause();
            return RECORDSNOW::UNREAD;
        }
        if (!moved) {
            *cause = QStringLiteral("Record %1 of bsets.dbf could not be read.").arg(r);
            return RECORDSNOW::UNREAD;
        }
        if (bsets.DELETED() || setn != stored || setc != digit(c))
            return RECORDSNOW::GONE;
        if (asRead) {
            SETCOLUMN now;
            if (!GETCOL(now, bsets, cause))
                return RECORDSNOW::UNREAD;
            if (!SameAsStored(now, (*asRead)[size_t(c - 1)]))
                return RECORDSNOW::GONE;
        }
    }
    return RECORDSNOW::THERE;
}

namespace {

// The columns the records (by column, 0 where none) hold, read under their
// locks into `now` (columns without a record left empty). False, with the
// file and the cause in *cause, when a record or a text of it could not be
// read.
bool ReadColumnsAt(BSETS& bsets, const QList<int>& records, SETCOLUMNS& now, QString* cause)
{
    now = SETCOLUMNS{};
    for (int c = 1; c <= SETCOLUMNCOUNT && c <= records.size(); ++c) {
        const int r = records[c - 1];
        if (r <= 0)
            continue;
        // The record's own fields answer whether it was read.
        const bool moved = bsets.GOTO(r);
        if (!GETCOL(now[size_t(c - 1)], bsets, cause))
            return false;
        if (!moved) {
            *cause = QStringLiteral("Record %1 of bsets.dbf could not be read.").arg(r);
            return false;
        }
    }
    return true;
}

} // namespace

SETSAVE SAVESET(const QString& name, const QList<int>& read, const SETCOLUMNS& cols, const SETCOLUMNS& expected,
                const SETSTAMP* stamp)
{
    SETSAVE result;
    // The save reports its own failure, with the cause of an error of its
    // writes; the error box never comes up in the middle of it.
    std::optional<ERRORCAPTURE> writing(std::in_place);
    auto fail = [&](const QString& text) {
        const QString told = writing->WITHCAUSE(text);
        writing.reset();
        ShowWarning(kNotSaved, told);
        return result;
    };
    std::optional<BSETS> opened;
    const SETSOPEN how = OpenSetsTable(opened, false);
    if (how == SETSOPEN::DELETING)
        return fail(SetsDeletingText(QStringLiteral("nothing was written. Save again once the delete is done")));
    if (how != SETSOPEN::OPENED)
        return fail(QStringLiteral("The sets table bsets.dbf could not be opened."));
    BSETS& bsets = *opened;
    // The set's records are locked (waiting for a reader or another save of
    // the set), then looked at again under the locks, then written as one
    // change: a column without a record is passed over; when one is locked
    // elsewhere, no longer the set's or cannot be written, none is, and the
    // files keep the bytes they had.
    auto closed = [&] {
        bsets.UNLOCK();
        bsets.CLOSE();
    };
    auto gone = [&] {
        closed();
        return fail(SetGoneText(name, cols));
    };
    auto notRead = [&](const QString& cause) {
        closed();
        return fail(TextWithCause(QStringLiteral("The set could not be saved: a record of the set in bsets.dbf could "
                                                 "not be read, so nothing was written."),
                                  cause));
    };
    // A lock held elsewhere names the column it keeps; a lock call that
    // failed is told with the engine's words (the file, the record, the
    // cause).
    auto lock = [&](const QList<int>& recs) {
        QList<int> found;
        for (int r : recs)
            if (r > 0)
                found << r;
        int busy = 0, failed = 0;
        if (bsets.LOCKRECORDS(found, false, 10000, &busy, &failed))
            return true;
        const QString why = bsets.LASTERROR();
        bsets.CLOSE();
        const QString letter = ColumnLetterOf(int(recs.indexOf(busy > 0 ? busy : failed)) + 1);
        if (busy > 0)
            fail(QStringLiteral("Column %1 of the set is locked by another workstation; the set was left as it was. "
                                "Save again once it is free.")
                     .arg(letter));
        else
            fail(TextWithCause(letter.isEmpty() ? QStringLiteral("The records of the set in bsets.dbf could not be "
                                                                 "locked, so nothing was written.")
                                                : QStringLiteral("Column %1 of the set could not be locked in "
                                                                 "bsets.dbf, so nothing was written.")
                                                      .arg(letter),
                               why));
        return false;
    };
    // The set is the records that bear its name (as stored, letter case
    // included) and their columns, wherever they are now: a delete of
    // another set packs the table and moves the records after its own
    // towards the top. The records the window read (or last saved) are
    // tried first; when they no longer bear the name and their columns, or
    // some column had no record, the set is looked up by its name, and
    // looked at again once its records are locked (they may have been
    // renamed or moved while the locks were waited for).
    const QString stored = StoredText(name, SETN_WIDTH);
    const bool whole = !read.isEmpty() && std::none_of(read.cbegin(), read.cend(), [](int r) { return r <= 0; });
    QList<int> records;
    bool held = false;
    for (int attempt = whole ? 0 : 1; attempt <= 3 && !held; ++attempt) {
        if (attempt == 0) {
            records = read;
        } else {
            const RECORDLOOK look = LookUpSetColumnRecords(bsets, stored, NameCase::Significant, SetAccess::Write,
                                                           records);
            if (look.NOTREAD())
                return notRead(look.CAUSE);
            // No record bears the name: the set was renamed or deleted at
            // another workstation since. The window keeps the changes.
            if (!look.FOUND())
                return gone();
        }
        if (!lock(records))
            return result;
        QString cause;
        switch (LookAtSetRecords(bsets, records, stored, nullptr, &cause)) {
        case RECORDSNOW::UNREAD:
            return notRead(cause);
        case RECORDSNOW::THERE:
            held = true;
            break;
        case RECORDSNOW::GONE:
            bsets.UNLOCK();
            break;
        }
    }
    if (!held) {
        closed();
        return fail(QStringLiteral("The records of the set \"%1\" kept moving in bsets.dbf while they were being "
                                   "locked (sets are being renamed or changed at another workstation), so nothing was "
                                   "written. Save again in a moment.")
                        .arg(name.trimmed()));
    }
    // Under the locks no other workstation changes them: they are written
    // only while they hold what the window read or last saved (`expected`),
    // in the columns it read. Otherwise the set was saved at another
    // workstation since, or another set has its name now: nothing is
    // written and nothing told, and the window asks whether to write over
    // what they hold (which becomes what is expected of them).
    // Records that hold the very bytes they held when the window read or
    // last saved them, in the same memo file, hold what it read: they are
    // not read again.
    const bool stamped = stamp && records == read && HoldStamp(bsets, records, *stamp);
    SETCOLUMNS now;
    if (QString cause; !stamped && !ReadColumnsAt(bsets, records, now, &cause))
        return notRead(cause);
    bool same = records.size() == read.size();
    bool another = !same;
    for (int c = 1; !stamped && same && c <= SETCOLUMNCOUNT && c <= records.size(); ++c) {
        if ((records[c - 1] > 0) != (read[c - 1] > 0)) {
            same = false;
            another = true;
        } else if (records[c - 1] > 0 && !SameAsStored(now[size_t(c - 1)], expected[size_t(c - 1)])) {
            same = false;
        }
    }
    if (!same) {
        // A pack moves records towards the top only, and nothing else moves
        // them or takes a column's record away: a record further down, or a
        // column that has a record now and had none (or the reverse), is
        // another set's.
        for (int c = 1; !another && c <= SETCOLUMNCOUNT && c <= records.size(); ++c)
            another = records[c - 1] > read[c - 1];
        result.STAMP = StampOf(bsets, records);
        closed();
        writing.reset();
        result.STATE = SETSAVED::CHANGED;
        result.RECORDS = records;
        result.FOUND = now;
        result.OTHERSET = another;
        return result;
    }
    DBSERVER::RECORDCHANGES changes;
    for (int c = 1; c <= SETCOLUMNCOUNT && c <= records.size(); ++c)
        if (records[c - 1] > 0)
            changes.append({records[c - 1], ColumnValues(cols[size_t(c - 1)])});
    const bool put = bsets.PUTRECORDS(changes);
    const QString why = put ? QString() : bsets.LASTERROR();
    const DBSERVER::WRITEOUTCOME left = bsets.LASTWRITE();
    bsets.COMMIT();
    // What was written, as the file holds it, still under the locks.
    if (put)
        result.STAMP = StampOf(bsets, records);
    closed();
    if (put) {
        writing.reset();
        result.STATE = SETSAVED::WRITTEN;
        result.RECORDS = records;
        return result;
    }
    if (left.ASITWAS()) {
        // A write kept off (a writer or reader at another workstation past
        // the wait) is told by the engine with its outcome, "nothing was
        // written": the outcome is not told a second time.
        if (why.contains(QLatin1String("nothing was written"))) {
            const QString cause = why.trimmed();
            return fail(QStringLiteral("The set could not be written to bsets.dbf: %1%2")
                            .arg(cause, cause.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")));
        }
        return fail(TextWithCause(QStringLiteral("The set could not be written to bsets.dbf; it was left as it was."), why));
    }
    if (left.UNDECIDED)
        return fail(TextWithCause(QStringLiteral("Whether the set was saved cannot be told: the next opening of "
                                                 "bsets.dbf keeps the change or undoes it, whole."),
                                  why));
    // Only what the engine found after the failure is told.
    QStringList told;
    told << (left.RECORDSASTHEYWERE ? QStringLiteral("its records are as they were")
                                    : QStringLiteral("bsets.dbf may hold part of the change"));
    if (left.MEMOUNUSEDBLOCKS)
        told << QStringLiteral("bsets.dbt may hold unused blocks");
    if (left.UNDONEATNEXTOPEN)
        told << QStringLiteral("what is left of the change is undone at the next opening of bsets.dbf");
    const QString last = told.takeLast();
    const QString state = told.isEmpty() ? last : QStringLiteral("%1 and %2").arg(told.join(QStringLiteral(", ")), last);
    return fail(TextWithCause(QStringLiteral("The set could not be written to bsets.dbf; %1.").arg(state), why));
}

QString SetChangedTitle()
{
    return QStringLiteral("Set changed elsewhere");
}

QString SetChangedText(const QString& name, const SETSAVE& found)
{
    const QString set = name.trimmed();
    if (found.OTHERSET)
        return QStringLiteral("The set \"%1\" in bsets.dbf is not the set this window read: that set was renamed or "
                              "deleted at another workstation, and another set has been given its name since. Write "
                              "your changes over that set?")
            .arg(set);
    return QStringLiteral("The set \"%1\" in bsets.dbf no longer holds what this window read or last saved: it was "
                          "saved at another workstation since (or renamed or deleted there, and another set given its "
                          "name). Write your changes over it?")
        .arg(set);
}

COPYRESULT COPYSET(const QString& newName, const SETCOLUMNS& cols)
{
    COPYRESULT result;
    const QString stored = StoredText(newName, SETN_WIDTH);
    std::optional<ERRORCAPTURE> writing(std::in_place);
    auto fail = [&](const QString& text) {
        const QString told = writing->WITHCAUSE(text);
        writing.reset();
        ShowWarning(kNotCopied, told);
        return result;
    };
    std::optional<BSETS> opened;
    const SETSOPEN how = OpenSetsTable(opened, false);
    if (how == SETSOPEN::DELETING)
        return fail(SetsDeletingText(QStringLiteral("the new set was not copied and nothing was written. Copy again "
                                                    "once the delete is done")));
    if (how != SETSOPEN::OPENED)
        return fail(QStringLiteral("The sets table bsets.dbf could not be opened."));
    BSETS& bsets = *opened;
    // The five records are written where they were appended, never looked up
    // by name, so no other set's records can be touched. They are appended
    // as one unit, under the append lock from the first to the commit: a
    // copy that fails or is killed part-way leaves no partial set (the
    // records are cut off again, by this writer or by the next opener), and
    // a reader holding off appends (HoldSetForReading) waits for it.
    QList<int> records;
    bool ok = true;
    {
        DBUNIT unit;
        // A unit that cannot begin has written nothing.
        if (!unit.BEGIN({{&bsets, {}}})) {
            const QString why = unit.LASTERROR();
            bsets.CLOSE();
            const QString text = why.contains(QLatin1String("nothing was written")) ? QStringLiteral("The new set could not be copied to bsets.dbf.") : QStringLiteral("The new set could not be copied; nothing was written to bsets.dbf.");
            return fail(TextWithCause(text, why));
        }
        // The name is looked for under the unit: its writer lock keeps every
        // other write that gives a set a name (an add, a copy, a rename) out
        // from here to the commit, so no other workstation finds it free
        // meanwhile, nor did one that found it free before and wrote it.
        if (const RECORDLOOK taken = LookUpSetName(bsets, stored, NameCase::Ignored); taken.STATE != LOOKED::ABSENT) {
            const QString after = unit.ROLLBACK() ? QString() : unit.LASTERROR();
            bsets.CLOSE();
            return fail(TextWithCause(taken.FOUND() ? NameTakenText(QStringLiteral("The set was not copied"))
                                                    : NameUnreadText(QStringLiteral("The set was not copied"),
                                                                     taken.CAUSE),
                                      after));
        }
        for (int c = 1; c <= SETCOLUMNCOUNT && ok; ++c) {
            if (!bsets.APPEND()) {
                ok = false;
                break;
            }
            records << bsets.RECNO();
            ok = bsets.SETN(stored) && bsets.SETC(digit(c));
            for (const auto& v : ColumnValues(cols[size_t(c - 1)]))
                ok = ok && bsets.FIELDPUT(v.first, v.second);
        }
        ok = ok && unit.COMMIT();
        if (!ok && !unit.ROLLBACK()) {
            const QString why = unit.LASTERROR();
            bsets.CLOSE();
            return fail(TextWithCause(QStringLiteral("The new set could not be written to bsets.dbf; the records "
                                                     "written of it are removed when bsets.dbf is next opened."),
                                      why));
        }
    }
    if (!ok) {
        bsets.CLOSE();
        return fail(QStringLiteral("The new set could not be written to bsets.dbf."));
    }
    bsets.COMMIT();
    writing.reset();
    // Read back what was written, as the window goes on editing the new set.
    // A record that cannot be read back leaves the read-back not read: the
    // copy stands, and the window keeps the set it had.
    LOADEDSET& set = result.SET;
    set.STATE = SETREADSTATE::READ;
    {
        const ERRORCAPTURE reading;
        for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
            QString unread;
            const bool moved = bsets.GOTO(records[c - 1]);
            if (!ReadSetColumn(set, c, bsets, &unread) || !moved) {
                // The cause the record's own fields gave, or the error told
                // while it was read.
                ColumnNotRead(set, records[c - 1], !unread.isEmpty() ? unread : reading.CAUSE(), false);
                break;
            }
        }
    }
    if (set.ISREAD()) {
        set.SETN = stored;
        set.RECORDS = records;
    }
    bsets.CLOSE();
    result.OK = true;
    result.CSETN = stored;
    return result;
}
