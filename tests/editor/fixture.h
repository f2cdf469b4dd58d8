// A temporary data folder with formats.dbf and layout.dbf of the real
// structures, and a scripted GUI layer, for the layout window's dialogs.
#pragma once

#include "support/datafolder.h"
#include "support/kinds.h"
#include "support/scripted.h"

#include "editor/layoutdialogs.h"
#include "tables/structures.h"
#include "tables/tables.h"

#include <functional>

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
