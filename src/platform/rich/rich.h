// Rich text: the rich-edit control RICHEDIT (a control of the GUI layer over
// a Qt text editor), its character and paragraph formats in the system's own
// terms, rendering of a text range onto any drawing surface, and the RTF
// reader and writer (rtf.h, for platform code; rtfresult.h holds what a read
// gave).
//
// Formats travel as CHARFORMAT and PARAFORMAT records: a mask names the
// attributes that are given (or, when read over a selection, that are the
// same throughout it), sizes are in twips (1/20 point), colours 0x00BBGGRR.
#pragma once

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"
#include "platform/rich/rtfresult.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Character format mask bits (which attributes a CHARFORMAT carries).
enum : unsigned {
    CFM_BOLD = 0x00000001,
    CFM_ITALIC = 0x00000002,
    CFM_UNDERLINE = 0x00000004,
    CFM_STRIKEOUT = 0x00000008,
    CFM_PROTECTED = 0x00000010,
    CFM_SUBSCRIPT = 0x00030000,   // covers subscript and superscript
    CFM_SUPERSCRIPT = 0x00030000,
    CFM_CHARSET = 0x08000000,
    CFM_OFFSET = 0x10000000,
    CFM_FACE = 0x20000000,
    CFM_COLOR = 0x40000000,
    CFM_SIZE = 0x80000000,
};
// Character effects.
enum : unsigned {
    CFE_BOLD = 0x00000001,
    CFE_ITALIC = 0x00000002,
    CFE_UNDERLINE = 0x00000004,
    CFE_STRIKEOUT = 0x00000008,
    CFE_PROTECTED = 0x00000010,
    CFE_SUBSCRIPT = 0x00010000,
    CFE_SUPERSCRIPT = 0x00020000,
    CFE_AUTOCOLOR = 0x40000000,   // the text colour is the control's default
};
// Where SETCHARFORMAT applies.
enum : unsigned {
    SCF_DEFAULT = 0x0000,         // the insertion format
    SCF_SELECTION = 0x0001,       // the selection, or the insertion point
    SCF_WORD = 0x0002,            // with SCF_SELECTION: the word at the caret when nothing is selected
    SCF_ALL = 0x0004,             // the whole text
};
// Paragraph alignment (PARAFORMAT::wAlignment).
enum : int { PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4 };
enum : unsigned { PFM_ALIGNMENT = 0x00000008 };

// Owner notifications of a rich-edit control beside NOTIFYEDITCHANGE (the
// text changed by the user): the control gained or lost the keyboard focus;
// the left button went down on text that carries a link (its target is the
// control's CLICKEDLINK()).
enum : int { NOTIFYSETFOCUS = 0x0100, NOTIFYKILLFOCUS = 0x0200, NOTIFYLINK = 0x0300 };

struct CHARFORMAT {
    unsigned dwMask = 0;
    unsigned dwEffects = 0;
    int yHeight = 0;              // twips
    int yOffset = 0;              // twips, + raised
    COLORREF crTextColor = 0;
    int bCharSet = 0;
    int bPitchAndFamily = 0;
    QString szFaceName;           // at most 31 characters are kept
};

struct PARAFORMAT {
    unsigned dwMask = 0;
    int wAlignment = 0;           // PFA_...; 0 when the selection's paragraphs differ
};

struct RichDocPrivate;
struct RichEditPrivate;

// A rich text without a window: the text with its character and paragraph
// formats, as a layout holds it. A RICHEDIT shows and edits one (its own, or
// one it is handed with VIEWDOCUMENT), so what the control shows and what is
// printed from the document are the same text.
class RICHDOC {
public:
    RICHDOC();
    ~RICHDOC();
    RICHDOC(const RICHDOC&) = delete;
    RICHDOC& operator=(const RICHDOC&) = delete;

    // The whole rich text as RTF, with the rule of RICHEDIT::VALUE: a
    // document untouched since a (non-empty) assignment gives back the
    // assigned text byte for byte. Assigning plain text gives it the
    // paragraph format of the first paragraph and the insertion format.
    QString VALUE() const;
    void VALUE(const QString& text);
    RtfReadResult LASTREAD() const;
    // Plain text (paragraphs separated by "\r\n").
    QString TEXTVALUE() const;
    int TEXTLENGTH() const;       // characters, a paragraph break counting one
    // The text or its formats changed since the latest assignment.
    bool ISMODIFIED() const;

