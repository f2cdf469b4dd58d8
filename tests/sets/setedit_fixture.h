// The set editor under test: a data folder with bsets.dbf (the sets of
// sets/core/fixture.h), the main window as its owner, scripted boxes and
// a scripted set chooser.
#pragma once

#include "render/rich_field.h"
#include "sets/setmanager_dlg.h"
#include "support/seams.h"
#include "sets/core/fixture.h"
#include "sets/setedit.h"
#include "shell/shellwindow.h"
#include "support/pictures.h"
#include "support/scripted.h"

#include "render/picture_controls.h"

#include <memory>

class SetEditTest : public SetsTest {
protected:
    void SetUp() override
    {
        SetsTest::SetUp();
        scripted = std::make_unique<ScriptedGui>();
        TESTSEAMS::DEFAULT(ShellHooks());
        TESTSEAMS::SET(ShellHooks()).CREATEBINGOSET = OpenSetEditor;
        TESTSEAMS::SET(SetChooser()) = [this](WINDOW*, const QString& current) {
            chooserAsked << current;
            return choice;
        };
        TESTSEAMS::SET(BINGOSET::NEWNAMEASKER()) = [this](WINDOW*) { return newName; };
        TESTSEAMS::DEFAULT(BINGOSET::LISTINGPRINTER());
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        shell->SIZE(QSize(1200, 700));
        shell->SHOW();
    }
    void TearDown() override
    {
        editor.RESET();
        shell.reset();
        TESTSEAMS::DEFAULT(ShellHooks());
        TESTSEAMS::DEFAULT(SetChooser());
        TESTSEAMS::DEFAULT(BINGOSET::NEWNAMEASKER());
        scripted.reset();
        SetsTest::TearDown();
    }

    // Opens the set editor on a set (as the chooser's choice).
    BINGOSET* Open(const QString& name, bool added = false)
    {
        choice = SETCHOICE{true, name, added};
        editor = MAKEOWNED<BINGOSET>(shell.get());
        return editor.GET();
    }
    void Click(BINGOSET* w, QPoint p, int button = MOUSELEFT)
    {
        MOUSEEVENT e;
        e.POSITION = p;
        e.BUTTON = button;
        e.BUTTONS = button;
        w->MOUSEBUTTONDOWN(e);
        e.BUTTONS = 0;
        w->MOUSEBUTTONUP(e);
    }
    // The centre of box k.
    static QPoint Centre(const BINGOSET* w, int k)
    {
        const GRIDRECT& r = w->ABOXS[k - 1];
        return QPoint(r.X + r.W / 2, r.Y + r.H / 2);
    }
    // The picture controls the window holds.
    static int PictureControls(const BINGOSET* w)
    {
        int n = 0;
        for (CONTROL* c : w->CONTROLS())
            if (dynamic_cast<ACONTROL*>(c) && !c->ISDESTROYED())
                ++n;
        return n;
    }
    static int PictureSpecs(const SETCOLUMNS& cols)
    {
        int n = 0;
        for (int k = 1; k <= SETBOXCOUNT; ++k)
            n += IsBlankText(BoxAt(cols, k).IMAGESPEC) ? 0 : 1;
        return n;
    }
    QStringList BoxTitles() const
    {
        QStringList out;
        for (const auto& b : GuiTest::Boxes())
            out << b.TITLE;
        return out;
    }
    bool MenuItemEnabled() const { return shell->MENU_()->ISENABLED(23959); }

    std::unique_ptr<ScriptedGui> scripted;
    std::unique_ptr<STANDARDSHELLWINDOW> shell;
    OWNED<BINGOSET> editor;
    SETCHOICE choice;
    QStringList chooserAsked;
    QString newName;
};
