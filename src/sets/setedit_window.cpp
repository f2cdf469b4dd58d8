// The set editor: opening, the set choice, size and place, the cells'
// picture controls, mouse, activation and closing.
#include "sets/setedit.h"

#include "platform/sys/error.h"

#include "platform/sys/sys.h"
#include "render/picture_controls.h"
#include "render/guihelpers.h"
#include "printing/printoutput.h"
#include "shell/contextmenus.h"
#include "shell/core/shelldefs.h"
#include "shell/quickhelp.h"
#include "sets/gridpicture.h"
#include "sets/newcopy.h"
#include "sets/setmanager_dlg.h"
#include "shell/shellwindow.h"

#include <algorithm>

namespace {

const QString kStatusHelp = QStringLiteral("Click '?' in toolbar above for help");
const QString kClickToEdit = QStringLiteral("Click on box to edit");
constexpr int kStatusHeight = 20;

// The window's prompt leaves the main window's status bar with the window
// (another window's text stays).
void DropEditorPrompt(STANDARDSHELLWINDOW* s)
{
    if (STATUSBAR* bar = s ? s->GETSTATUSBAR() : nullptr) {
        if (bar->MESSAGE() == kClickToEdit)
            bar->SETMESSAGE(QString());
        if (bar->PERMANENTTEXT() == kClickToEdit)
            bar->PERMANENTTEXT(QStringLiteral(" "));
    }
}

// The grid's size: 16 cells across and 5 strips, sharing their borders.
constexpr int GridWidth() { return COLUMNBOXES * GRIDSTEP + 1; }
constexpr int GridHeight() { return SETCOLUMNCOUNT * GRIDSTEP + 1; }

} // namespace

SEAM<BINGOSET::NAMER>& BINGOSET::NEWNAMEASKER()
{
    static SEAM<NAMER> namer("NewCopyNameAsker", [](WINDOW* owner) {
        QString name;
        return ASKNEWCOPYNAME(owner, &name) ? name : QString();
    });
    return namer;
}

SEAM<BINGOSET::LISTER>& BINGOSET::LISTINGPRINTER()
{
    static SEAM<LISTER> lister("SetListingPrinter", SetListingPrinter());
    return lister;
}

BINGOSET::BINGOSET(WINDOW* owner)
    : DATAWINDOW(owner, QStringLiteral("BingoSet"))
{
    registerCommands();
    POSTINIT();
}

BINGOSET::~BINGOSET() = default;

STANDARDSHELLWINDOW* BINGOSET::shell() const
{
    return dynamic_cast<STANDARDSHELLWINDOW*>(OWNER());
}

void BINGOSET::registerCommands()
{
    addCommand(QStringLiteral("SAVE"), [this] { SAVE(); });
    registerCommand(QStringLiteral("PRINTIT"), &BINGOSET::PRINTIT);
    registerCommand(QStringLiteral("QUICKHELP"), &BINGOSET::QUICKHELP);
    registerCommand(QStringLiteral("COPYSET"), &BINGOSET::COPYSET);
    // The main tool bar's set choice reaches the active child that has the
    // command. The set editor shows one set for its whole life: taking the
    // name alone would leave one set's columns under another's name (and a
    // save would write them over that set), so the choice is refused here.
    registerCommand(QStringLiteral("SELECTSET"), &BINGOSET::ignoreSetChoice);
}

void BINGOSET::ignoreSetChoice()
{
    BEEP();
    if (STANDARDSHELLWINDOW* s = shell())
        if (STATUSBAR* bar = s->GETSTATUSBAR())
            bar->SETMESSAGE(QStringLiteral("The set editor keeps its set: close it to edit another set"));
}

