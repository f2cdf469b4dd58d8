// The card layout window BINGO: one layout of one sheet format, designed on
// a card canvas of NENDX x NTOPY design pixels (origin bottom-left, y up),
// its objects held in 42 layout slots, each shown by a control of its own.
//
// The layout itself is a document, the layout model (LAYOUTDOC,
// layout/layoutdoc.h): the slots with their rich texts and picture files,
// the canvas, the set in use. The loading fills it, the controls are built
// from it and show it (a rich-text field edits the model's rich text), each
// edit of an object writes it at once, and the save writes it. The window's
// names of its parts (SLOTS, NENDX, NTOPY, AHEAD, ACOL) are the model's; the
// set in use and the format record are read from MODEL(). The model holds no
// control: the window keeps its controls by the key of the object each
// shows (CONTROLOF, SLOTOF).
//
// The window itself keeps the edit session (EDITSESSION: mode, selection,
// band, add point, drag), the layout record it opened (OPENEDRECORD), the
// print run's counters and its controls. They are private: other code reads
// them through the accessors below and changes them through the window's
// commands.
//
// The class is spread over files by concern:
//   bingo_open.cpp     opening: selection code, chooser, canvas size, default
//                      card grids, the shell's hook
//   bingo_window.cpp   activation, the close question, close and destroy,
//                      quick help, the command table
//   bingo_slots.cpp    the slots' controls: hit tests, front, back, delete,
//                      the rebuild of all controls
//   bingo_modes.cpp    SELECT, TEXT, BACKGROUND and PREVIEW MODE
//   bingo_mouse.cpp    selection band, context menus, moving and resizing
//   bingo_load.cpp     loading the format and layout records, the record lock
//   bingo_save.cpp     saving to layout.dbf
//   bingo_paint.cpp    the canvas painting
//   bingo_print.cpp    the Print command through the print run (printing/)
//   bingo_number.cpp   number fields: add, font, alignment, Roman, random
//   bingo_grid.cpp     card grids: the free-space picture
//   bingo_set.cpp      the set in use: loading it, choosing another
//   bingo_text.cpp     rich-text and rotatable-text fields: adding them, the
//                      field menu's commands, focus and link clicks, the
//                      rotatable text's edit dialog
//   bingo_boards.cpp   the board builders, the board check and the
//                      board-source print dialogs, which no menu reaches
//   bingo_image.cpp    image objects, the background picture, picture drops
//   bingo_scan.cpp     scanning a picture into an image object
// What needs no window is in editor/core; the kinds of object in fields/.
//
// The canvas is a fixed-size area in a scroll area: objects stand at their
// stored positions whatever scroll bars the window shows.
#pragma once

#include "editor/core/geometry.h"
#include "layout/layoutslots.h"
#include "layout/layoutdoc.h"
#include "fields/fieldhost.h"
#include "platform/gui/gui.h"
#include "printing/printstate.h"
#include "render/object_owner.h"
#include "render/pictures.h"
#include "sets/core/setstore.h"
#include "shell/shellwindow.h"
#include "tables/formatrecord.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ERRORWATCH;
class LAYOUTS;
class MENU;
class MULTIRICH;
class PRINTSOURCE;
class PACKEDDIB;
class SCANNER;

// The edit session of a layout window: the mode, the selection with its band
// and handles, the add point, the state of a drag and whether the layout
// changed since it was loaded or saved.
struct EDITSESSION {
    int NMODE = 1;                      // 1 SELECT, 2 TEXT, 3 BACKGROUND, 4 PREVIEW
    bool LEDLAY = false;                // objects are selected and moved
    bool LTEDIT = false;                // rich texts are edited in place
    WINDOWREF OSELEDIT;                 // the selected object control
    WINDOWREF OSELIMAGE;                // the picture whose menu opened last
    std::optional<CANVASBOX> ORECT;     // selection band
    std::optional<BANDHANDLES> OHANDLES;   // its five handles
    std::optional<QPoint> OMDPOINT;     // press point
    std::optional<QPoint> OADPOINT;     // add point
    std::optional<QPoint> ODRAGORI;     // grab origin
    QSize ORECTSIZ;                     // band size at the press
    int NRECTNUM = 0;                   // what the press grabbed (DRAGKIND)
    int NMARGIN = 0;                    // the margin a drag keeps from the edges
    bool LCHANGE = false;
};

