/*
 * Maps the layout window's state to its context menus: which menu a right press opens, the menu
 * resource's name, and which items of DAMENU, BMENU and IDMENU are enabled, checked or removed.
 * Card-grid limits come from the family rules in opening.h, so the add and delete items follow the
 * same counts as the rest of the window.
 */
#include "editor/core/menus.h"

#include "editor/core/modes.h"
#include "editor/core/opening.h"

QString CanvasMenuName(CANVASMENU menu)
{
    switch (menu) {
    case CANVASMENU::DAMENU: return QStringLiteral("DAMENU");
    case CANVASMENU::IDMENU: return QStringLiteral("IDMENU");
    case CANVASMENU::TDMENU: return QStringLiteral("TDMENU");
    case CANVASMENU::ODMENU: return QStringLiteral("ODMENU");
    case CANVASMENU::BMENU: return QStringLiteral("BMENU");
    case CANVASMENU::DEMENU: return QStringLiteral("DEMENU");
    case CANVASMENU::NMENU: return QStringLiteral("NMENU");
    case CANVASMENU::PMENU: return QStringLiteral("PMENU");
    // NONE has no resource and falls through to the empty name.
    case CANVASMENU::NONE: break;
    }
    return QString();
}

CANVASMENU RightPressMenu(int nmode, bool onObject, bool insideBand, const KINDMENUS& menus)
{
    switch (nmode) {
    case SELECTMODE:
    // onObject counts only in SELECT MODE. In BACKGROUND MODE, a press outside the band opens
    // nothing.
    case BACKGROUNDMODE:
        // The background button is disabled only in BACKGROUND MODE.
        if (!onObject && nmode == SELECTMODE)
            return CANVASMENU::DAMENU;
        return insideBand ? menus.SELECTED : CANVASMENU::NONE;
    case TEXTMODE:
        return menus.TEXT;
    default:
        // PREVIEW MODE and any unknown mode value give PMENU.
        return CANVASMENU::PMENU;
    }
}

QList<MENUITEMSTATE> DaMenuStates(bool outOfObjects, const QString& cformat, int numBoards)
{
    QList<MENUITEMSTATE> out;
    // All seven plain add items share one state, taken from the slot supply alone.
    for (int id : {damenu::ADDIMAGE, damenu::ADDDESC270, damenu::ADDDESC90, damenu::ADDNUMBERFIELD,
                   damenu::ADDNUMBERFIELD270, damenu::ADDNUMBERFIELD90, damenu::ADDRTEXTFIELD})
        out.append({id, !outOfObjects});
    out.append({damenu::ADDBINGOFIELD, CanAddCardGrid(cformat, numBoards, outOfObjects)});
    return out;
}

QList<MENUITEMSTATE> BMenuStates(const QString& cformat, int numBoards)
{
    // FREEIMAGE is always enabled.
    return {{bmenu::DELETEOBJECT, CanDeleteCardGrid(cformat, numBoards)}, {bmenu::FREEIMAGE, true}};
}

IMAGEMENUSTATE ImageMenuState(const OBJECTSPEC& spec, bool isBackground)
{
    IMAGEMENUSTATE s;
    s.STRETCHCHECKED = !ImageFits(spec);
    const QChar layer = ImageLayer(spec);
    // Layer items are checked only when the layout has a background picture; otherwise they are
    // removed, whatever the picture's layer.
    if (isBackground && layer == QLatin1Char('U')) {
        s.UNDERCHECKED = true;
    } else if (isBackground && layer == QLatin1Char('O')) {
        s.OVERCHECKED = true;
    } else if (isBackground && layer == QLatin1Char('B')) {
        s.REMOVED = {idmenu::MOVETOBACK, idmenu::MOVETOFRONT, idmenu::SETOVER, idmenu::SETUNDER};
    } else {
        s.REMOVED = {idmenu::SETOVER, idmenu::SETUNDER};
    }
    return s;
}