void BINGOSET::POSTINIT()
{
    // What the error box told in this opening (SetReadToldInThisTry).
    const ERRORWATCH told;
    // The window sizes itself: the user can neither size nor maximize it.
    FIXEDFRAME();
    ACCEPTDROPPEDFILES(true);
    BUSYPOINTER(true);
    CSETN = DefaultSetName();
    if (!SELECTSET()) {
        BUSYPOINTER(false);
        DESTROY();
        return;
    }
    ACOLS = SETCOLUMNS{};
    CAPTION(QStringLiteral("Bingo set - ") + CSETN.trimmed());
    buildToolBar();
    imenu_ = std::make_unique<IMENU>();
    NTOPY = SETEDITORHEIGHT;
    NENDX = SETEDITORWIDTH;
    LOADFORM();
    if (!readWhole_) {
        // Nothing of the set was read (another workstation is changing it,
        // or bsets.dbf or its records could not be read): the window does
        // not open on a set it could not read whole. A cause the table
        // engine told already is not told again.
        const QString name = CSETN.trimmed();
        BUSYPOINTER(false);
        DropEditorPrompt(shell());
        DESTROY();
        if (!SetReadToldInThisTry(setRead_, told))
            ShowWarning(SetReadFaultTitle(setRead_),
                        SetReadFaultText(name, setRead_) + QStringLiteral("\n\nThe set editor does not open."));
        return;
    }
    // Our tool bar lies outside the canvas and the status line below the
    // grid, so the grid starts one pixel below the canvas top.
    gridHeight_ = CANVASAREA().height();
    ABOXS = SetGridCells(SetEditorGridTop(gridHeight_, 0, 0));
    buildPictures();
    if (STANDARDSHELLWINDOW* s = shell())
        if (MENU* m = s->MENU_())
            m->DISABLEITEM(cmd::OPENBINGOSET);
    BUSYPOINTER(false);
    opened_ = true;
}

void BINGOSET::buildToolBar()
{
    auto bar = MAKEOWNED<TOOLBAR>();
    bar->APPENDITEM(4, cmd::SAVE);
    bar->ADDTIPTEXT(4, cmd::SAVE, QStringLiteral("Save Changes"));
    bar->APPENDITEM(0);
    bar->APPENDITEM(5, cmd::PRINTIT);
    bar->ADDTIPTEXT(5, cmd::PRINTIT, QStringLiteral("Print"));
    bar->APPENDITEM(0);
    bar->APPENDITEM(120, cmd::QUICKHELP);
    bar->ADDTIPTEXT(120, cmd::QUICKHELP, QStringLiteral("Help"));
    bar->APPENDITEM(0);
    bar->FLAT(true);
    bar->ENABLEDRAG(false);
    SETTOOLBAR(bar.GET());
    toolbar_ = std::move(bar);
    statusLine_ = new FIXEDTEXT(this, 6701, QStringLiteral("STATUSLINE"), QPoint(0, 0),
                                QSize(SETEDITORWIDTH, kStatusHeight), kStatusHelp);
}

QString BINGOSET::STATUSTEXT() const
{
    return statusLine_ ? statusLine_->TEXTVALUE() : QString();
}

void BINGOSET::LOADFORM()
{
    // The set is read before the window shows: a set that is not read
    // whole (a box of the table engine asking meanwhile, a wait for
    // another workstation) never stands behind it as an empty editor.
    if (!GETSET())
        return;
    STANDARDSHELLWINDOW* s = shell();
    const QSize main = s ? s->CANVASAREA().size() : QSize(NENDX, NTOPY);
    // The wanted size holds the grid and the status line below the window's
    // own tool bar and frame, whatever these measure once shown.
    SIZE(QSize(NENDX, NTOPY));
    SHOW();
    const QSize frame = SIZE() - CANVASAREA().size();
    NENDX = std::max(NENDX, GridWidth() + 1 + frame.width());
    NTOPY = GridHeight() + 1 + kStatusHeight + frame.height();
    const SETWINDOWFIT fit = FitSetWindow(main.width(), main.height(), NENDX, NTOPY);
    LBSBAR = fit.LBSBAR;
    LRSBAR = fit.LRSBAR;
    SIZE(QSize(fit.WIDTH, fit.HEIGHT));
    const QSize outer = SIZE();
    ORIGIN(QPoint(outer.width() < main.width() ? (main.width() - outer.width()) / 2 : 0,
                  outer.height() < main.height() ? (main.height() - outer.height()) / 2 : 0));
    // Where the window is smaller than the grid it scrolls. The canvas keeps
    // its own size whatever becomes of the window: the cells are measured
    // from its bottom edge and the pictures' controls stand in them.
    const QSize canvas = CANVASAREA().size();
    const QSize wanted(GridWidth() + 1, GridHeight() + 1 + kStatusHeight);
    LBSBAR = LBSBAR || canvas.width() < wanted.width();
    LRSBAR = LRSBAR || canvas.height() < wanted.height();
    CANVASSIZE(QSize(std::max(canvas.width(), wanted.width()), std::max(canvas.height(), wanted.height())));
    statusLine_->SIZE(QSize(CANVASAREA().width(), kStatusHeight));
    statusLine_->ORIGIN(QPoint(0, 0));
}

