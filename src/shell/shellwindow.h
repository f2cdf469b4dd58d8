// The main window STANDARDSHELLWINDOW: the program's MDI frame with its main
// menu, hidden-until-needed tool bar, status bar with clock, the list of open
// layout windows, the recent selections and the current text format.
#pragma once

#include "platform/gui/gui.h"
#include "platform/print/print.h"
#include "shell/core/merge.h"
#include "shell/core/shelldefs.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class STANDARDSHELLWINDOW;
class CBSPECIAL;
class CBSPECIALSIZE;
class STDDATAWINDOW;

// The one main window, set when its construction has returned.
extern WEAK<STANDARDSHELLWINDOW> OSHELL;
// The start-up picture, set once after the main window is shown; a weak
// reference (the application holds the window), so requests after its end
// find no window.
extern WINDOWREF OSPLASH;

// A layout window implements this so that the main window can apply one
// attribute of the current text format to its selected rich-text field.
class RTFFONTTARGET {
public:
    virtual ~RTFFONTTARGET() = default;
    // The selected control when it is a rich-edit control, else nullptr.
    virtual CONTROL* SELECTEDRICHEDIT() const = 0;
    virtual void RTFSETFONT(CONTROL* field, int attribute) = 0;
};

// A layout window implements this so that windows beside it (the caller)
// can read the name of the set its layout uses without knowing the window.
class LAYOUTSETSOURCE {
public:
    virtual ~LAYOUTSETSOURCE() = default;
    // The set in use, as stored in the layout (may be blank).
    virtual QString LAYOUTSETNAME() const = 0;
};

// Windows of the subsystems above the shell that the main window opens. Until
// the program plugs a subsystem in (app/services.h) its hook beeps and makes
// nothing. A hook returns a window made with new (or nothing); the main
// window holds it at once (see the lifetime rule of the GUI layer): an MDI
// child is left to free itself once it is closed, the graphics manager is
// held in OIMGR.
struct SHELLHOOKS {
    // The layout window BINGO for a selection code ("BI100", "BI101", ...).
    std::function<DATAWINDOW*(STANDARDSHELLWINDOW* owner, const QString& code)> CREATEBINGO;
    // The set editor BINGOSET and the caller BINGOCALLER, in form view.
    std::function<DATAWINDOW*(STANDARDSHELLWINDOW* owner)> CREATEBINGOSET;
    std::function<DATAWINDOW*(STANDARDSHELLWINDOW* owner)> CREATECALLER;
    // The graphics manager DLGIMAGES (a dialog without owner), held in
    // OIMGR: the main window ends and frees it when it closes, and frees a
    // manager the user has closed before it makes the next one.
    std::function<DIALOGWINDOW*(STANDARDSHELLWINDOW* owner)> CREATEIMAGES;
    // Whether a window is an instance of a class named by the program
    // ("BINGO"); by default a window's CLASSNAME() is compared.
    std::function<bool(WINDOW* window, const QString& className)> ISINSTANCE;
    // The face names for the face box; by default AFONTNAMES (refreshed by
    // _FILLAFONTS at every build).
    std::function<QStringList()> FACENAMES;
};
SEAM<SHELLHOOKS>& ShellHooks();

struct TEXTFORMAT;
struct TEXTFORMATHOOKS;
// The text format of the main window OSHELL for the rich-text fields
// (render/rich_field.h): READ gives its format, WRITEFONT and WRITEALIGN set
// and show it; without a main window they read a plain format and write
// nothing. The program plugs them in.
TEXTFORMATHOOKS ShellTextFormat();

// The main menu: a fresh menu from the resource "StandardShellMenu" with its
// accelerator table (Alt+F4 gives 23955).
class STANDARDSHELLMENU : public MENU {
public:
    explicit STANDARDSHELLMENU(WINDOW* owner);
};

// The main window's tool bar.
class MYTOOLBAR : public TOOLBAR {
public:
    MYTOOLBAR() = default;
};

// The face box of the tool bar.
class CBSPECIAL : public COMBOBOXEX {
public:
    CBSPECIAL(STANDARDSHELLWINDOW* shell, TOOLBAR* toolbar, int id, QPoint origin, QSize size, int kind, int style);
    void DROPDOWN() override;
    void CLOSEUP() override;
    void SELENDOK() override;
    void HIGHLIGHTCHANGED(int itemNo) override;
protected:
    STANDARDSHELLWINDOW* shell_;
    TOOLBAR* toolbar_;
    int lastItem_ = 0;
};

// The size box of the tool bar.
class CBSPECIALSIZE : public CBSPECIAL {
public:
    using CBSPECIAL::CBSPECIAL;
    void HIGHLIGHTCHANGED(int itemNo) override;
};

class STANDARDSHELLWINDOW : public SHELLWINDOW {
public:
    // Builds the window and runs POSTINIT; the window is not shown. The
    // question about delivered tables is asked through `ask` (the SETFILES
    // dialog when none is given).
    explicit STANDARDSHELLWINDOW(APP* owner, SetFilesAsker ask = {});
    ~STANDARDSHELLWINDOW() override;

