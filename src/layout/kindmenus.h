// The context menus of the layout window's canvas, as the kinds of layout
// object name theirs: the window opens them (editor/core/menus.h), each
// kind's control says which are its objects' (fields/kindcontrol.h).
#pragma once

enum class CANVASMENU { NONE, DAMENU, IDMENU, TDMENU, ODMENU, BMENU, DEMENU, NMENU, PMENU };

// The menus of a kind's objects, which the kind's control gives: the menu of
// a selected object (SELECT and BACKGROUND MODE) and the menu of an object
// pressed in TEXT MODE; NONE: no menu. An object of no kind has neither.
struct KINDMENUS {
    CANVASMENU SELECTED = CANVASMENU::NONE;
    CANVASMENU TEXT = CANVASMENU::NONE;
};
