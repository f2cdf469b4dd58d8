// A temporary data folder with small tables and a scripted GUI layer for
// tests of the main window.
#pragma once

#include "render/rich_field.h"
#include "support/seams.h"
#include "support/datafolder.h"
#include "shell/core/settings.h"
#include "shell/shellwindow.h"

#include "platform/gui/gui.h"
#include "support/scripted.h"

// A stand-in for the layout window: lists itself through the shell's hooks,
// can refuse to close, and records the font requests it receives.
class FakeBingo : public DATAWINDOW, public RTFFONTTARGET {
public:
    // Passes the owner straight to DATAWINDOW; the members below start at their defaults.
    explicit FakeBingo(STANDARDSHELLWINDOW* owner) : DATAWINDOW(owner) {}
    // Counts frees in a static that is shared by all instances and never reset in the code shown.
    ~FakeBingo() override { ++Freed(); }
    static int& Freed()
    {
        static int count = 0;
        return count;
    }
    // When true, QUERYCLOSE returns false, so the shell's attempt to close this window fails.
    bool refuse = false;
    // Returned as the selected rich-text field. RTFSETFONT expects every request it gets to name
    // this same field.
    CONTROL* selected = nullptr;
    QList<int> fontRequests;
    // How many times DESTROY ran on this window.
    int destroyed = 0;

    bool QUERYCLOSE() override { return !refuse; }
    // Takes itself out of the shell's child list before the base destroy, and only when the owner
    // is a STANDARDSHELLWINDOW.
    void DESTROY() override
    {
        ++destroyed;
        if (auto* shell = dynamic_cast<STANDARDSHELLWINDOW*>(OWNER()))
            shell->REMOVECHILD(this);
        DATAWINDOW::DESTROY();
    }
    CONTROL* SELECTEDRICHEDIT() const override { return selected; }
    void RTFSETFONT(CONTROL* field, int attribute) override
    {
        EXPECT_EQ(field, selected);
        fontRequests.append(attribute);
    }
};

// Five fields. NETPATH is fourth and LPJSPOOL fifth.
inline DBSTRUCTURE SysSetStructure()
{
    return {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("LPSETSIZ", 'L', 1), F("NETPATH", 'C', 80),
            F("LPJSPOOL", 'L', 1)};
}

inline DBSTRUCTURE LayoutStructure()
{
    return {F("LODE", 'C', 40), F("FOID", 'C', 4), F("XTRA", 'C', 25), F("XSIZ", 'N', 5), F("DSTAMP", 'C', 8),
            F("TSTAMP", 'C', 8), F("OT1", 'M', 10)};
}

// Sets only four fields; the record leaves the other layout fields out.
inline Record Layout(const char* lode, const char* foid, const char* d = "", const char* t = "")
{
    return {{"LODE", QString::fromLatin1(lode)}, {"FOID", QString::fromLatin1(foid)},
            {"DSTAMP", QString::fromLatin1(d)}, {"TSTAMP", QString::fromLatin1(t)}};
}

class ShellTest : public DataFolderTest {
protected:
    // Turns on the scripted GUI, empties the boxes, sounds and modal handler, and installs the
    // hooks that make and recognise layout windows.
    void SetUp() override
    {
        DataFolderTest::SetUp();
        GuiTest::SetScripted(true);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        GuiTest::SetModalHandler({});
        // Records every code it is asked for. With cancelChooser set, it returns a window that is
        // already minimized and ended, and does not add it to opened.
        TESTSEAMS::SET(ShellHooks()).CREATEBINGO = [this](STANDARDSHELLWINDOW* owner, const QString& code) -> DATAWINDOW* {
            codes.append(code);
            if (cancelChooser) {
                auto* w = new FakeBingo(owner);
                w->SHOWMINIMIZED();
                w->ENDWINDOW();
                return w;
            }
            auto* w = new FakeBingo(owner);
            opened.append(w);
            return w;
        };
        // Matches "BINGO" without regard to case, and only for FakeBingo windows.
        TESTSEAMS::SET(ShellHooks()).ISINSTANCE = [](WINDOW* w, const QString& name) {
            return name.compare(QLatin1String("BINGO"), Qt::CaseInsensitive) == 0 && dynamic_cast<FakeBingo*>(w);
        };
    }
    void TearDown() override
    {
        // The main window goes first, while the handler and the data folder still exist.
        shell.reset();
        GuiTest::SetModalHandler({});
        DataFolderTest::TearDown();
    }

    // Writes one row with the four flags; NETPATH is not set.
    void Settings(bool mf, bool rite, bool setsiz, bool spool)
    {
        MakeTable(P("sysset.dbf"), SysSetStructure(),
                  {{{"LPMFEDGE", mf}, {"LRITEDGE", rite}, {"LPSETSIZ", setsiz}, {"LPJSPOOL", spool}}});
    }
    void Layouts(const std::vector<Record>& recs) { MakeTable(P("layout.dbf"), LayoutStructure(), recs); }

    // The new window is built before the old one is released, and OSHELL points at it only after
    // its constructor returns.
    STANDARDSHELLWINDOW* Start(SetFilesAsker ask = {})
    {
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr, std::move(ask));
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        return shell.get();
    }

    // The main window started over the usual settings and no layouts.
    STANDARDSHELLWINDOW* StartPlain()
    {
        Settings(true, true, false, false);
        Layouts({});
        return Start();
    }

    std::unique_ptr<STANDARDSHELLWINDOW> shell;
    QStringList codes;
    QList<FakeBingo*> opened;
    bool cancelChooser = false;
};
