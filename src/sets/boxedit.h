// The box editor BINGOBOX: one box of a bingo set (a column header or one of
// the fifteen items of a column) at full size, one box unit to one pixel,
// with at most one text field and one picture, each placed by a BOXSPEC. It
// is an MDI child of the main window, opened by the set editor for the first
// box the user clicks; the set editor hands every later box to the same
// window (SETUP, then SHOW). The box is read from and written back into the
// set editor's column arrays only; the set editor alone writes bsets.dbf.
//
// The class is split by concern:
//   boxedit_window.cpp    creation, sizing, tool bar, modes, Format Set,
//                         quick help, activation and closing
//   boxedit_load.cpp      SETUP, SAVE, the control makers BLOCKLOAD,
//                         IMAGELOAD and BLOCKSHOW
//   boxedit_mouse.cpp     selection frame, moving and sizing with the mouse,
//                         context menus, painting, timer
//   boxedit_commands.cpp  add, delete, font and picture commands, the
//                         picture drop, text notifications
// What needs no window (frame arithmetic, specs) is in sets/core.
#pragma once

#include "platform/gui/gui.h"
#include "sets/core/boxframe.h"
#include "sets/core/setdata.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ACONTROL;
class BBMULTILINE;
class BINGOBOX;
class DC;

// What the box editor reads and writes of the set editor that opens it. The
// set editor implements it and hands itself in at creation; the box editor
// uses it only while HOSTWINDOW() is a live window.
class BOXEDITHOST {
public:
    virtual ~BOXEDITHOST() = default;
    // The set editor's window: keyboard focus after the box editor closes,
    // and the test whether the set editor still stands.
    virtual WINDOW* HOSTWINDOW() = 0;
    // ACOL1 to ACOL5, as the set editor holds them (saved or not).
    virtual SETCOLUMNS& BOXCOLUMNS() = 0;
    // NSELBOX: the selected box number (1-80), 0 for none.
    virtual int SELECTEDBOX() const = 0;
    // LCHANGE := TRUE: the set has changes not yet saved to bsets.dbf.
    virtual void SETCHANGED() = 0;
    // AIHANS[n]: the grid's picture control of box n is destroyed, and when
    // the box's picture spec (element 3) is not empty a new one is made by
    // IMAGELOAD from elements 3 and 4 and shown.
    virtual void REMAKEGRIDPICTURE(int n) = 0;
    // REPAINTRECT: repaints the grid cell of box n.
    virtual void REPAINTRECT(int n) = 0;
    // SETFORM: every blank box of the set gets the text spec and the picture
    // geometry (columns 52-72 of imageSpec); the set is marked changed and
    // the grid's picture controls are made anew.
    virtual void SETFORM(const QString& textSpec, const QString& imageSpec) = 0;
    // The box editor is closing (after its close question): the selected
    // cell is repainted without its selection mark, NSELBOX := 0 and the set
    // editor forgets the box editor (OBOXWIN := none). The box editor then
    // gives the set editor the focus and writes "Click on box to edit".
    virtual void BOXEDITORCLOSING() = 0;
};

class BINGOBOX : public DATAWINDOW {
public:
    // owner: the main window (an MDI child of it); setWindow: the set editor
    // that opens it. The window is built from "BingoBox", sized and centred
    // in the main window's client area and shown in "Select and Move" with
    // no box loaded; the set editor then calls SETUP and SHOW. It records
    // itself in the main window's OBBOX (a weak reference, empty once the
    // box editor is gone).
    BINGOBOX(WINDOW* owner, BOXEDITHOST* setWindow);
    ~BINGOBOX() override;

    // ---- the box ----
    QString CTEXT;                 // text spec (FONTSPEC in 1-51, alignment in 72)
    QString CDATA;                 // the text (may hold line breaks)
    QString CIMAGE;                // picture spec (1-51 and 72 blank)
    QString CINAME;                // picture file name as stored (in "assets\")
    int NBOXNO = 0;                // box number 1-80 (the set editor's NSELBOX)
    bool LCHANGE = false;          // changes not yet written into the arrays

    // ---- modes and canvas ----
    bool LEDLAY = false;           // "Select and Move"
    bool LTEDIT = false;           // "Edit Text"; both false: "Preview"
    bool LBSBAR = false;           // scrolls sideways
    bool LRSBAR = false;           // scrolls up and down
    int NTOPY = BOXEDITORHEIGHT;   // usable canvas height
    int NENDX = BOXEDITORWIDTH;    // usable canvas width

    // ---- controls and selection ----
    ACONTROL* OOLEO1() const;      // the picture control, or nullptr
    BBMULTILINE* OEDIT1() const;   // the text control, or nullptr
    WEAK<CONTROL> OSELEDIT;        // the selected control
    WEAK<CONTROL> OSELIMAGE;       // the picture the picture commands act on
    QPoint OMDPOINT;               // the last press
    QPoint OADPOINT;               // where a new field goes
    std::optional<QRect> ORECT;    // the selection frame, none while not shown
    BOXGRAB NRECTNUM = GRABNONE;   // what the current press grabbed
    std::optional<QPoint> ODRAGORI;
    QSize ORECTSIZ;
    QPoint ORECTORI;
    MENU* OIMENU() const;          // the picture menu of "Edit Text" (IMENU)
    // The handles of the frame (none while there is no frame).
    std::optional<BOXHANDLES> HANDLES() const;

