#include "shell/shellwindow.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "render/font_dialog.h"
#include "render/fonts.h"
#include "render/rich_field.h"
#include "shell/core/backup.h"
#include "shell/core/recent.h"
#include "shell/core/settings.h"
#include "shell/dialogs.h"

#include <algorithm>

WEAK<STANDARDSHELLWINDOW> OSHELL;
WINDOWREF OSPLASH;

namespace {

const QString kSubToolbar = QStringLiteral("SUBTOOLBAR");

HYPERLABEL Label(const QString& name, const QString& caption, const QString& description = QString())
{
    return HYPERLABEL{name, caption, description, QString()};
}

// Makes and shows an MDI child through the hook that creates it.
void OpenChild(STANDARDSHELLWINDOW* shell,
               const std::function<DATAWINDOW*(STANDARDSHELLWINDOW* owner)>& create)
{
    OWNED<DATAWINDOW> made(create(shell));
    if (DATAWINDOW* w = made.DETACH())
        w->SHOW();
}

// The main window alone: a window of a subsystem that is not plugged in is
// a beep; a window is an instance of the class its CLASSNAME() names; the
// face names are AFONTNAMES.
SHELLHOOKS ShellAlone()
{
    SHELLHOOKS hooks;
    hooks.CREATEBINGO = [](STANDARDSHELLWINDOW*, const QString&) -> DATAWINDOW* {
        BEEP();
        return nullptr;
    };
    hooks.CREATEBINGOSET = [](STANDARDSHELLWINDOW*) -> DATAWINDOW* {
        BEEP();
        return nullptr;
    };
    hooks.CREATECALLER = hooks.CREATEBINGOSET;
    hooks.CREATEIMAGES = [](STANDARDSHELLWINDOW*) -> DIALOGWINDOW* {
        BEEP();
        return nullptr;
    };
    hooks.ISINSTANCE = [](WINDOW* window, const QString& className) {
        return window->CLASSNAME().compare(className, Qt::CaseInsensitive) == 0;
    };
    hooks.FACENAMES = [] { return AFONTNAMES; };
    return hooks;
}

} // namespace

SEAM<SHELLHOOKS>& ShellHooks()
{
    static SEAM<SHELLHOOKS> hooks("ShellHooks", ShellAlone());
    return hooks;
}

TEXTFORMATHOOKS ShellTextFormat()
{
    TEXTFORMATHOOKS hooks;
    hooks.READ = [] {
        const STANDARDSHELLWINDOW* shell = OSHELL.GET();
        return shell ? shell->TEXTFORMATNOW() : TEXTFORMAT();
    };
    hooks.WRITEFONT = [](const TEXTFORMAT& f) {
        if (STANDARDSHELLWINDOW* shell = OSHELL.GET())
            shell->WRITETEXTFONT(f);
    };
    hooks.WRITEALIGN = [](int nAlign) {
        if (STANDARDSHELLWINDOW* shell = OSHELL.GET())
            shell->WRITETEXTALIGN(nAlign);
    };
    return hooks;
}

// ---------------------------------------------------------------------------

STANDARDSHELLMENU::STANDARDSHELLMENU(WINDOW* owner) : MENU(QStringLiteral("StandardShellMenu"))
{
    (void)owner;
}

// ---------------------------------------------------------------------------

CBSPECIAL::CBSPECIAL(STANDARDSHELLWINDOW* shell, TOOLBAR* toolbar, int id, QPoint origin, QSize size, int kind,
                     int style)
    : COMBOBOXEX(toolbar, id, origin, size, kind, style), shell_(shell), toolbar_(toolbar)
{
}

void CBSPECIAL::DROPDOWN()
{
    shell_->FONTSHOW(shell_->SAMPLEPOINT(this), shell_->SFACE, shell_->NPTS);
}

void CBSPECIAL::CLOSEUP() { shell_->ENDFONTSHOW(); }

void CBSPECIAL::SELENDOK()
{
    shell_->NPTS = shell_->O_SIZECB ? shell_->O_SIZECB->CURRENTITEM().trimmed().toInt() : 0;
    shell_->SFACE = shell_->O_FACECB ? shell_->O_FACECB->CURRENTITEM().trimmed() : QString();
    shell_->CHECKFONT(CONTROLID() == cmd::FACEBOX ? 1 : 2);
    if (WINDOW* active = shell_->OACTIVE.GET())
        active->SETFOCUS();
}

