// A temporary data folder with formats.dbf and layout.dbf of the real
// structures, and a scripted GUI layer, for the layout window's dialogs.
#pragma once

#include "support/datafolder.h"
#include "support/dbhook.h"
#include "support/kinds.h"
#include "support/scripted.h"

#include "editor/core/layoutsave.h"
#include "editor/layoutdialogs.h"
#include "platform/sys/error.h"
#include "tables/structures.h"
#include "tables/tables.h"

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

inline Record Format(const char* foid, const char* fode)
{
    return {{"FOID", QString::fromLatin1(foid)}, {"FODE", QString::fromLatin1(fode)}};
}

inline Record Layout(const QString& lode, const char* foid, int xsiz = 0, const char* dstamp = "",
                     const char* tstamp = "")
{
    return {{"LODE", lode}, {"FOID", QString::fromLatin1(foid)}, {"XSIZ", xsiz},
            {"DSTAMP", QString::fromLatin1(dstamp)}, {"TSTAMP", QString::fromLatin1(tstamp)}};
}

class LayoutDialogsTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        SetNetPath(QString());
        SETEXCLUSIVE(false);
    }
    void TearDown() override
    {
        SETEXCLUSIVE(false);
        DataFolderTest::TearDown();
    }

    void Formats(const std::vector<Record>& recs) { MakeTable(P("formats.dbf"), FormatsStructure(), recs); }
    void Layouts(const std::vector<Record>& recs, const std::vector<int>& deleted = {})
    {
        MakeTable(P("layout.dbf"), LayoutsStructure(), recs, deleted);
    }
    // The usual formats: two of the 1-on family, one of the 2-on family.
    void StandardFormats()
    {
        Formats({Format("BI10", "1-on fixed 8.5 x 11"), Format("BI11", "1-on fixed 8.5 x 14"),
                 Format("BI20", "2-on fixed 8.5 x 11")});
    }
    // Names of the visible layouts of a format, in table order.
    QStringList LayoutNames(const char* foid = nullptr)
    {
        QStringList out;
        for (const auto& row : ReadTable(P("layout.dbf"), {"LODE", "FOID"}))
            if (!foid || row[1] == QLatin1String(foid))
                out << row[0];
        return out;
    }
    int PhysicalRecords()
    {
        DBSERVER t(P("layout.dbf"), true, true);
        return t.RECCOUNT();
    }

    // Runs code on each modal dialog as it opens, by its template name.
    void OnDialog(const QString& resource, std::function<void(DIALOGWINDOW*)> handler)
    {
        handlers[resource.toUpper()] = std::move(handler);
        GuiTest::SetModalHandler([this](DIALOGWINDOW* d) {
            auto it = handlers.find(d->CLASSNAME().toUpper());
            if (it != handlers.end())
                it->second(d);
        });
    }

    ScriptedGui gui;
    std::map<QString, std::function<void(DIALOGWINDOW*)>> handlers;
};

// Controls of a dialog by name.
inline LISTBOX* List(WINDOW* w, const char* name) { return w->CONTROLNAMED<LISTBOX>(QLatin1String(name)); }
inline void Click(WINDOW* w, const char* name)
{
    auto* b = w->CONTROLNAMED<PUSHBUTTON>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    b->CLICK();
}
inline void Type(WINDOW* w, const QString& text)
{
    CONTROL* edit = w->CONTROLBYNAME(QStringLiteral("SINGLELINEEDIT1"));
    ASSERT_NE(edit, nullptr);
    edit->TEXTVALUE(text);
}
inline QStringList Items(LISTBOX* list)
{
    QStringList out;
    for (int i = 1; i <= list->ITEMCOUNT(); ++i)
        out << list->GETITEM(i);
    return out;
}
inline bool Enabled(WINDOW* w, const char* name)
{
    CONTROL* c = w->CONTROLBYNAME(QLatin1String(name));
    return c && c->ISENABLED();
}

// What a save writes besides the format and the name.
inline DBSERVER::FIELDVALUES SavedValues(const char* set)
{
    return {{QStringLiteral("XTRA"), QString::fromLatin1(set)}, {QStringLiteral("OB1"), QStringLiteral("saved object")},
            {QStringLiteral("OT1"), QStringLiteral("saved text")}};
}

// A save as the layout window makes it, through a table object of its own:
// empty when written, else what it tells (with the cause of an error met).
inline QString SaveLayoutRecord(const char* name, int asked, const char* set = "Saved", int* written = nullptr)
{
    ERRORCAPTURE writing;
    LAYOUTS l(std::nullopt, true, false);
    if (!l.USED())
        return QStringLiteral("layout.dbf not opened");
    int recno = 0;
    const QString failed = WriteLayoutRecord(l, QStringLiteral("BI10"), QString::fromLatin1(name),
                                             SavedValues(set), 0, asked, &recno);
    l.COMMIT();
    l.CLOSE();
    if (written)
        *written = recno;
    return failed.isEmpty() ? QString() : writing.WITHCAUSE(failed);
}

// Another workstation in a process of its own: it runs `change`, stopping
// where its change of layout.dbf holds the table's writer lock (its journal
// on the disk, nothing written yet) until it is let go.
class WorkstationAtItsLock {
public:
    bool Start(const std::function<bool()>& change)
    {
        if (pipe(ready_) != 0 || pipe(go_) != 0)
            return false;
        fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready_[0]);
            ::close(go_[1]);
            DbSetTestHook([this](const char* point) {
                if (std::string(point) != "unit:journal-written")
                    return;
                (void)!write(ready_[1], "y", 1);
                char c = 0;
                (void)!read(go_[0], &c, 1);
            });
            const bool done = change();
            _exit(done ? 0 : 1);
        }
        closeFd(ready_[1]);
        closeFd(go_[0]);
        char c = 0;
        return pid_ > 0 && read(ready_[0], &c, 1) == 1 && c == 'y';
    }
    // Lets it go on (once).
    void LetGo()
    {
        if (go_[1] >= 0)
            (void)!write(go_[1], "x", 1);
        closeFd(go_[1]);
    }
    // Lets it go on and waits for its end: true when its change was done.
    bool Finish()
    {
        LetGo();
        int status = 0;
        if (pid_ > 0)
            while (waitpid(pid_, &status, 0) < 0) {
            }
        pid_ = -1;
        closeFd(ready_[0]);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    ~WorkstationAtItsLock()
    {
        if (pid_ > 0)
            Finish();
        for (int* fd : {&ready_[0], &ready_[1], &go_[0], &go_[1]})
            closeFd(*fd);
    }

private:
    static void closeFd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
};
