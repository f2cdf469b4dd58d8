// The box editor's window: creation, sizing in the main window, its own
// tool bar, the three modes, "Format Set", quick help, activation and
// closing.
#include "sets/boxedit.h"

#include "render/box_renderer.h"
#include "render/guihelpers.h"
#include "render/picture_controls.h"
#include "render/text_controls.h"
#include "shell/core/shelldefs.h"
#include "shell/quickhelp.h"
#include "shell/shellwindow.h"

namespace {

// The mode buttons' pictures in the strip "IDT_CPBITMAP".
constexpr int BUTTONSELECT = 136, BUTTONTEXT = 135, BUTTONPREVIEW = 137;
// Stock buttons, as the main window's buttons of the same numbers.
constexpr int STOCKSAVE = 4, STOCKSET = 27, STOCKHELP = 120;

}  // namespace

BINGOBOX::BINGOBOX(WINDOW* owner, BOXEDITHOST* setWindow)
    : DATAWINDOW(owner, QStringLiteral("BingoBox")),
      host_(setWindow),
      hostRef_(setWindow ? setWindow->HOSTWINDOW() : nullptr)
{
    registerCommands();
    POSTINIT();
}

BINGOBOX::~BINGOBOX() = default;

BOXEDITHOST* BINGOBOX::OSETWIN() const
{
    return hostRef_.GET() ? host_ : nullptr;
}

ACONTROL* BINGOBOX::OOLEO1() const
{
    return picture_.GET();
}

BBMULTILINE* BINGOBOX::OEDIT1() const
{
    return text_.GET();
}

MENU* BINGOBOX::OIMENU() const
{
    return imenu_.get();
}

std::optional<BOXHANDLES> BINGOBOX::HANDLES() const
{
    if (!ORECT)
        return std::nullopt;
    return HandlesOf(*ORECT);
}

void BINGOBOX::registerCommands()
{
    addCommand(QStringLiteral("SAVE"), [this] { SAVE(); });
    registerCommand(QStringLiteral("EDITLAYOUT"), &BINGOBOX::EDITLAYOUT);
    registerCommand(QStringLiteral("EDITFORM"), &BINGOBOX::EDITFORM);
    registerCommand(QStringLiteral("FORMVIEW"), &BINGOBOX::FORMVIEW);
    registerCommand(QStringLiteral("FORMSET"), &BINGOBOX::FORMSET);
    registerCommand(QStringLiteral("QUICKHELP"), &BINGOBOX::QUICKHELP);
    registerCommand(QStringLiteral("ADDTEXTFIELD"), &BINGOBOX::ADDTEXTFIELD);
    registerCommand(QStringLiteral("ADDIMAGE"), &BINGOBOX::ADDIMAGE);
    registerCommand(QStringLiteral("SELECTIMAGE"), &BINGOBOX::SELECTIMAGE);
    registerCommand(QStringLiteral("DELETEIMAGE"), &BINGOBOX::DELETEIMAGE);
    registerCommand(QStringLiteral("DELETEBLOCK"), &BINGOBOX::DELETEBLOCK);
    registerCommand(QStringLiteral("SELECTFONT"), &BINGOBOX::SELECTFONT);
    registerCommand(QStringLiteral("ALLSELECT"), &BINGOBOX::ALLSELECT);
    registerCommand(QStringLiteral("CLEAR"), &BINGOBOX::CLEAR);
}

