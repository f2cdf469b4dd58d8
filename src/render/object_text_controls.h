// The controls of rotatable-text fields (DECONTROL) and number fields
// (TNCONTROL): small child windows of the layout window that paint an editing
// picture of their object, a tinted box with the field's text (or the number
// placeholder) in the field's font, colour, rotation and alignment. They hold
// nothing else: the owner sets CALIGN, CTEXT, LROMAN and LRAND directly and
// the font and rotation through SETFONT, then repaints them.
#pragma once

#include "platform/gui/gui.h"

#include <QString>

class DC;

// Rotation letters: "C" not turned, "L" reads upwards, "R" reads downwards.
// Alignment letters along the text: "L" start, "R" end, anything else centred.

// SETFONT with an empty spec uses DefaultControlFontSpec() (render/fonts.h):
// size 10, height -13, weight 800, Arial, black (older form).

class DECONTROL : public CUSTOMCONTROL {
public:
    // Creates the window (id 3300 + slot), CROT "C" and the default font.
    DECONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);

    QString CROT;
    QString CFNT;
    QString CALIGN;
    QString CTEXT;     // lines separated by CR LF

    void SETFONT(const QString& spec, const QString& rotation);
    void EXPOSE(DC& dc) override;
    void DRAW();

private:
    DC* hdc_ = nullptr;
};

class TNCONTROL : public CUSTOMCONTROL {
public:
    // Creates the window (id 5000 + slot), CROT "C", LROMAN false and the
    // default font.
    TNCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);

    QString CROT;
    QString CFNT;
    bool LROMAN = false;
    QString CALIGN;
    bool LRAND = false;

    // The placeholder word: "RNUM" (Roman), else "RAND" (random), else "NUM".
    QString WORD() const;
    void SETFONT(const QString& spec, const QString& rotation);
    void EXPOSE(DC& dc) override;
    void DRAW();

private:
    DC* hdc_ = nullptr;
};

// The fixed fills of the two controls.
constexpr int DECONTROLRED = 245, DECONTROLGREEN = 249, DECONTROLBLUE = 185;
constexpr int TNCONTROLRED = 182, TNCONTROLGREEN = 252, TNCONTROLBLUE = 241;
