#include "shell/core/merge.h"

#include "platform/dbf/dbf.h"
#include "platform/dbf/testhook_p.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "shell/core/backup.h"

#include <chrono>
#include <optional>
#include <thread>

namespace {

struct KindInfo {
    QString user;          // "layout"
    QString delivered;     // "_layout"
    bool memo;
    QString key;           // unique key text
    bool userFirst;        // the user's record wins on an equal key

    // The merge's work table (with its memo file) and its index, one pair
    // per kind: two workstations that start at once may merge two kinds at
    // the same moment, and each kind's work files are touched only by a
    // merge that holds the user's table of that kind (HoldUserTable).
    QString work() const { return QStringLiteral("nu") + user; }
};

KindInfo Info(DeliveredKind kind)
{
    switch (kind) {
    case DeliveredKind::Layouts:
        return {QStringLiteral("layout"), QStringLiteral("_layout"), true, QStringLiteral("LODE+FOID"), true};
    case DeliveredKind::Formats:
        return {QStringLiteral("formats"), QStringLiteral("_formats"), false, QStringLiteral("FOID"), false};
    case DeliveredKind::Sets:
        break;
    }
    return {QStringLiteral("bsets"), QStringLiteral("_bsets"), true, QStringLiteral("SETN+SETC"), true};
}

QString Path(const QString& base, const QString& ext) { return DataFolder() + base + ext; }

DiskAnswer There(const QString& base, const QString& ext) { return FileThere(base + ext); }

// The existing file's real name (any letter case) or the expected one.
QString Existing(const QString& base, const QString& ext) { return ResolvePath(base + ext); }

// Both answers at once: yes when both are yes, no when either is no, else
// cannot tell (with the first cause).
DiskAnswer Both(const DiskAnswer& a, const DiskAnswer& b)
{
    if (a.isNo() || b.isNo())
        return DiskAnswer::no();
    if (a.unknown())
        return a;
    return b;
}

DiskAnswer Not(const DiskAnswer& a) { return a.unknown() ? a : DiskAnswer::of(a.isNo()); }

// The delivered pair is there whole: its table, and its memo file for a kind
// with memo fields.
DiskAnswer DeliveredThere(const KindInfo& k)
{
    const DiskAnswer table = There(k.delivered, QStringLiteral(".dbf"));
    if (!k.memo || !table.isYes())
        return table;
    return There(k.delivered, QStringLiteral(".dbt"));
}

DiskAnswer CanMerge(const KindInfo& k) { return Both(DeliveredThere(k), There(k.user, QStringLiteral(".dbf"))); }

DiskAnswer CanInstall(const KindInfo& k)
{
    return Both(DeliveredThere(k), Not(There(k.user, QStringLiteral(".dbf"))));
}

const QString kDriver = QStringLiteral("DBFNTX");

// Copies the user's files to .olf/.olt before anything of them is replaced;
// false with the cause in *why when a copy was not made (or it cannot be
// told whether the user's memo file is there to be copied).
bool BackUp(const KindInfo& k, QString* why)
{
    const DiskAnswer memo = k.memo ? There(k.user, QStringLiteral(".dbt")) : DiskAnswer::no();
    if (memo.unknown()) {
        *why = memo.why;
        return false;
    }
    // The two copies are one change (FILEGROUP): the earlier pair of copies
    // stays whole until both new ones are in place, never a new .olf beside
    // an old .olt or none.
    FILEGROUP group;
    // Named as the merge's, so that a start after a kill tells it as such
    // (SettleRestore); its points go to the engine's write hook, where the
    // crash tests stop a writer.
    group.WHOSE(MergeChangeName());
    group.WRITEPOINTS([](const char* point) { cvd::dbfcore::DbWriteHook()(point); });
    if (!group.STAGECOPY(Existing(k.user, QStringLiteral(".dbf")), Path(k.user, QStringLiteral(".olf")), why)
        || (memo.isYes()
            && !group.STAGECOPY(Existing(k.user, QStringLiteral(".dbt")), Path(k.user, QStringLiteral(".olt")), why))) {
        LogRetireFault(group.RETIREFAULT());
        return false;
    }
    const bool done = group.COMMIT(why);
    // A journal left unproven is logged whether the copies were made or not.
    LogRetireFault(group.RETIREFAULT());
    return done;
}

// A work file of one kind's merge, in the data folder.
QString WorkPath(const KindInfo& k, const QString& ext) { return Path(k.work(), ext); }

// Whether a merge of the kind left a work file (a merge killed before it
// removed them); cannot tell counts as one, to be looked at under the hold.
bool WorkFilesThere(const KindInfo& k)
{
    for (const QString& ext : {QStringLiteral(".dbf"), QStringLiteral(".dbt"), QStringLiteral(".ntx")})
        if (!There(k.work(), ext).isNo())
            return true;
    return false;
}

// The work files of one kind's merge (its table, memo file and index), with
// any replacement of the work table that a crash or a failing rename left
// unfinished followed first by the engine's opening, so that no journal of
// it is left for the next start. Its refusals are the engine's to tell.
// Called only under the hold of the kind's user table (or where that table
// is not there, so that no merge of the kind can be under way).
void EraseWorkFiles(const KindInfo& k)
{
    DbRecoverTable(WorkPath(k, QStringLiteral(".dbf")));
    // One that cannot be removed is removed at the next start.
    for (const QString& ext : {QStringLiteral(".dbf"), QStringLiteral(".dbt"), QStringLiteral(".ntx")})
        if (There(k.work(), ext).isYes())
            (void)FileErase(Existing(k.work(), ext));
}

// The one work table and index of earlier versions, which merged every kind
// through them: none of this version's merges uses them.
void EraseEarlierWorkFiles()
{
    DbRecoverTable(Path(QStringLiteral("nustru"), QStringLiteral(".dbf")));
    for (const char* name : {"nustru.dbf", "nustru.dbt", "lname.ntx"})
        if (FileThere(QString::fromLatin1(name)).isYes())
            (void)FileErase(ResolvePath(QString::fromLatin1(name)));
}

// The delivered and user tables of every kind with any replacement that a
// crash cut short finished first, so that the merge decides on whole pairs.
void FinishCutShortReplacements()
{
    // A merge of an earlier version killed before it removed its work files
    // left them.
    EraseEarlierWorkFiles();
    for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
        const KindInfo k = Info(kind);
        DbRecoverTable(Existing(k.user, QStringLiteral(".dbf")));
        DbRecoverTable(Existing(k.delivered, QStringLiteral(".dbf")));
    }
}