void BINGOBOX::POSTINIT()
{
    // The window is hidden while it is put together. It sizes itself: the
    // user can neither size nor maximize it.
    FIXEDFRAME();
    ACCEPTDROPPEDFILES(true);
    if (auto* shell = dynamic_cast<STANDARDSHELLWINDOW*>(OWNER()))
        shell->OBBOX = this;
    HIDE();
    BOXEDITHOST* host = OSETWIN();
    NBOXNO = host ? host->SELECTEDBOX() : 0;
    CAPTION(BoxEditorCaption(NBOXNO));
    NTOPY = BOXEDITORHEIGHT;
    NENDX = BOXEDITORWIDTH;
    LEDLAY = false;
    imenu_ = std::make_unique<MENU>(QStringLiteral("IMenu"));

    toolbar_ = MAKEOWNED<TOOLBAR>();
    TOOLBAR* tb = toolbar_.GET();
    const QString strip = QStringLiteral("IDT_CPBITMAP");
    tb->APPENDITEM(STOCKSAVE, cmd::SAVE);
    tb->ADDTIPTEXT(STOCKSAVE, cmd::SAVE, QStringLiteral("Save Changes"));
    tb->APPENDITEM(0);
    tb->APPENDITEM(BUTTONSELECT, cmd::EDITLAYOUT, strip, 4);
    tb->ADDTIPTEXT(BUTTONSELECT, cmd::EDITLAYOUT, QStringLiteral("Select and Move"));
    tb->APPENDITEM(BUTTONTEXT, cmd::EDITFORM, strip, 3);
    tb->ADDTIPTEXT(BUTTONTEXT, cmd::EDITFORM, QStringLiteral("Edit Text"));
    tb->APPENDITEM(BUTTONPREVIEW, cmd::FORMVIEW, strip, 5);
    tb->ADDTIPTEXT(BUTTONPREVIEW, cmd::FORMVIEW, QStringLiteral("Preview"));
    tb->APPENDITEM(STOCKSET, cmd::FORMSET);
    tb->ADDTIPTEXT(STOCKSET, cmd::FORMSET, QStringLiteral("Format Set"));
    tb->APPENDITEM(STOCKHELP, cmd::QUICKHELP);
    tb->ADDTIPTEXT(STOCKHELP, cmd::QUICKHELP, QStringLiteral("Help"));
    tb->FLAT(true);
    tb->LOCATION(0);
    tb->BUTTONSTYLE(1);
    tb->ENABLEDRAG(false);
    SETTOOLBAR(tb);
    // The window opens in "Select and Move": its button is the disabled one
    // from the start, so an activation before the first mode command shows
    // that mode (the tool bar has no background button).
    tb->DISABLEITEM(cmd::EDITLAYOUT);

    // "Format Set" is offered only while the set has a blank box, as the
    // window opens.
    if (!host || !_ISEMPTYBOX(host->BOXCOLUMNS()))
        tb->DISABLEITEM(cmd::FORMSET);
    LOADFORM();
}

void BINGOBOX::LOADFORM()
{
    auto* shell = dynamic_cast<SHELLWINDOW*>(OWNER());
    const QRect client = shell ? shell->CANVASAREA() : QRect(0, 0, 1024, 768);
    // The window is wanted 150 x 205 with the frame, caption and tool bar of
    // the system it was drawn for, which leave a canvas of the whole box.
    // This toolkit's frame and tool bar are larger: the window is made as
    // much larger as they take, so its canvas holds the 150 x 150 box.
    SIZE(QSize(BOXEDITORWIDTH, BOXEDITORHEIGHT));
    SHOW();
    const QSize frame = SIZE() - CANVASAREA().size();
    const int wantedWidth = BOXUNITS + frame.width();
    const int wantedHeight = BOXUNITS + frame.height();
    const BOXWINDOWFIT fit = FitBoxWindow(client.width(), client.height(), wantedWidth, wantedHeight);
    LBSBAR = fit.LBSBAR;
    LRSBAR = fit.LRSBAR;
    // The canvas as the wanted height gives it, measured before the window
    // is brought down to the client area.
    SIZE(QSize(fit.WIDTH, wantedHeight));
    const QSize whole = CANVASAREA().size();
    SIZE(QSize(fit.WIDTH, fit.HEIGHT));
    ORIGIN(QPoint(fit.X, fit.Y));
    const QSize limits = BoxCanvasLimits(fit, CANVASAREA().size(), whole.height(), BOXUNITS);
    NENDX = limits.width();
    NTOPY = limits.height();
    // The canvas keeps its own size whatever becomes of the window: every
    // position of the box is measured from its bottom edge, and would move
    // with a canvas that grew with the window.
    if (LBSBAR || LRSBAR)
        CANVASSIZE(QSize(std::max(NENDX, whole.width()), std::max(NTOPY, whole.height())));
    else
        CANVASSIZE(CANVASAREA().size());
    SHOW();
    EDITLAYOUT();
}

void BINGOBOX::statusMessage(const QString& text)
{
    auto* shell = dynamic_cast<SHELLWINDOW*>(OWNER());
    if (STATUSBAR* bar = shell ? shell->GETSTATUSBAR() : nullptr) {
        bar->SETMESSAGE(text);
        lastMessage_ = text;
    }
}

// The message area loses what this window wrote there (the selected
// field's position and size) once the window is gone; what another window
// wrote since stays.
void BINGOBOX::clearOwnMessage()
{
    auto* shell = dynamic_cast<SHELLWINDOW*>(OWNER());
    STATUSBAR* bar = shell ? shell->GETSTATUSBAR() : nullptr;
    if (bar && !lastMessage_.isEmpty() && bar->MESSAGE() == lastMessage_)
        bar->SETMESSAGE(QString());
    lastMessage_.clear();
}

void BINGOBOX::statusPermanent(const QString& text)
{
    auto* shell = dynamic_cast<SHELLWINDOW*>(OWNER());
    if (STATUSBAR* bar = shell ? shell->GETSTATUSBAR() : nullptr)
        bar->PERMANENTTEXT(text);
}