void CBSPECIAL::HIGHLIGHTCHANGED(int itemNo)
{
    if (ISDROPPEDDOWN() && itemNo != lastItem_)
        shell_->FONTSHOW(shell_->SAMPLEPOINT(this), GETITEM(itemNo), shell_->NPTS);
    lastItem_ = itemNo;
}

void CBSPECIALSIZE::HIGHLIGHTCHANGED(int itemNo)
{
    if (ISDROPPEDDOWN() && itemNo != lastItem_)
        shell_->FONTSHOW(shell_->SAMPLEPOINT(this), shell_->SFACE, GETITEM(itemNo).trimmed().toInt());
    lastItem_ = itemNo;
}

// ---------------------------------------------------------------------------

STANDARDSHELLWINDOW::STANDARDSHELLWINDOW(APP* owner, SetFilesAsker ask)
    : SHELLWINDOW(owner), ask_(std::move(ask))
{
    registerCommand(QStringLiteral("FILEEXIT"), &STANDARDSHELLWINDOW::FILEEXIT);
    registerCommand(QStringLiteral("OPENBINGO1"), &STANDARDSHELLWINDOW::OPENBINGO1);
    registerCommand(QStringLiteral("OPENBINGO2"), &STANDARDSHELLWINDOW::OPENBINGO2);
    registerCommand(QStringLiteral("OPENBINGO3"), &STANDARDSHELLWINDOW::OPENBINGO3);
    registerCommand(QStringLiteral("OPENBINGOPOPOUT"), &STANDARDSHELLWINDOW::OPENBINGOPOPOUT);
    registerCommand(QStringLiteral("OPENBINGOCUSTOM"), &STANDARDSHELLWINDOW::OPENBINGOCUSTOM);
    registerCommand(QStringLiteral("OPENBINGOSET"), &STANDARDSHELLWINDOW::OPENBINGOSET);
    registerCommand(QStringLiteral("OPENCALLER"), &STANDARDSHELLWINDOW::OPENCALLER);
    registerCommand(QStringLiteral("OPENIMAGES"), &STANDARDSHELLWINDOW::OPENIMAGES);
    registerCommand(QStringLiteral("SYSTEMSET"), &STANDARDSHELLWINDOW::SYSTEMSET);
    registerCommand(QStringLiteral("HELPABOUTDIALOG"), &STANDARDSHELLWINDOW::HELPABOUTDIALOG);
    registerCommand(QStringLiteral("CLOSEALL"), &STANDARDSHELLWINDOW::CLOSEALL);
    registerCommand(QStringLiteral("WINDOWCASCADE"), &STANDARDSHELLWINDOW::WINDOWCASCADE);
    registerCommand(QStringLiteral("WINDOWICON"), &STANDARDSHELLWINDOW::WINDOWICON);
    registerCommand(QStringLiteral("WINDOWTILE"), &STANDARDSHELLWINDOW::WINDOWTILE);
    registerCommand(QStringLiteral("FILEPRINTERSETUP"), &STANDARDSHELLWINDOW::FILEPRINTERSETUP);
    for (int n = 1; n <= 5; ++n)
        addCommand(QStringLiteral("OPENITEM%1").arg(n), [this, n] { OPENITEM(n); });
    registerCommand(QStringLiteral("OPENREFCAL"), &STANDARDSHELLWINDOW::OPENREFCAL);
    registerHelpCommands();
    RegisterShellDialogClasses();

    SETDELETED(true);
    CVER = ProductVersion();
    ENABLESTATUSBAR(true);
    if (STATUSBAR* bar = GETSTATUSBAR())
        bar->DISPLAYTIME(true);
    // The main menu is built once, by GETLAST5 at the end of POSTINIT: the
    // window is not shown before then, and a start ended by the merge
    // question never needs one.
    bindHelp();
    SETICON(101);
    // A leftover init.ini goes. One that cannot be looked at is kept as it
    // is: nothing depends on it, and the next start tries again.
    if (FileThere(QStringLiteral("init.ini")).isYes())
        (void)FileErase(QStringLiteral("init.ini"));
    CVER = CVER.trimmed().isEmpty() ? QString() : QStringLiteral(" - (Version ") + CVER.trimmed() + QLatin1Char(')');
    CAPTION(QStringLiteral("Calloverdyne") + CVER);
    POSTINIT();
    sizeForChildren();
}

