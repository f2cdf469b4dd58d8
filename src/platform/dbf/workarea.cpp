// Work areas: a process-wide list of open tables with aliases and a current area.
#include "platform/dbf/dbf.h"

#include "platform/dbf/dbfcore.h"


#include <algorithm>
#include <memory>
#include <vector>

namespace {

// An open table under its alias; the area owns its server through the unique_ptr.
struct Area {
    QString alias;
    std::unique_ptr<DBSERVER> server;
};

// current indexes list, with -1 for no selected area; every reader checks it against the list's
// size before indexing.
struct Areas {
    std::vector<Area> list;
    int current = -1;
};

// One function-local static, so all work areas are shared by the whole process and built on first
// use.
Areas& areas()
{
    static Areas a;
    return a;
}

// Compares the trimmed alias with each stored one ignoring case, so " orders" finds "ORDERS";
// returns the first match's index, or -1 when none matches.
int findArea(const QString& alias)
{
    const QString a = alias.trimmed();
    auto& l = areas().list;
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i].alias.compare(a, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Keeps what follows the last '/' or '\', cuts it at its first dot and upper-cases it:
// "data\orders.v1.dbf" has cut 4, base "orders.v1.dbf", dot 6, giving "ORDERS". With no separator
// both searches give -1 and cut + 1 is 0, so the whole name is kept.
QString aliasFromPath(const QString& path)
{
    QString base = path;
    const int cut = int(std::max(base.lastIndexOf(QLatin1Char('/')), base.lastIndexOf(QLatin1Char('\\'))));
    base = base.mid(cut + 1);
    const int dot = int(base.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        base = base.left(dot);
    return base.toUpper();
}

DBSERVER* current()
{
    Areas& a = areas();
    if (a.current < 0 || a.current >= int(a.list.size()))
        return nullptr;
    return a.list[size_t(a.current)].server.get();
}

DBSERVER* byAlias(const QString& alias)
{
    const int i = findArea(alias);
    return i < 0 ? nullptr : areas().list[size_t(i)].server.get();
}

// Removes the selected area and then leaves none selected, even when other areas stay open.
// Erasing shifts the later areas down by one, so indexes taken before the call no longer match.
void closeCurrent()
{
    Areas& a = areas();
    if (a.current < 0 || a.current >= int(a.list.size()))
        return;
    // Moved out and erased before CLOSE runs, so the list no longer holds the area while its table
    // closes; the server is destroyed when this function returns.
    std::unique_ptr<DBSERVER> server = std::move(a.list[size_t(a.current)].server);
    a.list.erase(a.list.begin() + a.current);
    a.current = -1;
    if (server)
        server->CLOSE();
}

} // namespace

// With newArea false the selected area is closed first, and stays closed even if the open below
// fails. A blank alias falls back to the file's base name; a given one is trimmed and upper-cased.
// A name already in use raises error 1005 and nothing is opened. Only a server that reports USED
// is appended, and it becomes the current area.
bool DBUSEAREA(bool newArea, const QString& driver, const QString& path, const QString& alias,
               std::optional<bool> shared, bool readOnly)
{
    const ERRORFRAME frame(QStringLiteral("DBUSEAREA"),
                           {ErrorArg(newArea), driver, path, alias,
                            shared.has_value() ? ErrorArg(*shared) : QStringLiteral("NIL"), ErrorArg(readOnly)});
    if (!newArea)
        closeCurrent();
    const QString name = alias.trimmed().isEmpty() ? aliasFromPath(path) : alias.trimmed().toUpper();
    if (findArea(name) >= 0) {
        cvd::dbfcore::raise(cvd::dbfcore::EG_OPEN, 1005, QStringLiteral("OPEN"), QStringLiteral("DBUSEAREA"), path,
                            QStringLiteral("The alias %1 is already in use").arg(name));
        return false;
    }
    auto server = std::make_unique<DBSERVER>(path, shared, readOnly, driver);
    if (!server->USED())
        return false;
    Areas& a = areas();
    a.list.push_back(Area{name, std::move(server)});
    a.current = int(a.list.size()) - 1;
    return true;
}

// A failed CREATE raises error 1004 with the reason it wrote, unless NETERR() is true, and returns
// false either way. With openNew the file is opened in a new area under alias, with DBUSEAREA's
// defaults for shared and readOnly.
bool DBCREATE(const QString& path, const DBSTRUCTURE& structure, const QString& driver, bool openNew,
              const QString& alias)
{
    const ERRORFRAME frame(QStringLiteral("DBCREATE"), {path, driver, ErrorArg(openNew), alias});
    QString error;
    if (!DBSERVER::CREATE(path, structure, &error)) {
        if (!NETERR())
            cvd::dbfcore::raise(cvd::dbfcore::EG_CREATE, 1004, QStringLiteral("CREATE"), QStringLiteral("DBCREATE"),
                                path, error);
        return false;
    }
    if (openNew)
        return DBUSEAREA(true, driver, path, alias);
    return true;
}

DBSTRUCTURE DBSTRUCT()
{
    DBSERVER* s = current();
    return s ? s->DBSTRUCT() : DBSTRUCTURE();
}

bool DBGOTOP()
{
    DBSERVER* s = current();
    return s && s->GOTOP();
}

bool DBGOBOTTOM()
{
    DBSERVER* s = current();
    return s && s->GOBOTTOM();
}

bool DBSKIP(int n)
{
    DBSERVER* s = current();
    return s && s->SKIP(n);
}

// An unknown alias returns false and leaves the current area as it was.
bool DBSELECTAREA(const QString& alias)
{
    const int i = findArea(alias);
    if (i < 0)
        return false;
    areas().current = i;
    return true;
}

QString ALIAS()
{
    Areas& a = areas();
    if (a.current < 0 || a.current >= int(a.list.size()))
        return QString();
    return a.list[size_t(a.current)].alias;
}

bool DBCLOSEAREA()
{
    if (!current())
        return false;
    closeCurrent();
    return true;
}

void DBCLOSEALL()
{
    // Taken out of the list first: closing may raise an error whose handler
    // closes all tables again.
    std::vector<Area> list;
    list.swap(areas().list);
    areas().current = -1;
    for (Area& a : list)
        if (a.server)
            a.server->CLOSE();
}

bool DBCOPY(const QString& path)
{
    DBSERVER* s = current();
    return s && s->COPYTO(path);
}

bool DBAPP(const QString& path)
{
    DBSERVER* s = current();
    return s && s->APPENDFROM(path);
}

bool DBZAP()
{
    DBSERVER* s = current();
    return s && s->ZAP();
}

bool DBPACK()
{
    DBSERVER* s = current();
    return s && s->PACK();
}

bool DBCREATEINDEX(const QString& name, const QString& keyText, bool unique)
{
    DBSERVER* s = current();
    return s && s->CREATEINDEX(name, keyText, unique);
}

bool DBSETINDEX(const QString& name)
{
    DBSERVER* s = current();
    return s && s->SETINDEX(name);
}

bool DBCLEARINDEX()
{
    DBSERVER* s = current();
    return s && s->CLEARINDEX();
}

bool DBAPPEND()
{
    DBSERVER* s = current();
    return s && s->APPEND();
}

bool DBDELETE()
{
    DBSERVER* s = current();
    return s && s->DELETE();
}

bool DBCOMMIT()
{
    DBSERVER* s = current();
    return s && s->COMMIT();
}

bool DBRLOCK()
{
    DBSERVER* s = current();
    return s && s->RLOCK();
}

// True when no area is selected, so a loop that runs until DBEOF() ends at once.
bool DBEOF()
{
    DBSERVER* s = current();
    return !s || s->ISEOF();
}

int DBRECNO()
{
    DBSERVER* s = current();
    return s ? s->RECNO() : 0;
}

int DBRECCOUNT()
{
    DBSERVER* s = current();
    return s ? s->RECCOUNT() : 0;
}

FieldRead FieldGet(const QString& field)
{
    DBSERVER* s = current();
    return s ? s->FIELDGET(field) : FieldRead::notRead(QStringLiteral("no table is open in the work area"));
}

bool FieldPut(const QString& field, const QVariant& value)
{
    DBSERVER* s = current();
    return s && s->FIELDPUT(field, value);
}

// Reads through the named area without changing which area is current.
FieldRead FieldGetAlias(const QString& alias, const QString& field)
{
    DBSERVER* s = byAlias(alias);
    return s ? s->FIELDGET(field) : FieldRead::notRead(QStringLiteral("no table is open in the work area"));
}

bool FieldPutAlias(const QString& alias, const QString& field, const QVariant& value)
{
    DBSERVER* s = byAlias(alias);
    return s && s->FIELDPUT(field, value);
}

// The server belongs to its area and is destroyed when that area closes, so the pointer must not
// be kept across a close.
DBSERVER* DbCurrentArea()
{
    return current();
}
