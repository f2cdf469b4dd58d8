// Controls: the standard kinds, custom controls, building a window's
// controls from its dialog template, and notifications to the owner.
#include "platform/gui/gui_qt.h"
#include "platform/gui/widgets_p.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QRadioButton>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// Maps a trimmed, upper-cased kind or class name to its factory. The function-local static exists
// before the first registration, whenever that comes.
std::map<QString, CONTROLFACTORY>& controlClasses()
{
    static std::map<QString, CONTROLFACTORY> m;
    return m;
}

// The caller's origin counts upward (y-up). It is turned into Qt's top-down rect against the
// owner's canvas height; without a canvas, the control's own height serves as that height.
QRect rectFromOrigin(WINDOW* owner, QPoint originYUp, QSize size)
{
    QWidget* canvas = owner ? CanvasWidget(owner) : nullptr;
    return SystemToQtRect(originYUp, size, canvas ? canvas->height() : size.height());
}

// A combo box that reports the opening and closing of its list.
// A picture control that plays its picture when first painted, not when it
// is built: a window's pictures (the start-up picture above all) cost
// nothing until the window is on the screen.
class PictureLabel : public QLabel {
public:
    // Only keeps the name and schedules a paint; the image is loaded in paintEvent.
    void setPicture(const QString& name)
    {
        pending_ = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        // Cleared before the load, so a picture that fails to load is tried once, not on every
        // paint.
        if (!pending_.isEmpty()) {
            const QImage img = BitmapResource(pending_);
            pending_.clear();
            if (!img.isNull())
                setPixmap(QPixmap::fromImage(img));
        }
        QLabel::paintEvent(e);
    }

private:
    QString pending_;
};

class ComboW : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Back pointer to the control this box serves; notifications go through it.
    COMBOBOX* q = nullptr;
    // Expires when the control is gone. Every handler checks it before touching q, and again after
    // each call that may destroy the control.
    std::weak_ptr<int> alive;
    // True from showPopup until the matching hidePopup.
    bool dropped = false;
    // Index of the entry last highlighted or activated. CURRENTITEMNO reports it while the list is
    // open.
    int highlighted = -1;
    // True while a Return typed into the edit field is being handled: Qt
    // then activates a matching entry, but a typed text is no choice from
    // the list (Windows sends no "selection ended" for it).
    bool typedReturn = false;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == lineEdit() && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                typedReturn = true;
                // Cleared once control returns to the event loop, after the activated signal that
                // this same Return raises has already seen it.
                QTimer::singleShot(0, this, [this] { typedReturn = false; });
            }
        }
        return QComboBox::eventFilter(watched, e);
    }
    void showPopup() override
    {
        dropped = true;
        highlighted = currentIndex();
        // DROPDOWN may let the window destroy the control, so alive is checked again before the
        // owner is notified.
        if (q && !alive.expired()) {
            q->DROPDOWN();
            if (!alive.expired())
                NotifyOwner(q, NOTIFYDROPDOWN);
        }
        // The popup opens only after both notifications, so a handler may still fill the list it
        // shows.
        QComboBox::showPopup();
    }
    // The width of the dropped list: as shown while it is open, otherwise as
    // the box will show it (the box's width, or wider to fit the widest entry).
    int listWidth() const
    {
        // The list lives in its own top-level container. When that container is separate and
        // visible, the list is open and its real width is known.
        QWidget* container = view() ? view()->window() : nullptr;
        if (container && container != window() && container->isVisible())
            return container->width();
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = qMax(widest, fontMetrics().horizontalAdvance(itemText(i))
                                      + (itemIcon(i).isNull() ? 0 : iconSize().width() + 4));
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        // The style turns the widest text (plus an icon and a 4-pixel gap) into a box width, with
        // frame and arrow added.
        const int hint = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, 0), this).width();
        return qMax(width(), hint);
    }
    void hidePopup() override
    {
        // Qt and SHOWLIST(false) may hide a list that was never dropped; the flag makes CLOSEUP
        // follow only a real drop, once per drop.
        QComboBox::hidePopup();
        if (!dropped)
            return;
        dropped = false;
        if (q && !alive.expired()) {
            q->CLOSEUP();
            if (!alive.expired())
                NotifyOwner(q, NOTIFYCLOSEUP);
        }
    }
};

QWidget* widgetOf(const CONTROL* c) { return WindowWidget(c); }

}  // namespace

void REGISTERCONTROLCLASS(const QString& kindOrClass, CONTROLFACTORY factory)
{
    controlClasses()[kindOrClass.trimmed().toUpper()] = std::move(factory);
}

void AttachControlWidget(CONTROL* control, WINDOW* owner, int id, const QString& name,
                         QWidget* widget, const QRect& rectYDown)
{
    // Sets the control's identity. Outer frame and canvas both start as the widget itself, and
    // CUSTOMCONTROL later points the canvas elsewhere. The name is trimmed and upper-cased as the
    // factory keys are.
    WindowPrivate* d = control->priv();
    d->owner = owner;
    d->controlId = id;
    d->controlName = name.trimmed().toUpper();
    d->className = d->controlName;
    d->outer = widget;
    d->canvas = widget;
    if (owner) {
        // Listed among the owner's controls and parented to its canvas, so rectYDown is taken
        // relative to the canvas.
        owner->priv()->controls << control;
        if (QWidget* canvas = CanvasWidget(owner))
            widget->setParent(canvas);
    }
    widget->setGeometry(rectYDown);
    widget->show();
}