void STANDARDSHELLWINDOW::sizeForChildren()
{
    // Room for the largest child whose frame keeps its form's size, so that
    // it opens whole, its close box in view.
    QSize largest;
    for (const QString& name : FixedChildTemplates()) {
        DIALOGTEMPLATE t;
        if (!LoadDialogTemplate(name, &t))
            continue;
        const QSize canvas =
            DialogUnitsToPixels(QRect(0, 0, t.CX, t.CY), DialogBaseUnits(t.FONTFACE, t.FONTPOINTS)).size();
        largest = largest.expandedTo(FRAMESIZEFORCHILD(canvas));
    }
    OPENINGSIZE(MainWindowOpeningSize(SCREENAVAILABLESIZE(), largest));
}

STANDARDSHELLWINDOW::~STANDARDSHELLWINDOW()
{
    OFONTSHOW.RESET();
    OMSHOW.RESET();
    OIMGR.RESET();
    SETTOOLBAR(nullptr);
    SETMENU(nullptr);
    toolbar_.RESET();
    menu_.reset();
    if (OSHELL.GET() == this)
        OSHELL = nullptr;
}

PRINTINGDEVICE* STANDARDSHELLWINDOW::PRINTER()
{
    if (!OPRINTDEVICE)
        OPRINTDEVICE = std::make_unique<PRINTINGDEVICE>();
    return OPRINTDEVICE.get();
}

bool STANDARDSHELLWINDOW::POSTINIT()
{
    const ERRORFRAME frame(QStringLiteral("STANDARDSHELLWINDOW:POSTINIT"));
    // The start meets the tables several times (the merge, the recent
    // list): a damaged file is told once.
    const ERRORONCE opening;
    // A restore cut short is settled (and told) before any table is opened.
    SettleRestore();
    RunSettingsStep();
    SetFilesAsker ask = ask_;
    if (!ask) {
        ask = [this] {
            const auto dialog = MAKEOWNED<SETFILES>(this);
            dialog->SHOW();
            const int result = dialog->RESULT();
            return result == 2 ? SetFilesAnswer::Yes : result == 1 ? SetFilesAnswer::No : SetFilesAnswer::Closed;
        };
    }
    if (!RunStartupMerge(ask)) {
        endRequested_ = true;
        ENDWINDOW();
        if (APP* app = APP::INSTANCE())
            app->QUIT(0);
        return false;
    }
    GETLAST5();
    return true;
}