bool BINGOSET::SELECTSET()
{
    const SETCHOICE choice = ASKSET(this, CSETN);
    if (!choice.CHOSEN || choice.SID.trimmed().isEmpty())
        return false;
    CSETN = choice.SID.trimmed();
    LNEWSET = choice.LNEW;
    return true;
}

bool BINGOSET::GETSET()
{
    const LOADEDSET set = ::GETSET(CSETN);
    setRead_ = set;
    // A set that was not read is never taken for an empty one: the window
    // keeps what it holds.
    const SETCOLUMNS* read = set.READCOLUMNS();
    if (!read)
        return false;
    // A set without one of its column records opens with the columns it
    // has; the user is told once which ones are missing (a Save writes the
    // columns found).
    if (set.FOUND > 0 && !set.MISSING.isEmpty() && toldMissing_.compare(CSETN, Qt::CaseInsensitive) != 0) {
        toldMissing_ = CSETN;
        ShowWarning(MissingColumnsTitle(), MissingColumnsText(set.MISSING));
    }
    ACOLS = *read;
    XSIZE = set.XSIZE;
    LLOCK = set.LLOCK;
    readWhole_ = true;
    readName_ = set.SETN;
    readRecords_ = set.RECORDS;
    readColumns_ = *read;
    readStamp_ = set.STAMP;
    if (toolbar_) {
        if (LLOCK)
            toolbar_->DISABLEITEM(cmd::SAVE);
        else
            toolbar_->ENABLEITEM(cmd::SAVE);
    }
    return true;
}

OWNED<ACONTROL> BINGOSET::IMAGELOAD(const QString& imageSpec, int k, const QString& file)
{
    if (k < 1 || k > ABOXS.size())
        return {};
    return GridPictureControl(this, imageSpec, k, ABOXS[k - 1], file);
}

void BINGOSET::REMAKEGRIDPICTURE(int k)
{
    if (k < 1 || k > SETBOXCOUNT)
        return;
    pictures_[size_t(k - 1)].RESET();
    AIHANS[size_t(k - 1)] = nullptr;
    const SETBOX& box = BoxAt(ACOLS, k);
    OWNED<ACONTROL> control = IMAGELOAD(box.IMAGESPEC, k, box.IMAGEFILE);
    if (!control)
        return;
    control->SHOW();
    AIHANS[size_t(k - 1)] = control.GET();
    pictures_[size_t(k - 1)] = std::move(control);
}

void BINGOSET::buildPictures()
{
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        REMAKEGRIDPICTURE(k);
}

void BINGOSET::dropPictureControls()
{
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        pictures_[size_t(k - 1)].RESET();
        AIHANS[size_t(k - 1)] = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Mouse

void BINGOSET::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONDOWN(e);
    OMDPOINT = e.POSITION;
    if (e.ISLEFTBUTTON()) {
        if (ABOXS.size() != SETBOXCOUNT)
            return;
        if (LLOCK) {
            WARNINGBOX(this, QStringLiteral("Standard sets can not be edited."),
                       QStringLiteral("You may copy the set using a different name, then edit the new set\r\n"
                                      "Right click on the set window and select'Copy to new set'."));
            return;
        }
        saveBoxEditor();
        if (NSELBOX >= 1 && NSELBOX <= SETBOXCOUNT && !ABOXS[NSELBOX - 1].CONTAINS(e.POSITION.x(), e.POSITION.y()))
            REPAINTRECT(NSELBOX);
        const int hit = SetGridHit(ABOXS, e.POSITION.x(), e.POSITION.y());
        if (hit > 0) {
            NSELBOX = hit;
            openBoxEditor();
        }
        if (NSELBOX >= 1 && NSELBOX <= SETBOXCOUNT)
            drawSelectionMark(NSELBOX);
        return;
    }
    if (e.ISRIGHTBUTTON()) {
        if (smenu_)
            smenu_->DESTROY();
        smenu_ = std::make_unique<SMENU>();
        CONTEXTMENU(smenu_.get());
        smenu_->SHOWASPOPUP(this);
    }
}

