// The layout window's life: activation, the close question, close and
// destroy, quick help, the interfaces the main window and the object controls
// read, and the table of commands the window carries out.
#include "editor/bingo.h"

#include "editor/core/opening.h"
#include "fields/fieldkind.h"
#include "fields/kinds.h"
#include "layout/layerorder.h"
#include "platform/files/files.h"
#include "platform/scan/scan.h"
#include "platform/sys/error.h"
#include "printing/formprint.h"
#include "printing/printoutput.h"
#include "render/guihelpers.h"
#include "render/object_text_controls.h"
#include "render/rich_field.h"
#include "shell/core/shelldefs.h"
#include "shell/quickhelp.h"
#include "tables/tables.h"

void BINGO::registerCommands()
{
    // The commands of the tool bar and of the context menus that this window
    // carries out itself; the kinds' own commands come with the kinds.
    struct ENTRY {
        const char* NAME;
        void (BINGO::*METHOD)();
    };
    static const ENTRY table[] = {
        {"SAVE", &BINGO::saveVoid},
        {"EDITLAYOUT", &BINGO::EDITLAYOUT},
        {"EDITFORM", &BINGO::EDITFORM},
        {"EDITBACK", &BINGO::editBackVoid},
        {"FORMVIEW", &BINGO::FORMVIEW},
        {"QUICKHELP", &BINGO::QUICKHELP},
        {"MOVETOFRONT", &BINGO::MOVETOFRONT},
        {"MOVETOBACK", &BINGO::MOVETOBACK},
        {"DELETEOBJECT", &BINGO::DELETEOBJECT},
        {"ADDBINGOFIELD", &BINGO::ADDBINGOFIELD},
        {"PRINTIT", &BINGO::PRINTIT},
        {"TEXTLEFT", &BINGO::TEXTLEFT},
        {"TEXTCENTER", &BINGO::TEXTCENTER},
        {"TEXTRIGHT", &BINGO::TEXTRIGHT},
        {"TEXTJUSTIFY", &BINGO::TEXTJUSTIFY},
        {"FONTBOLD", &BINGO::FONTBOLD},
        {"FONTITALIC", &BINGO::FONTITALIC},
        {"FONTUNDERLINE", &BINGO::FONTUNDERLINE},
        {"FONTCOLOR", &BINGO::FONTCOLOR},
        {"SELECTFONT", &BINGO::SELECTFONT},
    };
    for (const ENTRY& e : table)
        registerCommand(QString::fromLatin1(e.NAME), e.METHOD);
    registerFieldCommands();
    registerTextCommands();
    registerImageCommands();
}

void BINGO::setStatus(const QString& permanent)
{
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        if (STATUSBAR* bar = shell->GETSTATUSBAR())
            bar->PERMANENTTEXT(permanent);
    }
}

void BINGO::ACTIVATE()
{
    DATAWINDOW::ACTIVATE();
    if (ISVISIBLE() && opened_) {
        switch (edit_.NMODE) {
        case 1: EDITLAYOUT(); break;
        case 2: EDITFORM(); break;
        case 3: EDITBACK(); break;
        default: FORMVIEW(); break;
        }
    }
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        shell->OACTIVE = this;
        setStatus(WINSTATUS(shell));
        // The position text shown is this window's own (none before its
        // first selection), never another window's.
        if (STATUSBAR* bar = shell->GETSTATUSBAR())
            bar->CONTROLTEXT(positionText_);
    }
}

bool BINGO::QUERYCLOSE()
{
    bool answer = DATAWINDOW::QUERYCLOSE();
    const bool unsaved = edit_.LCHANGE && !record_.CFORMAT.isEmpty() && !record_.LVIEWONLY;
    const bool scanning = oscanner_ && oscanner_->ISACQUIRING();
    switch (QueryCloseStep(printRun_.RUNNING || scanning, ErrorBoxShowing(), unsaved)) {
    case CLOSESTEP::REFUSETONE:
        TONE(300, 1);
        return false;
    case CLOSESTEP::REFUSE:
        return false;
    case CLOSESTEP::ASK: {
        const int reply = SAVER(nullptr, QStringLiteral("Changes to Bingo card"));
        return CloseAfterSaver(reply, reply == 1 && SAVE());
    }
    case CLOSESTEP::ALLOW:
        break;
    }
    return answer;
}

void BINGO::selectionItems(bool enabled)
{
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    MENU* m = shell ? shell->MENU_() : nullptr;
    if (!m)
        return;
    for (int item : {cmd::OPENBINGO1, cmd::OPENBINGO2, cmd::OPENBINGO3, cmd::OPENBINGOCUSTOM})
        enabled ? m->ENABLEITEM(item) : m->DISABLEITEM(item);
}

void BINGO::CLOSE()
{
    DATAWINDOW::CLOSE();
    STANDARDSHELLWINDOW* shell = SHELLOWNER();
    if (shell) {
        selectionItems(true);
        setStatus(QStringLiteral(" "));
        // The selected object's position and size go with the window.
        if (STATUSBAR* bar = shell->GETSTATUSBAR())
            bar->CONTROLTEXT(QString());
    }
    const QString reopen = ReopenCommand(record_.CFORMAT, record_.NKEY, shell ? shell->LQUITING : true);
    DESTROY();
    if (shell && !reopen.isEmpty())
        shell->RUNCOMMAND(reopen);
}

void BINGO::DESTROY()
{
    if (ISDESTROYED())
        return;
    if (record_.OLSV)
        record_.OLSV->CLOSE();
    record_.OLSV.reset();
    menu_.reset();
    DESTROYCONTROLS();
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        // The position text goes with the window, however it ends.
        if (STATUSBAR* bar = shell->GETSTATUSBAR(); bar && !positionText_.isEmpty() &&
                                                    bar->CONTROLTEXT() == positionText_)
            bar->CONTROLTEXT(QString());
        // So does the text that tells what its last print did.
        FORGETPRINTSTATUS(this);
        shell->REMOVECHILD(this);
    }
    DATAWINDOW::DESTROY();
}

void BINGO::QUICKHELP()
{
    ::QUICKHELP::SHOWPAGE(this, QuickHelpPage(record_.CLAYOUT), QStringLiteral("Quick help"));
}

void BINGO::EDITCHANGE(const CONTROLEVENT& e)
{
    DATAWINDOW::EDITCHANGE(e);
    edit_.LCHANGE = true;
}

// ---------------------------------------------------------------------------
// What the object controls and the main window read of the window

QList<SETITEM> BINGO::ACOL(int column) const
{
    return column >= 1 && column <= 5 ? model_.COLUMNS[size_t(column - 1)] : QList<SETITEM>();
}

QList<int> BINGO::UNDERLAY(const WINDOW* frame) const
{
    QList<int> out;
    for (const FORMSTEP& step : LayerOrder(FormSlots(model_), LAYERUSE::UNDERLAY, SLOTOF(frame)))
        out << step.SLOT;
    return out;
}

void BINGO::PAINTUNDER(int slot, DC& dc)
{
    if (!model_.SLOTS.VALID(slot))
        return;
    PaintObject(PAINTJOB{PAINTPURPOSE::UNDERLAY, dc, model_, slot, QSize(model_.NENDX, model_.NTOPY)});
}