// Holds the user's table of the kind in exclusive use, so that no other
// workstation writes it while the merge reads it, builds the merged table
// and moves that into its place: a writer elsewhere either wrote before the
// hold (and its records are merged) or waits for the hold to go, as it
// waits for a set's delete (its opening refused for sharing is tried again
// for the engine's lock wait). An opening refused for sharing here is tried
// again for that wait too, told in the status bar; false with the cause in
// *why when the table stayed in use elsewhere past it, or could not be
// opened (the engine told that cause).
bool HoldUserTable(const KindInfo& k, std::optional<DBSERVER>& table, QString* why)
{
    const QString user = Existing(k.user, QStringLiteral(".dbf"));
    auto open = [&] {
        NETERR(false);
        table.reset();
        table.emplace(user, false);
        return table->USED() ? 1 : table->SHARINGREFUSED() ? 0 : -1;
    };
    int opened = open();
    if (opened == 0) {
        using clock = std::chrono::steady_clock;
        const auto until = clock::now() + std::chrono::milliseconds(DbLockWaitMs());
        const BUSYWAIT wait(QStringLiteral("Waiting for %1, in use at another workstation …").arg(user.mid(user.lastIndexOf(QLatin1Char('/')) + 1)));
        for (int pauseMs = 2; opened == 0 && clock::now() < until; pauseMs = std::min(pauseMs * 2, 50)) {
            std::this_thread::sleep_for(std::min<clock::duration>(std::chrono::milliseconds(pauseMs),
                                                                 std::max<clock::duration>(until - clock::now(), {})));
            opened = open();
        }
    }
    if (opened == 1)
        return true;
    *why = opened == 0 ? QStringLiteral("it stayed in use at another workstation past the wait (a window of it open "
                                        "there); the next start merges them")
                       : table->STATUS();
    table.reset();
    return false;
}

