// MENU: menus from templates, command labels by number, item states,
// accelerators, the menu bar of a frame and pop-up (context) menus.
#include "platform/gui/menu_p.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTimer>

namespace {

// Copies a template item and, recursively, its children into the tree. Every item that is not a
// separator and has a non-zero ID, pop-ups included, gets a label keyed by its ID. A later item
// with the same ID replaces the earlier label, because the map entry is assigned, not inserted.
MenuNode nodeFromTemplate(const MENUITEMTEMPLATE& t, std::map<int, HYPERLABEL>& labels)
{
    MenuNode n;
    n.kind = t.KIND;
    n.id = t.ID;
    n.name = t.NAME;
    n.text = t.TEXT;
    if (t.KIND != MENUITEMTEMPLATE::SEPARATOR && t.ID != 0)
        labels[t.ID] = HYPERLABEL{t.NAME, t.TEXT, t.DESCRIPTION, t.HELPCONTEXT};
    for (const MENUITEMTEMPLATE& c : t.ITEMS)
        n.children.push_back(nodeFromTemplate(c, labels));
    return n;
}

// A place in the tree: the list that holds a node and the node's index in it. A null list means
// not found. The pointer goes into a vector, so inserting into or erasing from that vector makes
// it stale; callers use it at once.
struct Found {
    std::vector<MenuNode>* list = nullptr;
    size_t index = 0;
    MenuNode* node() const { return list ? &(*list)[index] : nullptr; }
};

// Searches depth first and checks each node before its children, so the first match in that order
// wins. Separators never match, whatever their ID.
Found findNode(std::vector<MenuNode>& list, int id)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind != MENUITEMTEMPLATE::SEPARATOR && list[i].id == id)
            return {&list, i};
        if (!list[i].children.empty()) {
            Found f = findNode(list[i].children, id);
            if (f.list)
                return f;
        }
    }
    return {};
}

// The shell pointer may be used only while its weak alive token has not expired.
bool alive(const MenuPrivate* d) { return d->shell && !d->shellAlive.expired(); }

// Fills a menu bar or a pop-up with the items and their pop-ups.
template <class Menu>
void fillMenu(MenuPrivate* d, Menu* menu, const std::vector<MenuNode>& items,
              const std::function<void(int)>& onChoice, bool record);

// The description of an item is the status-bar text while it is highlighted.
void setDescription(MenuPrivate* d, QAction* a, int id)
{
    // A label with an empty description sets no status tip.
    if (auto it = d->labels.find(id); it != d->labels.end() && !it->second.DESCRIPTION.isEmpty())
        a->setStatusTip(it->second.DESCRIPTION);
}

// The action is parented to the menu, so it is deleted with it. An item is made checkable only
// when it starts checked. The slot copies onChoice and the ID, so it does not refer to the node,
// which later edits of the tree may move. When recording, a later action with the same ID replaces
// the earlier one in the map.
QAction* makeAction(MenuPrivate* d, QObject* parent, const MenuNode& n,
                    const std::function<void(int)>& onChoice, bool record)
{
    auto* a = new QAction(n.text, parent);
    a->setEnabled(n.enabled);
    setDescription(d, a, n.id);
    if (n.checked) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    const int id = n.id;
    QObject::connect(a, &QAction::triggered, a, [onChoice, id] { onChoice(id); });
    if (record)
        d->actions[id] = a;
    return a;
}

template <class Menu>
void fillMenu(MenuPrivate* d, Menu* menu, const std::vector<MenuNode>& items,
              const std::function<void(int)>& onChoice, bool record)
{
    for (const MenuNode& n : items) {
        switch (n.kind) {
        case MENUITEMTEMPLATE::SEPARATOR:
            menu->addSeparator();
            break;
        // The pop-up's own action is recorded under the pop-up's ID, so enabling or disabling the
        // pop-up reaches it through syncAction.
        case MENUITEMTEMPLATE::POPUP: {
            QMenu* sub = menu->addMenu(n.text);
            sub->setEnabled(n.enabled);
            setDescription(d, sub->menuAction(), n.id);
            if (record)
                d->actions[n.id] = sub->menuAction();
            fillMenu(d, sub, n.children, onChoice, record);
            break;
        }
        case MENUITEMTEMPLATE::ITEM:
            menu->addAction(makeAction(d, menu, n, onChoice, record));
            break;
        }
    }
}

