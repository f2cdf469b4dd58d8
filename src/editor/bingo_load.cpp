// Loading a layout window from the tables: the format record into FORMAT,
// the layout record into the 42 slots with one control each under the
// record lock (view only when the user declines to wait for it), and the
// layout's set (GETSETS, bingo_set.cpp).
#include "editor/bingo.h"

#include "editor/core/loadcheck.h"
#include "layout/layoutstore.h"
#include "editor/layoutdialogs.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/memocheck.h"
#include "platform/rich/rich.h"
#include "render/pictures.h"
#include "tables/lookups.h"
#include "platform/dbf/dbquiet.h"
#include "platform/sys/error.h"
#include "tables/tables.h"

#include "platform/disk/names.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace {

// What the loading could not use, told once after it, one box per table.
void ReportLoadProblems(BINGO* w, const QString& table, const QString& record, const QList<LOADPROBLEM>& problems)
{
    if (!problems.isEmpty())
        WARNINGBOX(w, LoadProblemsTitle(problems), LoadProblemsText(table, record, problems));
}

} // namespace

QString TableNotReadText(const QString& file, const DBSERVER& table, const QString& cause, const ERRORWATCH* watch)
{
    const bool told = !DbQuiet() && (table.USED() || !table.SHARINGREFUSED()) && watch && watch->SHOWN() > 0;
    if (told)
        return QString();
    return TextWithCause(
        QStringLiteral("%1 could not be read, so no layout window opens; the file is left as it is.").arg(file), cause);
}