QString KindText(const KindInfo& k)
{
    return QStringLiteral("%1 (%2.dbf)").arg(k.user == QLatin1String("layout")    ? QStringLiteral("The delivered layouts")
                                             : k.user == QLatin1String("formats") ? QStringLiteral("The delivered formats")
                                                                                  : QStringLiteral("The delivered sets"),
                                             k.delivered);
}

// Tells one failure of the start-up merge through the central error handler
// (its box and RTERROR.LOG), and keeps its text.
void Tell(const QString& operation, const QString& file, const QString& text, QStringList* failures)
{
    ERRORINFO e;
    e.GENCODE = 24;   // a write error: a table was not replaced
    e.SUBSYSTEM = QStringLiteral("MERGE");
    e.SUBCODE = 1;
    e.OPERATION = operation;
    e.FUNCNAME = QStringLiteral("RunStartupMerge");
    e.FILENAME = file;
    e.DESCRIPTION = text;
    e.CANDEFAULT = true;
    e.WARNING = true;
    failures->append(text);
    RaiseError(e);
}

} // namespace

bool SetFilesQuestionNeeded()
{
    auto there = [](const char* name) { return FileThere(QString::fromLatin1(name)).isYes(); };
    return (there("formats.dbf") && there("_formats.dbf")) || (there("layout.dbf") && there("_layout.dbf"));
}