void NotifyOwner(CONTROL* control, int notify, int itemNo)
{
    // Nothing is delivered to a missing or destroyed owner.
    WINDOW* owner = control ? control->OWNER() : nullptr;
    if (!owner || owner->ISDESTROYED())
        return;
    CONTROLEVENT e;
    e.CONTROL_ = control;
    e.ID = control->CONTROLID();
    e.NAME = control->NAME();
    e.NOTIFY = notify;
    e.ITEMNO = itemNo;
    // The list-specific handlers go only to list boxes; a combo box's NOTIFYSELCHANGE falls
    // through to CONTROLNOTIFY.
    const bool list = dynamic_cast<LISTBOX*>(control) != nullptr;
    if (notify == NOTIFYCLICK)
        owner->BUTTONCLICK(e);
    else if (list && notify == NOTIFYSELCHANGE)
        owner->LISTBOXSELECT(e);
    else if (list && notify == NOTIFYDOUBLECLICK)
        owner->LISTBOXCLICK(e);
    else if (notify == NOTIFYEDITCHANGE)
        owner->EDITCHANGE(e);
    else
        owner->CONTROLNOTIFY(e);
}

// ---------------------------------------------------------------------------
// CONTROL

CONTROL::CONTROL() = default;
CONTROL::~CONTROL() = default;

int CONTROL::CONTROLID() const { return priv()->controlId; }
QString CONTROL::NAME() const { return priv()->controlName; }

QString CONTROL::TEXTVALUE() const
{
    // The first kind that matches wins, so any button (check box and radio button included)
    // answers its caption. A widget of no listed kind answers its window title.
    QWidget* w = widgetOf(this);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* lw = qobject_cast<QListWidget*>(w)) return lw->currentItem() ? lw->currentItem()->text() : QString();
    if (auto* s = qobject_cast<QSpinBox*>(w)) return QString::number(s->value());
    return w ? w->windowTitle() : QString();
}

// Same kind order as the getter. A combo box without an edit field selects the entry with that
// text, or none when findText finds nothing (-1).
void CONTROL::TEXTVALUE(const QString& text)
{
    QWidget* w = widgetOf(this);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(w)) t->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) { if (c->isEditable()) c->setEditText(text); else c->setCurrentIndex(c->findText(text)); }
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* s = qobject_cast<QSpinBox*>(w)) s->setValue(text.trimmed().toInt());
    else if (w) w->setWindowTitle(text);
}

void CONTROL::TOOLTIPTEXT(const QString& text)
{
    // Kept here as well, so the getter answers what was set, widget or not.
    priv()->tooltip = text;
    if (QWidget* w = widgetOf(this))
        w->setToolTip(text);
}

QString CONTROL::TOOLTIPTEXT() const { return priv()->tooltip; }

// ---------------------------------------------------------------------------
// Standard controls

PUSHBUTTON::PUSHBUTTON(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption)
{
    auto* b = new QPushButton(caption);
    // Without this a button that takes the focus would become the default for Return; only the
    // template's DEFAULT style makes one.
    b->setAutoDefault(false);
    AttachControlWidget(this, owner, id, name, b, rectFromOrigin(owner, origin, size));
    // Copied into the lambda because the widget, owned by the canvas, may outlive this control.
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(b, &QPushButton::clicked, b, [this, alive] {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYCLICK);
    });
}

void PUSHBUTTON::CLICK()
{
    if (auto* b = qobject_cast<QAbstractButton*>(widgetOf(this)); b && b->isEnabled())
        b->click();
}

CHECKBOX::CHECKBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption)
{
    auto* b = new QCheckBox(caption);
    AttachControlWidget(this, owner, id, name, b, rectFromOrigin(owner, origin, size));
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(b, &QCheckBox::clicked, b, [this, alive] {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYCLICK);
    });
}

bool CHECKBOX::CHECKED() const
{
    auto* b = qobject_cast<QCheckBox*>(widgetOf(this));
    return b && b->isChecked();
}

void CHECKBOX::CHECKED(bool on)
{
    if (auto* b = qobject_cast<QCheckBox*>(widgetOf(this)))
        b->setChecked(on);
}

RADIOBUTTON::RADIOBUTTON(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size,
                         const QString& caption, bool startsGroup)
{
    auto* b = new QRadioButton(caption);
    // Exclusiveness comes from the owner's button group instead, so radio buttons in separate
    // groups on one canvas do not uncheck each other.
    b->setAutoExclusive(false);
    AttachControlWidget(this, owner, id, name, b, rectFromOrigin(owner, origin, size));
    if (owner) {
        WindowPrivate* od = owner->priv();
        // A new group begins when asked to, or at the owner's first radio button. Each later
        // button joins the current group.
        if (startsGroup || !od->radioGroup) {
            // Parented to the canvas so the group lives as long as the buttons. Without a canvas,
            // the button itself is the parent.
            od->radioGroup = new QButtonGroup(CanvasWidget(owner) ? static_cast<QObject*>(CanvasWidget(owner)) : b);
            od->radioGroup->setExclusive(true);
        }
        od->radioGroup->addButton(b);
    }
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(b, &QRadioButton::clicked, b, [this, alive] {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYCLICK);
    });
}

bool RADIOBUTTON::PRESSED() const
{
    auto* b = qobject_cast<QRadioButton*>(widgetOf(this));
    return b && b->isChecked();
}

void RADIOBUTTON::PRESSED(bool on)
{
    auto* b = qobject_cast<QRadioButton*>(widgetOf(this));
    if (!b)
        return;
    QButtonGroup* g = b->group();
    // An exclusive group refuses to uncheck its checked button, so exclusiveness is lifted for
    // that one change.
    if (!on && g) {
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
    } else {
        b->setChecked(on);
    }
}

GROUPBOX::GROUPBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption)
{
    auto* g = new QGroupBox(caption);
    // Passes clicks through and is lowered below its siblings, so the controls drawn inside its
    // frame stay on top and clickable.
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    AttachControlWidget(this, owner, id, name, g, rectFromOrigin(owner, origin, size));
    g->lower();
}

