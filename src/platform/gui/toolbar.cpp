// TOOLBAR: a band container (a Qt tool bar) holding the main strip of
// buttons, bands with a control, and named second strips.
#include "platform/gui/gui_qt.h"
#include "platform/gui/widgets_p.h"

#include <QAction>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QToolBar>
#include <QWindow>

namespace {

// ---------------------------------------------------------------------------
// Standard pictures read when first drawn

// An icon made only when it is first drawn, measured or turned into a
// pixmap: tool-bar pictures (played from their recorded drawings) and the
// base style's standard pictures. Until then it counts as a picture.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return made_ && icon_.isNull(); }
    QString key() const override { return QStringLiteral("cvd-deferred"); }
    QIconEngine* clone() const override
    {
        auto* c = new DeferredIconEngine(make_);
        c->made_ = made_;
        c->icon_ = icon_;
        return c;
    }

private:
    const QIcon& icon()
    {
        if (!made_) {
            made_ = true;
            if (make_)
                icon_ = make_();
        }
        return icon_;
    }

    std::function<QIcon()> make_;
    bool made_ = false;
    QIcon icon_;
};

QIcon DeferredIcon(std::function<QIcon()> make)
{
    return QIcon(new DeferredIconEngine(std::move(make)));
}

// A button's picture as a disabled button shows it, whatever its colours:
// its dark strokes grey with a white edge below and right of them, its
// light parts and ground left out. (The style's own disabled picture keeps
// a black-and-white picture nearly as it is.)
QImage DisabledPicture(const QImage& picture)
{
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    auto dark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= src.width() || y >= src.height())
            return false;
        const QRgb c = src.pixel(x, y);
        return qAlpha(c) >= 128 && qGray(c) < 160;
    };
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            if (dark(x, y))
                out.setPixel(x, y, qRgb(128, 128, 128));
            else if (dark(x - 1, y - 1))
                out.setPixel(x, y, qRgb(255, 255, 255));
        }
    return out;
}

QIcon ButtonIcon(const QImage& picture)
{
    if (picture.isNull())
        return QIcon();
    QIcon icon(QPixmap::fromImage(picture));
    icon.addPixmap(QPixmap::fromImage(DisabledPicture(picture)), QIcon::Disabled);
    return icon;
}

// The program's style over the platform's own: the tool-bar extension
// pictures read only when first drawn, and scroll bars whose thumb is
// unmistakable. (Some styles draw the thumb lighter than its track, which
// reads as a bar running the wrong way: the track is drawn light and the
// thumb a darker grey, as operators know it.)
class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
            QPointer<QStyle> base = baseStyle();
            return DeferredIcon([base, which] { return base ? base->standardIcon(which) : QIcon(); });
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar || !painter)
            return;
        const QRect groove = subControlRect(control, bar, SC_ScrollBarGroove, widget);
        const QRect thumb = subControlRect(control, bar, SC_ScrollBarSlider, widget);
        if (!groove.isValid())
            return;
        painter->save();
        painter->fillRect(groove, QColor(240, 240, 240));
        const bool enabled = bar->state & State_Enabled;
        if (enabled && bar->maximum > bar->minimum && thumb.isValid()) {
            const QRect t = bar->orientation == Qt::Vertical ? thumb.adjusted(2, 0, -2, 0) : thumb.adjusted(0, 2, 0, -2);
            const bool held = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_Sunken);
            painter->fillRect(t, held ? QColor(150, 150, 150) : QColor(192, 192, 192));
            painter->setPen(QColor(128, 128, 128));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(t.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

const QString kMain = QStringLiteral("MAINTOOLBAR");

struct Item {
    int buttonNo = 0;
    int command = 0;
    QPointer<QAction> action;
    bool enabled = true;
    bool pressed = false;
    QString tip;
};

struct Strip {
    QPointer<QToolBar> bar;
    QList<Item> items;
};

struct Band {
    QString name;
    QPointer<QWidget> widget;
    QPointer<QAction> action;   // the container's action for the band
    WINDOWREF control;          // may belong to another window and go first
};

struct ToolbarData {
    std::map<QString, Strip> strips;
    QList<Band> bands;
    bool flat = true;
    int buttonStyle = 1;
    int location = 0;
};

std::map<const TOOLBAR*, ToolbarData>& registry()
{
    static std::map<const TOOLBAR*, ToolbarData> m;
    return m;
}

ToolbarData& dataOf(const TOOLBAR* t) { return registry()[t]; }

QString stripKey(const QString& s) { return s.trimmed().isEmpty() ? kMain : s.trimmed().toUpper(); }

QToolBar* newStrip(const QString& name)
{
    auto* s = new QToolBar(name);
    s->setObjectName(name);
    s->setMovable(false);
    s->setFloatable(false);
    s->setIconSize(QSize(16, 16));
    s->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return s;
}

// The items with this command: in the named strip, or in every strip.
QList<Item*> findItems(ToolbarData& d, int command, const QString& strip)
{
    QList<Item*> out;
    if (command == 0)
        return out;
    auto scan = [&](Strip& s) {
        for (Item& i : s.items)
            if (i.buttonNo != 0 && i.command == command)
                out << &i;
    };
    if (!strip.trimmed().isEmpty()) {
        auto it = d.strips.find(stripKey(strip));
        if (it != d.strips.end())
            scan(it->second);
        return out;
    }
    if (auto it = d.strips.find(kMain); it != d.strips.end())
        scan(it->second);
    for (auto& [name, s] : d.strips)
        if (name != kMain)
            scan(s);
    return out;
}

void sync(Item& i)
{
    if (!i.action)
        return;
    i.action->setEnabled(i.enabled);
    i.action->setChecked(i.pressed);
}

}  // namespace