void STANDARDSHELLWINDOW::GETLAST5(bool lDisable)
{
    const ERRORFRAME frame(QStringLiteral("STANDARDSHELLWINDOW:GETLAST5"), {ErrorArg(lDisable)});
    const ERRORONCE rebuilding;
    RebuildRecent();

    auto menu = std::make_unique<STANDARDSHELLMENU>(this);
    for (const auto& c : RegisteredToolbarCommands())
        menu->REGISTERITEM(c.NUMBER, Label(c.NAME, c.CAPTION, c.DESCRIPTION));
    for (int n = 1; n <= 5 && n <= ARECENT.size(); ++n) {
        const RECENTSLOT& slot = ARECENT.at(n - 1);
        if (!slot.USED())
            continue;
        const QString caption = RecentCaption(slot);
        const HYPERLABEL label = Label(QStringLiteral("OPENITEM%1").arg(n), caption, caption);
        menu->INSERTITEM(cmd::RECENTBASE + n, label, cmd::RECENTPLACEHOLDER);
        menu->REGISTERITEM(cmd::RECENTBASE + n, label);
    }
    menu->DELETEITEM(cmd::RECENTPLACEHOLDER);
    if (lDisable)
        for (int n = 1; n <= 5; ++n)
            menu->DISABLEITEM(cmd::RECENTBASE + n);
    // The windows that allow one of a kind keep their menu item disabled
    // in the new menu bar while they are open.
    if (menu_)
        for (int item : {cmd::OPENCALLER, cmd::OPENBINGOSET})
            if (!menu_->ISENABLED(item))
                menu->DISABLEITEM(item);
    SETMENU(menu.get());
    if (menu_)
        menu_->DESTROY();
    menu_ = std::move(menu);

    auto toolbar = MAKEOWNED<MYTOOLBAR>();
    for (const auto& item : MainStripItems()) {
        toolbar->APPENDITEM(item.BUTTON, item.COMMAND, item.PICTURE ? QStringLiteral("IDT_CPBITMAP") : QString(),
                            item.PICTURE);
        if (item.BUTTON)
            toolbar->ADDTIPTEXT(item.BUTTON, item.COMMAND, item.TIP);
    }
    SETTOOLBAR(toolbar.GET());
    // The boxes are parts of the tool bar: they go with it.
    CBSPECIAL* face =
        MAKEOWNED<CBSPECIAL>(this, toolbar.GET(), cmd::FACEBOX, QPoint(0, 0), QSize(250, 22), 2, 256).DETACH();
    face->TOOLTIPTEXT(QStringLiteral("Font name"));
    // The face list is taken anew at every build.
    _FILLAFONTS();
    face->FILLUSING(ShellHooks()->FACENAMES());
    CBSPECIALSIZE* size =
        MAKEOWNED<CBSPECIALSIZE>(this, toolbar.GET(), cmd::SIZEBOX, QPoint(0, 0), QSize(140, 22), 2, 256).DETACH();
    size->TOOLTIPTEXT(QStringLiteral("Font size"));
    size->FILLUSING(FontSizeTexts());
    toolbar->ADDBAND(QStringLiteral("FNAME"), face, -1, 160, 22, QStringLiteral("Font:"));
    toolbar->ADDBAND(QStringLiteral("FSIZE"), size, -1, 40, 22, QStringLiteral("size:"));
    toolbar->UPDATE();
    toolbar->ADDSUBTOOLBARBAND(kSubToolbar, -1, 230, 2304);
    for (const auto& item : SecondStripItems()) {
        toolbar->APPENDITEM(item.BUTTON, item.COMMAND, QString(), 0, kSubToolbar);
        if (item.BUTTON)
            toolbar->ADDTIPTEXT(item.BUTTON, item.COMMAND, item.TIP, kSubToolbar);
    }
    toolbar->UPDATE();
    toolbar->LOCATION(0);
    toolbar->FLAT(true);
    toolbar->BUTTONSTYLE(1);
    toolbar->ENABLEDRAG(false);
    SETTOOLBAR(toolbar.GET());
    toolbar->HIDE();
    // The old tool bar goes with its boxes; a font sample of its boxes too.
    OFONTSHOW.RESET();
    toolbar_ = std::move(toolbar);
    O_FACECB = face;
    O_SIZECB = size;
}

void STANDARDSHELLWINDOW::SETRECENT()
{
    if (!menu_)
        return;
    for (int n = 1; n <= 5 && n <= ARECENT.size(); ++n) {
        const RECENTSLOT& slot = ARECENT.at(n - 1);
        if (!slot.USED())
            continue;
        if (ISCHILDOPEN(slot.FOID.left(2)))
            menu_->DISABLEITEM(cmd::RECENTBASE + n);
        else
            menu_->ENABLEITEM(cmd::RECENTBASE + n);
    }
}

QList<WINDOW*> STANDARDSHELLWINDOW::liveChildren() const
{
    QList<WINDOW*> out;
    for (const WINDOWREF& ref : ACHILDWINDOWS)
        if (WINDOW* w = ref.GET())
            out.append(w);
    return out;
}

void STANDARDSHELLWINDOW::listChild(WINDOW* w)
{
    if (!w || liveChildren().contains(w))
        return;
    ACHILDWINDOWS.append(w);
}

void STANDARDSHELLWINDOW::REMOVECHILD(WINDOW* window)
{
    // The window's entry goes, and with it every entry whose window went
    // away without telling.
    for (int j = ACHILDWINDOWS.size() - 1; j >= 0; --j) {
        WINDOW* w = ACHILDWINDOWS.at(j).GET();
        if (!w || w == window)
            ACHILDWINDOWS.removeAt(j);
    }
    SETRECENT();
    if (ACHILDWINDOWS.isEmpty() && toolbar_)
        toolbar_->HIDE();
}