FIXEDTEXT::FIXEDTEXT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& caption)
{
    auto* l = new QLabel(caption);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text, so a caption containing markup is shown as it is.
    l->setTextFormat(Qt::PlainText);
    AttachControlWidget(this, owner, id, name, l, rectFromOrigin(owner, origin, size));
}

FIXEDBITMAP::FIXEDBITMAP(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, const QString& bitmapName)
{
    auto* l = new PictureLabel();
    l->setScaledContents(true);
    AttachControlWidget(this, owner, id, name, l, rectFromOrigin(owner, origin, size));
    BITMAP(bitmapName);
}

bool FIXEDBITMAP::BITMAP(const QString& bitmapName)
{
    auto* l = dynamic_cast<PictureLabel*>(widgetOf(this));
    if (!l)
        return false;
    // Stored even when no such resource exists, so BITMAP() answers what was last asked for.
    l->setProperty("cvdBitmap", bitmapName);
    l->clear();
    // Left empty and answering false when the resource is unknown.
    if (!HasBitmapResource(bitmapName))
        return false;
    // Played when the control is first painted (see PictureLabel).
    l->setPicture(bitmapName);
    return true;
}

QString FIXEDBITMAP::BITMAP() const
{
    QWidget* l = widgetOf(this);
    return l ? l->property("cvdBitmap").toString() : QString();
}

SINGLELINEEDIT::SINGLELINEEDIT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size)
{
    auto* e = new QLineEdit();
    AttachControlWidget(this, owner, id, name, e, rectFromOrigin(owner, origin, size));
    std::weak_ptr<int> alive = priv()->alive;
    // textEdited fires only for the user's typing, not for TEXTVALUE.
    QObject::connect(e, &QLineEdit::textEdited, e, [this, alive] {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYEDITCHANGE);
    });
}

void SINGLELINEEDIT::SELECTALL()
{
    if (auto* e = qobject_cast<QLineEdit*>(widgetOf(this)))
        e->selectAll();
}

bool SINGLELINEEDIT::HASSELECTION() const
{
    auto* e = qobject_cast<QLineEdit*>(widgetOf(this));
    return e && e->hasSelectedText();
}

void SINGLELINEEDIT::READONLY(bool on)
{
    if (auto* e = qobject_cast<QLineEdit*>(widgetOf(this)))
        e->setReadOnly(on);
}

void SINGLELINEEDIT::LIMITTEXT(int chars)
{
    // Zero or a negative count means the 32767-character limit.
    if (auto* e = qobject_cast<QLineEdit*>(widgetOf(this)))
        e->setMaxLength(chars > 0 ? chars : 32767);
}

// ---------------------------------------------------------------------------
// MULTILINEEDIT

MULTILINEEDIT::MULTILINEEDIT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool wordWrap)
{
    auto* e = new QTextEdit();
    e->setAcceptRichText(false);
    e->setLineWrapMode(wordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // With both scroll bars off, a template's VSCROLL style turns the vertical one back on later.
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AttachControlWidget(this, owner, id, name, e, rectFromOrigin(owner, origin, size));
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(e, &QTextEdit::textChanged, e, [this, alive, e] {
        // textChanged fires for the program's changes too. Only changes made while the edit has
        // the focus notify the owner.
        if (!alive.expired() && e->hasFocus())
            NotifyOwner(this, NOTIFYEDITCHANGE);
    });
}

static QTextEdit* textEditOf(const CONTROL* c) { return qobject_cast<QTextEdit*>(WindowWidget(c)); }

void MULTILINEEDIT::SELECTALL() { if (auto* e = textEditOf(this)) e->selectAll(); }
bool MULTILINEEDIT::HASSELECTION() const { auto* e = textEditOf(this); return e && e->textCursor().hasSelection(); }
bool MULTILINEEDIT::CANUNDO() const { auto* e = textEditOf(this); return e && e->document()->isUndoAvailable(); }
void MULTILINEEDIT::UNDO() { if (auto* e = textEditOf(this)) e->undo(); }
void MULTILINEEDIT::CUT() { if (auto* e = textEditOf(this)) e->cut(); }
void MULTILINEEDIT::COPY() { if (auto* e = textEditOf(this)) e->copy(); }
void MULTILINEEDIT::PASTE() { if (auto* e = textEditOf(this)) e->paste(); }
// Removes only the selected text, not the whole content.
void MULTILINEEDIT::CLEAR() { if (auto* e = textEditOf(this)) e->textCursor().removeSelectedText(); }
void MULTILINEEDIT::READONLY(bool on) { if (auto* e = textEditOf(this)) e->setReadOnly(on); }

void MULTILINEEDIT::BORDER(bool on)
{
    if (auto* e = textEditOf(this))
        e->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

bool MULTILINEEDIT::BORDER() const
{
    auto* e = textEditOf(this);
    return e && e->frameShape() != QFrame::NoFrame;
}

void MULTILINEEDIT::SETFONT(const QString& face, double points, bool bold, bool italic, bool underline)
{
    auto* e = textEditOf(this);
    if (!e)
        return;
    QFont f(face.trimmed().isEmpty() ? QStringLiteral("Arial") : face.trimmed());
    // Points become pixels at 96 per inch: 10 points gives 13.33, rounded to 13 px, and never less
    // than 1.
    f.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    e->setFont(f);
    e->document()->setDefaultFont(f);
}

void MULTILINEEDIT::SETCOLOR(int red, int green, int blue)
{
    if (auto* e = textEditOf(this)) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, QColor(red & 255, green & 255, blue & 255));
        e->setPalette(p);
    }
}

void MULTILINEEDIT::ALIGNMENT(int align)
{
    auto* e = textEditOf(this);
    if (!e)
        return;
    // 2 is right, 3 is centred, any other value is left.
    Qt::Alignment a = align == 2 ? Qt::AlignRight : align == 3 ? Qt::AlignHCenter : Qt::AlignLeft;
    QTextOption o = e->document()->defaultTextOption();
    o.setAlignment(a);
    e->document()->setDefaultTextOption(o);
}

