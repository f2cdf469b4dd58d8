// The rich-edit control classes of the program: RICHEDIT20 over the
// platform's rich-edit control, MULTIRICH (the rich-text field of a card
// layout and the quick-help page), SETFONT (the starting character format of
// a new field), and the current text format that a field reports to the
// main window.
#pragma once

#include "platform/rich/rich.h"
#include "platform/sys/seam.h"

#include <QString>

#include <functional>

// The current text format of the main window.
struct TEXTFORMAT {
    QString SFACE;
    int NPTS = 0;
    bool LBOLD = false;
    bool LITALIC = false;
    bool LUNDERLINE = false;
    int NRED = 0, NGREEN = 0, NBLUE = 0;
    int NALIGN = 0;              // PFA_LEFT 1, PFA_RIGHT 2, PFA_CENTER 3, PFA_JUSTIFY 4
};

// The main window's text format (the program plugs in the shell's,
// ShellTextFormat in shell/shellwindow.h); by default, with no main window,
// READ gives a plain format and the writes do nothing. WRITEFONT writes SFACE,
// NPTS, LBOLD, LITALIC, LUNDERLINE, NRED, NGREEN, NBLUE and then shows them
// (SETFONTINFO); WRITEALIGN writes NALIGN and shows it (SETALIGNMENT); READ
// gives the whole format (for the font sample).
struct TEXTFORMATHOOKS {
    std::function<TEXTFORMAT()> READ;
    std::function<void(const TEXTFORMAT&)> WRITEFONT;
    std::function<void(int nAlign)> WRITEALIGN;
};
SEAM<TEXTFORMATHOOKS>& TextFormatHooks();

// Command numbers of the context-menu items the field touches.
enum : int {
    RICHMENUUNDO = 24604,
    RICHMENUCUT = 24614,
    RICHMENUCOPY = 24615,
    RICHMENUDELETE = 24617,
    RICHMENUMERGE = 24620,
};

class RICHEDIT20 : public RICHEDIT {
public:
    // style: accepted for the callers' sake; the control is always multi-line.
    RICHEDIT20(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);
    RICHEDIT20(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown);

    // The control's contents just before the latest change (kept, not read back).
    QString CTEXT;

    // A recording of the text rendered into the control's size less 6 pixels
    // each way.
    HMETAFILE GETMETA();
    bool ISAUTOURL() const { return ISAUTOURLDETECT(); }
    bool PASTE();
    void REDO() { RICHEDIT::REDO(); }
    void RESIZE() override;
    // Renders the whole text of a control into a surface, filling the box
    // with the control's background colour first when it has one.
    static void SETFORMAT(RICHEDIT* control, DC& dc, QRect box);
    bool UNDO() { return RICHEDIT::UNDO(); }
    void URLSET(bool on) { AUTOURLDETECT(on); }
};

class MENU;

class MULTIRICH : public RICHEDIT20 {
public:
    MULTIRICH(WINDOW* owner, int id, QPoint origin, QSize size);
    // The quick-help viewer's page: built on a template's control line.
    MULTIRICH(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown);
    ~MULTIRICH() override;

    QString CDEFAULT;

    // Copies the format at the caret or selection into the current text
    // format and has the main window show it.
    void FORMATNOTIFY();
    void KEYDOWN(const KEYEVENT& e) override;
    void KEYUP(const KEYEVENT& e) override;
    void MOUSEBUTTONDOWN(const MOUSEEVENT& e) override;
    void MOUSEBUTTONUP(const MOUSEEVENT& e) override;

private:
    void init();
    std::unique_ptr<MENU> menu_;
};

// The starting character format of a rich-text field: Arial, 10 points,
// black, no effects, for the selection, the word at the caret or the
// insertion point. Does nothing for a control that is not a RICHEDIT20.
void SETFONT(CONTROL* control);
// The starting character format of a new rich-text field: Arial, 10 points,
// black, no effects.
CHARFORMAT NewFieldCharFormat();

// Registers the classes that dialog templates' RICHEDIT lines build: a
// MULTIRICH in the quick-help viewer ("QuickHelp"), a RICHEDIT20 elsewhere
// (the font dialogs' samples). Call before such a dialog is built; safe to
// call more than once.
void RegisterRichEditClasses();