// The layout record a layout window opened: which format and layout, the
// layouts table it is read from and written to, and how it may be edited.
struct OPENEDRECORD {
    std::unique_ptr<LAYOUTS> OLSV;      // the window's own layouts table (shared)
    QString CFORMAT;                    // format id; empty: no format
    QString MISSINGFORMAT;              // the format id asked for when formats.dbf lacks it
    QString CLAYOUT;                    // layout name; empty for a new layout
    int NKEY = -1;                      // 1-5 recent selection, 0 chooser, -1 none
    bool LVIEWONLY = false;             // the record lock was declined: view and print only
    bool LLOCK = false;                 // a SAMPLE layout
};

// What _LOADFORM did: the format id ("" when formats.dbf lacks it); or,
// when formats.dbf or the layout record could not be read (the table not
// opened, a record whose read failed), NOTREAD: nothing was loaded to work
// on, and TEXT is what is left to tell (TableNotReadText).
struct LOADEDFORM {
    QString FOID;
    bool NOTREAD = false;
    QString TEXT;
};

class BINGO : public DATAWINDOW, public LAYOUTOWNER, public RTFFONTTARGET, public LAYOUTSETSOURCE, public FIELDHOST {
public:
    // Creating the window runs the opening (POSTINIT). A window whose chooser
    // was cancelled shows itself minimized and asks to be closed.
    BINGO(STANDARDSHELLWINDOW* owner, const QString& selectionCode);
    ~BINGO() override;

private:
    LAYOUTDOC model_;                  // the layout; the controls are views of it

public:
    // The layout model: slots, canvas, set in use, format record.
    LAYOUTDOC& MODEL() { return model_; }
    const LAYOUTDOC& MODEL() const { return model_; }

    // ---- the window's state, read ----
    // The edit session.
    int NMODE() const { return edit_.NMODE; }
    bool LEDLAY() const { return edit_.LEDLAY; }
    WINDOW* OSELEDIT() const { return edit_.OSELEDIT.GET(); }
    const std::optional<CANVASBOX>& ORECT() const { return edit_.ORECT; }
    const std::optional<BANDHANDLES>& OHANDLES() const { return edit_.OHANDLES; }
    int NRECTNUM() const { return edit_.NRECTNUM; }
    bool LCHANGE() const { return edit_.LCHANGE; }
    // The layout record the window opened.
    const QString& CFORMAT() const { return record_.CFORMAT; }
    const QString& MISSINGFORMAT() const { return record_.MISSINGFORMAT; }
    int NKEY() const { return record_.NKEY; }
    bool LVIEWONLY() const { return record_.LVIEWONLY; }
    bool LLOCK() const { return record_.LLOCK; }
    LAYOUTS* OLSV() const { return record_.OLSV.get(); }
    // The print run's counters, kept from run to run; the print source of
    // this window runs on them.
    PRINTRUNSTATE& PRINTRUN() { return printRun_; }
    const PRINTRUNSTATE& PRINTRUN() const { return printRun_; }
    // A set was chosen since the window opened; the print run clears it once
    // the boards are recalculated.
    bool LSETCHANGE() const { return setChanged_; }
    void LSETCHANGE(bool on) { setChanged_ = on; }
    // The scanner, made at the first scan; nullptr before.
    const SCANNER* OSCANNER() const { return oscanner_.get(); }

    // The slots (ALAYOUT).
    LAYOUTSLOTS& SLOTS() override { return model_.SLOTS; }
    const LAYOUTSLOTS& SLOTS() const { return model_.SLOTS; }
    // The control that shows the object of slot n; none for a free slot or
    // an object without a control.
    WINDOW* CONTROLOF(int n) const;

    // ---- opening (bingo_open.cpp) ----
    bool SELECTLAYOUT(bool init, bool direct);
    // False when the format or the layout could not be read: the window
    // was refused and ends.
    bool LOADFORM();
    void ADDBINGOFIELD();
    void ADDBINGOFIELDAT(const CANVASBOX& box, bool useAddPoint);

    // ---- window (bingo_window.cpp) ----
    void ACTIVATE() override;
    bool QUERYCLOSE() override;
    void CLOSE() override;
    void DESTROY() override;
    void QUICKHELP();
    void EDITCHANGE(const CONTROLEVENT& e) override;