namespace {
// Lays the document out at the control's text width (also while hidden, when
// Qt defers the viewport's resize) and returns the lines in order.
QStringList wrappedLines(QTextEdit* e)
{
    QTextDocument* doc = e->document();
    // Sets the wrap width itself, so a hidden control reports lines at the width it will show.
    if (e->lineWrapMode() == QTextEdit::WidgetWidth)
        doc->setTextWidth(e->contentsRect().width());
    doc->documentLayout()->documentSize();   // forces the layout
    QStringList lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextLayout* l = b.layout();
        const QString text = b.text();
        // A block with no laid-out lines counts as one line holding its whole text; an empty
        // paragraph gives "".
        if (!l || l->lineCount() == 0) {
            lines << text;
            continue;
        }
        for (int i = 0; i < l->lineCount(); ++i) {
            QTextLine line = l->lineAt(i);
            lines << text.mid(line.textStart(), line.textLength());
        }
    }
    return lines;
}
}  // namespace

int MULTILINEEDIT::LINECOUNT() const
{
    auto* e = textEditOf(this);
    return e ? static_cast<int>(wrappedLines(e).size()) : 0;
}

QString MULTILINEEDIT::LINE(int n) const
{
    auto* e = textEditOf(this);
    if (!e)
        return {};
    const QStringList lines = wrappedLines(e);
    // Lines count from 1; any number outside 1..LINECOUNT() gives an empty string.
    return n >= 1 && n <= lines.size() ? lines[n - 1] : QString();
}

// ---------------------------------------------------------------------------
// LISTBOX

static QListWidget* listOf(const CONTROL* c) { return qobject_cast<QListWidget*>(WindowWidget(c)); }

LISTBOX::LISTBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool sorted)
{
    auto* l = new QListWidget();
    l->setProperty("cvdSorted", sorted);
    AttachControlWidget(this, owner, id, name, l, rectFromOrigin(owner, origin, size));
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(l, &QListWidget::currentRowChanged, l, [this, alive, l](int row) {
        if (alive.expired())
            return;
        // A click makes the entry current before it selects it: select it
        // now, so that the owner reads the entry it is told of.
        if (QListWidgetItem* it = row >= 0 ? l->item(row) : nullptr; it && !it->isSelected()) {
            const QSignalBlocker block(l);
            it->setSelected(true);
        }
        // Rows count from 0 in Qt and from 1 for the owner; no current row (-1) is reported as 0.
        NotifyOwner(this, NOTIFYSELCHANGE, row + 1);
    });
    QObject::connect(l, &QListWidget::itemDoubleClicked, l, [this, alive, l](QListWidgetItem* it) {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYDOUBLECLICK, l->row(it) + 1);
    });
}

void LISTBOX::ADDITEM(const QString& text, const QString& value)
{
    auto* l = listOf(this);
    if (!l)
        return;
    auto* item = new QListWidgetItem(text);
    // A null value stores nothing, and GETITEMVALUE then answers the entry's text.
    if (!value.isNull())
        item->setData(Qt::UserRole, value);
    if (l->property("cvdSorted").toBool()) {
        // After the entries that sort before it or equal to it, ignoring
        // letter case. The entries are in that order, so the place is found
        // by halving; an entry renamed out of order (SETITEM) makes the list
        // be walked from the top, as an unsorted list must be.
        const auto after = [l, &text](int row) {
            // An entry comes after the new text only when it sorts strictly after it. Equal
            // entries therefore keep the new one behind them.
            return QString::compare(l->item(row)->text(), text, Qt::CaseInsensitive) > 0;
        };
        int at = 0;
        if (l->property("cvdOutOfOrder").toBool()) {
            while (at < l->count() && !after(at))
                ++at;
        } else {
            // Example: entries "a", "B", "c" and new "b". mid 1, "B" is not after "b", so at=2;
            // mid 2, "c" is after, so hi=2. It is inserted at row 2, after "B".
            int hi = l->count();
            while (at < hi) {
                const int mid = at + (hi - at) / 2;
                if (after(mid))
                    hi = mid;
                else
                    at = mid + 1;
            }
        }
        const QSignalBlocker block(l);   // inserting is no selection by the user
        l->insertItem(at, item);
    } else {
        const QSignalBlocker block(l);
        l->addItem(item);
    }
}

QString LISTBOX::GETITEMVALUE(int itemNo) const
{
    auto* l = listOf(this);
    if (!l || itemNo < 1 || itemNo > l->count())
        return {};
    const QVariant v = l->item(itemNo - 1)->data(Qt::UserRole);
    return v.isValid() ? v.toString() : l->item(itemNo - 1)->text();
}

bool LISTBOX::SETITEM(int itemNo, const QString& text, const QString& value)
{
    auto* l = listOf(this);
    if (!l || itemNo < 1 || itemNo > l->count())
        return false;
    QListWidgetItem* it = l->item(itemNo - 1);
    if (l->property("cvdSorted").toBool()) {
        const auto order = [&text](QListWidgetItem* other) {
            return QString::compare(other->text(), text, Qt::CaseInsensitive);
        };
        // The new text is out of order when it sorts before the entry above or after the one
        // below. The flag stays set until CLEAR.
        if ((itemNo > 1 && order(l->item(itemNo - 2)) > 0) || (itemNo < l->count() && order(l->item(itemNo)) < 0))
            l->setProperty("cvdOutOfOrder", true);
    }
    it->setText(text);
    // A null value removes any value stored before, as ADDITEM would not have set one.
    it->setData(Qt::UserRole, value.isNull() ? QVariant() : QVariant(value));
    return true;
}

QString LISTBOX::CURRENTITEMVALUE() const { return GETITEMVALUE(CURRENTITEMNO()); }