// The shown bar lives on until deleted later: it sends nothing more.
// Takes the description of a menu item out of the frame's status bar once
// nothing of the bar is highlighted (looked at after Qt has handled the
// leave or the closing).
class HighlightEnd : public QObject {
public:
    // Parented to the bar, so it is deleted together with the bar.
    HighlightEnd(QMenuBar* bar, QMainWindow* frame) : QObject(bar), bar_(bar), frame_(frame) {}
    void check()
    {
        // Deferred to the next pass of the event loop, so activeAction reflects the state after
        // the leave or the closing. Using `this` as the context drops the call if the object is
        // gone by then.
        QTimer::singleShot(0, this, [this] {
            if (!bar_ || !frame_ || highlighted())
                return;
            // An empty status tip sent to the main window clears the text its status bar shows.
            QStatusTipEvent none{QString()};
            QCoreApplication::sendEvent(frame_, &none);
        });
    }

protected:
    // A title of the bar stays highlighted while the pointer is on it.
    bool highlighted() const
    {
        QAction* a = bar_->activeAction();
        return a && bar_->actionGeometry(a).contains(bar_->mapFromGlobal(QCursor::pos()));
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == bar_ && e->type() == QEvent::Leave)
            check();
        // Returning false lets the leave event still reach the bar.
        return false;
    }

private:
    QPointer<QMenuBar> bar_;
    QPointer<QMainWindow> frame_;
};

// Cuts every connection that leaves the bar, its pop-ups and the recorded actions, so a bar
// waiting for deletion can neither dispatch commands nor touch `d`.
void silenceBar(MenuPrivate* d)
{
    if (!d->bar)
        return;
    for (QMenu* m : d->bar->findChildren<QMenu*>())
        QObject::disconnect(m, nullptr, nullptr, nullptr);
    QObject::disconnect(d->bar, nullptr, nullptr, nullptr);
    for (auto& [id, a] : d->actions)
        if (a)
            QObject::disconnect(a, nullptr, nullptr, nullptr);
}

// Without a main window or a live shell, only the tree changes; the bar is built again at the next
// MenuAttach. onChoice captures the shell and its weak token, not `d`.
void rebuildBar(MenuPrivate* d)
{
    if (!d->mainWindow || !alive(d))
        return;
    SHELLWINDOW* shell = d->shell;
    std::weak_ptr<int> shellAlive = d->shellAlive;
    auto onChoice = [shell, shellAlive](int id) {
        if (!shellAlive.expired() && !shell->ISDESTROYED())
            shell->DISPATCHCOMMAND(id);
    };
    // The bar being replaced lives on until Qt deletes it later; its signals
    // carry this menu's state and must not outlive it.
    silenceBar(d);
    // Cleared before filling, because fillMenu records the new actions and the old pointers belong
    // to the bar being replaced.
    d->actions.clear();
    auto* bar = new QMenuBar();
    fillMenu(d, bar, d->top, onChoice, true);
    // Highlighting an item reaches the frame's MENUSELECT.
    auto hook = [d, shell, shellAlive](QAction* a) {
        if (shellAlive.expired() || shell->ISDESTROYED())
            return;
        for (const auto& [id, act] : d->actions) {
            if (act == a) {
                MENUEVENT e;
                e.NUMBER = id;
                auto it = d->labels.find(id);
                e.NAME = it != d->labels.end() ? it->second.NAME : QString();
                shell->MENUSELECT(e);
                return;
            }
        }
    };
    QObject::connect(bar, &QMenuBar::hovered, bar, hook);
    // findChildren searches recursively, so nested pop-ups are hooked too.
    for (QMenu* m : bar->findChildren<QMenu*>())
        QObject::connect(m, &QMenu::hovered, m, hook);
    // A description stands in the status bar only while its item is
    // highlighted: Qt leaves it there once the pointer leaves the bar or a
    // pop-up closes with nothing highlighted, so it is taken away then.
    auto* ender = new HighlightEnd(bar, d->mainWindow);
    bar->installEventFilter(ender);
    for (QMenu* m : bar->findChildren<QMenu*>())
        QObject::connect(m, &QMenu::aboutToHide, ender, &HighlightEnd::check);
    // QMainWindow deletes the previous bar later, which is why it was silenced above.
    d->mainWindow->setMenuBar(bar);
    d->bar = bar;
}

