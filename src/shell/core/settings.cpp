#include "shell/core/settings.h"

#include <optional>

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include "tables/tables.h"

#include <cerrno>
#include <cstring>
#include <optional>

bool LPMFEDGE = false;
bool LRITEDGE = false;
bool LPSETSIZ = false;
bool LPJSPOOL = false;

namespace {

const QString kAlias = QStringLiteral("sysset");

SettingsRead g_state = SettingsRead::Defaults;
QString g_notRead;

QString DataFile(const QString& name) { return DataFolder() + name; }

bool OpenSysSet()
{
    return DBUSEAREA(true, QStringLiteral("DBFNTX"), DataFile(QStringLiteral("sysset.dbf")), kAlias,
                     false, false);
}

bool HasField(const DBSTRUCTURE& s, const QString& name)
{
    for (const auto& row : s)
        if (row.NAME.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Rebuilds sysset.dbf with the extended structure, carrying its records over
// through oldsys.dbf. The old table is replaced only once its copy exists, and
// it is put back when the carried records could not be appended. On return
// sysset.dbf is open and current under the alias "sysset" (or nothing is open
// when even that failed).
bool RebuildWith(const DBSTRUCTURE& extended)
{
    const QString sysset = DataFile(QStringLiteral("sysset.dbf"));
    const QString oldsys = DataFile(QStringLiteral("oldsys.dbf"));
    DBCLOSEAREA();
    if (!FileCopyAtomic(sysset, oldsys)) {
        // Without a copy the rebuilt table would start empty: keep the old one.
        OpenSysSet();
        return false;
    }
    // Any failure from here on puts the copy back. The copy is erased only once
    // it is back in place: until then it is the one whole table. A copy whose
    // removal fails stays, and the next rebuild's copy replaces it.
    auto restore = [&] {
        DBCLOSEAREA();
        if (FileCopyAtomic(oldsys, sysset))
            (void)FileErase(oldsys);
        OpenSysSet();
        return false;
    };
    if (!DBCREATE(sysset, extended, QStringLiteral("DBFNTX"), true, kAlias))
        return restore();
    DBSELECTAREA(kAlias);
    DBGOTOP();
    if (!DBAPP(oldsys))
        return restore();
    (void)FileErase(oldsys);
    return true;
}

} // namespace

QString SysNetPath() { return NetPath(); }

SettingsRead SettingsState() { return g_state; }
QString SettingsNotReadText() { return g_state == SettingsRead::NotRead ? g_notRead : QString(); }

bool RunSettingsStep(SettingsStepOutcome* outcome)
{
    SettingsStepOutcome local;
    SettingsStepOutcome& out = outcome ? *outcome : local;
    out = SettingsStepOutcome();
    // A table that cannot be looked at is neither replaced nor taken for
    // absent: the delivered one is then left where it is, and that is told.
    const DiskAnswer haveUser = FileThere(QStringLiteral("sysset.dbf"));
    const DiskAnswer haveNew = FileThere(QStringLiteral("syssetnu.dbf"));
    auto tell = [&out](SettingsDelivered what, const QString& file, const QString& text) {
        out.DELIVERED = what;
        out.TOLD = text;
        ERRORINFO e;
        e.GENCODE = 21;   // an open error: the table could not be looked at or moved
        e.SUBSYSTEM = QStringLiteral("SETTINGS");
        e.SUBCODE = 1;
        e.OPERATION = QStringLiteral("INSTALL");
        e.FUNCNAME = QStringLiteral("RunSettingsStep");
        e.FILENAME = DataFile(file);
        e.DESCRIPTION = text;
        e.CANDEFAULT = true;
        e.WARNING = true;
        RaiseError(e);
    };
    if (haveUser.unknown() || haveNew.unknown()) {
        tell(SettingsDelivered::NotDone, haveUser.unknown() ? QStringLiteral("sysset.dbf") : QStringLiteral("syssetnu.dbf"),
             QStringLiteral("The delivered settings (syssetnu.dbf) were neither installed nor discarded: %1. "
                            "sysset.dbf and syssetnu.dbf were left as they are.")
                 .arg(haveUser.unknown() ? haveUser.why : haveNew.why));
    } else if (haveUser.isYes() && haveNew.isYes()) {
        // The user's settings stay; the delivered ones go. A removal reported
        // failed is proven by what the folder then shows; one not done is
        // told (the next start tries again).
        out.DELIVERED = SettingsDelivered::Done;
        if (const DiskAnswer erased = FileErase(QStringLiteral("syssetnu.dbf")); !erased.isYes()) {
            const QString cause = erased.error ? disk::CauseOf(erased.error) : erased.why;
            const DiskAnswer left = FileThere(QStringLiteral("syssetnu.dbf"));
            if (left.isYes())
                tell(SettingsDelivered::NotDone, QStringLiteral("syssetnu.dbf"),
                     QStringLiteral("The delivered settings syssetnu.dbf could not be removed: %1. sysset.dbf, the "
                                    "settings in use, was left as it is.")
                         .arg(cause));
            else if (left.unknown())
                tell(SettingsDelivered::CannotTell, QStringLiteral("syssetnu.dbf"),
                     QStringLiteral("The delivered settings syssetnu.dbf were to be removed, but whether they were "
                                    "cannot be told: %1 (%2). sysset.dbf, the settings in use, was left as it is.")
                         .arg(cause, left.why));
        }
    } else if (haveUser.isNo() && haveNew.isYes()) {
        out.DELIVERED = SettingsDelivered::Done;
        if (const DiskAnswer renamed =
                FileRename(ResolvePath(QStringLiteral("syssetnu.dbf")), DataFile(QStringLiteral("sysset.dbf")));
            !renamed.isYes()) {
            const QString cause = renamed.error ? disk::CauseOf(renamed.error) : renamed.why;
            // A rename reported failed may have been carried out: the folder
            // tells which.
            const DiskAnswer moved = FileThere(QStringLiteral("sysset.dbf"));
            if (moved.isNo())
                tell(SettingsDelivered::NotDone, QStringLiteral("syssetnu.dbf"),
                     QStringLiteral("The delivered settings syssetnu.dbf could not be installed as sysset.dbf: %1. "
                                    "The settings of a new data folder are used.")
                         .arg(cause));
            else if (moved.unknown())
                tell(SettingsDelivered::CannotTell, QStringLiteral("syssetnu.dbf"),
                     QStringLiteral("The delivered settings syssetnu.dbf were to be installed as sysset.dbf, but "
                                    "whether they were cannot be told: %1. The settings of a new data folder are "
                                    "used.")
                         .arg(moved.why));
        }
    }

    auto defaults = [] {
        LPMFEDGE = true;
        LRITEDGE = true;
        LPSETSIZ = false;
        LPJSPOOL = false;
        SetNetPath(QString());
        return false;
    };
    // A table that is there but cannot be read is told as not read, with
    // the file and the cause, never taken for a new data folder.
    auto notRead = [&](const QString& cause) {
        DBCLOSEALL();
        g_state = SettingsRead::NotRead;
        g_notRead = TextWithCause(QStringLiteral("The settings sysset.dbf could not be read, so the settings of a new "
                                                 "data folder apply until the program ends and the layouts are read "
                                                 "from the data folder; sysset.dbf is left as it is."),
                                  cause);
        ERRORINFO e;
        e.GENCODE = 21;   // an open error: the table could not be read
        e.SUBSYSTEM = QStringLiteral("SETTINGS");
        e.SUBCODE = 2;
        e.OPERATION = QStringLiteral("READ");
        e.FUNCNAME = QStringLiteral("RunSettingsStep");
        e.FILENAME = DataFile(QStringLiteral("sysset.dbf"));
        e.DESCRIPTION = g_notRead;
        e.CANDEFAULT = true;
        e.WARNING = true;
        RaiseError(e);
        return defaults();
    };
    g_state = SettingsRead::Defaults;
    g_notRead.clear();
    bool opened = false;
    QString unread;
    QList<ERRORINFO> raised;
    // A table that is missing is told by the engine's own box, as any
    // missing table is ("ERROR", with Retry, Ignore and Abort): its Retry
    // opens the table again, so that one put in place meanwhile is read, and
    // its Abort ends the program. One that is there (or whether it is cannot
    // be told) is opened with the engine's report of an opening or a read
    // that failed kept for the one message below; what it raised about a
    // table it did read is raised again once the capture ends.
    auto openSettings = [&](bool missing) {
        std::optional<ERRORCAPTURE> capture;
        if (!missing)
            capture.emplace();
        NETERR(false);
        opened = OpenSysSet();
        // A table found at a Retry is read as any other.
        if (!capture)
            capture.emplace();
        unread.clear();
        if (opened) {
            // Told by this read's own answers: the move refused (the count
            // not read), or the record it stands on not read.
            DBSERVER* area = DbCurrentArea();
            if (!DBGOTOP())
                unread = area && !area->LASTERROR().isEmpty() ? area->LASTERROR()
                                                              : QStringLiteral("sysset.dbf cannot be read");
            else if (area && !area->ISEOF())
                if (const FieldRead first = area->FIELDGET(1); !first.isRead())
                    unread = first.cause();
        } else if (NETERR()) {
            unread = QStringLiteral("sysset.dbf is in use by another workstation");
        } else {
            unread = capture->CAUSE().isEmpty() ? QStringLiteral("sysset.dbf cannot be opened") : capture->CAUSE();
        }
        raised = capture->ERRORS();
    };
    const DiskAnswer present = FileThere(QStringLiteral("sysset.dbf"));
    openSettings(present.isNo());
    // One removed as it was opened is missing: told as one.
    if (!opened && !present.isNo() && FileThere(QStringLiteral("sysset.dbf")).isNo())
        openSettings(true);
    if (!opened) {
        const DiskAnswer there = FileThere(QStringLiteral("sysset.dbf"));
        if (there.isNo())
            return defaults();
        return notRead(there.unknown() ? there.why : unread);
    }
    if (!unread.isEmpty())
        return notRead(unread);
    for (const ERRORINFO& e : raised)
        RaiseError(e);
    DBSTRUCTURE structure = DBSTRUCT();

    const DBSTRUCTROW added[] = {
        {QStringLiteral("LPSETSIZ"), QLatin1Char('L'), 1, 0},
        {QStringLiteral("NETPATH"), QLatin1Char('C'), 80, 0},
        {QStringLiteral("LPJSPOOL"), QLatin1Char('L'), 1, 0},
    };
    for (const auto& row : added) {
        if (HasField(structure, row.NAME))
            continue;
        DBSTRUCTURE extended = structure;
        extended.append(row);
        if (!RebuildWith(extended))
            break;
        structure = extended;
    }

    // After a rebuild the carried record is current (the last one appended).
    // A field that cannot be read leaves the settings not read. A field
    // added above that the table still lacks (its copy could not be made)
    // holds its default.
    auto addedField = [&](const QString& name, FieldRead absent) {
        return HasField(structure, name) ? FieldGetAlias(kAlias, name) : absent;
    };
    const FieldRead netpath = addedField(QStringLiteral("NETPATH"), FieldRead(QString()));
    const FieldRead mfedge = FieldGetAlias(kAlias, QStringLiteral("LPMFEDGE"));
    const FieldRead ritedge = FieldGetAlias(kAlias, QStringLiteral("LRITEDGE"));
    const FieldRead jspool = addedField(QStringLiteral("LPJSPOOL"), FieldRead(false));
    const FieldRead setsiz = addedField(QStringLiteral("LPSETSIZ"), FieldRead(false));
    for (const FieldRead* f : {&netpath, &mfedge, &ritedge, &jspool, &setsiz})
        if (!f->isRead())
            return notRead(f->cause());
    SetNetPath(netpath.text()->trimmed());
    LPMFEDGE = *mfedge.logical();
    LRITEDGE = *ritedge.logical();
    LPJSPOOL = *jspool.logical();
    LPSETSIZ = *setsiz.logical();
    DBCLOSEALL();
    g_state = SettingsRead::Read;
    return true;
}

SettingsWrite WriteSysSettings()
{
    if (!OpenSysSet())
        return SettingsWrite::NotStored;
    DBGOTOP();
    const bool append = DBEOF();
    if (append && !DBAPPEND()) {
        DBCLOSEAREA();
        return SettingsWrite::NotStored;
    }
    const QString names[] = {QStringLiteral("LPMFEDGE"), QStringLiteral("LRITEDGE"), QStringLiteral("LPJSPOOL"),
                             QStringLiteral("LPSETSIZ")};
    const bool values[] = {LPMFEDGE, LRITEDGE, LPJSPOOL, LPSETSIZ};
    // The values held before, for putting them back should the write fail;
    // one that could not be read cannot be put back.
    std::optional<QVariant> old[4];
    for (int i = 0; i < 4; ++i)
        if (const FieldRead read = FieldGetAlias(kAlias, names[i]); read.isRead())
            old[i] = *read.read();
    bool ok = true;
    for (int i = 0; i < 4; ++i)
        ok = FieldPutAlias(kAlias, names[i], values[i]) && ok;
    ok = DBCOMMIT() && ok;
    if (ok) {
        DBCLOSEAREA();
        return append ? SettingsWrite::Appended : SettingsWrite::Stored;
    }
    // A write or flush that failed may still have left the new values in the
    // file: they are put back (the old values, or the appended record
    // deleted) and flushed, so that "not stored" is true of the disk. When
    // even that cannot be flushed, the file may hold either.
    bool back = true;
    if (append) {
        back = DBDELETE();
    } else {
        for (int i = 0; i < 4; ++i)
            back = old[i] && FieldPutAlias(kAlias, names[i], *old[i]) && back;
    }
    back = DBCOMMIT() && back;
    DBCLOSEAREA();
    return back ? SettingsWrite::NotStored : SettingsWrite::NotProven;
}