void BINGOBOX::clearOwnMode()
{
    auto* shell = dynamic_cast<SHELLWINDOW*>(OWNER());
    STATUSBAR* bar = shell ? shell->GETSTATUSBAR() : nullptr;
    if (bar && bar->PERMANENTTEXT() == WINSTATUS(this))
        bar->PERMANENTTEXT(QStringLiteral(" "));
}

void BINGOBOX::setModeButtons(int disabled)
{
    TOOLBAR* tb = toolbar_.GET();
    if (!tb)
        return;
    for (int command : {cmd::EDITLAYOUT, cmd::EDITFORM, cmd::FORMVIEW}) {
        if (command == disabled)
            tb->DISABLEITEM(command);
        else
            tb->ENABLEITEM(command);
    }
    // The mode is told once, in the permanent text.
    statusPermanent(WINSTATUS(this));
}

// The picture and the text shown, the text enabled only for typing.
void BINGOBOX::showFields(bool textEnabled)
{
    if (ACONTROL* p = OOLEO1(); p && !p->ISVISIBLE())
        p->SHOW();
    if (BBMULTILINE* t = OEDIT1()) {
        if (textEnabled)
            t->ENABLE();
        else
            t->DISABLE();
        if (!t->ISVISIBLE())
            t->SHOW();
    }
}

void BINGOBOX::EDITLAYOUT()
{
    setModeButtons(cmd::EDITLAYOUT);
    LEDLAY = true;
    LTEDIT = false;
    menu_ = std::make_unique<MENU>(QStringLiteral("DMenu"));
    CONTEXTMENU(menu_.get());
    showFields(false);
    removeFrame();
}

void BINGOBOX::EDITFORM()
{
    setModeButtons(cmd::EDITFORM);
    LEDLAY = false;
    LTEDIT = true;
    CONTEXTMENU(nullptr);
    menu_.reset();
    showFields(true);
    if (BBMULTILINE* t = OEDIT1())
        t->SETFOCUS();
    removeFrame();
    INVALIDATE();
}

void BINGOBOX::FORMVIEW()
{
    setModeButtons(cmd::FORMVIEW);
    LEDLAY = false;
    LTEDIT = false;
    CONTEXTMENU(nullptr);
    menu_.reset();
    if (BBMULTILINE* t = OEDIT1())
        t->HIDE();
    removeFrame();
    // The text is painted onto the canvas in its place.
    if (BBMULTILINE* t = OEDIT1())
        REPAINTBOUNDINGBOX(controlRect(t));
}

void BINGOBOX::ACTIVATE()
{
    DATAWINDOW::ACTIVATE();
    statusPermanent(WINSTATUS(this));
}

void BINGOBOX::FORMSET()
{
    const int reply = QUESTIONBOX(this, QStringLiteral("Format all blank boxes in set"),
                                  QStringLiteral("Copy this format to all blank boxes in set"), BUTTONOKAYCANCEL);
    if (reply != BOXREPLYOK)
        return;
    if (BOXEDITHOST* host = OSETWIN())
        host->SETFORM(CTEXT, CIMAGE);
}

void BINGOBOX::QUICKHELP()
{
    QString page;
    if (LEDLAY)
        page = QStringLiteral("qhfiles\\bingo_set_edit_box_SELECT.rtf");
    else if (LTEDIT)
        page = QStringLiteral("qhfiles\\bingo_set_edit_box_TEXT.rtf");
    else
        return;
    ::QUICKHELP::SHOWPAGE(this, page, QStringLiteral("Quick help - Edit box"));
}

bool BINGOBOX::QUERYCLOSE()
{
    (void)DATAWINDOW::QUERYCLOSE();
    if (LCHANGE) {
        switch (SAVER(this)) {
        case 1:
            if (!SAVE())
                return false;
            break;
        case 2:
            LCHANGE = false;
            break;
        default:
            return false;
        }
    }
    statusPermanent(QStringLiteral(" "));
    clearOwnMessage();
    if (BOXEDITHOST* host = OSETWIN()) {
        host->BOXEDITORCLOSING();
        if (WINDOW* w = host->HOSTWINDOW())
            w->SETFOCUS();
        statusPermanent(QStringLiteral("Click on box to edit"));
    }
    return true;
}

void BINGOBOX::CLOSE()
{
    DATAWINDOW::CLOSE();
    picture_.RESET();
    text_.RESET();
    DESTROY();
}

void BINGOBOX::DESTROY()
{
    if (ISDESTROYED())
        return;
    clearOwnMessage();
    ORECT.reset();
    CONTEXTMENU(nullptr);
    picture_.RESET();
    text_.RESET();
    SETTOOLBAR(nullptr);
    toolbar_.RESET();
    DATAWINDOW::DESTROY();
}