TOOLBAR::TOOLBAR()
{
    WindowPrivate* d = priv();
    d->className = QStringLiteral("TOOLBAR");
    auto* container = new QToolBar(QStringLiteral("Toolbar"));
    container->setObjectName(QStringLiteral("Toolbar"));
    container->setMovable(false);
    container->setFloatable(false);
    d->outer = container;
    d->canvas = container;
    ToolbarData& td = dataOf(this);
    QToolBar* main = newStrip(kMain);
    td.strips[kMain].bar = main;
    Band b;
    b.name = kMain;
    b.widget = main;
    b.action = container->addWidget(main);
    td.bands << b;
    // The button pictures are made soon after the window that holds the bar
    // is on the screen, not when the bar is first drawn: the
    // main window's tool bar is built hidden and first shown with a layout
    // window, whose opening then does not wait for them. A bar whose window
    // is not on the screen within five seconds makes them when first drawn.
    auto* idle = new QTimer(container);
    idle->setSingleShot(true);
    idle->setInterval(0);
    QObject::connect(idle, &QTimer::timeout, container, [container, idle, tries = 0]() mutable {
        const QWindow* shown = container->window()->windowHandle();
        if (!shown || !shown->isExposed()) {
            if (++tries < 50)
                idle->start(100);
            return;
        }
        for (QAction* a : container->findChildren<QAction*>())
            (void)a->icon().actualSize(QSize(16, 16));
    });
    idle->start();
}

TOOLBAR::~TOOLBAR()
{
    // Band controls belong to their owners; take their widgets out of the bands
    // so they are not deleted twice.
    ToolbarData& td = dataOf(this);
    for (Band& b : td.bands)
        if (WINDOW* c = b.control.GET())
            if (QWidget* w = WindowWidget(c))
                w->setParent(nullptr);
    registry().erase(this);
}

