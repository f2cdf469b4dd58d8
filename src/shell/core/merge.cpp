#include "shell/core/merge.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"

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

bool Exists(const QString& base, const QString& ext) { return FileExists(base + ext); }

// The existing file's real name (any letter case) or the expected one.
QString Existing(const QString& base, const QString& ext) { return ResolvePath(base + ext); }

bool DeliveredPresent(const KindInfo& k)
{
    return Exists(k.delivered, QStringLiteral(".dbf")) && (!k.memo || Exists(k.delivered, QStringLiteral(".dbt")));
}

bool CanMerge(const KindInfo& k) { return DeliveredPresent(k) && Exists(k.user, QStringLiteral(".dbf")); }

bool CanInstall(const KindInfo& k) { return DeliveredPresent(k) && !Exists(k.user, QStringLiteral(".dbf")); }

const QString kDriver = QStringLiteral("DBFNTX");

// Copies the user's files to .olf/.olt before anything of them is replaced.
bool BackUp(const KindInfo& k)
{
    if (!FileCopyAtomic(Existing(k.user, QStringLiteral(".dbf")), Path(k.user, QStringLiteral(".olf"))))
        return false;
    return !k.memo || !Exists(k.user, QStringLiteral(".dbt"))
           || FileCopyAtomic(Existing(k.user, QStringLiteral(".dbt")), Path(k.user, QStringLiteral(".olt")));
}

// The delivered and user tables of every kind with any replacement that a
// crash cut short finished first, so that the merge decides on whole pairs.
void FinishCutShortReplacements()
{
    for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
        const KindInfo k = Info(kind);
        DbRecoverTable(Existing(k.user, QStringLiteral(".dbf")));
        DbRecoverTable(Existing(k.delivered, QStringLiteral(".dbf")));
    }
}

} // namespace

bool SetFilesQuestionNeeded()
{
    return (FileExists(QStringLiteral("formats.dbf")) && FileExists(QStringLiteral("_formats.dbf")))
        || (FileExists(QStringLiteral("layout.dbf")) && FileExists(QStringLiteral("_layout.dbf")));
}

bool MergeDeliveredTable(DeliveredKind kind)
{
    const KindInfo k = Info(kind);
    if (!CanMerge(k))
        return false;
    const QString nustru = Path(QStringLiteral("nustru"), QStringLiteral(".dbf"));
    const QString delivered = Existing(k.delivered, QStringLiteral(".dbf"));
    const QString user = Existing(k.user, QStringLiteral(".dbf"));

    if (!DBUSEAREA(true, kDriver, delivered, QString(), false)) {
        DBCLOSEALL();
        return false;
    }
    if (!DBCOPY(nustru)) {
        DBCLOSEALL();
        return false;
    }
    DBCLOSEALL();
    if (!DBUSEAREA(true, kDriver, nustru, QStringLiteral("nustru"), false)) {
        DBCLOSEALL();
        return false;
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
    const bool written = filled && BackUp(k) && DBCOPY(delivered);
    DBCLOSEALL();
    FileErase(nustru);
    if (k.memo)
        FileErase(Path(QStringLiteral("nustru"), QStringLiteral(".dbt")));
    if (FileExists(QStringLiteral("lname.ntx")))
        FileErase(ResolvePath(QStringLiteral("lname.ntx")));
    return written && DbMoveTable(delivered, user);
}

bool InstallDeliveredTable(DeliveredKind kind)
{
    const KindInfo k = Info(kind);
    if (!CanInstall(k))
        return false;
    // A memo file left without its table is replaced by the delivered one.
    return DbMoveTable(Existing(k.delivered, QStringLiteral(".dbf")), Path(k.user, QStringLiteral(".dbf")));
}

bool RunStartupMerge(const SetFilesAsker& ask)
{
    FinishCutShortReplacements();
    if (SetFilesQuestionNeeded()) {
        const SetFilesAnswer answer = ask ? ask() : SetFilesAnswer::Closed;
        if (answer == SetFilesAnswer::Closed)
            return false;
        if (answer == SetFilesAnswer::No) {
            // The user's tables give way to the delivered ones; a table is
            // erased only when a delivered replacement for it is there.
            for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
                const KindInfo k = Info(kind);
                if (!DeliveredPresent(k))
                    continue;
                if (Exists(k.user, QStringLiteral(".dbf")))
                    FileErase(Existing(k.user, QStringLiteral(".dbf")));
                if (k.memo && Exists(k.user, QStringLiteral(".dbt")))
                    FileErase(Existing(k.user, QStringLiteral(".dbt")));
            }
        }
    }
    for (DeliveredKind kind : {DeliveredKind::Layouts, DeliveredKind::Formats, DeliveredKind::Sets}) {
        if (CanMerge(Info(kind)))
            MergeDeliveredTable(kind);
        else
            InstallDeliveredTable(kind);
    }
    return true;
}
