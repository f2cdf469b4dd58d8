#include "sets/core/setstore.h"

#include "platform/dbf/dbf.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "tables/tables.h"

#include <QList>

#include <optional>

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

void GETCOL(SETCOLUMN& column, const DBSERVER& bsets)
{
    for (int p = 1; p <= COLUMNBOXES; ++p) {
        const BOXFIELDS f = fieldsOf(p);
        SETBOX& box = column[size_t(p - 1)];
        box.TEXTSPEC = bsets.FIELDGET(f.TEXTSPEC).toString();
        box.TEXT = bsets.FIELDGET(f.TEXT).toString();
        box.IMAGESPEC = bsets.FIELDGET(f.IMAGESPEC).toString();
        box.IMAGEFILE = bsets.FIELDGET(f.IMAGEFILE).toString();
    }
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

bool SAVCOL(const SETCOLUMN& column, DBSERVER& bsets)
{
    // The column's record is written whole or not at all.
    return bsets.PUTRECORD(ColumnValues(column));
}

namespace {

// Takes column c (1..5) of a set from the current record; the first column
// also carries the set's size and its standard-set lock.
void ReadSetColumn(LOADEDSET& set, int c, BSETS& bsets)
{
    ++set.FOUND;
    GETCOL(set.COLUMNS[size_t(c - 1)], bsets);
    if (c == 1) {
        set.XSIZE = int(bsets.XSIZ());
        set.LLOCK = bsets.SETX() == StandardSetMark();
    }
}

} // namespace

LOADEDSET GETSET(const QString& name)
{
    LOADEDSET set;
    BSETS bsets(std::nullopt, true, true);
    if (!bsets.USED())
        return set;
    set.OPENED = true;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        if (!LocateSetColumn(bsets, name, digit(c), NameCase::Ignored, SetAccess::Read))
            continue;
        ReadSetColumn(set, c, bsets);
    }
    bsets.CLOSE();
    return set;
}

bool SAVESET(const QString& name, const SETCOLUMNS& cols)
{
    // The save reports its own failure, with the cause of an error of its
    // writes; the error box never comes up in the middle of it.
    std::optional<ERRORCAPTURE> writing(std::in_place);
    auto fail = [&](const QString& text) {
        const QString told = writing->WITHCAUSE(text);
        writing.reset();
        ShowWarning(kNotSaved, told);
        return false;
    };
    BSETS bsets(std::nullopt, true, false);
    if (!bsets.USED())
        return fail(QStringLiteral("The sets table bsets.dbf could not be opened."));
    // The five column records are found and locked first, then written as
    // one change: when one of them is missing, locked elsewhere or cannot
    // be written, none is, and the files keep the bytes they had.
    DBSERVER::RECORDCHANGES changes;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        bsets.GOTOP();
        if (!LocateSetColumn(bsets, name, digit(c), NameCase::Ignored, SetAccess::Write))
            continue;
        const int recno = bsets.RECNO();
        if (!bsets.RLOCK(recno))
            continue;
        changes.append({recno, ColumnValues(cols[size_t(c - 1)])});
    }
    const int ready = int(changes.size());
    const bool written = ready == SETCOLUMNCOUNT && bsets.PUTRECORDS(changes);
    bsets.COMMIT();
    bsets.UNLOCK();
    bsets.CLOSE();
    if (ready < SETCOLUMNCOUNT)
        return fail(QStringLiteral("Only %1 of the five columns of the set could be found and locked; the set was "
                                   "left as it was.")
                        .arg(ready));
    if (!written)
        return fail(QStringLiteral("The set could not be written to bsets.dbf; it was left as it was."));
    return true;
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
    BSETS bsets(std::nullopt, true, false);
    if (!bsets.USED())
        return fail(QStringLiteral("The sets table bsets.dbf could not be opened."));
    // The five records are written where they were appended, never looked up
    // by name, so no other set's records can be touched.
    QList<int> records;
    bool ok = true;
    for (int c = 1; c <= SETCOLUMNCOUNT && ok; ++c) {
        if (!bsets.APPEND()) {
            ok = false;
            break;
        }
        records << bsets.RECNO();
        ok = bsets.SETN(stored) && bsets.SETC(digit(c)) && SAVCOL(cols[size_t(c - 1)], bsets);
    }
    if (!ok) {
        for (int r : records)
            if (bsets.GOTO(r))
                bsets.DELETE();
        bsets.COMMIT();
        bsets.CLOSE();
        return fail(QStringLiteral("The new set could not be written to bsets.dbf."));
    }
    bsets.COMMIT();
    writing.reset();
    // Read back what was written, as the window goes on editing the new set.
    LOADEDSET& set = result.SET;
    set.OPENED = true;
    for (int c = 1; c <= SETCOLUMNCOUNT; ++c) {
        if (!bsets.GOTO(records[c - 1]))
            continue;
        ReadSetColumn(set, c, bsets);
    }
    bsets.CLOSE();
    result.OK = true;
    result.CSETN = stored;
    return result;
}
