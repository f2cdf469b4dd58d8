// The caller under test: a data folder with bsets.dbf (the sets of the set
// library's fixture), the main window as its owner, scripted boxes and a
// scripted set manager.
#pragma once

#include "render/rich_field.h"
#include "sets/setmanager_dlg.h"
#include "support/seams.h"
#include "caller/caller.h"
#include "caller/core/fixture.h"
#include "shell/core/shelldefs.h"
#include "shell/shellwindow.h"
#include "support/scripted.h"

#include <memory>

class CallerTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        scripted = std::make_unique<ScriptedGui>();
        TESTSEAMS::SET(ShellHooks()).CREATECALLER = OpenCaller;
        TESTSEAMS::SET(SetChooser()) = [this](WINDOW*, const QString& current) {
            chooserAsked << current;
            return choice;
        };
        TESTSEAMS::SET(BINGOCALLER::CLOCK()) = [this] { return now; };
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        shell->SIZE(QSize(1200, 900));
        shell->SHOW();
    }
    void TearDown() override
    {
        if (BINGOCALLER* w = OCALLER.GET())
            w->DESTROY();
        shell.reset();
        scripted.reset();
        SessionTest::TearDown();
    }

    // "Bingo C&aller" from the main window, with the set manager's choice.
    BINGOCALLER* Open(const QString& set = "Numbers (default)", bool chosen = true)
    {
        choice = SETCHOICE{chosen, set};
        shell->OPENCALLER();
        return OCALLER.GET();
    }
    bool MenuEnabled() { return shell->MENU_()->ISENABLED(cmd::OPENCALLER); }
    static void Click(BINGOCALLER* w, const QString& button)
    {
        w->CONTROLNAMED<PUSHBUTTON>(button)->CLICK();
    }
    // Shake, `ticks` ticks of the shake's timer, Pick; the record picked.
    static int ShakeAndPick(BINGOCALLER* w, int ticks = 1)
    {
        Click(w, "PUSHBUTTON1");
        for (int i = 0; i < ticks; ++i)
            w->NEWVALUE();
        const int rec = PickedRecord(w->SHAKE);
        Click(w, "PUSHBUTTON2");
        return rec;
    }
    static QStringList Lines(BINGOCALLER* w)
    {
        QStringList out;
        for (int i = 1; i <= w->LIST()->ITEMCOUNT(); ++i)
            out << w->LIST()->GETITEM(i);
        return out;
    }

    std::unique_ptr<ScriptedGui> scripted;
    std::unique_ptr<STANDARDSHELLWINDOW> shell;
    SETCHOICE choice;
    QStringList chooserAsked;
    QDateTime now{QDate(2026, 12, 14), QTime(17, 1, 2)};
};
