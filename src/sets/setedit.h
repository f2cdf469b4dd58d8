// The set editor BINGOSET: an MDI child of the main window that shows the
// five columns of one bingo set as the set grid (5 strips of 16 cells, the
// column header first), hands a clicked box to the box editor, saves the
// set, copies it to a new set and takes pictures dropped onto its boxes.
// At most one set editor is open: the main menu's "Bingo &Set Manager" is
// disabled while it is.
//
// The class is split by concern:
//   setedit_window.cpp   opening (set choice, size and place, picture
//                        controls), mouse, activation, closing, quick help,
//                        the shell's hook
//   setedit_grid.cpp     painting the grid, the texts and the unreachable
//                        text helpers BLOCKLOAD, BLOCKSHOW, CENTER
//   setedit_saving.cpp   SAVE, COPYSET, SETFORM and the box tests
//   setedit_drop.cpp     files dragged over and dropped onto the pictures
//   setedit_boxes.cpp    the link to the box editor
// The set's columns, the grid geometry, saving and copying without a window
// are in sets/core.
#pragma once

#include "platform/gui/gui.h"
#include "sets/boxedit.h"
#include "sets/core/setscore.h"
#include "tables/lookups.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class ACONTROL;
class BINGOBOX;
class DC;
class MULTILINE;
class STANDARDSHELLWINDOW;

class BINGOSET : public DATAWINDOW, public BOXEDITHOST {
public:
    // The set is chosen through ASKSET (sets/setmanager_dlg.h).
    // The new-name dialog of the copy: the typed name, or "" when
    // cancelled; by default DLGNEWCOPY (ASKNEWCOPYNAME).
    using NAMER = std::function<QString(WINDOW* owner)>;
    static SEAM<NAMER>& NEWNAMEASKER();
    // The set listing print-out of PRINTIT; by default SetListingPrinter.
    using LISTER = std::function<void(BINGOSET* window)>;
    static SEAM<LISTER>& LISTINGPRINTER();

    // owner: the main window. Runs the opening: asks for the set and, when
    // one was chosen, reads it, lays out the grid and shows the window.
    // When the chooser was cancelled, or the set could not be read because
    // another workstation kept it locked past the wait (told), the window
    // destroys itself (OPENED() is false then).
    explicit BINGOSET(WINDOW* owner);
    ~BINGOSET() override;
    bool OPENED() const { return opened_; }

    // ---- state (the names the rest of the set library uses) ----
    SETCOLUMNS ACOLS;                      // ACOL1 .. ACOL5
    QList<GRIDRECT> ABOXS;                 // the 80 cells, in box order
    std::array<WEAK<ACONTROL>, SETBOXCOUNT> AIHANS;   // the cells' picture controls
    int XSIZE = 0;
    QPoint OMDPOINT;
    bool LCHANGE = false;
    bool LBSBAR = false;
    bool LRSBAR = false;
    int NTOPY = SETEDITORHEIGHT;
    int NENDX = SETEDITORWIDTH;
    int NSELBOX = 0;
    QString CSETN = DefaultSetName();
    WEAK<BINGOBOX> OBOXWIN;                // the box editor, empty once it is gone
    bool LLOCK = false;
    bool LNEWSET = false;
    MENU* OIMENU() const { return imenu_.get(); }
    // The window's own status line ("Click '?' in toolbar above for help").
    QString STATUSTEXT() const;
    TOOLBAR* TOOLBAR_() const { return toolbar_.GET(); }

    // ---- opening ----
    void POSTINIT();
    void LOADFORM();
    // Reads the set named CSETN into the columns. False when the set was
    // not read (another workstation kept its records locked past the wait,
    // bsets.dbf or the set's records could not be read, or no record bears
    // the name any more): the window keeps what it held, and setRead_ says
    // why.
    bool GETSET();
    bool SELECTSET();
    // The picture control of a cell for a picture spec (id 4100 + k), or
    // none for a blank spec; disabled, with the tool tip "Image - " + name.
    // The caller records it in AIHANS and shows it.
    OWNED<ACONTROL> IMAGELOAD(const QString& imageSpec, int k, const QString& file);
    // Builds the picture control of box k anew from its spec and file.
    void REMAKEGRIDPICTURE(int k) override;