namespace {

// The merge of one kind, under the hold of the user's table from before its
// read to the end of the move (HoldUserTable): the engine's errors on the
// way are kept for the one message that says what became of the user's
// table. Once the table is held the delivery is looked at again: a start at
// another workstation that merged it meanwhile (its hold is what this one
// waited for) left it merged, and nothing is done.
bool MergeKind(const KindInfo& k, QString* why)
{
    const QString user = Existing(k.user, QStringLiteral(".dbf"));
    const ERRORCAPTURE capture;
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    // The cause of a step that failed: the error it raised, or, for a
    // refusal the engine raises no error for (an opening or a copy refused
    // for sharing), what that call itself said.
    auto causeOf = [&](const QString& own) { return !capture.CAUSE().isEmpty() ? capture.CAUSE() : own; };
    auto leftAsItWas = [&](const QString& cause) {
        QString c = cause;
        while (c.endsWith(QLatin1Char('.')))
            c.chop(1);
        if (c.trimmed().isEmpty())
            c = QStringLiteral("the table engine gave no cause");
        return fail(QStringLiteral("%1 were not merged into %2: %3. %2 was left as it was.").arg(KindText(k), user, c));
    };
    std::optional<DBSERVER> held;
    QString holdWhy;
    if (!HoldUserTable(k, held, &holdWhy))
        return leftAsItWas(causeOf(holdWhy));
    const DiskAnswer can = CanMerge(k);
    if (can.unknown())
        return fail(QStringLiteral("%1 were not merged into %2: %3. Nothing was changed.").arg(KindText(k), user, can.why));
    if (can.isNo()) {
        // Merged at another workstation while this one waited: the delivered
        // table went into the place of the user's.
        if (Not(DeliveredThere(k)).isYes())
            return true;
        return fail(QStringLiteral("%1 and %2 are not both there: nothing was merged.").arg(KindText(k), user));
    }
    // A merge of the kind killed earlier left its work files.
    EraseWorkFiles(k);
    const QString work = WorkPath(k, QStringLiteral(".dbf"));
    const QString index = WorkPath(k, QStringLiteral(".ntx"));
    const QString delivered = Existing(k.delivered, QStringLiteral(".dbf"));
    // Each step runs on a table object of its own, so that what a refusal
    // says is that call's own answer.
    QString stepWhy;
    auto step = [&](DBSERVER& t, bool ok) {
        if (!ok && stepWhy.isEmpty())
            stepWhy = t.USED() ? t.LASTERROR() : t.STATUS();
        return ok;
    };
    std::optional<DBSERVER> merging;
    auto leave = [&](bool result) {
        // The work files go while the user's table is still held.
        merging.reset();
        EraseWorkFiles(k);
        held.reset();
        return result;
    };
    bool copied = false;
    {
        DBSERVER source(delivered, false);
        copied = step(source, source.USED()) && step(source, source.COPYTO(work));
    }
    if (!copied)
        return leave(leftAsItWas(causeOf(stepWhy)));
    merging.emplace(work, false);
    // A source that cannot be read in full stops the merge before anything
    // is replaced: the user's table is never swapped for a partial one. The
    // user's records are read through the hold.
    auto appendUser = [&] { return step(*merging, merging->APPENDFROM(*held)); };
    auto appendDelivered = [&] { return step(*merging, merging->APPENDFROM(delivered)); };
    const bool filled = step(*merging, merging->USED()) && step(*merging, merging->ZAP())
        && (k.userFirst ? appendUser() && appendDelivered() : appendDelivered() && appendUser())
        && step(*merging, merging->CREATEINDEX(index, k.key, true)) && step(*merging, merging->SETINDEX(index));
    // The user's files are backed up, the merged records replace the
    // delivered pair, and that pair is moved into the place of the user's,
    // each step one replacement of the table engine. A crash leaves either
    // the user's old pair beside a delivery that the next start merges again
    // (to the same records, from the same old files, so the backups stay
    // the user's own) or the merged pair with the delivery gone; never a
    // table beside another table's memo file.
    QString backupWhy;
    const bool backedUp = filled && BackUp(k, &backupWhy);
    const bool written = backedUp && step(*merging, merging->COPYTO(delivered));
    merging.reset();
    if (!filled || (backedUp && !written))
        return leave(leftAsItWas(causeOf(stepWhy)));
    if (!backedUp)
        return leave(leftAsItWas(QStringLiteral("its copy (%1) was not made: %2")
                                     .arg(Path(k.user, k.memo ? QStringLiteral(".olf/.olt") : QStringLiteral(".olf")),
                                          backupWhy)));
    QString moveWhy;
    if (!DbMoveTable(delivered, *held, &moveWhy))
        return leave(fail(QStringLiteral("%1 were merged into the delivered table, but it did not take the place of %2: %3")
                              .arg(KindText(k), user, moveWhy.isEmpty() ? causeOf(QString()) : moveWhy)));
    return leave(true);
}

// The work files a merge of the kind left when it was killed after its
// move (the delivery is gone, so no merge of the kind follows to remove
// them): removed under the hold of the user's table, since a merge of the
// kind may be under way at another workstation, or at once where there is
// no user table to merge into. Kept off, they stay for the next start.
void EraseLeftWorkFiles(const KindInfo& k)
{
    const DiskAnswer user = There(k.user, QStringLiteral(".dbf"));
    if (user.isNo()) {
        EraseWorkFiles(k);
        return;
    }
    std::optional<DBSERVER> held;
    QString why;
    if (user.isYes() && HoldUserTable(k, held, &why))
        EraseWorkFiles(k);
}

} // namespace

bool MergeDeliveredTable(DeliveredKind kind, QString* why)
{
    return MergeKind(Info(kind), why);
}