void LISTBOX::FILLUSING(const QStringList& texts)
{
    // Goes through ADDITEM, so a sorted list sorts the new texts.
    CLEAR();
    for (const QString& t : texts)
        ADDITEM(t);
}

// Changes made by the program notify nobody; only the user's do.
void LISTBOX::CLEAR()
{
    if (auto* l = listOf(this)) {
        const QSignalBlocker block(l);
        l->clear();
        // An empty list is in order again, so insertion by halving resumes.
        l->setProperty("cvdOutOfOrder", false);
    }
}

bool LISTBOX::DELETEITEM(int itemNo)
{
    auto* l = listOf(this);
    if (!l || itemNo < 1 || itemNo > l->count())
        return false;
    const QSignalBlocker block(l);
    delete l->takeItem(itemNo - 1);
    return true;
}

int LISTBOX::ITEMCOUNT() const { auto* l = listOf(this); return l ? l->count() : 0; }

QString LISTBOX::GETITEM(int itemNo) const
{
    auto* l = listOf(this);
    return l && itemNo >= 1 && itemNo <= l->count() ? l->item(itemNo - 1)->text() : QString();
}

int LISTBOX::CURRENTITEMNO() const
{
    auto* l = listOf(this);
    // A current row counts only while its entry is selected; otherwise the answer is 0.
    return l && l->currentRow() >= 0 && l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() + 1 : 0;
}

void LISTBOX::CURRENTITEMNO(int itemNo)
{
    auto* l = listOf(this);
    if (!l)
        return;
    // The program's choice notifies nobody. A number out of range clears both the current row and
    // the selection.
    const QSignalBlocker block(l);
    if (itemNo >= 1 && itemNo <= l->count()) {
        l->setCurrentRow(itemNo - 1);
        l->item(itemNo - 1)->setSelected(true);
    } else {
        l->setCurrentRow(-1);
        l->clearSelection();
    }
}

QString LISTBOX::CURRENTITEM() const { return GETITEM(CURRENTITEMNO()); }

bool LISTBOX::CURRENTITEM(const QString& text)
{
    // Matches the exact text with letter case; no match leaves the current entry as it was.
    const int n = FINDITEM(text, false);
    if (n == 0)
        return false;
    CURRENTITEMNO(n);
    return true;
}

int LISTBOX::FINDITEM(const QString& text, bool ignoreCase) const
{
    auto* l = listOf(this);
    if (!l)
        return 0;
    // The first match in list order wins, so duplicates below it are never found.
    for (int i = 0; i < l->count(); ++i)
        if (QString::compare(l->item(i)->text(), text, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
            return i + 1;
    return 0;
}

// ---------------------------------------------------------------------------
// COMBOBOX

static ComboW* comboOf(const CONTROL* c) { return dynamic_cast<ComboW*>(WindowWidget(c)); }

static void setupCombo(COMBOBOX* self, WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool editable)
{
    auto* c = new ComboW();
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->q = self;
    c->alive = self->priv()->alive;
    c->setMaxVisibleItems(12);
    // The size given includes the opened list: the box itself is one line high.
    QRect r = rectFromOrigin(owner, origin, size);
    // Both steps together make the box exactly h high (the size hint, at least 22), whatever
    // height was given. A template height of 150 or of 18 both become h = 24 when the hint is 24.
    const int h = qMax(c->sizeHint().height(), 22);
    r.setHeight(qMin(r.height(), h));
    if (r.height() < h)
        r.setHeight(h);
    AttachControlWidget(self, owner, id, name, c, r);
    // The edit field shows the start of an entry, not its trailing blanks.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [c] {
        if (QLineEdit* le = c->lineEdit())
            le->setCursorPosition(0);
    });
    std::weak_ptr<int> alive = self->priv()->alive;
    // Moving through the open list notifies the owner as a selection change, after the control's
    // own HIGHLIGHTCHANGED.
    QObject::connect(c, &QComboBox::highlighted, c, [self, c, alive](int index) {
        if (alive.expired())
            return;
        c->highlighted = index;
        self->HIGHLIGHTCHANGED(index + 1);
        if (!alive.expired())
            NotifyOwner(self, NOTIFYSELCHANGE, index + 1);
    });
    if (QLineEdit* le = c->lineEdit())
        le->installEventFilter(c);
    QObject::connect(c, &QComboBox::activated, c, [self, c, alive](int index) {
        if (alive.expired())
            return;
        c->highlighted = index;
        // A Return typed into the edit field still records the index, but it is not reported as a
        // choice from the list.
        if (c->typedReturn)
            return;
        self->SELENDOK();
        if (!alive.expired())
            NotifyOwner(self, NOTIFYSELENDOK, index + 1);
    });
}

COMBOBOX::COMBOBOX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, bool editable)
{
    setupCombo(this, owner, id, name, origin, size, editable);
}

void COMBOBOX::ADDITEM(const QString& text) { if (auto* c = comboOf(this)) c->addItem(text); }

void COMBOBOX::FILLUSING(const QStringList& texts)
{
    auto* c = comboOf(this);
    if (!c)
        return;
    c->clear();
    c->addItems(texts);
    // After a fill no entry is chosen, until the program or the user picks one.
    c->setCurrentIndex(-1);
}

void COMBOBOX::CLEAR() { if (auto* c = comboOf(this)) c->clear(); }
int COMBOBOX::ITEMCOUNT() const { auto* c = comboOf(this); return c ? c->count() : 0; }

QString COMBOBOX::GETITEM(int itemNo) const
{
    auto* c = comboOf(this);
    return c && itemNo >= 1 && itemNo <= c->count() ? c->itemText(itemNo - 1) : QString();
}

int COMBOBOX::CURRENTITEMNO() const
{
    auto* c = comboOf(this);
    if (!c)
        return 0;
    // While the list is open, the entry under the highlight counts rather than the one last
    // chosen.
    if (c->dropped && c->highlighted >= 0)
        return c->highlighted + 1;
    // currentIndex() is -1 when nothing is chosen, so the answer is 0.
    return c->currentIndex() + 1;
}

