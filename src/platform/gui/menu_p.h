// Menu internals: the item tree, command labels and the Qt menus built from them.
#pragma once

#include "platform/gui/gui_qt.h"

#include <QAction>
#include <QPointer>
#include <QShortcut>

#include <map>
#include <vector>

class QMainWindow;
class QMenu;

struct MenuNode {
    MENUITEMTEMPLATE::Kind kind = MENUITEMTEMPLATE::ITEM;
    int id = 0;
    QString name;
    QString text;
    bool enabled = true;
    bool checked = false;
    std::vector<MenuNode> children;
};

struct MenuPrivate {
    QString resourceName;
    bool valid = false;
    std::vector<MenuNode> top;
    std::map<int, HYPERLABEL> labels;
    QList<ACCELTEMPLATE> accels;

    // The window whose menu bar shows this menu.
    SHELLWINDOW* shell = nullptr;
    std::weak_ptr<int> shellAlive;
    QPointer<QMainWindow> mainWindow;
    QPointer<QWidget> bar;
    std::map<int, QPointer<QAction>> actions;
    QList<QPointer<QShortcut>> shortcuts;
};

void MenuAttach(MENU* menu, SHELLWINDOW* shell, QMainWindow* mw);
void MenuDetach(MENU* menu);
