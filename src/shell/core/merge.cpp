#include "shell/core/merge.h"

#include "platform/dbf/dbf.h"
#include "platform/dbf/testhook_p.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "shell/core/backup.h"

namespace {

struct KindInfo {
    QString user;          // "layout"
    QString delivered;     // "_layout"
    bool memo;
    QString key;           // unique key text
    bool userFirst;        // the user's record wins on an equal key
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

// The merge's work table nustru.dbf (with its memo file) and lname.ntx, with
// any replacement of nustru.dbf that a crash or a failing rename left
// unfinished followed first by the engine's opening, so that no journal of
// it is left for the next start. Its refusals are the engine's to tell.
void EraseWorkFiles()
{
    const QString nustru = Path(QStringLiteral("nustru"), QStringLiteral(".dbf"));
    DbRecoverTable(nustru);
    // One that cannot be removed is removed at the next start.
    for (const char* name : {"nustru.dbf", "nustru.dbt", "lname.ntx"})
        if (FileThere(QString::fromLatin1(name)).isYes())
            (void)FileErase(ResolvePath(QString::fromLatin1(name)));
}

// The delivered and user tables of every kind with any replacement that a
// crash cut short finished first, so that the merge decides on whole pairs;
// the work files of a merge killed earlier removed.
void FinishCutShortReplacements()
{
    // A merge killed before it removed its work files left them.
    EraseWorkFiles();
    for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
        const KindInfo k = Info(kind);
        DbRecoverTable(Existing(k.user, QStringLiteral(".dbf")));
        DbRecoverTable(Existing(k.delivered, QStringLiteral(".dbf")));
    }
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

// The merge of one kind without the removal of its work files (which tells
// its own refusals): the engine's errors on the way are kept for the one
// message that says what became of the user's table.
bool MergeKind(const KindInfo& k, QString* why)
{
    const QString user = Existing(k.user, QStringLiteral(".dbf"));
    const ERRORCAPTURE capture;
    auto fail = [&](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    auto leftAsItWas = [&](const QString& cause) {
        QString c = cause.isEmpty() ? capture.CAUSE() : cause;
        while (c.endsWith(QLatin1Char('.')))
            c.chop(1);
        return fail(QStringLiteral("%1 were not merged into %2: %3. %2 was left as it was.").arg(KindText(k), user, c));
    };
    const DiskAnswer can = CanMerge(k);
    if (can.unknown())
        return fail(QStringLiteral("%1 were not merged into %2: %3. Nothing was changed.").arg(KindText(k), user, can.why));
    if (can.isNo())
        return fail(QStringLiteral("%1 and %2 are not both there: nothing was merged.").arg(KindText(k), user));
    const QString nustru = Path(QStringLiteral("nustru"), QStringLiteral(".dbf"));
    const QString delivered = Existing(k.delivered, QStringLiteral(".dbf"));

    if (!DBUSEAREA(true, kDriver, delivered, QString(), false) || !DBCOPY(nustru)) {
        DBCLOSEALL();
        return leftAsItWas(QString());
    }
    DBCLOSEALL();
    if (!DBUSEAREA(true, kDriver, nustru, QStringLiteral("nustru"), false)) {
        DBCLOSEALL();
        return leftAsItWas(QString());
    }
    // A source that cannot be read in full stops the merge before anything
    // is replaced: the user's table is never swapped for a partial one.
    const bool filled = DBZAP() && DBAPP(k.userFirst ? user : delivered) && DBAPP(k.userFirst ? delivered : user)
        && DBCREATEINDEX(Path(QStringLiteral("lname"), QStringLiteral(".ntx")), k.key, true)
        && DBSETINDEX(QStringLiteral("lname"));
    // The user's files are backed up, the merged records replace the
    // delivered pair, and that pair is moved into the place of the user's,
    // each step one replacement of the table engine. A crash leaves either
    // the user's old pair beside a delivery that the next start merges again
    // (to the same records, from the same old files, so the backups stay
    // the user's own) or the merged pair with the delivery gone; never a
    // table beside another table's memo file.
    QString backupWhy;
    const bool backedUp = filled && BackUp(k, &backupWhy);
    const bool written = backedUp && DBCOPY(delivered);
    DBCLOSEALL();
    if (!filled)
        return leftAsItWas(QString());
    if (!backedUp)
        return leftAsItWas(QStringLiteral("its copy (%1) was not made: %2")
                               .arg(Path(k.user, k.memo ? QStringLiteral(".olf/.olt") : QStringLiteral(".olf")), backupWhy));
    if (!written)
        return leftAsItWas(QString());
    QString moveWhy;
    if (!DbMoveTable(delivered, user, &moveWhy))
        return fail(QStringLiteral("%1 were merged into the delivered table, but it did not take the place of %2: %3")
                        .arg(KindText(k), user, moveWhy.isEmpty() ? capture.CAUSE() : moveWhy));
    return true;
}

} // namespace

bool MergeDeliveredTable(DeliveredKind kind, QString* why)
{
    const KindInfo k = Info(kind);
    const bool merged = MergeKind(k, why);
    EraseWorkFiles();
    return merged;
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
    const DiskAnswer can = CanInstall(k);
    if (can.unknown())
        return fail(QStringLiteral("%1 were not installed as %2: %3. Nothing was changed.").arg(KindText(k), user, can.why));
    if (can.isNo())
        return fail(QStringLiteral("%1 cannot be installed: it is not there whole, or %2 is there.").arg(KindText(k), user));
    // A memo file left without its table is replaced by the delivered one.
    QString moveWhy;
    if (!DbMoveTable(Existing(k.delivered, QStringLiteral(".dbf")), user, &moveWhy))
        return fail(QStringLiteral("%1 were not installed as %2: %3")
                        .arg(KindText(k), user, moveWhy.isEmpty() ? capture.CAUSE() : moveWhy));
    return true;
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
    }
    return result;
}
