// The layout window's context menus: which one a right press opens, and the
// states of their items.
#pragma once

#include "layout/descriptor.h"
#include "layout/kindmenus.h"

#include <QList>
#include <QString>

// Items of the canvas menu DAMENU (empty canvas, SELECT MODE).
namespace damenu {
constexpr int ADDIMAGE = 28957;
constexpr int ADDRTEXTFIELD = 28958;
constexpr int ADDDESC270 = 28960;
constexpr int ADDDESC90 = 28961;
constexpr int ADDNUMBERFIELD = 28963;
constexpr int ADDNUMBERFIELD270 = 28964;
constexpr int ADDNUMBERFIELD90 = 28965;
constexpr int ADDBINGOFIELD = 28966;
} // namespace damenu

// Items of the picture menu IDMENU.
namespace idmenu {
constexpr int SELECTIMAGE = 28853;
constexpr int IMAGESTRETCH = 28854;
constexpr int IMAGEROTATE = 28855;
constexpr int DELETEOBJECT = 28856;
constexpr int SCANNEW = 28857;
constexpr int MOVETOBACK = 28858;
constexpr int MOVETOFRONT = 28859;
constexpr int SETOVER = 28860;
constexpr int SETUNDER = 28861;
} // namespace idmenu

// Items of the card grid menu BMENU.
namespace bmenu {
constexpr int DELETEOBJECT = 12040;
constexpr int FREEIMAGE = 12041;
} // namespace bmenu

// The menu resource's name ("DAMENU", ...); empty for NONE.
QString CanvasMenuName(CANVASMENU menu);

// The menu a right press opens. onObject: the press lies on a visible object
// (__POINTINIMAGE or __POINTINTEXT); insideBand: a selection band exists and
// holds the press; menus: those of the selected object's kind (SELECT and
// BACKGROUND MODE) or of the kind of the object under the press (TEXT MODE).
// In SELECT MODE empty canvas gives DAMENU, a press inside the band the
// selected object's menu; BACKGROUND MODE offers no DAMENU; TEXT MODE the
// object's text menu; PREVIEW MODE always PMENU.
CANVASMENU RightPressMenu(int nmode, bool onObject, bool insideBand, const KINDMENUS& menus);

struct MENUITEMSTATE {
    int ID = 0;
    bool ENABLED = true;
    bool operator==(const MENUITEMSTATE&) const = default;
};
// DAMENU: the add items disabled once the slots ran out; "Add &bingo card"
// also when the layout holds its family's number of card grids.
QList<MENUITEMSTATE> DaMenuStates(bool outOfObjects, const QString& cformat, int numBoards);
// BMENU: "&Delete Bingo card" disabled when the family's count is reached.
QList<MENUITEMSTATE> BMenuStates(const QString& cformat, int numBoards);

// IDMENU as adjusted for the picture of a slot: "&Stretch to fit" checked
// unless the picture is fitted; with a background picture in the layout the
// layer items are checked by the picture's layer ("U" beneath, "O" on top),
// and the background picture itself loses the stacking and layer items;
// without one (or for another layer) the layer items are removed.
struct IMAGEMENUSTATE {
    bool STRETCHCHECKED = false;
    bool OVERCHECKED = false;
    bool UNDERCHECKED = false;
    QList<int> REMOVED;
    bool operator==(const IMAGEMENUSTATE&) const = default;
};
IMAGEMENUSTATE ImageMenuState(const OBJECTSPEC& spec, bool isBackground);
