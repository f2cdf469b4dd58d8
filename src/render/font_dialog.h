// The rich-text font dialog NEWGETFONT ("Font Selection") and the font sample
// pop-up FONTSAMPLE of the tool bar's font boxes.
#pragma once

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