WINDOW* STANDARDSHELLWINDOW::firstChildOf(const QString& className) const
{
    const auto& isInstance = ShellHooks()->ISINSTANCE;
    for (WINDOW* w : liveChildren()) {
        if (isInstance(w, className))
            return w;
    }
    return nullptr;
}

bool STANDARDSHELLWINDOW::CHILDFOUND(const QString& className) const { return firstChildOf(className) != nullptr; }

bool STANDARDSHELLWINDOW::ISCHILDOPEN(const QString& formatId) const
{
    return formatId.startsWith(QLatin1String("BI")) && CHILDFOUND(QStringLiteral("BINGO"));
}

WINDOW* STANDARDSHELLWINDOW::GETBINGOCHILD() const { return firstChildOf(QStringLiteral("BINGO")); }

void STANDARDSHELLWINDOW::CLOSEALL()
{
    while (!ACHILDWINDOWS.isEmpty()) {
        const WINDOWREF first = ACHILDWINDOWS.first();
        const int before = ACHILDWINDOWS.size();
        if (WINDOW* w = first.GET())
            w->DESTROY();
        // A window that did not take itself out of the list is taken out here,
        // so the loop always ends.
        if (ACHILDWINDOWS.size() == before && !ACHILDWINDOWS.isEmpty())
            ACHILDWINDOWS.removeFirst();
    }
    REMOVECHILD(nullptr);
}

// ---------------------------------------------------------------------------
// Exit and close

bool STANDARDSHELLWINDOW::closeChildrenForQuit()
{
    LQUITING = true;
    CLOSEALLCHILDREN();
    for (DATAWINDOW* child : CHILDREN()) {
        if (!child->ISDESTROYED() && child->ISVISIBLE()) {
            // A child refused (unsaved changes kept, or a print run busy): the
            // program stays open and nothing of that window is lost.
            LQUITING = false;
            return false;
        }
    }
    return true;
}

void STANDARDSHELLWINDOW::FILEEXIT()
{
    if (!closeChildrenForQuit())
        return;
    ENDWINDOW();
}

bool STANDARDSHELLWINDOW::QUERYCLOSE()
{
    if (!SHELLWINDOW::QUERYCLOSE())
        return false;
    return closeChildrenForQuit();
}

void STANDARDSHELLWINDOW::CLOSE()
{
    OIMGR.RESET();
    SHELLWINDOW::CLOSE();
}

void STANDARDSHELLWINDOW::RESIZE()
{
    SHELLWINDOW::RESIZE();
    if (WINDOW* splash = OSPLASH.GET())
        splash->DESTROY();
}

void STANDARDSHELLWINDOW::MENUSELECT(const MENUEVENT& e)
{
    SHELLWINDOW::MENUSELECT(e);
    if (toolbar_ && toolbar_->ISVISIBLE())
        return;
    if (WINDOW* splash = OSPLASH.GET())
        splash->DESTROY();
    static const char* const kCommands[] = {"OPENBINGO1", "OPENBINGO2", "OPENBINGO3", "OPENBINGOPOPOUT",
                                            "OPENBINGOCUSTOM"};
    static const char* const kBitmaps[] = {"ID_B11", "ID_B21", "ID_B31", "ID_B00", "ID_B00"};
    for (int k = 0; k < 5; ++k) {
        if (e.NAME.compare(QLatin1String(kCommands[k]), Qt::CaseInsensitive) != 0)
            continue;
        OMSHOW.RESET();
        auto preview = MAKEOWNED<TSIZE>(this, QString::fromLatin1(kBitmaps[k]));
        const int top = CANVASAREA().height() - (2 + 17 * k);
        preview->ORIGIN(QPoint(270, top - preview->SIZE().height()));
        preview->SHOW();
        OMSHOW = std::move(preview);
        return;
    }
    OMSHOW.RESET();
}

// ---------------------------------------------------------------------------
// Window-opening commands