void BINGOSET::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONUP(e);
    POINTER(QString());
}

void BINGOSET::MOUSEMOVE(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEMOVE(e);
    POINTER(QString());
}

void BINGOSET::MOUSEDRAG(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEDRAG(e);
}

void BINGOSET::MOUSEBUTTONDOUBLECLICK(const MOUSEEVENT& e)
{
    DATAWINDOW::MOUSEBUTTONDOUBLECLICK(e);
    if (BINGOBOX* box = OBOXWIN.GET())
        box->SETFOCUS();
}

// ---------------------------------------------------------------------------
// Activation and closing

void BINGOSET::ACTIVATE()
{
    DATAWINDOW::ACTIVATE();
    if (STANDARDSHELLWINDOW* s = shell())
        if (STATUSBAR* bar = s->GETSTATUSBAR())
            bar->SETMESSAGE(kClickToEdit);
}

void BINGOSET::EDITCHANGE(const CONTROLEVENT& e)
{
    DATAWINDOW::EDITCHANGE(e);
    LCHANGE = true;
}

bool BINGOSET::QUERYCLOSE()
{
    const bool answer = DATAWINDOW::QUERYCLOSE();
    // A box the box editor has not yet written into the columns is written
    // now, so that the close question covers it.
    saveBoxEditor();
    if (LCHANGE) {
        switch (SAVER(nullptr)) {
        case 2:
            LCHANGE = false;
            break;
        case 1:
            if (!SAVE(true))
                return false;
            break;
        default:
            return false;
        }
    }
    if (STANDARDSHELLWINDOW* s = shell())
        if (STATUSBAR* bar = s->GETSTATUSBAR())
            bar->PERMANENTTEXT(QStringLiteral(" "));
    return answer;
}

void BINGOSET::CLOSE()
{
    DATAWINDOW::CLOSE();
    // The box editor goes with the set editor (its pending box was written
    // into the columns before the close question).
    if (BINGOBOX* box = OBOXWIN.GET())
        box->DESTROY();
    OBOXWIN = nullptr;
    if (STANDARDSHELLWINDOW* s = shell()) {
        if (WINDOW* box = s->OBBOX.GET())
            box->DESTROY();
        if (MENU* m = s->MENU_())
            m->ENABLEITEM(cmd::OPENBINGOSET);
        DropEditorPrompt(s);
    }
    DESTROY();
}

void BINGOSET::DESTROY()
{
    if (ISDESTROYED())
        return;
    if (STANDARDSHELLWINDOW* s = shell()) {
        // The text that tells where its listing was printed goes with it.
        FORGETPRINTSTATUS(this);
        s->REMOVECHILD(this);
    }
    dropPictureControls();
    if (smenu_)
        smenu_->DESTROY();
    SETTOOLBAR(nullptr);
    toolbar_.RESET();
    DATAWINDOW::DESTROY();
}

void BINGOSET::CLEAR() {}

void BINGOSET::QUICKHELP()
{
    QUICKHELP::SHOWPAGE(this, SetQuickHelpFile(LNEWSET), QStringLiteral("Quick help"));
}

void BINGOSET::PRINTIT()
{
    LISTINGPRINTER()(this);
}

// ---------------------------------------------------------------------------

DATAWINDOW* OpenSetEditor(STANDARDSHELLWINDOW* owner)
{
    auto* w = new BINGOSET(owner);
    if (!w->OPENED()) {
        OWNED<BINGOSET>(w).RESET();
        return nullptr;
    }
    return w;
}