    // The insertion format (what typed text takes), with the masked
    // attributes of cf applied; an empty document's paragraph mark takes
    // them too.
    void SETINSERTIONFORMAT(const CHARFORMAT& cf);
    // The alignment of every paragraph (PFA_...).
    void SETALIGNMENT(int pfa);
    // The first paragraph's alignment (PFA_...).
    int ALIGNMENT() const;

    // As RICHEDIT::FORMATRANGE: lays the text out into a rectangle given in
    // twips of the surface's resolution and draws it when render is true.
    int FORMATRANGE(DC& dc, QRect textTwips, int first = 0, int last = -1, bool render = true,
                    int* bottomTwips = nullptr) const;

    // For platform code only.
    RichDocPrivate* docPriv() const { return d_.get(); }

private:
    std::unique_ptr<RichDocPrivate> d_;
};


// What assigning the text to a rich text would read, without keeping it:
// ok for plain text and for rich text the reader takes (truncated set when
// it ends early); otherwise error says why the reader refuses it.
RtfReadResult CHECKRICHTEXT(const QString& text);

// The rich-edit control. Multi-line always; the text is kept with its
// character and paragraph formats, an undo history and a selection.
class RICHEDIT : public CONTROL {
public:
    RICHEDIT(WINDOW* owner, int id, QPoint origin, QSize size);
    RICHEDIT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size);
    // Built from a dialog template line (kind RICHEDIT); rectYDown in pixels.
    RICHEDIT(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown);
    ~RICHEDIT() override;

    // The whole rich text as RTF. Assigning RTF reads it; any other text is
    // taken as plain text, in the paragraph format of the first paragraph
    // and the insertion format the control had. Assigning clears the undo
    // history. While neither the text nor its formats have changed since a
    // (non-empty) assignment, or every change was undone, VALUE gives the
    // assigned text itself, byte for byte: RTF of another writer keeps what
    // this one would not write, and unreadable RTF is not lost (the control
    // then shows no text; LASTREAD says why).
    QString VALUE() const;
    void VALUE(const QString& text);
    // The result of the latest assignment of VALUE (error when RTF was bad).
    RtfReadResult LASTREAD() const;
    // Plain text (paragraphs separated by "\r\n").
    QString TEXTVALUE() const override;
    void TEXTVALUE(const QString& text) override;
    int TEXTLENGTH() const;       // characters, a paragraph break counting one

    // A text far longer than the control can show is shown in part when the
    // user may edit the control and it has no vertical scroll bar (as a
    // layout's field): the control holds a copy of the text's start with
    // every line it shows, made anew when its size changes (VALUE,
    // TEXTVALUE, TEXTLENGTH and drawing still give the whole text). The copy
    // is read-only to the user until an edit, which first asks whether to
    // keep only the copy's text (No: nothing is edited). Selections and
    // formats act on the text the control holds.
    bool ISPARTIAL() const;
    int SHOWNLENGTH() const;      // the characters the control holds

    // Selection in character positions; end -1: the end of the text.
    void SETSELECTION(int start, int end);
    void GETSELECTION(int* start, int* end) const;
    bool HASSELECTION() const;
    void SELECTALL();
    QString SELECTEDTEXT() const;

    // Formats. GETCHARFORMAT(true) reads the selection (the insertion point
    // when nothing is selected) and masks the attributes that differ.
    CHARFORMAT GETCHARFORMAT(bool selection = true) const;
    bool SETCHARFORMAT(const CHARFORMAT& cf, unsigned flags = SCF_SELECTION);
    PARAFORMAT GETPARAFORMAT() const;
    bool SETPARAFORMAT(const PARAFORMAT& pf);   // the paragraphs the selection touches
    int ALIGNMENT() const { return GETPARAFORMAT().wAlignment; }
    void ALIGNMENT(int pfa) { PARAFORMAT p; p.dwMask = PFM_ALIGNMENT; p.wAlignment = pfa; SETPARAFORMAT(p); }

    // Editing.
    bool CANUNDO() const;
    bool UNDO();                  // true when something was undone
    bool CANREDO() const;
    bool REDO();
    void CUT();
    void COPY();
    bool PASTE();
    void CLEAR();                 // deletes the selected text
    void REPLACESELECTION(const QString& text);

    // Links: text whose rich-text formatting makes it a link (a HYPERLINK
    // field of the RTF). The target of the link at a character position,
    // empty for none; the target of the link the left button last went down
    // on (NOTIFYLINK).
    QString LINKAT(int position) const;
    QString CLICKEDLINK() const;

    // Options.
    void AUTOURLDETECT(bool on);  // links are never made from typed text; kept for the caller
    bool ISAUTOURLDETECT() const;
    void WANTRETURN(bool on);     // Enter starts a new paragraph (otherwise passed on)
    bool ISWANTRETURN() const;
    void SCROLLBARS(bool horizontal, bool vertical);
    void CLIENTEDGE(bool on);     // sunken edge
    bool ISCLIENTEDGE() const;
    void ADVANCEDTYPOGRAPHY(bool on);
    bool ISADVANCEDTYPOGRAPHY() const;
    void READONLY(bool on);
    bool ISREADONLY() const;
    void WORDWRAP(bool on);

    // Background colour: a colour, or none (the window colour, or nothing
    // when the control is transparent).
    void BACKGROUND(int red, int green, int blue);
    bool HASBACKGROUND() const;
    COLORREF BACKGROUNDCOLOR() const;
    void TRANSPARENTSTYLE(bool on);   // extended style "transparent": the owner's canvas shows through
    bool ISTRANSPARENTSTYLE() const;

    // Lays out the text from character `first` (to `last`, -1: the end) into
    // a rectangle of the surface given in twips of the surface's resolution
    // (its logical units taken as device pixels), and draws it when render
    // is true. Returns the position after the last character that fits in
    // full lines; *bottomTwips receives the bottom of the laid-out text.
    int FORMATRANGE(DC& dc, QRect textTwips, int first = 0, int last = -1, bool render = true,
                    int* bottomTwips = nullptr);

    // The document the control shows and edits. VIEWDOCUMENT has the
    // control show another one (a layout's) in place of its own; the
    // control's look (background, edge, options) stays. A null document is
    // refused.
    std::shared_ptr<RICHDOC> DOCUMENT() const;
    void VIEWDOCUMENT(const std::shared_ptr<RICHDOC>& doc);

    // The rich-edit widget's document, for platform code only.
    RichEditPrivate* richPriv() const { return r_.get(); }

