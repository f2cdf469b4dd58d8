// The context-menu classes. Each is built from the menu resource of its own
// name; its items carry command names, and MENU::SHOWASPOPUP sends the chosen
// item to the method of that name on the window that pops it up (for a
// control's menu, the window that owns the control).
#pragma once

#include "platform/gui/gui.h"

#define CVD_CONTEXTMENU(NAME, RESOURCE)                                       \
    class NAME : public MENU {                                                \
    public:                                                                   \
        NAME() : MENU(QStringLiteral(RESOURCE)) {}                           \
    };

CVD_CONTEXTMENU(IMENU, "IMenu")
CVD_CONTEXTMENU(TDMENU, "TDMenu")
CVD_CONTEXTMENU(PMENU, "PMenu")
CVD_CONTEXTMENU(DEMENU, "DEMenu")
CVD_CONTEXTMENU(BBTMENU, "BBTMenu")
CVD_CONTEXTMENU(ODMENU, "ODMenu")
CVD_CONTEXTMENU(TMENU, "TMenu")
CVD_CONTEXTMENU(BMENU, "BMenu")
CVD_CONTEXTMENU(IDMENU, "IDMenu")
CVD_CONTEXTMENU(DMENU, "DMenu")
CVD_CONTEXTMENU(IXMENU, "IXMenu")
CVD_CONTEXTMENU(TXMENU, "TXMenu")
CVD_CONTEXTMENU(SMENU, "SMenu")
CVD_CONTEXTMENU(NMENU, "NMenu")
CVD_CONTEXTMENU(DAMENU, "DAMenu")
CVD_CONTEXTMENU(BXMENU, "BXMenu")

#undef CVD_CONTEXTMENU