void TOOLBAR::APPENDITEM(int buttonNo, int command, const QString& bitmapName, int picturePos, const QString& strip)
{
    ToolbarData& td = dataOf(this);
    auto it = td.strips.find(stripKey(strip));
    if (it == td.strips.end() || !it->second.bar)
        return;
    Strip& s = it->second;
    Item item;
    item.buttonNo = buttonNo;
    item.command = buttonNo == 0 ? 0 : command;
    if (buttonNo == 0) {
        item.action = s.bar->addSeparator();
    } else {
        // The picture is not made while the bar is built (the main window's
        // tool bar is built hidden at every start) but when the program is
        // first idle, or when the button is drawn before that; a button
        // without one shows its number.
        const bool stock = bitmapName.trimmed().isEmpty();
        auto* a = new QAction(s.bar);
        a->setText(QString::number(buttonNo));
        a->setIcon(DeferredIcon([stock, buttonNo, bitmapName, picturePos] {
            const QImage img = stock ? StockToolbarImage(buttonNo) : PictureFromStrip(bitmapName, picturePos);
            return ButtonIcon(img);
        }));
        a->setCheckable(true);
        a->setData(command);
        std::weak_ptr<int> alive = priv()->alive;
        const QString key = it->first;
        const int index = static_cast<int>(s.items.size());
        QObject::connect(a, &QAction::triggered, a, [this, alive, key, index, command] {
            if (alive.expired())
                return;
            // A click does not change the pressed state: the command does.
            Strip& st = dataOf(this).strips[key];
            if (index < st.items.size())
                sync(st.items[index]);
            CLICKCOMMAND(command);
        });
        s.bar->addAction(a);
        item.action = a;
    }
    s.items << item;
}

void TOOLBAR::ADDTIPTEXT(int buttonNo, int command, const QString& text, const QString& strip)
{
    ToolbarData& td = dataOf(this);
    auto apply = [&](Strip& s) {
        for (Item& i : s.items)
            if (i.buttonNo == buttonNo && i.command == command && buttonNo != 0) {
                i.tip = text;
                if (i.action) {
                    i.action->setToolTip(text);
                    // Where the picture is not shown (the overflow menu of
                    // a window too narrow for every button) the button
                    // reads as its tip, not as its number.
                    if (!text.isEmpty())
                        i.action->setText(text);
                }
            }
    };
    if (!strip.trimmed().isEmpty()) {
        auto it = td.strips.find(stripKey(strip));
        if (it != td.strips.end())
            apply(it->second);
        return;
    }
    for (auto& [name, s] : td.strips)
        apply(s);
}

namespace {
void insertBand(QToolBar* container, ToolbarData& td, Band band, int position)
{
    if (position < 0 || position >= td.bands.size()) {
        band.action = container->addWidget(band.widget);
        td.bands << band;
    } else {
        band.action = container->insertWidget(td.bands[position].action, band.widget);
        td.bands.insert(position, band);
    }
}
}  // namespace

bool TOOLBAR::ADDBAND(const QString& name, CONTROL* control, int position, int minWidth, int minHeight, const QString& text)
{
    auto* container = qobject_cast<QToolBar*>(WindowWidget(this));
    QWidget* cw = control ? WindowWidget(control) : nullptr;
    if (!container || !cw)
        return false;
    auto* band = new QWidget();
    auto* lay = new QHBoxLayout(band);
    lay->setContentsMargins(4, 0, 4, 0);
    lay->setSpacing(4);
    if (!text.isEmpty())
        lay->addWidget(new QLabel(text, band));
    cw->setParent(band);
    if (minWidth > 0 && minHeight > 0) {
        // A band of fixed size: the control takes the band's width, whatever
        // width its entries would ask for.
        cw->setFixedWidth(minWidth);
        cw->setMinimumHeight(minHeight);
        if (auto* box = qobject_cast<QComboBox*>(cw))
            box->view()->setMinimumWidth(qMax(minWidth, box->view()->sizeHintForColumn(0) + 24));
    }
    lay->addWidget(cw);
    cw->show();
    band->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    Band b;
    b.name = name.trimmed().toUpper();
    b.widget = band;
    b.control = control;
    insertBand(container, dataOf(this), b, position);
    return true;
}

bool TOOLBAR::ADDSUBTOOLBARBAND(const QString& name, int position, int width, int style)
{
    (void)style;   // flat buttons with tool tips
    auto* container = qobject_cast<QToolBar*>(WindowWidget(this));
    const QString key = name.trimmed().toUpper();
    if (!container || key.isEmpty())
        return false;
    ToolbarData& td = dataOf(this);
    if (td.strips.count(key))
        return false;
    QToolBar* s = newStrip(key);
    if (width > 0)
        s->setMinimumWidth(width);
    td.strips[key].bar = s;
    Band b;
    b.name = key;
    b.widget = s;
    insertBand(container, td, b, position);
    return true;
}

void TOOLBAR::ENABLEITEM(int command, const QString& strip)
{
    for (Item* i : findItems(dataOf(this), command, strip)) {
        i->enabled = true;
        sync(*i);
    }
}