    // ---- slots (bingo_slots.cpp) ----
    int __GETLAYOUTBYOBJECT(const WINDOW* control) const;
    WINDOW* __GETOBJECTBYPOINT(QPoint p) const;
    bool __POINTINIMAGE() const;
    bool __POINTINTEXT() const;
    MULTIRICH* __GETFIRSTTEXTOBJECT() const;
    bool __ISBACKGROUND() const;
    int __GETNUMBOARDS() const;
    bool __ISNUM() const;
    bool __ISRAND() const;
    void MOVETOFRONT();
    void MOVETOBACK();
    void DELETEOBJECT();
    void __RELOAD();
    void __REDRAW();
    // Builds the control of slot n from its descriptor and text (none for a
    // kind without a control), holds it and puts it in the slot.
    WINDOW* BUILDCONTROL(int n);
    // Stacks the controls in slot order, slot 1 in front.
    void RESTACK();
    // Ends the controls of all slots.
    void DESTROYCONTROLS();

    // ---- modes (bingo_modes.cpp) ----
    void EDITLAYOUT();
    void EDITFORM();
    bool EDITBACK();
    void FORMVIEW();

    // ---- printing (bingo_print.cpp) ----
    // The Print command: the print dialog, then the forms onto the printer.
    void PRINTIT();
    void REMOVEBAND();

    // ---- board tables (bingo_boards.cpp) ----
    // The builders write boards.dbf (gboards.dbf for the group set) from the
    // set in use, with the busy pointer; a failure is shown and gives false.
    bool ANALYZEPRINT();
    bool ANALYZESHORTSET();
    bool ANALYZEGROUP();
    // The check of bboards52.dbf into rowcheck.dbf; its counts go to
    // standard output.
    bool ANALYZEBOARDS();
    bool CHECKCOL(int value) const;
    QList<int> __GETGROUPSETNO() const;
    // The set item a group board's value addresses; an empty item for a
    // value beyond the set's items.
    SETITEM __GETGROUPSPEC(int value) const;
    // The board-source print dialog with the builder (BIPRINTDLG2),
    // followed by the print.
    void PRINTNEWBOARDS();

    // ---- mouse (bingo_mouse.cpp) ----
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void MOUSEBUTTONUP(const MOUSEEVENT& e) override;
    void MOUSEDRAG(const MOUSEEVENT& e) override;
    void MOUSEMOVE(const MOUSEEVENT& e) override;
    void TIMER() override;
    void VERTICALSCROLL() override;
    void SETRECT(WINDOW* control);
    // The position and size text of the selected object in the status bar.
    void SHOWPOSITION();

    // ---- loading and saving (bingo_load.cpp, bingo_save.cpp) ----
    // The set named CSETN from bsets.dbf (bingo_set.cpp); true when all five
    // column records were found. A set another workstation holds past the
    // wait is not read, and the window is left with no set.
    bool GETSETS();
    bool SAVE();

    // ---- painting (bingo_paint.cpp) ----
    void EXPOSE(DC& dc) override;

    // ---- LAYOUTOWNER / CARDOWNER ----
    QList<SETITEM> AHEAD() const override { return model_.AHEAD(); }
    QList<SETITEM> ACOL(int column) const override;
    bool LGROUPSET() const override { return false; }
    // The slot whose object the control shows; 0 for none.
    int SLOTOF(const WINDOW* control) const override;
    int NENDX() const override { return model_.NENDX; }
    int NTOPY() const override { return model_.NTOPY; }
    // Beneath a frame picture: the layout's layer order for the underlay.
    QList<int> UNDERLAY(const WINDOW* frame) const override;
    void PAINTUNDER(int slot, DC& dc) override;

    // ---- LAYOUTSETSOURCE ----
    QString LAYOUTSETNAME() const override { return model_.CSETN; }

    // ---- RTFFONTTARGET ----
    CONTROL* SELECTEDRICHEDIT() const override;
    void RTFSETFONT(CONTROL* field, int attribute) override;

    // ---- Text formatting of the rich-text field being edited (bingo_format.cpp) ----
    void TEXTLEFT();
    void TEXTCENTER();
    void TEXTRIGHT();
    void TEXTJUSTIFY();
    void FONTBOLD();
    void FONTITALIC();
    void FONTUNDERLINE();
    void FONTCOLOR();
    void SELECTFONT();
    void RTFSELECTFONT(CONTROL* field);

