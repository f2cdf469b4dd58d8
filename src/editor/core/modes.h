// The four edit modes of a layout window: their flags, the tool-bar state
// each one sets, and what each does to the object controls.
#pragma once

#include "layout/descriptor.h"

#include <QList>
#include <QString>

enum EDITMODE {
    SELECTMODE = 1,      // EDITLAYOUT, button 13121
    TEXTMODE = 2,        // EDITFORM, 13122
    BACKGROUNDMODE = 3,  // EDITBACK, 13124
    PREVIEWMODE = 4,     // FORMVIEW, 13123
};

// LEDLAY: objects are selected and moved with the mouse (SELECT and
// BACKGROUND MODE); LTEDIT: the rich-text fields are edited (TEXT MODE).
struct MODEFLAGS {
    bool LEDLAY = false;
    bool LTEDIT = false;
    bool operator==(const MODEFLAGS&) const = default;
};
MODEFLAGS ModeFlags(int nmode);

// The mode method the activation calls again for NMODE: 1 "EDITLAYOUT",
// 2 "EDITFORM", 3 "EDITBACK", any other "FORMVIEW".
QString ModeMethod(int nmode);
// The tool-bar command of a mode's button, the one disabled in that mode.
int ModeButton(int nmode);

// One tool-bar item a mode enables or disables, by command number.
struct TOOLSTATE {
    int COMMAND = 0;
    bool ENABLED = false;
    bool operator==(const TOOLSTATE&) const = default;
};
// The items a mode sets, in the order it sets them; a view-only window's
// PREVIEW MODE offers no other mode and no saving. Print (13117) and quick
// help (13116) are never touched.
QList<TOOLSTATE> ModeToolbar(int nmode, bool viewOnly);
// The font-face and font-size boxes: disabled in SELECT, BACKGROUND and
// PREVIEW MODE; TEXT MODE leaves them until a rich-text field takes the focus.
bool ModeDisablesFontBoxes(int nmode);

// What a mode does to the control of one object, by its descriptor.
enum class CONTROLSHOW { SHOW, HIDE };
enum class CONTROLENABLE { ENABLE, DISABLE, KEEP };
struct CONTROLSTATE {
    CONTROLSHOW SHOW = CONTROLSHOW::SHOW;
    CONTROLENABLE ENABLE = CONTROLENABLE::KEEP;
    bool SELECT = false;   // BACKGROUND MODE selects the background picture
    bool operator==(const CONTROLSTATE&) const = default;
};
// typedIn: the control takes typing in place (a rich-text field's), which
// its kind's control tells; whether the object is the layout's background
// (and the plain picture BACKGROUND MODE shows) its kind in the table tells.
CONTROLSTATE ModeControlState(int nmode, const OBJECTSPEC& spec, bool typedIn);