    // ---- the set editor's side ----
    BOXEDITHOST* OSETWIN() const;  // nullptr once the set editor is gone
    // Loads the set editor's selected box (NSELBOX) into the window.
    void SETUP();
    // Writes the box into the set editor's arrays; always true.
    bool SAVE();
    // A picture was dropped on grid cell n of the set editor, which has
    // stored `name` as that box's picture file: an editor open on that box
    // shows and keeps the same name. Returns true when it was that box.
    bool PICTUREDROPPEDONGRID(int n, const QString& name);

    // ---- creation, modes and window commands ----
    void POSTINIT();
    void LOADFORM();
    void EDITLAYOUT();             // 13121 "Select and Move"
    void EDITFORM();               // 13122 "Edit Text"
    void FORMVIEW();               // 13123 "Preview"
    void FORMSET();                // 13109 "Format Set"
    void QUICKHELP();              // 13116 "Help"
    void ACTIVATE() override;
    bool QUERYCLOSE() override;
    void CLOSE() override;
    void DESTROY() override;

    // ---- the controls of the box ----
    // BLOCKLOAD: the text control of a text spec (number 4000 + n), none for
    // an empty spec; the caller puts the text in.
    OWNED<BBMULTILINE> BLOCKLOAD(const QString& spec, int n);
    // IMAGELOAD: the picture control of a picture spec (number 4100 + n),
    // none for an empty spec; disabled, takes dropped files.
    OWNED<ACONTROL> IMAGELOAD(const QString& spec, int n, const QString& file);
    // BLOCKSHOW: paints the lines of a text control onto the canvas.
    void BLOCKSHOW(DC& dc, const CONTROL* control, int n);

    // ---- mouse editing ----
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void MOUSEDRAG(const MOUSEEVENT& e) override;
    void MOUSEBUTTONUP(const MOUSEEVENT& e) override;
    void MOUSEMOVE(const MOUSEEVENT& e) override;
    void EXPOSE(DC& dc) override;
    void TIMER() override;
    void SETRECT(CONTROL* control);
    void ALLSELECT();
    void CLEAR();

    // ---- text and picture commands ----
    void ADDTEXTFIELD();
    void ADDIMAGE();
    void SELECTIMAGE();
    void DELETEIMAGE();
    void DELETEBLOCK();
    void SELECTFONT();
    void SETIMAGETEXT(const QString& fileName);
    void EDITCHANGE(const CONTROLEVENT& e) override;
    void CONTROLNOTIFY(const CONTROLEVENT& e) override;
    // Files dragged over the window: the picture takes drops meanwhile. The
    // picture's own drag events come here too, so that a drag that goes on
    // from the canvas onto the picture (or back) keeps it taking drops.
    bool DRAGOVER(const QStringList& files) override;
    void DRAGLEAVE() override;
    // Files dropped onto the picture control (the first one is used).
    void DROPONPICTURE(const QStringList& files);
    void DROP(const QStringList& files) override;
    void __ENABLEIMAGES();
    void __DISABLEIMAGES();

    // The picture picker the picture command opens: given the owner, the
    // name to preselect and the caption, it returns the chosen name (bare,
    // in "assets\") or "" when cancelled. By default the picture library's
    // picker SELECTIMAGE.
    using PICKER = std::function<QString(WINDOW* owner, const QString& preselect, const QString& caption)>;
    static SEAM<PICKER>& PICTUREPICKER();

private:
    void registerCommands();
    void statusMessage(const QString& text);
    void statusPermanent(const QString& text);
    // The permanent text loses this window's mode (a save ends what the
    // mode spoke of; the next mode command or activation tells it again).
    void clearOwnMode();
    void setModeButtons(int disabled);
    void removeFrame();
    void drawFrame();
    void drawFrame(DC& dc);
    void repaintFrameArea(const QRect& frame);
    void showPosition();
    QRect controlRect(const CONTROL* c) const;
    void setControlRect(CONTROL* c, const QRect& r);
    void showDMenu(bool textItemByControl);
    bool takePicture(const QString& name, const QString& shownFrom);
    void repaintControlArea(const CONTROL* c);
    void endDelete(std::optional<QRect> area);
    void showFields(bool textEnabled);

    BOXEDITHOST* host_ = nullptr;
    WINDOWREF hostRef_;
    OWNED<ACONTROL> picture_;
    bool dragOver_ = false;             // files are dragged over the canvas or the picture
    OWNED<BBMULTILINE> text_;
    OWNED<TOOLBAR> toolbar_;
    std::unique_ptr<MENU> imenu_;       // OIMENU
    std::unique_ptr<MENU> menu_;        // the window's current context menu
    QString lastMessage_;               // what this window last wrote in the message area
    void clearOwnMessage();
};