void TOOLBAR::DISABLEITEM(int command, const QString& strip)
{
    for (Item* i : findItems(dataOf(this), command, strip)) {
        i->enabled = false;
        sync(*i);
    }
}

bool TOOLBAR::ISENABLED(int command, const QString& strip) const
{
    auto items = findItems(dataOf(this), command, strip);
    return !items.isEmpty() && items.first()->enabled;
}

void TOOLBAR::CLICKITEM(int command, const QString& strip)
{
    for (Item* i : findItems(dataOf(this), command, strip)) {
        i->pressed = true;
        sync(*i);
    }
}

void TOOLBAR::UNCLICKITEM(int command, const QString& strip)
{
    for (Item* i : findItems(dataOf(this), command, strip)) {
        i->pressed = false;
        sync(*i);
    }
}

bool TOOLBAR::ISCLICKED(int command, const QString& strip) const
{
    auto items = findItems(dataOf(this), command, strip);
    return !items.isEmpty() && items.first()->pressed;
}

QString TOOLBAR::TIPTEXT(int command, const QString& strip) const
{
    auto items = findItems(dataOf(this), command, strip);
    return items.isEmpty() ? QString() : items.first()->tip;
}

QString TOOLBAR::ITEMCAPTION(int command, const QString& strip) const
{
    auto items = findItems(dataOf(this), command, strip);
    return items.isEmpty() || !items.first()->action ? QString() : items.first()->action->text();
}

QList<int> TOOLBAR::ITEMCOMMANDS(const QString& strip) const
{
    QList<int> out;
    ToolbarData& td = dataOf(this);
    auto it = td.strips.find(stripKey(strip));
    if (it != td.strips.end())
        for (const Item& i : it->second.items)
            out << i.command;
    return out;
}

QList<int> TOOLBAR::ITEMBUTTONS(const QString& strip) const
{
    QList<int> out;
    ToolbarData& td = dataOf(this);
    auto it = td.strips.find(stripKey(strip));
    if (it != td.strips.end())
        for (const Item& i : it->second.items)
            out << i.buttonNo;
    return out;
}

QStringList TOOLBAR::BANDNAMES() const
{
    QStringList out;
    for (const Band& b : dataOf(this).bands)
        out << b.name;
    return out;
}

CONTROL* TOOLBAR::BANDCONTROL(const QString& name) const
{
    const QString key = name.trimmed().toUpper();
    for (const Band& b : dataOf(this).bands)
        if (b.name == key)
            return dynamic_cast<CONTROL*>(b.control.GET());
    return nullptr;
}

void TOOLBAR::UPDATE()
{
    if (QWidget* w = WindowWidget(this))
        w->update();
}

void TOOLBAR::FLAT(bool on) { dataOf(this).flat = on; }
bool TOOLBAR::FLAT() const { return dataOf(this).flat; }
void TOOLBAR::BUTTONSTYLE(int style) { dataOf(this).buttonStyle = style; }
int TOOLBAR::BUTTONSTYLE() const { return dataOf(this).buttonStyle; }
void TOOLBAR::LOCATION(int where) { dataOf(this).location = where; }

void TOOLBAR::ENABLEDRAG(bool on)
{
    if (auto* c = qobject_cast<QToolBar*>(WindowWidget(this)))
        c->setMovable(on);
}

void TOOLBAR::CLICKCOMMAND(int command)
{
    WINDOW* served = priv()->served;
    if (!served || served->ISDESTROYED() || command == 0)
        return;
    if (auto* shell = dynamic_cast<SHELLWINDOW*>(served)) {
        shell->DISPATCHCOMMAND(command);
        return;
    }
    if (auto* dw = dynamic_cast<DATAWINDOW*>(served)) {
        SHELLWINDOW* shell = dw->SHELL();
        MENU* m = shell ? shell->GETMENU() : nullptr;
        const QString name = m ? m->COMMANDNAME(command) : QString();
        if (!name.isEmpty() && dw->HASCOMMAND(name))
            dw->RUNCOMMAND(name);
        else if (shell)
            shell->DISPATCHCOMMAND(command);
    }
}

void InstallProgramStyle()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyle(new ProgramStyle);
}