void STANDARDSHELLWINDOW::openLayoutWindow(const QString& code)
{
    const auto& create = ShellHooks()->CREATEBINGO;
    // The new window frees itself once it is closed. One whose chooser was
    // cancelled is left minimised and ended, and is not listed.
    OWNED<DATAWINDOW> made(create(this, code));
    DATAWINDOW* w = made.DETACH();
    if (!w || w->ISICONIC() || w->ISDESTROYED())
        return;
    w->SHOW();
    listChild(w);
    SETRECENT();
}

void STANDARDSHELLWINDOW::openSelection(const QString& command)
{
    OMSHOW.RESET();
    openLayoutWindow(SelectionCodeOfCommand(command));
}

void STANDARDSHELLWINDOW::OPENBINGO1() { openSelection(QStringLiteral("OPENBINGO1")); }
void STANDARDSHELLWINDOW::OPENBINGO2() { openSelection(QStringLiteral("OPENBINGO2")); }
void STANDARDSHELLWINDOW::OPENBINGO3() { openSelection(QStringLiteral("OPENBINGO3")); }
void STANDARDSHELLWINDOW::OPENBINGOPOPOUT() { openSelection(QStringLiteral("OPENBINGOPOPOUT")); }
void STANDARDSHELLWINDOW::OPENBINGOCUSTOM() { openSelection(QStringLiteral("OPENBINGOCUSTOM")); }

void STANDARDSHELLWINDOW::OPENITEM(int n)
{
    const QString code = RecentSelectionCode(n);
    if (!code.isEmpty())
        openLayoutWindow(code);
}

void STANDARDSHELLWINDOW::OPENBINGOSET() { OpenChild(this, ShellHooks()->CREATEBINGOSET); }

void STANDARDSHELLWINDOW::OPENCALLER() { OpenChild(this, ShellHooks()->CREATECALLER); }

void STANDARDSHELLWINDOW::OPENIMAGES()
{
    if (!OIMGR) {
        const auto& create = ShellHooks()->CREATEIMAGES;
        // A manager the user has closed is freed here.
        OIMGR = OWNED<DIALOGWINDOW>(create(this));
    }
    if (WINDOW* w = OIMGR.GET())
        w->SHOW();
}

void STANDARDSHELLWINDOW::SYSTEMSET()
{
    // Settings that could not be read are not shown as the defaults they
    // fell back to, and nothing writes those over sysset.dbf.
    if (SettingsState() == SettingsRead::NotRead) {
        WARNINGBOX(this, QStringLiteral("Preferences not opened"), SettingsNotReadText());
        return;
    }
    MAKEOWNED<SYSSET>(this)->SHOW();
}

void STANDARDSHELLWINDOW::HELPABOUTDIALOG() { OPENDIALOGCLASS(QStringLiteral("HELPABOUT"), this); }

void STANDARDSHELLWINDOW::OPENREFCAL()
{
    // No reference is kept: each use opens one more calendar, which frees
    // itself when it is closed.
    MAKEOWNED<REFCAL>(this).DETACH()->SHOW();
}

void STANDARDSHELLWINDOW::WINDOWCASCADE() { ARRANGE(ARRANGECASCADE); }
void STANDARDSHELLWINDOW::WINDOWICON() { ARRANGE(ARRANGEICONS); }
void STANDARDSHELLWINDOW::WINDOWTILE() { ARRANGE(ARRANGETILE); }

void STANDARDSHELLWINDOW::FILEPRINTERSETUP()
{
    PRINTER()->SETUP(this);
}

// ---------------------------------------------------------------------------
// Current text format

void STANDARDSHELLWINDOW::CHECKFONT(int nAttr)
{
    // OACTIVE is a weak reference: a layout window that has closed is never
    // handed the request.
    auto* target = dynamic_cast<RTFFONTTARGET*>(OACTIVE.GET());
    if (!target)
        return;
    CONTROL* field = target->SELECTEDRICHEDIT();
    if (!field)
        return;
    target->RTFSETFONT(field, nAttr);
}