    // ---- Rich-text and rotatable-text fields (bingo_text.cpp) ----
    void ADDRTEXTFIELD();
    void ALLSELECT();
    void CLEAR();
    void BGCOLOR();
    void BGCOLORCLEAR();
    void ADDDESC270();
    void ADDDESC90();
    void ADDDESCFIELD(const QString& flags);
    void DESCEDIT();
    // Focus changes and link clicks of the rich-text fields.
    void CONTROLNOTIFY(const CONTROLEVENT& e) override;
    void EDITFOCUSCHANGE(const CONTROLEVENT& e, bool gotFocus);

    // ---- Number fields (bingo_number.cpp) ----
    void ADDNUMBERFIELD();
    void ADDNUMBERFIELD270();
    void ADDNUMBERFIELD90();
    void NUMFONT();
    void NUMCHANGE();
    void NUMCHANGER();
    void NUMBERLEFT();
    void NUMBERRIGHT();
    void NUMBERCENTER();

    // ---- Card grids and the set in use (bingo_grid.cpp, bingo_set.cpp) ----
    void FREEIMAGE();
    // The set command: another set through the set manager; an incomplete
    // set is refused and the window keeps the set it had.
    bool SELECTSET();

    // ---- Image objects (bingo_image.cpp) ----
    // A new 50 x 50 picture at the add point; nothing when no slot is free.
    void ADDIMAGE();
    // The background picture (stretched, no file yet); none when no slot is free.
    WINDOW* ADDBACKGROUND();
    // The picture menu: OSELIMAGE gets a new file from the open-file dialog,
    // OSELEDIT is stretched or fitted and turned by 90 degrees, OSELIMAGE
    // goes on top of or beneath the background picture.
    void SELECTIMAGE();
    void IMAGESTRETCH();
    void IMAGEROTATE();
    void SETOVER();
    void SETUNDER();
    // Files dragged over the window enable the pictures until the drag
    // leaves or drops; the picture in front at the drop point takes the
    // first file.
    bool DRAGOVER(const QStringList& files) override;
    void DRAGLEAVE() override;
    void DROP(const QStringList& files) override;
    void DROPONPICTURE(WINDOW* control, const QStringList& files);
    void __ENABLEIMAGES();
    void __DISABLEIMAGES();

    // ---- Scanning (bingo_scan.cpp) ----
    // "Scan &new image" on the selected plain or background picture.
    void SCANNEW();
    void ONTWAINDIBACQUIRE(const PACKEDDIB& picture);
    void ONTWAINERROR(int number);
    void SCANSAVE(const PACKEDDIB& picture);

    // ---- FIELDHOST ----
    WINDOW* HOSTWINDOW() override { return this; }
    int CANVASWIDTH() const override { return model_.NENDX; }
    int CANVASHEIGHT() const override { return model_.NTOPY; }
    CARDOWNER* SETINUSE() override { return this; }
    std::optional<QPoint> ADDPOINT() const override { return edit_.OADPOINT; }
    void MARKCHANGED() override { edit_.LCHANGE = true; }
    void REDRAWOBJECTS() override { __REDRAW(); }