LOADEDFORM _LOADFORM(BINGO* w, const QString& foid, const QString& name)
{
    w->DESTROYCONTROLS();
    w->model_.SLOTS.CLEAR();
    QStringList fieldFaults;
    {
        FORMATS formats(std::nullopt, true, true);
        const RECORDLOOK format = LookUpFormat(formats, foid);
        if (format.NOTREAD())
            return LOADEDFORM{QString(), true,
                              TableNotReadText(QStringLiteral("formats.dbf"), formats, format.CAUSE, w->openingWatch_)};
        if (!format.FOUND())
            return LOADEDFORM{};
        QString unread;
        const std::optional<FORMATRECORD> record = ReadFormatRecord(formats, &fieldFaults, &unread);
        if (!record)
            return LOADEDFORM{QString(), true,
                              TableNotReadText(QStringLiteral("formats.dbf"), formats, unread, w->openingWatch_)};
        w->model_.FORMAT = *record;
        formats.CLOSE();
    }
    QList<LOADPROBLEM> sheet;
    for (const QString& fault : fieldFaults)
        sheet << LOADPROBLEM{0, fault};
    const QString sheetFault = w->model_.FORMAT.SHEETFAULT();
    if (!sheetFault.isEmpty())
        sheet << LOADPROBLEM{0, sheetFault + QStringLiteral(", so the layouts of this format cannot be printed")};
    auto reportSheetAndSets = [&] {
        ReportLoadProblems(w, QStringLiteral("formats.dbf"), QStringLiteral("format %1").arg(TrimBlanks(foid)), sheet);
        // Quiet: a table that cannot be opened at all was reported when the
        // set was read.
        const DBQUIET quiet;
        BSETS bsets(std::nullopt, true, true);
        const QString sets = SetsTableFault(bsets);
        bsets.CLOSE();
        if (!sets.isEmpty())
            ReportLoadProblems(w, QStringLiteral("bsets.dbf"), QStringLiteral("set \"%1\"").arg(TrimBlanks(w->MODEL().CSETN)),
                               {LOADPROBLEM{0, sets}});
    };
    w->INVALIDATE();
    if (TrimBlanks(name).isEmpty()) {
        w->EDITLAYOUT();
        reportSheetAndSets();
        return LOADEDFORM{foid, false, QString()};
    }
    QList<LOADPROBLEM> slotProblems;
    LAYOUTS& lsv = *w->record_.OLSV;
    const RECORDLOOK layout = LookUpLayoutExact(lsv, foid, name);
    if (layout.NOTREAD())
        return LOADEDFORM{QString(), true,
                          TableNotReadText(QStringLiteral("layout.dbf"), lsv, layout.CAUSE, w->openingWatch_)};
    if (layout.FOUND()) {
        w->record_.LVIEWONLY = !WaitForRecordLock(lsv, QStringLiteral("Press Cancel to view/print but not edit"));
        w->loadedRecno_ = w->record_.LVIEWONLY ? 0 : lsv.RECNO();
        // A text that cannot be read (a memo text past the end of the memo
        // file, a pointer that is no block number, a read the disk refused)
        // is held as empty; the table logs it, and the loading tells it with
        // the layout's name, below. Any other field that cannot be read
        // leaves the record not read (the record could not be read from
        // the file, as the lock read it again): no window opens on it.
        QStringList textFields;
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
            textFields << SlotTextField(n);
        QList<LOADPROBLEM> unreadFields;
        QList<QPair<int, QString>> unreadTexts;
        bool textUnread = false;
        QString recordUnread;
        const LAYOUTFIELDS fields = LoadLayoutRecord(
            [&lsv, &unreadFields, &unreadTexts, &textUnread, &textFields, &recordUnread](const QString& field) {
                const ERRORCAPTURE capture;
                const QString before = lsv.LASTERROR();
                const FieldRead read = lsv.FIELDGET(field);
                const QVariant value = read.isRead() ? *read.read() : QVariant(QString());
                if (!read.isRead() && !textFields.contains(field) && recordUnread.isEmpty())
                    recordUnread = read.cause();
                const QString why = !read.isRead()               ? read.cause()
                                    : lsv.LASTERROR() != before ? lsv.LASTERROR()
                                                                : capture.CAUSE();
                if (why.isEmpty())
                    return value;
                textUnread = textUnread || textFields.contains(field);
                const int slot = SlotOfField(field);
                if (textFields.contains(field))
                    unreadTexts << qMakePair(slot, why);
                const QString whose = slot > 0 ? QStringLiteral("its field") : QStringLiteral("the field");
                const QString what =
                    QStringLiteral("%1 %2 cannot be read, so it reads as empty: %3").arg(whose, field, why);
                unreadFields << LOADPROBLEM{slot, what};
                return value;
            },
            w->model_);
        if (!recordUnread.isEmpty())
            return LOADEDFORM{QString(), true,
                              TableNotReadText(QStringLiteral("layout.dbf"), lsv, recordUnread, w->openingWatch_)};
        // A text that could not be read is held as empty but stays marked in
        // its slot: a save refuses while its object stands (bingo_save.cpp).
        for (const auto& [slot, why] : unreadTexts)
            w->model_.SLOTS.AT(slot).UNREAD = why;
        // A memo file whose bytes are no stored texts (garbled throughout, or
        // another file) reads as texts all the same: told once per opening.
        // A file cut back to its header or into it both shows such signs and
        // holds texts that cannot be read at all, whose read the table logged
        // already: its signs then go into the one message that tells those
        // texts, rather than into a second box and a second log entry.
        const QString layoutName = QStringLiteral("layout \"%1\" of format %2").arg(TrimBlanks(name), TrimBlanks(foid));
        QList<LOADPROBLEM> memoSigns;
        if (textUnread) {
            const QStringList signs = DbMemoFaults(lsv.FULLPATH(), lsv.RECNO(), textFields);
            // A check that could not read the file says so, and calls it
            // damaged only for signs it saw.
            const QString memoName = disk::NameOf(DbMemoPath(lsv.FULLPATH()));
            const QString unchecked = QStringLiteral("it could not be checked: ");
            if (signs.size() == 1 && signs.first().startsWith(unchecked))
                memoSigns << LOADPROBLEM{0, QStringLiteral("the memo file %1 could not be checked: %2")
                                                .arg(memoName, signs.first().mid(unchecked.size()))};
            else if (!signs.isEmpty())
                memoSigns << LOADPROBLEM{0, QStringLiteral("the memo file %1 is damaged: %2")
                                                .arg(memoName, signs.join(QStringLiteral("; ")))};
        } else {
            DbTellMemoFaults(lsv.FULLPATH(), lsv.RECNO(), textFields, layoutName);
        }
        // The model read each rich text already: the check takes what that
        // read gave rather than reading the text again.
        QHash<QString, RtfReadResult> richRead;
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
            const LAYOUTSLOTS::ENTRY& e = w->model_.SLOTS.AT(n);
            if (e.RICH)
                richRead.insert(e.TEXT, e.RICH->LASTREAD());
        }
        slotProblems = memoSigns + unreadFields;
        slotProblems += LayoutSlotProblems(fields, PictureFault, [&richRead](const QString& text) {
            const auto known = richRead.constFind(text);
            const RtfReadResult read = known != richRead.cend() ? *known : CHECKRICHTEXT(text);
            QString why = read.ok ? QString() : read.error.trimmed();
            if (why.endsWith(QLatin1Char('.')))
                why.chop(1);
            if (!why.isEmpty())
                why[0] = why[0].toLower();
            return why;
        });
        std::stable_sort(slotProblems.begin(), slotProblems.end(),
                         [](const LOADPROBLEM& a, const LOADPROBLEM& b) { return a.SLOT < b.SLOT; });
        // The controls pass by pass, as the kinds order them; the set in use
        // is bound before the first pass that needs it (the card grids). The
        // text fields wait for their texts while they are built: the preview
        // that ends the loading hides them and draws the texts from the
        // model, and they are handed their texts when they are next shown.
        std::optional<RichLayoutHold> building{std::in_place};
        bool setBound = false;
        auto bindSet = [&] {
            if (setBound)
                return;
            setBound = true;
            // A size that cannot be read (the record read whole above, so
            // hardly ever) keeps the layout from being written over, as a
            // SAMPLE layout is kept.
            if (LookUpSampleLayout(lsv).STATE != LOOKED::ABSENT)
                w->record_.LLOCK = true;
            w->GETSETS();
        };
        for (const BUILDPASS& pass : w->model_.SLOTS.LOADPASSES()) {
            if (pass.AFTERSET)
                bindSet();
            for (int n : pass.SLOTS) {
                if (WINDOW* c = w->BUILDCONTROL(n))
                    c->SHOW();
            }
        }
        bindSet();
        w->RESTACK();
        w->edit_.LCHANGE = false;
        w->FORMVIEW();
        building.reset();
    } else {
        w->FORMVIEW();
    }
    reportSheetAndSets();
    ReportLoadProblems(w, QStringLiteral("layout.dbf"),
                       QStringLiteral("layout \"%1\" of format %2").arg(TrimBlanks(name), TrimBlanks(foid)), slotProblems);
    return LOADEDFORM{foid, false, QString()};
}