    // ---- state (names as the rest of the program uses them) ----
    QList<WINDOWREF> ACHILDWINDOWS;    // listed layout windows, in order of listing
    OWNED<DIALOGWINDOW> OIMGR;         // graphics manager while it exists
    OWNED<WINDOW> OMSHOW;              // selection preview
    bool LQUITING = false;
    WEAK<CBSPECIAL> O_FACECB;          // the tool bar's boxes (parts of the tool bar)
    WEAK<CBSPECIALSIZE> O_SIZECB;
    int NRED = 0, NGREEN = 0, NBLUE = 0;
    QString SFACE;
    int NPTS = 0;
    bool LITALIC = false, LBOLD = false, LUNDERLINE = false;
    int NALIGN = 0;
    WINDOWREF OACTIVE;                 // the layout window activated last
    QString CVER;                      // " - (Version x)" or empty
    OWNED<WINDOW> OFONTSHOW;           // font sample while a font list is open
    WINDOWREF OBBOX;                   // the box editor while it is open

    // True when POSTINIT ended the program (the question was closed).
    bool ENDREQUESTED() const { return endRequested_; }

    // ---- methods ----
    bool POSTINIT();
    void GETLAST5(bool lDisable = false);
    void SETRECENT();
    void REMOVECHILD(WINDOW* window);
    bool CHILDFOUND(const QString& className) const;
    bool ISCHILDOPEN(const QString& formatId) const;
    WINDOW* GETBINGOCHILD() const;
    void CLOSEALL();

    void FILEEXIT();
    void CLOSE() override;
    bool QUERYCLOSE() override;
    void RESIZE() override;
    void MENUSELECT(const MENUEVENT& e) override;

    void OPENBINGO1();
    void OPENBINGO2();
    void OPENBINGO3();
    void OPENBINGOPOPOUT();
    void OPENBINGOCUSTOM();
    void OPENBINGOSET();
    void OPENCALLER();
    void OPENIMAGES();
    void OPENITEM(int n);
    void SYSTEMSET();
    void HELPABOUTDIALOG();
    void OPENREFCAL();
    void WINDOWCASCADE();
    void WINDOWICON();
    void WINDOWTILE();

    // Help, web, quick-help and file commands (helpcmds.cpp).
    WINDOWREF OHELP;                   // the help display while it is open
    void HELPCONTENTS();
    void HELPUSINGHELP();
    void HELPINDEX();
    void HELPPDF();
    void HELPQUICKHELP();
    void OPENQUICKHELP();
    void MAINQUICKHELP();
    void VIEWIMAGES();
    void WEBFAQS();
    void WEB1();
    void WEB3();
    void WEB4();
    void WEB5();
    // Any web page command (WEBFAQS, WEB1 to WEB11) by name.
    void WEBPAGE(const QString& command);
    void FILEOPEN();
    void DROP(const QStringList& files) override;
    STDDATAWINDOW* DOOPENFILE(const QString& cFile, bool lReadOnly = false);
    STDDATAWINDOW* NEWDATAWINDOW(const QString& cFile, bool lReadOnly = false);
    // Backup and restore (backup.cpp).
    bool SAVEDATAFILES();
    bool GETDATAFILES();
    void FILEPRINTERSETUP();

    // The main window's printing device (the default printer). The printer
    // is looked up through the print system when a job first asks for it,
    // not while the window is built: OPRINTDEVICE stays empty until then.
    PRINTINGDEVICE* PRINTER();
    std::unique_ptr<PRINTINGDEVICE> OPRINTDEVICE;

    // Current text format.
    void CHECKFONT(int nAttr);
    void SETFONTINFO();
    void SETALIGNMENT();
    void FONTSHOW(QPoint point, const QString& face, int points);
    void ENDFONTSHOW();
    // The point below the tool bar right of a box's opened list (at least at
    // the box's right edge), where the font sample hangs.
    QPoint SAMPLEPOINT(const CONTROL* box) const;
    // Replacements of the font sample FONTSAMPLE (for tests; the factory
    // returns a window made with new, held in OFONTSHOW); by default the
    // real sample window.
    using SAMPLEFACTORY = std::function<WINDOW*(STANDARDSHELLWINDOW* owner)>;
    using SAMPLESETTER = std::function<void(WINDOW* sample, const QString& face, int points)>;
    static SEAM<SAMPLEFACTORY>& FONTSAMPLEFACTORY();
    static SEAM<SAMPLESETTER>& FONTSAMPLESET();
    // The main window's text format, as the rich-text fields see it.
    TEXTFORMAT TEXTFORMATNOW() const;
    void WRITETEXTFONT(const TEXTFORMAT& f);
    void WRITETEXTALIGN(int nAlign);

    MENU* MENU_() const { return menu_.get(); }
    MYTOOLBAR* TOOLBAR_() const { return toolbar_.GET(); }

private:
    void registerHelpCommands();
    void bindHelp();
    void sizeForChildren();
    void showHelpEntry(const QString& entry);
    // A PDF manual of the data folder, when there is one (HELPINDEX, HELPPDF).
    void openManual(const QString& name);
    void openSelection(const QString& command);
    void openLayoutWindow(const QString& code);
    WINDOW* firstChildOf(const QString& className) const;
    bool closeChildrenForQuit();
    void listChild(WINDOW* w);
    QList<WINDOW*> liveChildren() const;

    SetFilesAsker ask_;
    std::unique_ptr<MENU> menu_;
    OWNED<MYTOOLBAR> toolbar_;
    bool endRequested_ = false;
};