// Updates the live action from the node without a rebuild. For a pop-up only the enabled state is
// set. Unchecking leaves the action checkable, only unchecked. An ID with no action, or an action
// already deleted, is skipped.
void syncAction(MenuPrivate* d, const MenuNode& n)
{
    auto it = d->actions.find(n.id);
    if (it == d->actions.end() || !it->second)
        return;
    QAction* a = it->second;
    a->setEnabled(n.enabled);
    if (n.kind == MENUITEMTEMPLATE::ITEM) {
        if (n.checked)
            a->setCheckable(true);
        a->setChecked(n.checked);
        a->setText(n.text);
    }
}

}  // namespace

// Attaching to a different shell detaches first. Attaching again to the same shell rebuilds the
// bar and the shortcuts in place. Old shortcuts are disconnected, disabled and deleted later
// rather than deleted at once.
void MenuAttach(MENU* menu, SHELLWINDOW* shell, QMainWindow* mw)
{
    MenuPrivate* d = menu->priv();
    if (d->shell && d->shell != shell)
        MenuDetach(menu);
    d->shell = shell;
    d->shellAlive = shell->priv()->alive;
    d->mainWindow = mw;
    rebuildBar(d);
    for (auto& s : d->shortcuts)
        if (s) {
            QObject::disconnect(s, nullptr, nullptr, nullptr);
            s->setEnabled(false);
            s->deleteLater();
        }
    d->shortcuts.clear();
    std::weak_ptr<int> shellAlive = d->shellAlive;
    // One window-wide shortcut for each accelerator. Its slot checks the weak token before
    // dispatching, so a shortcut that outlives its shell does nothing.
    for (const ACCELTEMPLATE& a : d->accels) {
        auto* sc = new QShortcut(QKeySequence(a.KEYS), mw);
        sc->setContext(Qt::WindowShortcut);
        const int command = a.COMMAND;
        QObject::connect(sc, &QShortcut::activated, sc, [shell, shellAlive, command] {
            if (!shellAlive.expired() && !shell->ISDESTROYED())
                shell->DISPATCHCOMMAND(command);
        });
        d->shortcuts << sc;
    }
}

// The order matters. Shortcuts and bar signals are cut first. An empty bar is swapped in only
// while this menu's bar is still the window's bar. alive(d) is read before d->shell is cleared,
// because it reads that field.
void MenuDetach(MENU* menu)
{
    MenuPrivate* d = menu->priv();
    for (auto& s : d->shortcuts)
        if (s) {
            QObject::disconnect(s, nullptr, nullptr, nullptr);
            s->setEnabled(false);
            s->deleteLater();
        }
    d->shortcuts.clear();
    silenceBar(d);
    if (d->mainWindow && d->bar && d->mainWindow->menuWidget() == d->bar)
        d->mainWindow->setMenuBar(new QMenuBar());   // the old bar is deleted later
    SHELLWINDOW* shell = d->shell;
    const bool shellLive = alive(d);
    d->actions.clear();
    d->bar = nullptr;
    d->mainWindow = nullptr;
    d->shell = nullptr;
    // The shell's menu pointer is cleared only if it still points at this menu.
    if (shellLive && shell->priv()->menu == menu)
        shell->priv()->menu = nullptr;
}

// ---------------------------------------------------------------------------

MENU::MENU() : d_(std::make_unique<MenuPrivate>())
{
    // A menu built empty counts as valid.
    d_->valid = true;
}

MENU::MENU(const QString& resourceName) : d_(std::make_unique<MenuPrivate>())
{
    d_->resourceName = resourceName;
    MENUTEMPLATE t;
    QString err;
    // When loading fails, the menu stays empty, with no labels and no accelerators, and ISVALID
    // reports false.
    d_->valid = LoadMenuTemplate(resourceName, &t, &err);
    if (!d_->valid) {
        qWarning("Menu template %s: %s", qPrintable(resourceName), qPrintable(err));
        return;
    }
    for (const MENUITEMTEMPLATE& i : t.ITEMS)
        d_->top.push_back(nodeFromTemplate(i, d_->labels));
    d_->accels = t.ACCELERATORS;
}

MENU::~MENU()
{
    // Detaching here stops shortcuts and bar signals from reaching freed state.
    MenuDetach(this);
}