void COMBOBOX::CURRENTITEMNO(int itemNo)
{
    if (auto* c = comboOf(this))
        c->setCurrentIndex(itemNo >= 1 && itemNo <= c->count() ? itemNo - 1 : -1);
}

QString COMBOBOX::CURRENTITEM() const
{
    auto* c = comboOf(this);
    if (!c)
        return {};
    if (c->isEditable())
        return c->currentText();
    return c->currentIndex() >= 0 ? c->itemText(c->currentIndex()) : QString();
}

void COMBOBOX::CURRENTITEM(const QString& text)
{
    auto* c = comboOf(this);
    if (!c)
        return;
    const int i = c->findText(text, Qt::MatchExactly);
    c->setCurrentIndex(i);
    if (c->isEditable()) {
        // An editable box shows the text even when no entry matches, and it then has no current
        // entry.
        c->setEditText(i >= 0 ? c->itemText(i) : text);
        if (QLineEdit* le = c->lineEdit())
            le->setCursorPosition(0);
    }
}

bool COMBOBOX::ISDROPPEDDOWN() const { auto* c = comboOf(this); return c && c->dropped; }

int COMBOBOX::LISTWIDTH() const { auto* c = comboOf(this); return c ? c->listWidth() : 0; }

void COMBOBOX::SHOWLIST(bool open)
{
    if (auto* c = comboOf(this)) {
        if (open)
            c->showPopup();
        else
            c->hidePopup();
    }
}

// Without a name, the control is named COMBOBOXEX followed by its id, e.g. COMBOBOXEX7.
COMBOBOXEX::COMBOBOXEX(WINDOW* owner, int id, QPoint origin, QSize size, int kind, int style)
    : COMBOBOXEX(owner, id, QStringLiteral("COMBOBOXEX%1").arg(id), origin, size, kind, style)
{
}

COMBOBOXEX::COMBOBOXEX(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, int kind, int style)
{
    (void)style;   // the sort style: entries keep the order they are given in
    // Windows sizes are width x height; kind 2 is a drop-down with an edit field.
    setupCombo(this, owner, id, name, origin, size, kind == 2);
}

// ---------------------------------------------------------------------------
// SPINNER, MONTHCALENDAR, CUSTOMCONTROL

