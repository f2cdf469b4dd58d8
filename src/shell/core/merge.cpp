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

// Puts temp.dbf (and temp.dbt) in the place of the user's files. The user's
// files are first copied to .olf/.olt; the table and its memo file are then
// renamed into place together, and when the second rename fails the first is
// undone from the .olf copy, so the user's pair never goes out of step.
bool SwapIn(const KindInfo& k)
{
    const QString userDbf = Existing(k.user, QStringLiteral(".dbf"));
    const QString userDbt = Exists(k.user, QStringLiteral(".dbt")) ? Existing(k.user, QStringLiteral(".dbt")) : QString();
    const QString tempDbf = Path(QStringLiteral("temp"), QStringLiteral(".dbf"));
    const QString tempDbt = Path(QStringLiteral("temp"), QStringLiteral(".dbt"));

    if (!FileCopyAtomic(userDbf, Path(k.user, QStringLiteral(".olf"))))
        return false;
    if (k.memo && !userDbt.isEmpty() && !FileCopyAtomic(userDbt, Path(k.user, QStringLiteral(".olt"))))
        return false;
    if (k.memo && !FileExists(tempDbt))
        return false;

    const QString targetDbf = Path(k.user, QStringLiteral(".dbf"));
    const QString targetDbt = Path(k.user, QStringLiteral(".dbt"));
    if (!FileRename(tempDbf, targetDbf))
        return false;
    if (userDbf != targetDbf)
        FileErase(userDbf);
    if (k.memo) {
        if (!FileRename(tempDbt, targetDbt)) {
            // Put the user's table back so that it matches its memo file.
            FileCopyAtomic(Path(k.user, QStringLiteral(".olf")), targetDbf);
            return false;
        }
        if (!userDbt.isEmpty() && userDbt != targetDbt)
            FileErase(userDbt);
    }
    FileErase(Existing(k.delivered, QStringLiteral(".dbf")));
    if (k.memo)
        FileErase(Existing(k.delivered, QStringLiteral(".dbt")));
    return true;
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
    bool swapped = false;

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
    if (filled && DBCOPY(Path(QStringLiteral("temp"), QStringLiteral(".dbf")))) {
        DBCLOSEALL();
        FileErase(nustru);
        if (k.memo)
            FileErase(Path(QStringLiteral("nustru"), QStringLiteral(".dbt")));
        swapped = SwapIn(k);
    }
    DBCLOSEALL();
    if (!filled) {
        FileErase(nustru);
        if (k.memo)
            FileErase(Path(QStringLiteral("nustru"), QStringLiteral(".dbt")));
    }
    if (FileExists(QStringLiteral("lname.ntx")))
        FileErase(ResolvePath(QStringLiteral("lname.ntx")));
    DBCLOSEALL();
    return swapped;
}

bool InstallDeliveredTable(DeliveredKind kind)
{
    const KindInfo k = Info(kind);
    if (!CanInstall(k))
        return false;
    if (k.memo && Exists(k.user, QStringLiteral(".dbt")))
        FileErase(Existing(k.user, QStringLiteral(".dbt")));
    if (!FileRename(Existing(k.delivered, QStringLiteral(".dbf")), Path(k.user, QStringLiteral(".dbf"))))
        return false;
    if (k.memo && !FileRename(Existing(k.delivered, QStringLiteral(".dbt")), Path(k.user, QStringLiteral(".dbt")))) {
        // Without its memo file the table is useless: give it back to the delivery.
        FileRename(Path(k.user, QStringLiteral(".dbf")), Path(k.delivered, QStringLiteral(".dbf")));
        return false;
    }
    return true;
}

bool RunStartupMerge(const SetFilesAsker& ask)
{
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
