// The caller BINGOCALLER: an MDI child of the main window that runs one
// calling session over one bingo set. Shake runs the two panels through the
// uncalled boxes on a fast system timer, Pick records the box on show in
// the session table bcalled.dbf, and the list of called items shows every
// pick with its date and time. One caller at a time: the main menu's
// "Bingo C&aller" is disabled while it is open, and a caller elsewhere on
// the same data folder is refused while this one holds the session
// (caller/core/sessionhold.h).
//
// The class is split by concern:
//   caller_window.cpp   opening (the set, the session table), the list of
//                       called items, the buttons, help, closing, the
//                       shell's hook
//   caller_shake.cpp    shaking and picking, the timer, SHOWPICK
//   caller_panels.cpp   the frames and the panels' controls
//   calllist_print.cpp  "P&rint": the list choice and the two call lists
//   caller_metafiles.cpp the complete list's squares, recorded in memory
//   board.cpp           the called-items board BINGOCALLED
// The session table, the lines, the shake's walk and the call lists' layout
// without a window are in caller/core.
#pragma once

#include "caller/board.h"
#include "caller/core/session.h"
#include "caller/core/sessionhold.h"
#include "platform/draw/draw.h"
#include "platform/gui/gui.h"
#include "render/picture_controls.h"
#include "render/text_controls.h"
#include "sets/core/setdata.h"
#include "sets/core/setstore.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class STANDARDSHELLWINDOW;
class PRINTER;
class PRINTINGDEVICE;

class BINGOCALLER;

// The open caller, empty once it is gone; the shake's timer reaches the
// window only through it.
extern WEAK<BINGOCALLER> OCALLER;

class BINGOCALLER : public DATAWINDOW {
public:
    // The set is chosen through ASKSET (sets/setmanager_dlg.h).
    // The clock of the picks' date and time; by default the current time
    // (tests plug in their own).
    using CLOCKFN = std::function<QDateTime()>;
    static SEAM<CLOCKFN>& CLOCK();
    // The printing device of each print command (tests print into PDF); by
    // default the default printer.
    using DEVICEMAKER = std::function<std::unique_ptr<PRINTINGDEVICE>()>;
    static SEAM<DEVICEMAKER>& PRINTDEVICE();

    // owner: the main window. Runs the opening; OPENED() is false when a
    // caller elsewhere holds the data folder's session (or whether one does
    // cannot be told), the set manager was cancelled, the set was not read
    // or the session table could not be made ready (the window has then
    // destroyed itself).
    explicit BINGOCALLER(WINDOW* owner);
    ~BINGOCALLER() override;
    bool OPENED() const { return opened_; }

    // ---- state (the names the rest of the caller uses) ----
    SETCOLUMNS ACOLS;                   // ACOL1 .. ACOL5
    QString CSETN;                      // the session's set
    int NPICK = 0;
    SHAKESTATE SHAKE;                   // ACALL, NITEM, NDRAW, LRUNNING
    int PTRTIMER = 0;
    OWNED<MULTILINE> OTEXT1, OTEXT2;    // the panels' controls, made anew per box
    OWNED<ACONTROL> OIMAG1, OIMAG2;
    QString LASTERROR;                  // the latest failure told to the user
    // Why the called list is not the session's whole (a record of
    // bcalled.dbf that could not be read, the file and the cause); "" when
    // it is. The list says so in its last line, and is not printed.
    QString LISTUNREAD;
    BINGOCALLED* OCALLED = nullptr;     // the board, a part of the window

    // ---- opening and the session ----
    void POSTINIT();
    bool SELECTSET();
    // Reads the set named CSETN into ACOLS. False when the read gave up
    // waiting for the set (another workstation kept its records or the
    // table's appends locked past the wait, or its records kept moving) or
    // when the set could not be read (bsets.dbf not opened, a lock or a
    // record that could not be read): nothing was read, ACOLS is as it was,
    // and setRead_ says why.
    bool GETSET();
    bool _BOXVALID(int column, int element) const;
    void UPLIST();
    LISTBOX* LIST() const;

    // ---- shaking and picking ----
    void SHAKEBUTTON();                 // PUSHBUTTON1
    void PICKBUTTON();                  // PUSHBUTTON2
    void RATTLE();
    void NEWVALUE();                    // one tick
    void SETPICKED(int recno);
    void SHOWPICK(int recno);
    void STOPTIMER();

    // ---- panels ----
    OWNED<MULTILINE> BLOCKLOAD(const QString& textSpec, int panel);
    OWNED<ACONTROL> IMAGELOAD(const QString& imageSpec, int panel, const QString& file);
    static QPoint PANELORIGIN(int panel);

    // ---- events and commands ----
    void EXPOSE(DC& dc) override;
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    bool QUERYCLOSE() override;
    void CLOSE() override;
    void DESTROY() override;
    void QUICKHELP();

    // ---- call lists (PUSHBUTTON3) ----
    // The list choice, then the session's list or the complete list of the
    // set on the device of this command, under the abort box.
    void PRINTLIST();
    // The complete list's call order: every usable item once, shuffled
    // after reseeding from the clock.
    QList<QPair<int, int>> CALLORDER();
    // Runs a call-list job under the abort box; a job without a printer or
    // whose output cannot be opened is reported. True when it printed.
    bool RUNLISTJOB(PRINTER& job);
    // One set item's values for a call-list square (column 1-5, position
    // 1-16), each only with its BOXSPEC; the header ones read position 1.
    QString _GETSETTEXTSPEC(int column, int position) const;
    QString _GETSETTEXT(int column, int position) const;
    QString _GETSETIMAGESPEC(int column, int position) const;
    QString _GETSETIMAGE(int column, int position) const;
    QString _GETSETHEADERTEXTSPEC(int column, int position) const;
    QString _GETSETHEADERTEXT(int column, int position) const;
    // The box renderer at scale 1 onto a y-up box surface, origin added.
    void BOXSHOWIMAGEM(const QString& imageSpec, const QString& file, QPoint origin, DC* dc);
    void BOXSHOWTEXTM(const QString& textSpec, const QString& text, QPoint origin, DC* dc);
    void BOXSHOWHEADERTEXTM(const QString& textSpec, const QString& text, QPoint origin, DC* dc);
    // The recorded drawing of one 150 x 150 box: the item at the position
    // (picture, then text) or the column's header text; none when it
    // cannot be recorded.
    HMETAFILE BOXMETAGET2(int column, int position);
    HMETAFILE BOXMETAGET1(int column, int position);

private:
    STANDARDSHELLWINDOW* shell() const;
    void clearPanels();
    void failOpening(const QString& text);
    // The main tool bar's set choice: refused with a beep and a status text.
    void refuseSetChoice();
    bool opened_ = false;
    // The data folder's calling session, held from the start of the opening
    // until the window goes (HoldSession).
    LockFileHold session_;
    SETREADOUTCOME setRead_;            // how the last read of the set ended (GETSET)
};

class STANDARDSHELLWINDOW;
// The caller the main window's "Bingo C&aller" opens over `owner`: the
// window, or nullptr when its opening ended (the program plugs it into
// ShellHooks().CREATECALLER).
DATAWINDOW* OpenCaller(STANDARDSHELLWINDOW* owner);