    // ---- events ----
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void MOUSEBUTTONUP(const MOUSEEVENT& e) override;
    void MOUSEMOVE(const MOUSEEVENT& e) override;
    void MOUSEDRAG(const MOUSEEVENT& e) override;
    void MOUSEBUTTONDOUBLECLICK(const MOUSEEVENT& e) override;
    void ACTIVATE() override;
    bool QUERYCLOSE() override;
    void CLOSE() override;
    void DESTROY() override;
    void EDITCHANGE(const CONTROLEVENT& e) override;
    void CLEAR();

    // ---- painting ----
    void EXPOSE(DC& dc) override;
    void REPAINTRECT(int k) override;
    void SHOWTEXT(DC& dc, const QString& textSpec, const QString& text, int k);
    // The word wrap of a box text: a hidden multi-line edit at the BOXSPEC's
    // size in its font at full size (id 4000 + id); none for a blank BOXSPEC.
    OWNED<MULTILINEEDIT> BLOCKLOADBOX(const QString& textSpec, int id, WINDOW* owner);
    // Half-scale text control of a cell (id 4000 + k); its text is not set.
    OWNED<MULTILINE> BLOCKLOAD(const QString& textSpec, int k);
    // Paints a text control's lines onto the canvas.
    void BLOCKSHOW(DC& dc, const CONTROL* control, const QString& textSpec);
    void CENTER();

    // ---- commands ----
    void SAVE();                           // 13115
    bool SAVE(bool noQuestion);
    void COPYSET();                        // 18124 "&Copy to new set"
    void PRINTIT();                        // 13117
    void QUICKHELP();                      // 13116
    void SETFORM(const QString& textSpec, const QString& imageSpec) override;
    bool _ISCOMPLETE() const;
    bool _ISEMPTYBOX() const;

    // ---- files dragged and dropped ----
    bool DRAGOVER(const QStringList& files) override;
    void DRAGLEAVE() override;
    void DROP(const QStringList& files) override;
    // A drop of files onto the picture control of box k.
    void DROPONBOX(int k, const QStringList& files);
    void __ENABLEIMAGES();
    void __DISABLEIMAGES();

    // ---- what the box editor reads and writes (BOXEDITHOST) ----
    WINDOW* HOSTWINDOW() override { return ISDESTROYED() ? nullptr : this; }
    SETCOLUMNS& BOXCOLUMNS() override { return ACOLS; }
    int SELECTEDBOX() const override { return NSELBOX; }
    void SETCHANGED() override { LCHANGE = true; }
    // The box editor is closing: the selection mark goes, NSELBOX := 0 and
    // OBOXWIN is forgotten.
    void BOXEDITORCLOSING() override;

private:
    void registerCommands();
    void buildToolBar();
    void buildPictures();
    void dropPictureControls();
    void ignoreSetChoice();
    void drawSelectionMark(int k);
    void saveBoxEditor();
    void openBoxEditor();
    void boxEditorPictureDropped(int k, const QString& name);
    STANDARDSHELLWINDOW* shell() const;

    bool opened_ = false;
    // The columns hold a set as read whole from bsets.dbf (or the copy just
    // written): only such columns are ever saved over the set, and only
    // over the records that bear the name they bore (readName_: GETSET's
    // SETN; readRecords_: where they were when read or last saved), while
    // these hold what they held then (readColumns_), or on the user's word.
    bool readWhole_ = false;
    QString readName_;
    QList<int> readRecords_;
    SETCOLUMNS readColumns_;
    SETSTAMP readStamp_;          // the records as read or last saved, as the file held them
    SETREADOUTCOME setRead_;               // how the last read of the set ended (GETSET)
    OWNED<TOOLBAR> toolbar_;
    std::unique_ptr<MENU> imenu_;          // OIMENU
    std::unique_ptr<MENU> smenu_;          // the context menu of a right press
    std::array<OWNED<ACONTROL>, SETBOXCOUNT> pictures_;
    FIXEDTEXT* statusLine_ = nullptr;      // a part of the window
    QString toldMissing_;                  // the set whose missing columns were told
    int gridHeight_ = 0;                   // canvas height the grid was laid out for
};

class STANDARDSHELLWINDOW;
// The set editor the main window's "Bingo &Set Manager" opens over `owner`:
// the window, or nullptr when the set choice was cancelled (the program
// plugs it into ShellHooks().CREATEBINGOSET).
DATAWINDOW* OpenSetEditor(STANDARDSHELLWINDOW* owner);
// The set listing print-out of PRINTIT: the main window's printer, the
// default printer unless the user chose another in the printer set-up.
BINGOSET::LISTER SetListingPrinter();