namespace {

// An up-down control: two arrow buttons side by side or one above the
// other, the value kept by the spin box underneath and shown elsewhere.
class ArrowSpinBox : public QSpinBox {
public:
    explicit ArrowSpinBox(bool horizontal) : horizontal_(horizontal)
    {
        // Without buttons and with the number field hidden, the whole widget is drawn as the two
        // arrow halves.
        setButtonSymbols(QAbstractSpinBox::NoButtons);
        lineEdit()->hide();
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // The button that increases: the right half, or the upper half.
    QRect half(bool up) const
    {
        const QRect r = rect();
        if (horizontal_)
            return up ? QRect(r.width() / 2, 0, r.width() - r.width() / 2, r.height()) : QRect(0, 0, r.width() / 2, r.height());
        return up ? QRect(0, 0, r.width(), r.height() / 2) : QRect(0, r.height() / 2, r.width(), r.height() - r.height() / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (bool up : {false, true}) {
            QStyleOptionButton button;
            button.initFrom(this);
            button.rect = half(up);
            // pressed_ is 1 for the increasing half, -1 for the other and 0 when no button is
            // held; the held half is drawn sunken.
            if (pressed_ == (up ? 1 : -1))
                button.state |= QStyle::State_Sunken;
            else
                button.state |= QStyle::State_Raised;
            style()->drawControl(QStyle::CE_PushButtonBevel, &button, &p, this);
            QStyleOption arrow;
            arrow.initFrom(this);
            const QRect b = half(up);
            // The arrow is 4 pixels smaller than the half's shorter side, but never under 4, and
            // centred in it.
            const int side = qMax(4, qMin(b.width(), b.height()) - 4);
            arrow.rect = QRect(b.center().x() - side / 2 + 1, b.center().y() - side / 2 + 1, side, side);
            const QStyle::PrimitiveElement pe = horizontal_ ? (up ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
                                                            : (up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown);
            style()->drawPrimitive(pe, &arrow, &p, this);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton || !isEnabled())
            return;
        pressed_ = half(true).contains(e->position().toPoint()) ? 1 : -1;
        // Steps by one single step up or down; valueChanged then notifies the owner.
        stepBy(pressed_);
        update();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        pressed_ = 0;
        update();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // A side-by-side pair also answers Left and Right; every other key is left to QSpinBox,
        // which steps on Up and Down.
        if (horizontal_ && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
            stepBy(e->key() == Qt::Key_Right ? 1 : -1);
            return;
        }
        QSpinBox::keyPressEvent(e);
    }
    QSize sizeHint() const override { return QSize(24, 24); }

private:
    bool horizontal_;
    int pressed_ = 0;
};

} // namespace

SPINNER::SPINNER(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, int kind)
{
    // SPINNUMBER is a plain spin box with its number field shown. Either kind starts with the
    // range 0..100.
    QSpinBox* s = kind == SPINNUMBER ? new QSpinBox() : new ArrowSpinBox(kind == SPINLEFTRIGHT);
    s->setRange(0, 100);
    AttachControlWidget(this, owner, id, name, s, rectFromOrigin(owner, origin, size));
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(s, &QSpinBox::valueChanged, s, [this, alive] {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYVALUECHANGE);
    });
}

int SPINNER::VALUE() const { auto* s = qobject_cast<QSpinBox*>(WindowWidget(this)); return s ? s->value() : 0; }
void SPINNER::VALUE(int v)
{
    if (auto* s = qobject_cast<QSpinBox*>(WindowWidget(this))) {
        // Values set by the program notify nobody.
        const QSignalBlocker block(s);
        s->setValue(v);
    }
}
void SPINNER::RANGE(int low, int high) { if (auto* s = qobject_cast<QSpinBox*>(WindowWidget(this))) s->setRange(low, high); }

MONTHCALENDAR::MONTHCALENDAR(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size)
{
    auto* c = new QCalendarWidget();
    c->setGridVisible(false);
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    AttachControlWidget(this, owner, id, name, c, rectFromOrigin(owner, origin, size));
    std::weak_ptr<int> alive = priv()->alive;
    QObject::connect(c, &QCalendarWidget::selectionChanged, c, [this, alive] {
        if (!alive.expired())
            NotifyOwner(this, NOTIFYVALUECHANGE);
    });
}

QDate MONTHCALENDAR::SELECTION() const
{
    auto* c = qobject_cast<QCalendarWidget*>(WindowWidget(this));
    return c ? c->selectedDate() : QDate();
}

void MONTHCALENDAR::SELECTION(const QDate& d)
{
    if (auto* c = qobject_cast<QCalendarWidget*>(WindowWidget(this))) {
        const QSignalBlocker block(c);
        c->setSelectedDate(d);
    }
}

CUSTOMCONTROL::CUSTOMCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : CUSTOMCONTROL(owner, id, QStringLiteral("CUSTOMCONTROL%1").arg(id), origin, size, style)
{
}

CUSTOMCONTROL::CUSTOMCONTROL(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size, int style)
{
    priv()->style = style;
    auto* w = new CanvasW();
    w->q = this;
    w->setMouseTracking(true);
    w->setFocusPolicy(Qt::ClickFocus);
    const QRect rect = rectFromOrigin(owner, origin, size);
    // Without a border the canvas widget is the control's only widget.
    if (!(style & STYLEBORDER)) {
        AttachControlWidget(this, owner, id, name, w, rect);
        return;
    }
    // The border is the frame widget's; the canvas fills what it leaves.
    auto* frame = new FrameW();
    frame->q = this;
    frame->canvasRole = false;
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    frame->setPalette(pal);
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(w);
    w->frameRole = false;
    // Attaching makes the frame both the outer widget and the canvas. The canvas is then pointed
    // at the inner widget, so the control's content goes to w and not to the frame.
    AttachControlWidget(this, owner, id, name, frame, rect);
    priv()->canvas = w;
    // Focus given to the control passes on to the canvas inside the frame.
    frame->setFocusProxy(w);
}

int CUSTOMCONTROL::STYLE() const { return priv()->style; }

// ---------------------------------------------------------------------------
// Building a window's controls from its template

namespace {
// The dialog font here is wider than the one the templates were laid out
// for: a check box or radio button whose caption does not fit grows to the
// right, up to the next control beside it or the canvas edge, rather than
// clip its caption.
void widenToText(QWidget* w, const QRect& px, const QList<QRect>& others, int canvasWidth)
{
    // Example: px at x=10, 50 wide, caption wanting 80, another control at x=70 on the same rows.
    // The limit becomes 70, so it grows to 60.
    const int want = w->sizeHint().width();
    if (want <= px.width())
        return;
    // Without a canvas width, the control may grow to its full wanted width unless a neighbour
    // stops it.
    int limit = canvasWidth > 0 ? canvasWidth : px.x() + want;
    for (const QRect& r : others)
        if (r != px && r.x() > px.x() && r.top() <= px.bottom() && r.bottom() >= px.top())
            limit = qMin(limit, r.x());
    const int width = qMin(px.x() + want, limit) - px.x();
    if (width > px.width())
        w->resize(width, px.height());
}
}  // namespace

void WindowPrivate::buildControlsFromTemplate()
{
    QWidget* canvas = CanvasWidget(q);
    const int H = canvas ? canvas->height() : 0;
    QString previousKind;
    QList<QRect> rects;
    for (const CONTROLTEMPLATE& t : tmpl.CONTROLS)
        if (t.KIND != QLatin1String("GROUPBOX"))
            rects << DialogUnitsToPixels(QRect(t.X, t.Y, t.CX, t.CY), baseUnits);
    for (const CONTROLTEMPLATE& t : tmpl.CONTROLS) {
        const QRect px = DialogUnitsToPixels(QRect(t.X, t.Y, t.CX, t.CY), baseUnits);
        const QPoint origin = QtRectToSystemOrigin(px, H);
        const QSize size = px.size();
        CONTROL* c = nullptr;
        // A CUSTOM entry is looked up by its text, upper-cased, as the class name; others by their
        // kind. A registered factory takes precedence over a built-in kind of the same name.
        auto custom = controlClasses().find(t.KIND == QLatin1String("CUSTOM") ? t.TEXT.toUpper() : t.KIND);
        if (custom != controlClasses().end() && custom->second) {
            c = custom->second(q, t, px);
        } else if (t.KIND == QLatin1String("PUSHBUTTON")) {
            auto* b = new PUSHBUTTON(q, t.ID, t.NAME, origin, size, t.TEXT);
            if (t.HASSTYLE(QStringLiteral("DEFAULT")))
                if (auto* pb = qobject_cast<QPushButton*>(WindowWidget(b)))
                    pb->setDefault(true);
            c = b;
        } else if (t.KIND == QLatin1String("RADIOBUTTON")) {
            // A radio button starts a group when marked GROUP or when the entry before it is no
            // radio button, so a run of radio buttons forms one group.
            const bool starts = t.HASSTYLE(QStringLiteral("GROUP")) || previousKind != QLatin1String("RADIOBUTTON");
            c = new RADIOBUTTON(q, t.ID, t.NAME, origin, size, t.TEXT, starts);
        } else if (t.KIND == QLatin1String("CHECKBOX")) {
            c = new CHECKBOX(q, t.ID, t.NAME, origin, size, t.TEXT);
        } else if (t.KIND == QLatin1String("GROUPBOX")) {
            c = new GROUPBOX(q, t.ID, t.NAME, origin, size, t.TEXT);
        } else if (t.KIND == QLatin1String("FIXEDTEXT")) {
            auto* f = new FIXEDTEXT(q, t.ID, t.NAME, origin, size, t.TEXT);
            if (auto* l = qobject_cast<QLabel*>(WindowWidget(f))) {
                if (t.HASSTYLE(QStringLiteral("CENTER")))
                    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                else if (t.HASSTYLE(QStringLiteral("RIGHT")))
                    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
            }
            c = f;
        } else if (t.KIND == QLatin1String("BITMAP") || t.KIND == QLatin1String("ICON")) {
            c = new FIXEDBITMAP(q, t.ID, t.NAME, origin, size, t.TEXT);
        } else if (t.KIND == QLatin1String("SINGLELINEEDIT")) {
            auto* e = new SINGLELINEEDIT(q, t.ID, t.NAME, origin, size);
            e->TEXTVALUE(t.TEXT);
            if (t.HASSTYLE(QStringLiteral("READONLY")))
                e->READONLY(true);
            c = e;
        } else if (t.KIND == QLatin1String("MULTILINEEDIT") || t.KIND == QLatin1String("RICHEDIT")) {
            // An edit that scrolls sideways by itself keeps its lines unwrapped.
            auto* e = new MULTILINEEDIT(q, t.ID, t.NAME, origin, size, !t.HASSTYLE(QStringLiteral("AUTOHSCROLL")));
            e->TEXTVALUE(t.TEXT);
            if (t.HASSTYLE(QStringLiteral("READONLY")))
                e->READONLY(true);
            if (auto* te = qobject_cast<QTextEdit*>(WindowWidget(e))) {
                if (t.HASSTYLE(QStringLiteral("VSCROLL")))
                    te->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            }
            if (t.HASSTYLE(QStringLiteral("NOBORDER")))
                e->BORDER(false);
            c = e;
        } else if (t.KIND == QLatin1String("LISTBOX")) {
            c = new LISTBOX(q, t.ID, t.NAME, origin, size, t.HASSTYLE(QStringLiteral("SORT")));
            if (auto* lw = qobject_cast<QListWidget*>(WindowWidget(c)))
                if (t.HASSTYLE(QStringLiteral("DISABLENOSCROLL")))
                    lw->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        } else if (t.KIND == QLatin1String("COMBOBOX")) {
            c = new COMBOBOX(q, t.ID, t.NAME, origin, size, !t.HASSTYLE(QStringLiteral("DROPDOWNLIST")));
        } else if (t.KIND == QLatin1String("COMBOBOXEX")) {
            // DROPDOWNLIST gives kind 3, which has no edit field; otherwise kind 2 with one.
            c = new COMBOBOXEX(q, t.ID, t.NAME, origin, size, t.HASSTYLE(QStringLiteral("DROPDOWNLIST")) ? 3 : 2);
        } else if (t.KIND == QLatin1String("SPINNER")) {
            c = new SPINNER(q, t.ID, t.NAME, origin, size,
                            t.HASSTYLE(QStringLiteral("HORIZONTAL")) ? SPINLEFTRIGHT
                            : t.HASSTYLE(QStringLiteral("VERTICAL")) ? SPINUPDOWN
                                                                     : SPINNUMBER);
        } else if (t.KIND == QLatin1String("MONTHCALENDAR")) {
            c = new MONTHCALENDAR(q, t.ID, t.NAME, origin, size);
        } else {
            // An unknown kind becomes a plain custom control, bordered when its style says BORDER.
            c = new CUSTOMCONTROL(q, t.ID, t.NAME, origin, size,
                                  t.HASSTYLE(QStringLiteral("BORDER")) ? STYLEBORDER : 0);
        }
        // Kept even when the factory made nothing, so a radio button following a skipped entry
        // starts a new group.
        previousKind = t.KIND;
        if (!c)
            continue;
        if (QWidget* w = WindowWidget(c)) {
            w->setGeometry(px);
            if (t.KIND == QLatin1String("CHECKBOX") || t.KIND == QLatin1String("RADIOBUTTON"))
                widenToText(w, px, rects, canvas ? canvas->width() : 0);
            if (t.HASSTYLE(QStringLiteral("DISABLED")))
                SetControlEnabled(c, w, false);
            // A font of its own is made only for BOLD or for a style of the form POINTS followed
            // by digits.
            if (t.HASSTYLE(QStringLiteral("BOLD")) || t.STYLE.filter(QRegularExpression(QStringLiteral("^POINTS\\d+$"))).size()) {
                // A font of its own: bold, or another size of the dialog's face.
                QFont f = w->font();
                for (const QString& st : t.STYLE)
                    if (st.startsWith(QLatin1String("POINTS")))
                        f.setPixelSize(qMax(1, qRound(st.mid(6).toInt() * 96.0 / 72.0)));
                // Bold only when BOLD is given, so a POINTS style alone gives a face that is not
                // bold.
                f.setBold(t.HASSTYLE(QStringLiteral("BOLD")));
                w->setFont(f);
            }
            if (t.HASSTYLE(QStringLiteral("NUMBER")))
                if (auto* e = qobject_cast<QLineEdit*>(w))
                    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
            if (t.HASSTYLE(QStringLiteral("TEXTCOLOR1"))) {
                // The layer's colour code 1: a dark blue text.
                QPalette pal = w->palette();
                pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
                w->setPalette(pal);
            }
            // Hidden after it is fully set up, so showing it later needs nothing more.
            if (t.HASSTYLE(QStringLiteral("HIDDEN")))
                w->hide();
        }
    }
}