    // The main window that owns this one.
    STANDARDSHELLWINDOW* SHELLOWNER() const;
    // The value of CLAYOUT of the window constructed last.
    static QString& CLASTLAYOUT();

private:
    void registerCommands();
    void registerFieldCommands();
    void changeField(bool textFieldsToo, const std::function<void(OBJECTSPEC&, WINDOW*)>& change);
    void alignField(QChar align);
    void selectSetVoid() { SELECTSET(); }
    struct READSET;
    READSET readSet(const QString& name, bool tellMemoFaults = true);
    READSET readSetTold(const QString& name, bool tellMemoFaults);   // readSet, before it asks what was told
    // While the window opens (POSTINIT), the set read and its name: the
    // loading binds the layout's set, most often the one read just before,
    // and takes that read rather than reading bsets.dbf again.
    struct OPENINGSET {
        bool ACTIVE = false;
        QString NAME;
        std::shared_ptr<const READSET> READ;
        bool MEMOTOLD = false; // a fault of bsets.dbt was told by a read of this opening
        // The set whose read gave up last, unless a later read found its set:
        // the window ends the opening with no set, and says so once.
        QString BUSYNAME;
        SETREADOUTCOME BUSYHOLD;  // how that read ended
    };
    OPENINGSET openingSet_;
    void takeSet(const READSET& set, bool keepMissing);
    // Tells that the set `name` could not be read (another workstation holds
    // it, or bsets.dbf could not be read) and that the window therefore has
    // no set; nothing when the table engine told the cause already.
    void tellNoSet(const QString& name, const SETREADOUTCOME& why);
    void registerTextCommands();
    void registerImageCommands();
    // A new picture file for the picture control (chosen, dropped or
    // scanned); false and nothing changed when it is refused.
    bool takePicture(WINDOW* control, const QString& path);
    void repaintControl(WINDOW* control);
    void setImageLayer(QChar layer);
    // Stretch and rotate: the edit of the selected picture's descriptor and
    // control, when a visible slot holds it.
    void editSelectedPicture(const std::function<void(OBJECTSPEC&, WINDOW*)>& edit);
    SCANNER& scanner();
    void alignText(int pfa);
    void addNumberField(QChar rotation);
    void toggleStyle(bool STANDARDSHELLWINDOW::*flag, int attribute);
    void POSTINIT(const QString& code);
    void sizeCanvas();
    void showMenu(MENU* menu);
    void applyToolbar(int nmode);
    // The main menu's four Selection items, enabled or disabled.
    void selectionItems(bool enabled);
    void applyControls(int nmode);
    void setStatus(const QString& permanent);
    void bandChanged(const std::optional<CANVASBOX>& before);
    void saveVoid() { SAVE(); }
    // Runs a print over this window seen as a print source, the run's
    // counters in PRINTRUN.
    void printThrough(const std::function<void(PRINTSOURCE&)>& print);
    void editBackVoid() { EDITBACK(); }

    friend LOADEDFORM _LOADFORM(BINGO* window, const QString& foid, const QString& name);
    // Tells text (when not empty) and ends the window that is opening.
    void refuseOpening(const QString& text);
    // The opening's watch of the error box (POSTINIT), while it runs.
    const ERRORWATCH* openingWatch_ = nullptr;
    // The tests' set-up of a session no command reaches (tests/support).
    friend struct BINGOTESTACCESS;

    EDITSESSION edit_;
    OPENEDRECORD record_;
    PRINTRUNSTATE printRun_;
    bool setChanged_ = false;
    std::shared_ptr<SCANNER> oscanner_;     // made at the first scan, kept with the window
    // The picture names the canvas resolved, kept while the layout is open
    // and forgotten when an object takes another picture or the controls
    // are built again.
    PICTURENAMES pictureNames_;

    // The slots' controls: each shows the object of a slot and is kept by
    // that object's key (the model holds no control).
    std::vector<OWNED<WINDOW>> controls_;
    QHash<quint64, WINDOW*> viewOf_;
    // Ends a control of the slots (none: nothing).
    void endControl(WINDOW* control);
    std::unique_ptr<MENU> menu_;            // the context menu shown last
    // After slot n's control was built or its picture changed: the model
    // takes the picture file the object now uses.
    void syncSlot(int n);
    bool opened_ = false;                   // the opening got past the chooser
    int loadedRecno_ = 0;                   // the record this window holds locked
    WINDOWREF scanTarget_;                  // the picture a running scan goes to
    bool scanning_ = false;                 // inside SCANNEW's acquisition
    // The position and size text this window wrote last into the main
    // window's status bar (kept when the selection ends); it goes with the
    // window and comes back when the window is activated again.
    QString positionText_;
    void showPositionText(const QString& text);
};

// Loads the format record and the layout record into the window (_LOADFORM).
LOADEDFORM _LOADFORM(BINGO* window, const QString& foid, const QString& name);

// What the refusal of a window over a table it could not read tells: the
// file and the cause, or nothing when the table engine has told them
// through the error handler already in this opening (`watch`, the opening's
// watch: an opening that failed for any cause but sharing, a record whose
// read failed; neither is told while quiet, and the engine tells a journal
// it cannot settle once in a run).
QString TableNotReadText(const QString& file, const DBSERVER& table, const QString& cause,
                         const ERRORWATCH* watch);

// The layout window for a selection code, as the main window opens it (the
// program plugs it into ShellHooks().CREATEBINGO).
DATAWINDOW* OpenLayoutWindow(STANDARDSHELLWINDOW* owner, const QString& code);