bool MENU::ISVALID() const { return d_->valid; }
QString MENU::RESOURCENAME() const { return d_->resourceName; }

void MENU::REGISTERITEM(int number, const HYPERLABEL& label)
{
    // Adds only a label, with no tree node and no rebuild, so COMMANDNAME can name a number that
    // has no item.
    d_->labels[number] = label;
}

bool MENU::INSERTITEM(int number, const HYPERLABEL& label, int beforeNumber)
{
    // The new item goes into whatever list holds beforeNumber, just before it. For example, a list
    // of 10 and 20 with 15 inserted before 20 becomes 10, 15, 20. A separator cannot be the
    // target.
    Found f = findNode(d_->top, beforeNumber);
    if (!f.list)
        return false;
    MenuNode n;
    n.kind = MENUITEMTEMPLATE::ITEM;
    n.id = number;
    n.name = label.NAME;
    n.text = label.CAPTION;
    f.list->insert(f.list->begin() + static_cast<std::ptrdiff_t>(f.index), n);
    d_->labels[number] = label;
    rebuildBar(d_.get());
    return true;
}

// A popupNumber of 0 means the top level. Any other value must name a pop-up; an ordinary item is
// refused. The new node keeps the default kind, ITEM.
bool MENU::APPENDITEM(int number, const HYPERLABEL& label, int popupNumber)
{
    std::vector<MenuNode>* list = &d_->top;
    if (popupNumber != 0) {
        Found f = findNode(d_->top, popupNumber);
        if (!f.list || f.node()->kind != MENUITEMTEMPLATE::POPUP)
            return false;
        list = &f.node()->children;
    }
    MenuNode n;
    n.id = number;
    n.name = label.NAME;
    n.text = label.CAPTION;
    list->push_back(n);
    d_->labels[number] = label;
    rebuildBar(d_.get());
    return true;
}

// Removes the node with its whole subtree. Labels stay, so COMMANDNAME still answers for the
// number.
bool MENU::DELETEITEM(int number)
{
    Found f = findNode(d_->top, number);
    if (!f.list)
        return false;
    f.list->erase(f.list->begin() + static_cast<std::ptrdiff_t>(f.index));
    rebuildBar(d_.get());
    return true;
}

// Sets the enabled or checked state of an item and shows it.
static void SetItemState(MenuPrivate* d, int number, bool MenuNode::*state, bool on)
{
    // The member pointer picks which flag to set. An unknown number is ignored.
    if (MenuNode* n = findNode(d->top, number).node()) {
        n->*state = on;
        syncAction(d, *n);
    }
}

void MENU::ENABLEITEM(int number) { SetItemState(d_.get(), number, &MenuNode::enabled, true); }
void MENU::DISABLEITEM(int number) { SetItemState(d_.get(), number, &MenuNode::enabled, false); }
void MENU::CHECKITEM(int number) { SetItemState(d_.get(), number, &MenuNode::checked, true); }
void MENU::UNCHECKITEM(int number) { SetItemState(d_.get(), number, &MenuNode::checked, false); }

// An unknown number reports enabled. ISCHECKED below reports an unknown number as unchecked.
bool MENU::ISENABLED(int number) const
{
    MenuNode* n = findNode(d_->top, number).node();
    return n ? n->enabled : true;
}

bool MENU::ISCHECKED(int number) const
{
    MenuNode* n = findNode(d_->top, number).node();
    return n && n->checked;
}

bool MENU::HASITEM(int number) const { return findNode(d_->top, number).list != nullptr; }

QString MENU::ITEMTEXT(int number) const
{
    MenuNode* n = findNode(d_->top, number).node();
    return n ? n->text : QString();
}

QString MENU::COMMANDNAME(int number) const
{
    auto it = d_->labels.find(number);
    // The name is normalised, for example " File_Open " becomes "FILE_OPEN".
    return it != d_->labels.end() ? it->second.NAME.trimmed().toUpper() : QString();
}

HYPERLABEL MENU::LABEL(int number) const
{
    auto it = d_->labels.find(number);
    return it != d_->labels.end() ? it->second : HYPERLABEL{};
}

