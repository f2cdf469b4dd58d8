#include "shell/core/settings.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"

#include "tables/tables.h"

bool LPMFEDGE = false;
bool LRITEDGE = false;
bool LPSETSIZ = false;
bool LPJSPOOL = false;

namespace {

const QString kAlias = QStringLiteral("sysset");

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
    // it is back in place: until then it is the one whole table.
    auto restore = [&] {
        DBCLOSEAREA();
        if (FileCopyAtomic(oldsys, sysset))
            FileErase(oldsys);
        OpenSysSet();
        return false;
    };
    if (!DBCREATE(sysset, extended, QStringLiteral("DBFNTX"), true, kAlias))
        return restore();
    DBSELECTAREA(kAlias);
    DBGOTOP();
    if (!DBAPP(oldsys))
        return restore();
    FileErase(oldsys);
    return true;
}

} // namespace

QString SysNetPath() { return NetPath(); }

bool RunSettingsStep()
{
    const bool haveUser = FileExists(QStringLiteral("sysset.dbf"));
    const bool haveNew = FileExists(QStringLiteral("syssetnu.dbf"));
    if (haveUser && haveNew)
        FileErase(QStringLiteral("syssetnu.dbf"));
    else if (!haveUser && haveNew)
        FileRename(ResolvePath(QStringLiteral("syssetnu.dbf")), DataFile(QStringLiteral("sysset.dbf")));

    if (!OpenSysSet()) {
        LPMFEDGE = true;
        LRITEDGE = true;
        LPSETSIZ = false;
        LPJSPOOL = false;
        SetNetPath(QString());
        return false;
    }
    DBGOTOP();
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
    SetNetPath(FieldGetAlias(kAlias, QStringLiteral("NETPATH")).toString().trimmed());
    LPMFEDGE = FieldGetAlias(kAlias, QStringLiteral("LPMFEDGE")).toBool();
    LRITEDGE = FieldGetAlias(kAlias, QStringLiteral("LRITEDGE")).toBool();
    LPJSPOOL = FieldGetAlias(kAlias, QStringLiteral("LPJSPOOL")).toBool();
    LPSETSIZ = FieldGetAlias(kAlias, QStringLiteral("LPSETSIZ")).toBool();
    DBCLOSEALL();
    return true;
}

SettingsWrite WriteSysSettings()
{
    if (!OpenSysSet())
        return SettingsWrite::NotStored;
    SettingsWrite result = SettingsWrite::Stored;
    DBGOTOP();
    if (DBEOF()) {
        if (!DBAPPEND()) {
            DBCLOSEAREA();
            return SettingsWrite::NotStored;
        }
        result = SettingsWrite::Appended;
    }
    bool ok = FieldPutAlias(kAlias, QStringLiteral("LPMFEDGE"), LPMFEDGE);
    ok = FieldPutAlias(kAlias, QStringLiteral("LRITEDGE"), LRITEDGE) && ok;
    ok = FieldPutAlias(kAlias, QStringLiteral("LPJSPOOL"), LPJSPOOL) && ok;
    ok = FieldPutAlias(kAlias, QStringLiteral("LPSETSIZ"), LPSETSIZ) && ok;
    ok = DBCOMMIT() && ok;
    DBCLOSEAREA();
    return ok ? result : SettingsWrite::NotStored;
}