private:
    void setUp(WINDOW* owner, int id, const QString& name, QRect rectYDown);
    std::unique_ptr<RichEditPrivate> r_;
};

// While one lives, the rich-edit controls built in the meantime wait for
// their text: Qt lays a text out, with its fonts, the moment an editor is
// handed it, and a window that builds its text fields only to hide them at
// once (a layout window opening in its preview, which draws the texts from
// the layout) need not pay for that. A waiting control is handed its text
// when it is shown (after the last hold ends), drawn, typed or clicked
// into, or asked for anything that needs its editor; controls still shown
// when the last hold ends are handed theirs then. What the controls give
// and keep is the same either way.
class RichLayoutHold {
public:
    RichLayoutHold();
    ~RichLayoutHold();
    RichLayoutHold(const RichLayoutHold&) = delete;
    RichLayoutHold& operator=(const RichLayoutHold&) = delete;
};

// Makes a control of the GUI layer built on a Qt editor (SINGLELINEEDIT,
// MULTILINEEDIT, ...) report like the rich-edit control: mouse presses and
// releases and key presses and releases reach the control's handlers after
// the editor has handled them; focus changes reach its FOCUSCHANGE and its
// owner (NOTIFYSETFOCUS / NOTIFYKILLFOCUS); a right click shows its
// CONTEXTMENU instead of the editor's own menu. Safe to call more than once.
void FORWARDCONTROLEVENTS(CONTROL* control);