// The labels map is ordered by number, so the smallest matching number wins. Pop-ups are skipped,
// and 0 means none.
int MENU::NUMBEROFCOMMAND(const QString& name) const
{
    const QString n = name.trimmed().toUpper();
    for (const auto& [id, label] : d_->labels)
        if (label.NAME.trimmed().toUpper() == n && !ISPOPUP(id))
            return id;
    return 0;
}

// Separators are listed as 0. An unknown popupNumber gives an empty list, and so does the number
// of an ordinary item, which has no children.
QList<int> MENU::ITEMNUMBERS(int popupNumber) const
{
    const std::vector<MenuNode>* list = &d_->top;
    if (popupNumber != 0) {
        MenuNode* n = findNode(d_->top, popupNumber).node();
        if (!n)
            return {};
        list = &n->children;
    }
    QList<int> out;
    for (const MenuNode& n : *list)
        out << (n.kind == MENUITEMTEMPLATE::SEPARATOR ? 0 : n.id);
    return out;
}

bool MENU::ISPOPUP(int number) const
{
    MenuNode* n = findNode(d_->top, number).node();
    return n && n->kind == MENUITEMTEMPLATE::POPUP;
}

QList<ACCELTEMPLATE> MENU::ACCELERATORS() const { return d_->accels; }

// Compares parsed key sequences, so two spellings of the same keys match. Returns 0 when nothing
// matches.
int MENU::ACCELERATORCOMMAND(const QString& keys) const
{
    const QKeySequence wanted(keys);
    for (const ACCELTEMPLATE& a : d_->accels)
        if (QKeySequence(a.KEYS) == wanted)
            return a.COMMAND;
    return 0;
}

// A template that fails to load leaves no accelerators. While attached, MenuAttach runs again to
// rebuild the shortcuts and the bar.
void MENU::ACCELERATOR(const QString& resourceName)
{
    MENUTEMPLATE t;
    if (LoadMenuTemplate(resourceName, &t))
        d_->accels = t.ACCELERATORS;
    else
        d_->accels.clear();
    if (d_->shell && d_->mainWindow && alive(d_.get()))
        MenuAttach(this, d_->shell, d_->mainWindow);
}

int MENU::SHOWASPOPUP(WINDOW* owner)
{
    // The items of the single top-level pop-up, else the top level itself.
    const std::vector<MenuNode>* items = &d_->top;
    // For example, a top level holding only an "Edit" pop-up shows the items of "Edit".
    if (d_->top.size() == 1 && d_->top[0].kind == MENUITEMTEMPLATE::POPUP)
        items = &d_->top[0].children;
    GuiAnswerer* answerer = CurrentGuiAnswerer();
    // With no answerer, -1 falls through to a real pop-up. An answer above 0 is checked against
    // the tree. 0 means nothing was chosen.
    int chosen = answerer ? answerer->Popup(d_->resourceName) : -1;
    if (chosen > 0) {
        MenuNode* n = findNode(d_->top, chosen).node();
        if (!n || !n->enabled || n->kind != MENUITEMTEMPLATE::ITEM)
            chosen = 0;   // a disabled or missing item cannot be chosen
    } else if (chosen < 0) {
        QMenu menu;
        int picked = 0;
        // The scratch state has no labels, so the pop-up's actions show no status tips.
        MenuPrivate scratch;   // actions of a pop-up are not tracked
        fillMenu(&scratch, &menu, *items, [&picked](int id) { picked = id; }, false);
        // exec blocks until the menu closes. picked stays 0 when the menu is dismissed.
        menu.exec(QCursor::pos());
        chosen = picked;
    }
    if (chosen == 0 || !owner)
        return chosen;
    const QString name = COMMANDNAME(chosen);
    // A chosen item with no command name is returned without running anything.
    if (name.isEmpty())
        return chosen;
    // For an owner that is not a control, the reference is checked before running, in case the
    // owner is gone.
    WINDOWREF ref(owner);
    // A control runs the command itself when it has it, else hands it to its owner window.
    if (auto* c = dynamic_cast<CONTROL*>(owner)) {
        if (c->HASCOMMAND(name)) {
            c->RUNCOMMAND(name);
            return chosen;
        }
        if (WINDOW* w = c->OWNER())
            w->RUNCOMMAND(name);
        return chosen;
    }
    if (ref.GET())
        owner->RUNCOMMAND(name);
    return chosen;
}

// Only detaches; the tree, labels and accelerators remain.
void MENU::DESTROY()
{
    MenuDetach(this);
}