bool InstallDeliveredTable(DeliveredKind kind, QString* why)
{
    const KindInfo k = Info(kind);
    const ERRORCAPTURE capture;
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const QString user = Path(k.user, QStringLiteral(".dbf"));
    // Two starts at once may both install: the move of the other holds the
    // delivered table (its move refused here for sharing, tried again for
    // the engine's lock wait), and once it is done the delivery is gone and
    // the user's table there: installed, and nothing is left to do here.
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(DbLockWaitMs());
    std::optional<BUSYWAIT> wait;
    for (int pauseMs = 2;; pauseMs = std::min(pauseMs * 2, 50)) {
        const DiskAnswer can = CanInstall(k);
        if (can.unknown())
            return fail(
                QStringLiteral("%1 were not installed as %2: %3. Nothing was changed.").arg(KindText(k), user, can.why));
        if (can.isNo()) {
            if (Both(Not(DeliveredThere(k)), There(k.user, QStringLiteral(".dbf"))).isYes())
                return true;
            return fail(
                QStringLiteral("%1 cannot be installed: it is not there whole, or %2 is there.").arg(KindText(k), user));
        }
        // A memo file left without its table is replaced by the delivered one.
        QString moveWhy;
        NETERR(false);
        if (DbMoveTable(Existing(k.delivered, QStringLiteral(".dbf")), user, &moveWhy))
            return true;
        if (!NETERR() || clock::now() >= until)
            return fail(QStringLiteral("%1 were not installed as %2: %3")
                            .arg(KindText(k), user, moveWhy.isEmpty() ? capture.CAUSE() : moveWhy));
        if (!wait)
            wait.emplace(QStringLiteral("Waiting for %1, in use at another workstation …").arg(k.delivered + ".dbf"));
        std::this_thread::sleep_for(std::min<clock::duration>(std::chrono::milliseconds(pauseMs),
                                                             std::max<clock::duration>(until - clock::now(), {})));
    }
}

StartupMergeResult RunStartupMerge(const SetFilesAsker& ask)
{
    StartupMergeResult result;
    FinishCutShortReplacements();
    QList<DeliveredKind> kept;   // kinds whose user table stays as it is, told
    if (SetFilesQuestionNeeded()) {
        const SetFilesAnswer answer = ask ? ask() : SetFilesAnswer::Closed;
        if (answer == SetFilesAnswer::Closed) {
            result.closed = true;
            return result;
        }
        if (answer == SetFilesAnswer::No) {
            // The user's tables give way to the delivered ones; a table is
            // erased only when a delivered replacement for it is there. A
            // table that cannot be looked at, or that stays, is told below
            // or here, and nothing of its kind is merged or installed.
            for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
                const KindInfo k = Info(kind);
                if (!Both(DeliveredThere(k), There(k.user, QStringLiteral(".dbf"))).isYes())
                    continue;
                const QString user = Existing(k.user, QStringLiteral(".dbf"));
                // The removal is proven by what the folder then shows.
                (void)FileErase(user);
                const DiskAnswer gone = Not(There(k.user, QStringLiteral(".dbf")));
                if (!gone.isYes()) {
                    kept.append(kind);
                    Tell(QStringLiteral("ERASE"), user,
                         gone.unknown()
                             ? QStringLiteral("%1 was to give way to %2, but it cannot be told whether it was "
                                              "removed: %3. Nothing was installed.")
                                   .arg(user, KindText(k), gone.why)
                             : QStringLiteral("%1 was to give way to %2, but it could not be removed. It was left as "
                                              "it was, and nothing was installed.")
                                   .arg(user, KindText(k)),
                         &result.failures);
                    continue;
                }
                // A memo file that stays has no table left to read it.
                if (k.memo && There(k.user, QStringLiteral(".dbt")).isYes())
                    (void)FileErase(Existing(k.user, QStringLiteral(".dbt")));
            }
        }
    }
    for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
        if (kept.contains(kind))
            continue;
        const KindInfo k = Info(kind);
        const DiskAnswer merge = CanMerge(k);
        const DiskAnswer install = merge.isNo() ? CanInstall(k) : DiskAnswer::no();
        QString why;
        if (merge.unknown() || install.unknown()) {
            Tell(QStringLiteral("MERGE"), Path(k.user, QStringLiteral(".dbf")),
                 QStringLiteral("%1 were neither merged nor installed: %2. Nothing was changed.")
                     .arg(KindText(k), merge.unknown() ? merge.why : install.why),
                 &result.failures);
        } else if (merge.isYes()) {
            if (!MergeDeliveredTable(kind, &why))
                Tell(QStringLiteral("MERGE"), Path(k.user, QStringLiteral(".dbf")), why, &result.failures);
        } else if (install.isYes()) {
            if (!InstallDeliveredTable(kind, &why))
                Tell(QStringLiteral("INSTALL"), Path(k.user, QStringLiteral(".dbf")), why, &result.failures);
        }
        if (!merge.isYes() && WorkFilesThere(k))
            EraseLeftWorkFiles(k);
    }
    return result;
}
