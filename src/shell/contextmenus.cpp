/*
 * Names the menu resource of each context-menu class, in declaration order.
 */
#include "shell/contextmenus.h"

QStringList ContextMenuNames()
{
    return {"IMenu", "TDMenu", "PMenu", "DEMenu", "BBTMenu", "ODMenu", "TMenu", "BMenu",
            "IDMenu", "DMenu", "IXMenu", "TXMenu", "SMenu", "NMenu", "DAMenu", "BXMenu"};
}