void STANDARDSHELLWINDOW::SETFONTINFO()
{
    if (O_SIZECB)
        O_SIZECB->CURRENTITEM(SizeBoxText(NPTS));
    if (O_FACECB)
        O_FACECB->CURRENTITEM(FaceBoxText(SFACE));
    if (!toolbar_)
        return;
    const std::pair<int, bool> styles[] = {{cmd::FONTBOLD, LBOLD}, {cmd::FONTITALIC, LITALIC},
                                           {cmd::FONTUNDERLINE, LUNDERLINE}};
    for (const auto& [command, on] : styles) {
        if (on)
            toolbar_->CLICKITEM(command, kSubToolbar);
        else
            toolbar_->UNCLICKITEM(command, kSubToolbar);
    }
}

void STANDARDSHELLWINDOW::SETALIGNMENT()
{
    if (!toolbar_)
        return;
    const std::pair<int, int> buttons[] = {{cmd::TEXTLEFT, 1}, {cmd::TEXTRIGHT, 2}, {cmd::TEXTCENTER, 3},
                                           {cmd::TEXTJUSTIFY, 4}};
    for (const auto& [command, value] : buttons) {
        if (NALIGN == value)
            toolbar_->CLICKITEM(command, kSubToolbar);
        else
            toolbar_->UNCLICKITEM(command, kSubToolbar);
    }
}

SEAM<STANDARDSHELLWINDOW::SAMPLEFACTORY>& STANDARDSHELLWINDOW::FONTSAMPLEFACTORY()
{
    static SEAM<SAMPLEFACTORY> factory("FontSampleFactory",
                                       [](STANDARDSHELLWINDOW* owner) -> WINDOW* { return new FONTSAMPLE(owner); });
    return factory;
}

SEAM<STANDARDSHELLWINDOW::SAMPLESETTER>& STANDARDSHELLWINDOW::FONTSAMPLESET()
{
    static SEAM<SAMPLESETTER> set("FontSampleSetter", [](WINDOW* sample, const QString& face, int points) {
        if (auto* fs = dynamic_cast<FONTSAMPLE*>(sample))
            fs->FONTSET(face, points);
    });
    return set;
}

TEXTFORMAT STANDARDSHELLWINDOW::TEXTFORMATNOW() const
{
    TEXTFORMAT f;
    f.SFACE = SFACE;
    f.NPTS = NPTS;
    f.LBOLD = LBOLD;
    f.LITALIC = LITALIC;
    f.LUNDERLINE = LUNDERLINE;
    f.NRED = NRED;
    f.NGREEN = NGREEN;
    f.NBLUE = NBLUE;
    f.NALIGN = NALIGN;
    return f;
}

void STANDARDSHELLWINDOW::WRITETEXTFONT(const TEXTFORMAT& f)
{
    SFACE = f.SFACE;
    NPTS = f.NPTS;
    LBOLD = f.LBOLD;
    LITALIC = f.LITALIC;
    LUNDERLINE = f.LUNDERLINE;
    NRED = f.NRED;
    NGREEN = f.NGREEN;
    NBLUE = f.NBLUE;
    SETFONTINFO();
}

void STANDARDSHELLWINDOW::WRITETEXTALIGN(int nAlign)
{
    NALIGN = nAlign;
    SETALIGNMENT();
}

void STANDARDSHELLWINDOW::FONTSHOW(QPoint point, const QString& face, int points)
{
    if (!OFONTSHOW)
        OFONTSHOW = OWNED<WINDOW>(FONTSAMPLEFACTORY()(this));
    WINDOW* sample = OFONTSHOW.GET();
    if (!sample)
        return;
    sample->ORIGIN(QPoint(point.x(), point.y() - sample->SIZE().height()));
    FONTSAMPLESET()(sample, face.trimmed(), points);
    sample->SHOW();
}

void STANDARDSHELLWINDOW::ENDFONTSHOW() { OFONTSHOW.RESET(); }

QPoint STANDARDSHELLWINDOW::SAMPLEPOINT(const CONTROL* box) const
{
    // Beside the box as it sits over the client area, right of its opened
    // list (which may be wider than the box), hanging from the top of the
    // canvas (just below the tool bar), so that the list does not cover it.
    const QRect r = box ? box->RECTIN(this) : QRect();
    const auto* combo = dynamic_cast<const COMBOBOX*>(box);
    const int width = std::max(r.width(), combo ? combo->LISTWIDTH() : 0);
    return QPoint(r.isValid() ? r.x() + width : 0, CANVASAREA().height());
}
