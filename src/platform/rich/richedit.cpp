// The rich-edit control over QTextEdit (see rich.h).
#include "platform/rich/rich.h"
#include "platform/rich/richdoc_p.h"
#include "platform/rich/rtf.h"

#include "platform/gui/gui_qt.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace {

// A text no longer than this is always shown whole; a longer one is shown
// in part when it holds more than the control shows and kPartialMargin
// characters more.
constexpr int kPartialMin = 16384;
constexpr int kPartialMargin = 4096;

// A key press that would change the text (typing, deleting, a new line or
// the clipboard and undo keys).
bool IsEditKey(const QKeyEvent* e)
{
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    const QString t = e->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

// The editor widget: hands mouse, key and focus events to the control after
// the editor has handled them, and shows the control's context menu.
class RichTextWidget : public QTextEdit {
public:
    explicit RichTextWidget(RICHEDIT* q) : q_(q) {}
    RICHEDIT* q_;
    std::shared_ptr<RICHDOC> shown;   // the document shown, kept while it is shown
    bool wantReturn = true;
    QString clickedLink;   // the target of the link pressed last
    std::function<bool()> mayEdit;   // asked before a key edits a copy of a long text's start
    std::function<void()> refit;     // shows the text anew for a new size
    // Hands the editor the document it is to show, when it has not been
    // handed it yet (see RichEditPrivate::handOver); `shown` is true for an
    // editor being shown.
    std::function<void(bool shown)> needDocument;

    bool live() const { return q_ && !q_->ISDESTROYED(); }
    void handOverNow()
    {
        if (q_ && needDocument)
            needDocument(true);
    }

protected:
    // Every event but those that only show, hide, move, size or restyle the
    // editor reads or changes its document: the document is handed over
    // first. Showing hands it over too, except while the rich-text layout is
    // held (RichLayoutHold).
    bool event(QEvent* e) override
    {
        seeEvent(e->type());
        return QTextEdit::event(e);
    }
    bool viewportEvent(QEvent* e) override
    {
        seeEvent(e->type());
        return QTextEdit::viewportEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        const QString link = e->button() == Qt::LeftButton ? anchorAt(e->position().toPoint()) : QString();
        QTextEdit::mousePressEvent(e);
        if (!live())
            return;
        QPointer<RichTextWidget> self(this);
        q_->MOUSEBUTTONDOWN(MakeMouseEvent(viewport(), e->position(), e->button(), e->buttons(), e->modifiers()));
        // The owner hears of a press on a link after the control's own handling.
        if (self && live() && !link.isEmpty()) {
            clickedLink = link;
            NotifyOwner(q_, NOTIFYLINK);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        QTextEdit::mouseReleaseEvent(e);
        if (live())
            q_->MOUSEBUTTONUP(MakeMouseEvent(viewport(), e->position(), e->button(), e->buttons(), e->modifiers()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTextEdit::mouseDoubleClickEvent(e);
        if (live())
            q_->MOUSEBUTTONDOUBLECLICK(MakeMouseEvent(viewport(), e->position(), e->button(), e->buttons(), e->modifiers()));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // A key that would edit a copy of a long text's start asks first.
        const bool passedOn = !wantReturn && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter);
        if (live() && q_->ISPARTIAL() && IsEditKey(e) && !passedOn && mayEdit && !mayEdit()) {
            e->accept();
            return;
        }
        if (live())
            q_->KEYDOWN(MakeKeyEvent(e->key(), e->text(), e->modifiers(), e->isAutoRepeat()));
        if (!wantReturn && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
            e->ignore();   // passed on to the window (default button)
            return;
        }
        QTextEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        QTextEdit::keyReleaseEvent(e);
        if (live())
            q_->KEYUP(MakeKeyEvent(e->key(), e->text(), e->modifiers(), e->isAutoRepeat()));
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QTextEdit::focusInEvent(e);
        if (live()) {
            q_->FOCUSCHANGE(true);
            NotifyOwner(q_, NOTIFYSETFOCUS);
        }
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QTextEdit::focusOutEvent(e);
        if (live()) {
            q_->FOCUSCHANGE(false);
            NotifyOwner(q_, NOTIFYKILLFOCUS);
        }
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        e->accept();
        if (live() && q_->CONTEXTMENU())
            q_->CONTEXTMENU()->SHOWASPOPUP(q_);
    }
    void changeEvent(QEvent* e) override
    {
        // Qt gives the document the widget's font whenever that changes (the
        // application's font, a style): the text keeps the control's own
        // default face and size, which is what a save writes.
        if (e->type() == QEvent::FontChange) {
            const QFont keep = document()->defaultFont();
            QTextEdit::changeEvent(e);
            document()->setDefaultFont(keep);
            return;
        }
        QTextEdit::changeEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QTextEdit::resizeEvent(e);
        if (live() && refit && e->size() != e->oldSize() && e->oldSize().isValid())
            refit();
        if (live())
            q_->RESIZE();
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        // Pasted text is plain text in the insertion format; the paragraph
        // it lands in keeps its format (Qt's own paste of a plain-text
        // fragment at the start of a paragraph gives it the fragment's).
        if (!source || !source->hasText())
            return;
        QTextCursor c = textCursor();
        c.insertText(source->text());
        setTextCursor(c);
        ensureCursorVisible();
    }

private:
    void seeEvent(QEvent::Type t)
    {
        if (!q_ || !needDocument)
            return;
        if (t == QEvent::Show || t == QEvent::ShowToParent)
            needDocument(true);
        else if (!ShowsOnly(t))
            needDocument(false);
    }
    static bool ShowsOnly(QEvent::Type t)
    {
        switch (t) {
        case QEvent::Hide: case QEvent::HideToParent: case QEvent::Move: case QEvent::Resize:
        case QEvent::Polish: case QEvent::PolishRequest: case QEvent::ChildAdded: case QEvent::ChildRemoved:
        case QEvent::ChildPolished: case QEvent::ParentChange: case QEvent::ParentAboutToChange:
        case QEvent::EnabledChange: case QEvent::PaletteChange: case QEvent::FontChange: case QEvent::StyleChange:
        case QEvent::ToolTipChange: case QEvent::LayoutRequest: case QEvent::ZOrderChange:
        case QEvent::DynamicPropertyChange: case QEvent::ReadOnlyChange: case QEvent::CursorChange:
        case QEvent::LocaleChange: case QEvent::LayoutDirectionChange: case QEvent::ApplicationFontChange:
        case QEvent::ApplicationPaletteChange: case QEvent::WinIdChange: case QEvent::DeferredDelete:
        case QEvent::MetaCall: case QEvent::Timer: case QEvent::UpdateLater: case QEvent::Destroy:
        case QEvent::AcceptDropsChange: case QEvent::WindowBlocked: case QEvent::WindowUnblocked:
        case QEvent::StyleAnimationUpdate: case QEvent::ScreenChangeInternal:
            return true;
        default:
            return false;
        }
    }
};

// The rich-text layout held (RichLayoutHold): how many holds live, and the
// editors that were not handed their documents while one did.
int g_layoutHolds = 0;
std::vector<QPointer<RichTextWidget>>& HeldEditors()
{
    static std::vector<QPointer<RichTextWidget>> editors;
    return editors;
}

QString FaceOfFormat(const QTextCharFormat& f, const QTextDocument* doc)
{
    const QString face = RtfFormatFace(f);
    if (!face.isEmpty())
        return face;
    const QStringList d = doc->defaultFont().families();
    return d.isEmpty() ? doc->defaultFont().family() : d.first();
}

int TwipsOfFormat(const QTextCharFormat& f, const QTextDocument* doc)
{
    double pt = f.fontPointSize();
    if (pt <= 0)
        pt = doc->defaultFont().pointSizeF();
    if (pt <= 0)
        pt = 10;
    return int(std::lround(pt * 20));
}

// The values of one character format in CHARFORMAT terms (mask all).
CHARFORMAT ToCharFormat(const QTextCharFormat& f, const QTextDocument* doc)
{
    CHARFORMAT c;
    c.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SUBSCRIPT
             | CFM_CHARSET | CFM_OFFSET | CFM_FACE | CFM_COLOR | CFM_SIZE;
    if (f.fontWeight() > QFont::Medium) c.dwEffects |= CFE_BOLD;
    if (f.fontItalic()) c.dwEffects |= CFE_ITALIC;
    if (f.fontUnderline()) c.dwEffects |= CFE_UNDERLINE;
    if (f.fontStrikeOut()) c.dwEffects |= CFE_STRIKEOUT;
    if (f.property(RtfProtectedProperty).toBool()) c.dwEffects |= CFE_PROTECTED;
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) c.dwEffects |= CFE_SUPERSCRIPT;
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) c.dwEffects |= CFE_SUBSCRIPT;
    if (f.foreground().style() == Qt::NoBrush) {
        c.dwEffects |= CFE_AUTOCOLOR;
        c.crTextColor = 0;
    } else {
        const QColor col = f.foreground().color();
        c.crTextColor = RGBCOLOR(col.red(), col.green(), col.blue());
    }
    c.yHeight = TwipsOfFormat(f, doc);
    c.yOffset = f.property(RtfOffsetProperty).toInt();
    c.bCharSet = f.property(RtfCharsetProperty).toInt();
    c.szFaceName = FaceOfFormat(f, doc);
    return c;
}

// Applies the masked attributes of a CHARFORMAT to a character format.
void ApplyCharFormat(QTextCharFormat& f, const CHARFORMAT& c)
{
    const unsigned m = c.dwMask;
    const unsigned e = c.dwEffects;
    if (m & CFM_BOLD) f.setFontWeight((e & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC) f.setFontItalic(e & CFE_ITALIC);
    if (m & CFM_UNDERLINE) f.setFontUnderline(e & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT) f.setFontStrikeOut(e & CFE_STRIKEOUT);
    if (m & CFM_PROTECTED) {
        if (e & CFE_PROTECTED) f.setProperty(RtfProtectedProperty, true);
        else f.clearProperty(RtfProtectedProperty);
    }
    if (m & CFM_SUBSCRIPT) {
        if (e & CFE_SUPERSCRIPT) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (e & CFE_SUBSCRIPT) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    }
    if ((m & CFM_SIZE) && c.yHeight > 0)
        f.setFontPointSize(std::min(c.yHeight, 1638 * 20) / 20.0);
    if (m & CFM_COLOR) {
        if (e & CFE_AUTOCOLOR)
            f.clearForeground();
        else
            f.setForeground(QColor(GETRVALUE(c.crTextColor), GETGVALUE(c.crTextColor), GETBVALUE(c.crTextColor)));
    }
    if (m & CFM_FACE) {
        RtfSetFormatFace(f, c.szFaceName.left(31));
    }
    if (m & CFM_OFFSET) {
        if (c.yOffset) {
            f.setProperty(RtfOffsetProperty, c.yOffset);
            const double pt = f.fontPointSize() > 0 ? f.fontPointSize() : 10;
            f.setBaselineOffset(c.yOffset / (pt * 20) * 100);
        } else {
            f.clearProperty(RtfOffsetProperty);
            f.clearProperty(QTextFormat::TextBaselineOffset);
        }
    }
    if (m & CFM_CHARSET)
        f.setProperty(RtfCharsetProperty, c.bCharSet);
}

}  // namespace

namespace {

// The default face and size of a rich text that names none.
void SetUpDocument(QTextDocument* doc)
{
    doc->setDocumentMargin(1);
    QFont df;
    df.setFamilies(QStringList{QStringLiteral("Arial")});
    df.setPointSizeF(10);
    doc->setDefaultFont(df);
}

} // namespace

void RichDocPrivate::assign(const QString& text, const std::function<void()>& placeCursor)
{
    QTextDocument* d = &doc;
    loading = true;
    if (RtfLooksLike(text)) {
        QTextDocument tmp;
        tmp.setDefaultFont(d->defaultFont());
        lastRead = RtfToDocument(text, &tmp);
        if (lastRead.ok) {
            // Copy the read document into this one.
            d->clear();
            QTextCursor cur(d);
            QTextCursor all(&tmp);
            all.select(QTextCursor::Document);
            cur.insertFragment(all.selection());
            // insertFragment leaves the first block's formats to the target
            QTextCursor first(d);
            first.setBlockFormat(tmp.begin().blockFormat());
            first.setBlockCharFormat(tmp.begin().charFormat());
            if (tmp.defaultFont().families() != d->defaultFont().families()) {
                QFont f = d->defaultFont();
                f.setFamilies(tmp.defaultFont().families());
                d->setDefaultFont(f);
            }
        } else {
            // Rich text the reader refuses is not shown as its raw text (a
            // large one would take seconds to lay out as one paragraph): the
            // document stays empty, VALUE still gives the text as assigned,
            // so nothing is lost, and the caller tells the fault from
            // LASTREAD.
            d->clear();
        }
    } else {
        // Plain text takes the paragraph format of the first paragraph and
        // the insertion format: the alignment and starting format given to
        // an empty field stay when its (empty) text is put in.
        lastRead = RtfReadResult{true, QString(), false};
        const QTextBlockFormat keepBlock = QTextCursor(d).blockFormat();
        const QTextCharFormat keepChar = insertion;
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        d->setPlainText(t);
        QTextCursor all(d);
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.setBlockFormat(keepBlock);
        all.setBlockCharFormat(keepChar);
        all.setCharFormat(keepChar);
        all.endEditBlock();
        if (placeCursor)
            placeCursor();
    }
    // The formats copied in above can leave blocks without a fresh layout,
    // which then draw nothing: lay the whole text out again.
    d->markContentsDirty(0, d->characterCount());
    d->clearUndoRedoStacks();
    d->setModified(false);
    // An empty text is not kept: the document's own RTF carries the
    // paragraph and starting formats it was given.
    loadedText = text;
    keepLoaded = !text.isEmpty();
    loading = false;
}

RICHDOC::RICHDOC() : d_(std::make_unique<RichDocPrivate>())
{
    SetUpDocument(&d_->doc);
    d_->doc.clearUndoRedoStacks();
    // Any change of the text or its formats drops the kept layouts.
    RichDocPrivate* p = d_.get();
    p->watch = QObject::connect(&p->doc, &QTextDocument::contentsChange, &p->doc, [p](int, int, int) {
        ++p->generation;
        p->laidOut.clear();
    });
}

RICHDOC::~RICHDOC() = default;

QString RICHDOC::VALUE() const
{
    if (d_->keepLoaded && !d_->doc.isModified())
        return d_->loadedText;
    return DocumentToRtfText(&d_->doc);
}

void RICHDOC::VALUE(const QString& text) { d_->assign(text, {}); }

RtfReadResult RICHDOC::LASTREAD() const { return d_->lastRead; }

RtfReadResult CHECKRICHTEXT(const QString& text)
{
    if (!RtfLooksLike(text))
        return RtfReadResult{true, QString(), false};
    QTextDocument scratch;
    return RtfToDocument(text, &scratch);
}

QString RICHDOC::TEXTVALUE() const
{
    QString t = d_->doc.toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

int RICHDOC::TEXTLENGTH() const { return std::max(0, d_->doc.characterCount() - 1); }

bool RICHDOC::ISMODIFIED() const { return d_->doc.isModified(); }

void RICHDOC::SETINSERTIONFORMAT(const CHARFORMAT& cf)
{
    ApplyCharFormat(d_->insertion, cf);
    if (d_->doc.isEmpty()) {
        QTextCursor c(&d_->doc);
        QTextCharFormat bf = c.blockCharFormat();
        ApplyCharFormat(bf, cf);
        c.setBlockCharFormat(bf);
    }
}

namespace {

Qt::Alignment AlignmentOf(int pfa, bool* ok)
{
    *ok = true;
    switch (pfa) {
    case PFA_RIGHT: return Qt::AlignRight | Qt::AlignAbsolute;
    case PFA_CENTER: return Qt::AlignHCenter;
    case PFA_JUSTIFY: return Qt::AlignJustify;
    case PFA_LEFT: return Qt::AlignLeft | Qt::AlignAbsolute;
    default: *ok = false; return Qt::AlignLeft;
    }
}

int AlignmentCode(const QTextBlockFormat& f)
{
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify) return int(PFA_JUSTIFY);
    if (a & Qt::AlignHCenter) return int(PFA_CENTER);
    if (a & Qt::AlignRight) return int(PFA_RIGHT);
    return int(PFA_LEFT);
}

} // namespace

void RICHDOC::SETALIGNMENT(int pfa)
{
    bool ok = false;
    const Qt::Alignment a = AlignmentOf(pfa, &ok);
    if (!ok)
        return;
    QTextCursor cur(&d_->doc);
    cur.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(a);
    cur.mergeBlockFormat(f);
}

int RICHDOC::ALIGNMENT() const { return AlignmentCode(d_->doc.begin().blockFormat()); }

struct RichEditPrivate {
    QPointer<RichTextWidget> edit;
    std::shared_ptr<RICHDOC> model;
    bool autoUrl = false;
    bool clientEdge = true;
    bool typography = false;
    bool transparent = false;
    bool hasBackground = false;
    COLORREF background = RGBCOLOR(255, 255, 255);
    bool loading = false;

    // A text far longer than the control can show is not handed to the
    // editor whole (laying out a long paragraph costs the editor time that
    // grows with the square of its length): the editor shows `part`, a copy
    // of the start of the text that holds every line the control shows,
    // while the document keeps the whole text. The copy is read-only; the
    // first edit of it asks whether to keep only the copy's text. `part` is
    // a child of the editor, which deletes it when it shows another
    // document.
    QPointer<QTextDocument> part;
    bool userReadOnly = false;

    // An editor built or handed a document while the rich-text layout is
    // held (RichLayoutHold) is not handed the document at once: Qt lays the
    // whole text out, loading its fonts, the moment an editor is handed a
    // document, and a layout window builds its text fields only to hide them
    // at once in the preview, which draws the text from the model. The
    // editor is handed its document (handOver) when it is shown, drawn or
    // sent any other event that reads the document, and before any call
    // that needs it; until then `caret` is the editor's caret (selection and
    // insertion format) on the document it is to show. Only a document
    // shown whole waits so.
    bool pending = false;
    QTextCursor caret;
    void handOver();
    // Enters the wait with the caret the editor would have now.
    void hold(const QTextCursor& at);

    // The editor's caret, selection and insertion format, kept by the caret
    // while the editor waits for its document.
    QTextCursor cursorNow() const { return pending ? caret : edit->textCursor(); }
    void setCursorNow(const QTextCursor& c)
    {
        if (pending)
            caret = c;
        else
            edit->setTextCursor(c);
    }
    QTextCharFormat insertionNow() const { return pending ? caret.charFormat() : edit->currentCharFormat(); }
    void setInsertionNow(const QTextCharFormat& f)
    {
        if (pending)
            caret.setCharFormat(f);
        else
            edit->setCurrentCharFormat(f);
    }
    // The wrap mode the editor gives the document it shows (QTextEdit does
    // so when it is handed one): a document waiting for its editor takes it
    // at once, so that it prints as the control shows it.
    void wrapAsEditor(QTextDocument* d) const
    {
        QTextOption o = d->defaultTextOption();
        const QTextOption::WrapMode m =
            edit->lineWrapMode() == QTextEdit::NoWrap ? QTextOption::NoWrap : edit->wordWrapMode();
        if (o.wrapMode() != m) {
            o.setWrapMode(m);
            d->setDefaultTextOption(o);
        }
    }

    // The document the editor shows (the copy while there is one).
    QTextDocument* doc() const
    {
        if (!edit || !model)
            return nullptr;
        return part ? part.data() : &model->docPriv()->doc;
    }
    QTextDocument* whole() const { return model ? &model->docPriv()->doc : nullptr; }
    RichDocPrivate* d() const { return model->docPriv(); }
    // Has the editor show `shown` (the whole document or a copy).
    void attach(QTextDocument* shown);
    // Has the editor show an empty copy while the whole text is replaced.
    void detach();
    // The copy shown gives way to the whole document, the caret and its
    // anchor kept where they were, within the first `limit` characters.
    void showWhole(int anchor, int position, int limit);
    // Shows the whole document, or a copy of its start when it is far longer
    // than the control shows; a new copy puts the caret at the start.
    void showDocument();
    // Before an edit of a copy: asks whether to keep only the copy's text;
    // on yes the document is cut to it and shown whole. False: no edit.
    bool mayEdit(RICHEDIT* q);
    bool quiet() const { return loading || (model && model->docPriv()->loading); }

    void applyLook()
    {
        if (!edit)
            return;
        QPalette pal = edit->palette();
        QColor base;
        if (hasBackground)
            base = QColor(GETRVALUE(background), GETGVALUE(background), GETBVALUE(background));
        else if (transparent)
            base = Qt::transparent;
        else
            base = QColor(Qt::white);
        pal.setColor(QPalette::Base, base);
        // The client edge is drawn in a shade of the window colour: a
        // transparent control keeps an opaque one, so that its edge shows
        // (an empty transparent field would otherwise not be seen at all).
        pal.setColor(QPalette::Window, base.alpha() == 0 ? QGuiApplication::palette().color(QPalette::Window) : base);
        edit->setPalette(pal);
        const bool fill = hasBackground || !transparent;
        edit->viewport()->setAutoFillBackground(fill);
        edit->setAutoFillBackground(fill);
        edit->setFrameStyle(clientEdge ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    }
};

void RichEditPrivate::hold(const QTextCursor& at)
{
    caret = at;
    if (pending)
        return;
    pending = true;
    HeldEditors().push_back(edit);
}

void RichEditPrivate::handOver()
{
    if (!pending || !edit || !model)
        return;
    pending = false;
    const bool wasLoading = loading;
    loading = true;
    QTextDocument* shown = whole();
    const QFont keep = shown->defaultFont();
    edit->setDocument(shown);
    shown->setDefaultFont(keep);
    edit->shown = model;
    edit->setTextCursor(caret);
    caret = QTextCursor();
    loading = wasLoading;
}

void RichEditPrivate::attach(QTextDocument* shown)
{
    handOver();
    if (!edit || edit->document() == shown)
        return;
    const bool wasLoading = loading;
    loading = true;
    const QFont keep = shown->defaultFont();
    edit->setDocument(shown);
    shown->setDefaultFont(keep);
    loading = wasLoading;
}

void RichEditPrivate::detach()
{
    if (!edit)
        return;
    auto* empty = new QTextDocument(edit);
    attach(empty);
    part = empty;
    // A document that an editor has shown keeps the editor's page width and
    // lays out every change at once: unwrapped, that costs no more than the
    // text's length.
    if (QTextDocument* all = whole(); all && all->pageSize().width() >= 0)
        all->setPageSize(QSizeF(-1, -1));
}

void RichEditPrivate::showDocument()
{
    handOver();
    QTextDocument* all = whole();
    if (!edit || !all)
        return;
    // The text lays out as the editor lays it out, shown or not, so that it
    // prints what the control shows.
    if (all->defaultTextOption().wrapMode() != edit->wordWrapMode()) {
        QTextOption o = all->defaultTextOption();
        o.setWrapMode(edit->wordWrapMode());
        all->setDefaultTextOption(o);
    }
    const int len = std::max(0, all->characterCount() - 1);
    int cut = len;
    // Only a control that shows no more than fits (no scroll bar, as a
    // layout's field) and that the user may edit shows a copy: a read-only
    // page is read to its end.
    const bool showsBox = !userReadOnly && edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
    if (len > kPartialMin && showsBox) {
        // What the control shows: the full lines that fit into its size
        // (measured on the whole text, but laid out only as far as it fits).
        const QSize box = edit->size().expandedTo(edit->viewport()->size()).expandedTo(QSize(1, 1));
        const QRect twips(0, 0, box.width() * 15, box.height() * 15);
        RichDocPrivate* p = d();
        RichDocPrivate::LaidOut* laid = p->findLayout(0, len, twips, 96, 96);
        if (!laid)
            laid = &p->makeLayout(0, len, twips, 96, 96);
        const int fits = laid->fitPos;
        cut = std::min(len, fits + std::max(fits, kPartialMargin));
    }
    if (cut >= len) {
        if (part)
            showWhole(edit->textCursor().anchor(), edit->textCursor().position(), len);
        edit->setReadOnly(userReadOnly);
        return;
    }
    if (part && part->characterCount() - 1 == cut)
        return;   // the copy shown already
    QTextDocument* copy = all->clone(edit);
    {
        QTextCursor c(copy);
        c.setPosition(cut);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // The copy keeps the first paragraph's formats.
        QTextCursor first(copy);
        first.setBlockFormat(all->begin().blockFormat());
        first.setBlockCharFormat(all->begin().charFormat());
    }
    copy->clearUndoRedoStacks();
    copy->setModified(false);
    attach(copy);   // the editor deletes an earlier copy
    part = copy;
    edit->setReadOnly(true);
    edit->setTextCursor(QTextCursor(copy));
}

void RichEditPrivate::showWhole(int anchor, int position, int limit)
{
    QTextDocument* all = whole();
    attach(all);   // the editor deletes the copy
    part = nullptr;
    QTextCursor c(all);
    c.setPosition(std::min(anchor, limit));
    c.setPosition(std::min(position, limit), QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

bool RichEditPrivate::mayEdit(RICHEDIT* q)
{
    if (!part || !edit)
        return true;
    QTextDocument* all = whole();
    const int len = std::max(0, all->characterCount() - 1);
    const int kept = std::max(0, part->characterCount() - 1);
    const QString text =
        QStringLiteral("This text field holds %1 characters, far more than it can show. Editing it keeps the first "
                       "%2 characters, which hold all that the field shows and prints at its present size, and drops the "
                       "other %3.\n\n"
                       "Edit the field?")
            .arg(len)
            .arg(kept)
            .arg(len - kept);
    if (QUESTIONBOX(q, QStringLiteral("Text field"), text, BUTTONYESNO) != BOXREPLYYES)
        return false;
    const int anchor = edit->textCursor().anchor(), position = edit->textCursor().position();
    loading = true;
    {
        QTextCursor c(all);
        c.setPosition(kept);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    all->clearUndoRedoStacks();
    showWhole(anchor, position, kept);
    edit->setReadOnly(userReadOnly);
    loading = false;
    if (!q->ISDESTROYED())
        NotifyOwner(q, NOTIFYEDITCHANGE);
    return true;
}

RICHEDIT::RICHEDIT(WINDOW* owner, int id, QPoint origin, QSize size)
{
    const int h = owner && CanvasWidget(owner) ? CanvasWidget(owner)->height() : 0;
    setUp(owner, id, QStringLiteral("RICHEDIT%1").arg(id), SystemToQtRect(origin, size, h));
}

RICHEDIT::RICHEDIT(WINDOW* owner, int id, const QString& name, QPoint origin, QSize size)
{
    const int h = owner && CanvasWidget(owner) ? CanvasWidget(owner)->height() : 0;
    setUp(owner, id, name, SystemToQtRect(origin, size, h));
}

RICHEDIT::RICHEDIT(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown)
{
    setUp(owner, t.ID, t.NAME, rectYDown);
    CLIENTEDGE(t.HASSTYLE("BORDER") || t.HASSTYLE("CLIENTEDGE"));
    SCROLLBARS(t.HASSTYLE("HSCROLL"), t.HASSTYLE("VSCROLL"));
    if (t.HASSTYLE("READONLY"))
        READONLY(true);
    if (!t.TEXT.isEmpty())
        VALUE(t.TEXT);
}

void RICHEDIT::setUp(WINDOW* owner, int id, const QString& name, QRect rectYDown)
{
    r_ = std::make_unique<RichEditPrivate>();
    r_->model = std::make_shared<RICHDOC>();
    auto* w = new RichTextWidget(this);
    r_->edit = w;
    w->shown = r_->model;
    QTextDocument* own = &r_->model->docPriv()->doc;
    // While the layout is held the editor waits for its document, with the
    // caret it would take on it.
    const bool wait = g_layoutHolds > 0;
    QTextCursor caret;
    if (wait) {
        caret = QTextCursor(own);
        caret.setCharFormat(w->textCursor().charFormat());
    } else {
        w->setDocument(own);
    }
    w->setAcceptRichText(false);   // pasted text comes as plain text in the insertion format
    w->setContextMenuPolicy(Qt::DefaultContextMenu);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setLineWrapMode(QTextEdit::WidgetWidth);
    w->mayEdit = [this] { return r_ && r_->mayEdit(this); };
    w->refit = [this] {
        if (r_ && (r_->part || TEXTLENGTH() > kPartialMin))
            r_->showDocument();
    };
    w->needDocument = [this](bool shown) {
        if (r_ && r_->pending && !(shown && g_layoutHolds > 0))
            r_->handOver();
    };
    if (wait) {
        r_->wrapAsEditor(own);
        r_->hold(caret);
    } else {
        SetUpDocument(w->document());
    }
    QObject::connect(w, &QTextEdit::textChanged, w, [this] {
        if (r_ && !r_->quiet() && !ISDESTROYED())
            NotifyOwner(this, NOTIFYEDITCHANGE);
    });
    AttachControlWidget(this, owner, id, name, w, rectYDown);
    r_->applyLook();
    own->clearUndoRedoStacks();
}

RichLayoutHold::RichLayoutHold() { ++g_layoutHolds; }

RichLayoutHold::~RichLayoutHold()
{
    if (--g_layoutHolds > 0)
        return;
    // The editors still shown get their documents now; the hidden ones when
    // they are shown.
    std::vector<QPointer<RichTextWidget>> held;
    held.swap(HeldEditors());
    for (const QPointer<RichTextWidget>& w : held) {
        if (w && w->isVisible())
            w->handOverNow();
    }
}

RICHEDIT::~RICHEDIT()
{
    if (r_ && r_->edit)
        r_->edit->q_ = nullptr;
}

QString RICHEDIT::VALUE() const
{
    return r_->doc() ? r_->model->VALUE() : QString();
}

void RICHEDIT::VALUE(const QString& text)
{
    r_->handOver();
    QTextDocument* doc = r_->whole();
    if (!r_->doc())
        return;
    r_->loading = true;
    r_->d()->insertion = r_->edit->currentCharFormat();
    // A long text is read while the editor shows no text; it then shows as
    // much of it as it can show.
    const bool shownWhole = !r_->part && text.size() <= kPartialMin;
    if (!shownWhole)
        r_->detach();
    bool plain = false;
    r_->d()->assign(text, [this, doc, shownWhole, &plain] {
        plain = true;
        if (!shownWhole)
            return;
        QTextCursor start(doc);
        r_->edit->setTextCursor(start);
        r_->edit->setCurrentCharFormat(r_->d()->insertion);
    });
    if (!shownWhole) {
        r_->showDocument();
        if (plain && !r_->part) {
            r_->edit->setTextCursor(QTextCursor(doc));
            r_->edit->setCurrentCharFormat(r_->d()->insertion);
        }
    }
    r_->loading = false;
}

bool RICHEDIT::ISPARTIAL() const { return r_->part != nullptr; }

int RICHEDIT::SHOWNLENGTH() const
{
    return r_->doc() ? std::max(0, r_->doc()->characterCount() - 1) : 0;
}

std::shared_ptr<RICHDOC> RICHEDIT::DOCUMENT() const { return r_->model; }

void RICHEDIT::VIEWDOCUMENT(const std::shared_ptr<RICHDOC>& doc)
{
    if (!doc || !r_->edit || doc == r_->model)
        return;
    const bool wait = r_->pending && g_layoutHolds > 0 && !r_->part && doc->TEXTLENGTH() <= kPartialMin;
    if (wait) {
        // The editor waits for the document (handOver), with the caret it
        // would take on it below.
        r_->model = doc;
        QTextDocument* d = &doc->docPriv()->doc;
        QTextCursor at(d);
        r_->wrapAsEditor(d);
        if (d->isEmpty()) {
            at.setCharFormat(doc->docPriv()->insertion);
        } else {
            at.movePosition(QTextCursor::End);
        }
        r_->hold(at);
        return;
    }
    r_->handOver();
    r_->loading = true;
    const QFont keep = doc->docPriv()->doc.defaultFont();
    // The document shown so far lives until the editor has let go of it.
    const std::shared_ptr<RICHDOC> before = r_->edit->shown;
    r_->model = doc;
    r_->edit->shown = doc;
    if (doc->TEXTLENGTH() > kPartialMin) {
        // A long text: the editor shows as much of it as the control shows.
        r_->showDocument();
        doc->docPriv()->doc.setDefaultFont(keep);
        if (r_->part) {
            r_->loading = false;
            return;
        }
    }
    r_->edit->setDocument(&doc->docPriv()->doc);
    if (r_->part) {
        r_->part = nullptr;
        r_->edit->setReadOnly(r_->userReadOnly);
    }
    doc->docPriv()->doc.setDefaultFont(keep);
    QTextCursor at(&doc->docPriv()->doc);
    if (doc->docPriv()->doc.isEmpty()) {
        r_->edit->setTextCursor(at);
        r_->edit->setCurrentCharFormat(doc->docPriv()->insertion);
    } else {
        at.movePosition(QTextCursor::End);
        r_->edit->setTextCursor(at);
    }
    r_->loading = false;
}

RtfReadResult RICHEDIT::LASTREAD() const { return r_->model->LASTREAD(); }

QString RICHEDIT::TEXTVALUE() const
{
    if (!r_->doc())
        return QString();
    QString t = r_->whole()->toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void RICHEDIT::TEXTVALUE(const QString& text)
{
    if (!r_->edit)
        return;
    r_->handOver();
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r_->loading = true;
    r_->d()->keepLoaded = false;
    if (!r_->part && t.size() <= kPartialMin) {
        r_->edit->setPlainText(t);
    } else {
        r_->detach();
        r_->whole()->setPlainText(t);
        r_->showDocument();
    }
    r_->doc()->clearUndoRedoStacks();
    r_->whole()->clearUndoRedoStacks();
    r_->loading = false;
}

int RICHEDIT::TEXTLENGTH() const
{
    return r_->doc() ? std::max(0, r_->whole()->characterCount() - 1) : 0;
}

void RICHEDIT::SETSELECTION(int start, int end)
{
    if (!r_->edit)
        return;
    const int len = SHOWNLENGTH();
    start = std::clamp(start, 0, len);
    end = end < 0 ? len : std::clamp(end, 0, len);
    QTextCursor c(r_->doc());
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    r_->setCursorNow(c);
}

void RICHEDIT::GETSELECTION(int* start, int* end) const
{
    int s = 0, e = 0;
    if (r_->edit) {
        const QTextCursor c = r_->cursorNow();
        s = c.selectionStart();
        e = c.selectionEnd();
    }
    if (start) *start = s;
    if (end) *end = e;
}

bool RICHEDIT::HASSELECTION() const { return r_->edit && r_->cursorNow().hasSelection(); }

void RICHEDIT::SELECTALL()
{
    if (!r_->edit)
        return;
    r_->handOver();
    r_->edit->selectAll();
}

QString RICHEDIT::SELECTEDTEXT() const
{
    if (!r_->edit)
        return QString();
    QString t = r_->cursorNow().selectedText();
    t.replace(QChar(0x2029), QStringLiteral("\r\n"));
    return t;
}

CHARFORMAT RICHEDIT::GETCHARFORMAT(bool selection) const
{
    QTextDocument* doc = r_->doc();
    if (!doc)
        return CHARFORMAT();
    const QTextCursor cur = r_->cursorNow();
    if (!selection)
        return ToCharFormat(r_->insertionNow(), doc);
    if (!cur.hasSelection())
        return ToCharFormat(r_->insertionNow(), doc);

    const int s = cur.selectionStart();
    const int e = cur.selectionEnd();
    bool first = true;
    CHARFORMAT out;
    for (QTextBlock b = doc->findBlock(s); b.isValid() && b.position() < e; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (!fr.isValid() || fr.position() + fr.length() <= s || fr.position() >= e)
                continue;
            const CHARFORMAT c = ToCharFormat(fr.charFormat(), doc);
            if (first) {
                out = c;
                first = false;
                continue;
            }
            auto same = [&](unsigned maskBit, bool equal) { if (!equal) out.dwMask &= ~maskBit; };
            same(CFM_BOLD, (c.dwEffects & CFE_BOLD) == (out.dwEffects & CFE_BOLD));
            same(CFM_ITALIC, (c.dwEffects & CFE_ITALIC) == (out.dwEffects & CFE_ITALIC));
            same(CFM_UNDERLINE, (c.dwEffects & CFE_UNDERLINE) == (out.dwEffects & CFE_UNDERLINE));
            same(CFM_STRIKEOUT, (c.dwEffects & CFE_STRIKEOUT) == (out.dwEffects & CFE_STRIKEOUT));
            same(CFM_PROTECTED, (c.dwEffects & CFE_PROTECTED) == (out.dwEffects & CFE_PROTECTED));
            same(CFM_SUBSCRIPT, (c.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)) == (out.dwEffects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT)));
            same(CFM_COLOR, (c.dwEffects & CFE_AUTOCOLOR) == (out.dwEffects & CFE_AUTOCOLOR) && c.crTextColor == out.crTextColor);
            same(CFM_SIZE, c.yHeight == out.yHeight);
            same(CFM_OFFSET, c.yOffset == out.yOffset);
            same(CFM_CHARSET, c.bCharSet == out.bCharSet);
            same(CFM_FACE, c.szFaceName == out.szFaceName);
        }
    }
    return out;
}

bool RICHEDIT::SETCHARFORMAT(const CHARFORMAT& cf, unsigned flags)
{
    QTextDocument* doc = r_->doc();
    if (!doc || !r_->edit)
        return false;
    bool refused = false;
    auto applyRange = [&](int s, int e) {
        if (!r_->mayEdit(this)) {
            refused = true;
            return;
        }
        doc = r_->doc();
        // Fragment by fragment, so that attributes can also be taken away.
        QList<QPair<QPair<int, int>, QTextCharFormat>> parts;
        for (QTextBlock b = doc->findBlock(s); b.isValid() && b.position() <= e; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                const int fs = std::max(s, fr.position());
                const int fe = std::min(e, fr.position() + fr.length());
                if (fs >= fe)
                    continue;
                QTextCharFormat f = fr.charFormat();
                ApplyCharFormat(f, cf);
                parts.append({{fs, fe}, f});
            }
            if (b.position() + b.length() - 1 >= s && b.position() + b.length() - 1 < e) {
                // the paragraph mark inside the range carries the format too
                QTextCursor m(b);
                QTextCharFormat f = b.charFormat();
                ApplyCharFormat(f, cf);
                m.setBlockCharFormat(f);
            }
        }
        QTextCursor c(doc);
        c.beginEditBlock();
        for (const auto& p : parts) {
            c.setPosition(p.first.first);
            c.setPosition(p.first.second, QTextCursor::KeepAnchor);
            c.setCharFormat(p.second);
        }
        c.endEditBlock();
    };
    auto applyInsertion = [&] {
        QTextCharFormat f = r_->insertionNow();
        ApplyCharFormat(f, cf);
        r_->setInsertionNow(f);
        if (doc->isEmpty()) {
            QTextCursor c(doc);
            QTextCharFormat bf = c.blockCharFormat();
            ApplyCharFormat(bf, cf);
            c.setBlockCharFormat(bf);
        }
    };

    if (flags & SCF_ALL) {
        applyRange(0, TEXTLENGTH() + 1);
        if (refused)
            return false;
        applyInsertion();
        return true;
    }
    if (!(flags & SCF_SELECTION)) {
        applyInsertion();
        return true;
    }
    const QTextCursor cur = r_->cursorNow();
    if (cur.hasSelection()) {
        const int s = cur.selectionStart(), e = cur.selectionEnd();
        applyRange(s, e);
        if (refused)
            return false;
        // keep the selection as it was
        QTextCursor keep(doc);
        keep.setPosition(cur.anchor());
        keep.setPosition(cur.position(), QTextCursor::KeepAnchor);
        r_->setCursorNow(keep);
        return true;
    }
    if (flags & SCF_WORD) {
        QTextCursor w = cur;
        w.select(QTextCursor::WordUnderCursor);
        const QString word = w.selectedText();
        const bool isWord = !word.isEmpty() && std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (isWord && w.selectionStart() < cur.position() && cur.position() < w.selectionEnd()) {
            applyRange(w.selectionStart(), w.selectionEnd());
            if (refused)
                return false;
            QTextCursor keep(doc);
            keep.setPosition(cur.position());
            r_->setCursorNow(keep);
        }
    }
    applyInsertion();
    return true;
}

PARAFORMAT RICHEDIT::GETPARAFORMAT() const
{
    PARAFORMAT p;
    if (!r_->edit)
        return p;
    const QTextCursor cur = r_->cursorNow();
    QTextDocument* doc = r_->doc();
    auto code = [](const QTextBlockFormat& f) {
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignJustify) return int(PFA_JUSTIFY);
        if (a & Qt::AlignHCenter) return int(PFA_CENTER);
        if (a & Qt::AlignRight) return int(PFA_RIGHT);
        return int(PFA_LEFT);
    };
    QTextBlock b = doc->findBlock(cur.selectionStart());
    const QTextBlock last = doc->findBlock(cur.selectionEnd());
    p.dwMask = PFM_ALIGNMENT;
    p.wAlignment = code(b.blockFormat());
    for (; b.isValid(); b = b.next()) {
        if (code(b.blockFormat()) != p.wAlignment)
            p.dwMask &= ~PFM_ALIGNMENT;
        if (b == last)
            break;
    }
    return p;
}

bool RICHEDIT::SETPARAFORMAT(const PARAFORMAT& pf)
{
    if (!r_->edit || !(pf.dwMask & PFM_ALIGNMENT))
        return false;
    Qt::Alignment a;
    switch (pf.wAlignment) {
    case PFA_RIGHT: a = Qt::AlignRight | Qt::AlignAbsolute; break;
    case PFA_CENTER: a = Qt::AlignHCenter; break;
    case PFA_JUSTIFY: a = Qt::AlignJustify; break;
    case PFA_LEFT: a = Qt::AlignLeft | Qt::AlignAbsolute; break;
    default: return false;
    }
    if (!r_->mayEdit(this))
        return false;
    QTextCursor cur = r_->cursorNow();
    QTextBlockFormat f;
    f.setAlignment(a);
    cur.mergeBlockFormat(f);
    return true;
}

bool RICHEDIT::CANUNDO() const { return r_->doc() && r_->doc()->isUndoAvailable(); }
bool RICHEDIT::UNDO()
{
    if (!CANUNDO())
        return false;
    r_->handOver();
    r_->edit->undo();
    return true;
}
bool RICHEDIT::CANREDO() const { return r_->doc() && r_->doc()->isRedoAvailable(); }
bool RICHEDIT::REDO()
{
    if (!CANREDO())
        return false;
    r_->handOver();
    r_->edit->redo();
    return true;
}
void RICHEDIT::CUT()
{
    r_->handOver();
    if (r_->edit && !r_->userReadOnly && HASSELECTION() && r_->mayEdit(this))
        r_->edit->cut();
}
void RICHEDIT::COPY()
{
    r_->handOver();
    if (r_->edit)
        r_->edit->copy();
}
bool RICHEDIT::PASTE()
{
    r_->handOver();
    if (!r_->edit || r_->userReadOnly || !r_->edit->canPaste() || !r_->mayEdit(this))
        return false;
    r_->edit->paste();
    return true;
}
void RICHEDIT::CLEAR()
{
    r_->handOver();
    if (!r_->edit || r_->userReadOnly || !HASSELECTION() || !r_->mayEdit(this))
        return;
    QTextCursor c = r_->edit->textCursor();
    if (c.hasSelection()) {
        c.removeSelectedText();
        r_->edit->setTextCursor(c);
    }
}
void RICHEDIT::REPLACESELECTION(const QString& text)
{
    r_->handOver();
    if (!r_->edit || !r_->mayEdit(this))
        return;
    QTextCursor c = r_->edit->textCursor();
    c.insertText(text);
    r_->edit->setTextCursor(c);
}

QString RICHEDIT::LINKAT(int position) const
{
    QTextDocument* doc = r_->doc();
    if (!doc || position < 0 || position >= doc->characterCount() - 1)
        return QString();
    QTextCursor c(doc);
    c.setPosition(position);
    c.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat f = c.charFormat();
    return f.isAnchor() ? f.anchorHref() : QString();
}

QString RICHEDIT::CLICKEDLINK() const
{
    return r_->edit ? r_->edit->clickedLink : QString();
}

void RICHEDIT::AUTOURLDETECT(bool on) { r_->autoUrl = on; }
bool RICHEDIT::ISAUTOURLDETECT() const { return r_->autoUrl; }
void RICHEDIT::WANTRETURN(bool on) { if (r_->edit) r_->edit->wantReturn = on; }
bool RICHEDIT::ISWANTRETURN() const { return r_->edit && r_->edit->wantReturn; }
void RICHEDIT::SCROLLBARS(bool horizontal, bool vertical)
{
    if (!r_->edit)
        return;
    r_->edit->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    r_->edit->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (r_->edit->refit)
        r_->edit->refit();
}
void RICHEDIT::CLIENTEDGE(bool on) { r_->clientEdge = on; r_->applyLook(); }
bool RICHEDIT::ISCLIENTEDGE() const { return r_->clientEdge; }
void RICHEDIT::ADVANCEDTYPOGRAPHY(bool on) { r_->typography = on; }
bool RICHEDIT::ISADVANCEDTYPOGRAPHY() const { return r_->typography; }
void RICHEDIT::READONLY(bool on)
{
    r_->userReadOnly = on;
    if (r_->edit)
        r_->edit->setReadOnly(on || r_->part);
    if (r_->edit && r_->edit->refit)
        r_->edit->refit();
}
bool RICHEDIT::ISREADONLY() const { return r_->edit && r_->userReadOnly; }
void RICHEDIT::WORDWRAP(bool on)
{
    r_->handOver();
    if (r_->edit)
        r_->edit->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void RICHEDIT::BACKGROUND(int red, int green, int blue)
{
    r_->hasBackground = true;
    r_->background = RGBCOLOR(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    r_->applyLook();
}
bool RICHEDIT::HASBACKGROUND() const { return r_->hasBackground; }
COLORREF RICHEDIT::BACKGROUNDCOLOR() const { return r_->background; }
void RICHEDIT::TRANSPARENTSTYLE(bool on) { r_->transparent = on; r_->applyLook(); }
bool RICHEDIT::ISTRANSPARENTSTYLE() const { return r_->transparent; }

int RICHEDIT::FORMATRANGE(DC& dc, QRect textTwips, int first, int last, bool render, int* bottomTwips)
{
    if (!r_->doc()) {
        if (bottomTwips)
            *bottomTwips = textTwips.top();
        return 0;
    }
    return r_->model->FORMATRANGE(dc, textTwips, first, last, render, bottomTwips);
}
