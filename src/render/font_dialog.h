// The rich-text font dialog NEWGETFONT ("Font Selection"), the font sample
// pop-up FONTSAMPLE of the tool bar's font boxes, and the font dialog of
// FONTSELECT.
#pragma once

#include "render/fonts.h"
#include "render/rich_field.h"

#include <QString>

class LISTBOX;
class SINGLELINEEDIT;
class CHECKBOX;

class NEWGETFONT : public DIALOGWINDOW {
public:
    // A modal dialog owned by owner; extra is accepted and not used. Not yet shown.
    explicit NEWGETFONT(WINDOW* owner, int extra = 0);
    ~NEWGETFONT() override;

    // Values, set by the opener before SETVALUES and read after "&OK".
    QString CFACE;
    int NSTYLE = 1;               // 1 "Regular", 2 "Italic", 3 "Bold", 4 "Bold Italic"
    int NSIZE = 0;
    bool LULIN = false;
    bool LSTKO = false;
    int NRED = 0, NGREEN = 0, NBLUE = 0;
    // Changed flags: only ever set, each by the user's action on its attribute.
    bool LCFACE = false;
    bool LCSTYLE = false;
    bool LCSIZE = false;
    bool LCULIN = false;
    bool LCSTKO = false;
    bool LCCOLOR = false;

    void POSTINIT();
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void CONTROLNOTIFY(const CONTROLEVENT& e) override;
    void LISTBOXSELECT(const CONTROLEVENT& e) override;
    void SETVALUES();
    void EDITFOCUSCHANGE(const CONTROLEVENT& e, bool gotFocus);
    void EDITCHANGE(const CONTROLEVENT& e) override;
    void SETSAMPLE();

    // The sample control (RICHEDIT1), for the opener's checks.
    RICHEDIT* SAMPLE() const { return sample_; }

private:
    void buildControls();
    void takeTypedValues();

    LISTBOX* faceList_ = nullptr;
    LISTBOX* styleList_ = nullptr;
    LISTBOX* sizeList_ = nullptr;
    SINGLELINEEDIT* faceBox_ = nullptr;
    SINGLELINEEDIT* styleBox_ = nullptr;
    SINGLELINEEDIT* sizeBox_ = nullptr;
    CHECKBOX* underline_ = nullptr;
    CHECKBOX* strikeout_ = nullptr;
    RICHEDIT* sample_ = nullptr;
    bool setting_ = false;        // SETVALUES is filling the controls
    QString shownFace_;           // what SETVALUES put into the face box
    QString shownSize_;           // ... and into the size box
};

class FONTSAMPLE : public DIALOGWINDOW {
public:
    // A modeless child window of owner on the resource "FontSample"; the
    // sample text in the current text format's face at 12 points.
    explicit FONTSAMPLE(WINDOW* owner, int extra = 0);

    void POSTINIT();
    // The sample text in face at points (12 when 0) with the current text
    // format's bold, italic, underline and colour.
    void FONTSET(const QString& face, int points = 0);

    RICHEDIT* SAMPLE() const { return sample_; }

private:
    RICHEDIT* sample_ = nullptr;
};

// ---------------------------------------------------------------------------
// The font dialog of FONTSELECT ("Font", template "FontSelect"): face, style,
// size, underline and colour of a font spec's text. Only scalable faces are
// listed. What the user leaves alone comes back as the FONTSPEC had it: the
// face under the FONTSPEC's own name (a face that is not listed opens on the
// face that draws it), the weight, the italic and underline flags.

// An entry of the style list: its name, weight (400 normal, 700 bold) and slant.
struct FONTSTYLEENTRY {
    QString NAME;
    int WEIGHT = 400;
    bool ITALIC = false;
};
// The style list for a face's styles: "Regular", "Italic", "Bold" and "Bold
// Italic" always (the font system slants and emboldens a face that lacks
// them), and every further weight the face has, as the face names it;
// lightest first, upright before slanted.
QList<FONTSTYLEENTRY> FontStyleEntries(const QList<FACESTYLE>& styles);
// The entry (from 0) of a weight and slant: the same slant at the nearest
// weight; -1 when none.
int FontStyleEntryFor(const QList<FONTSTYLEENTRY>& entries, int weight, bool italic);
// The faces the dialog lists: the scalable ones, offered as the face list
// offers them (FaceNamesOffered), sorted without regard to case.
QStringList FontSelectFaces();

class COMBOBOX;

class FONTSELECTDIALOG : public DIALOGWINDOW {
public:
    // A modal dialog owned by owner, opened on the preset (no face: nothing
    // preset but the colour). Not yet shown.
    FONTSELECTDIALOG(WINDOW* owner, const FONTCHOICE& preset);
    ~FONTSELECTDIALOG() override;
    // The choice, once the dialog ended with RESULT() 1 ("OK").
    FONTCHOICE CHOSEN() const { return chosen_; }

    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void LISTBOXSELECT(const CONTROLEVENT& e) override;
    void EDITCHANGE(const CONTROLEVENT& e) override;
    void CONTROLNOTIFY(const CONTROLEVENT& e) override;

private:
    void fillFaces();
    void selectFace(const QString& face);
    void fillStyles(const QString& face);
    void fillSizes();
    void fillColours();
    void showColour();
    void pickColour(int itemNo);
    void showSample();
    QString faceShown() const;
    bool confirm();

    FONTCHOICE preset_;
    FONTCHOICE chosen_;
    QString presetEntry_;         // the listed face the preset face resolved to
    QList<FONTSTYLEENTRY> styles_;
    int weight_ = 0;
    int italic_ = 0;              // flag codes as the FONTSPEC holds them, 0 off
    int underlineCode_ = 0;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool setting_ = false;        // the dialog itself is filling its controls
    SINGLELINEEDIT* faceBox_ = nullptr;
    LISTBOX* faceList_ = nullptr;
    SINGLELINEEDIT* styleBox_ = nullptr;
    LISTBOX* styleList_ = nullptr;
    SINGLELINEEDIT* sizeBox_ = nullptr;
    LISTBOX* sizeList_ = nullptr;
    CHECKBOX* underline_ = nullptr;
    COMBOBOX* colours_ = nullptr;
    RICHEDIT* sample_ = nullptr;
};

// The font dialog of FONTSELECT that shows FONTSELECTDIALOG (the program
// plugs it in at start).
FONTDIALOG FontSelectDialog();
