/*
 * A one-record-at-a-time form over a table. VIEWAS_FORMVIEW builds a label and an edit for each
 * field, in structure order. showRecord fills the edits from the current record and remembers the
 * shown texts. Each move first calls SAVERECORD, which turns only the edits that differ back into
 * values through BrowseFieldValue and writes them. The window borrows a given DBSERVER, or opens
 * and owns one that DESTROY closes.
 */
#include "shell/browse.h"

#include "platform/sys/error.h"

#include "shell/shellwindow.h"

namespace {
constexpr int kRow = 28;          // pixels per field row
constexpr int kTop = 44;          // room for the record buttons
constexpr int kLabelWidth = 130;
constexpr int kEditWidth = 380;
constexpr int kMemoHeight = 64;

// A memo row is 70 pixels high (its 64-pixel edit plus 6); every other row is 28.
int rowHeight(const DBSTRUCTROW& f) { return f.TYPE == QLatin1Char('M') ? kMemoHeight + 6 : kRow; }
} // namespace

QString BrowseFieldText(const DBSTRUCTROW& field, const QVariant& value)
{
    // The type letter is compared uppercased. A number shows DEC decimals, clamped to 0..15: DEC 2
    // and value 3.5 give "3.50".
    switch (field.TYPE.toUpper().unicode()) {
    case 'N': {
        const double v = value.toDouble();
        return QString::number(v, 'f', qBound(0, field.DEC, 15));
    }
    case 'L':
        return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case 'D': {
        const QDate d = value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    case 'M':
        return value.toString();
    // Character and other types lose trailing blanks only: "ABC  " shows as "ABC", while leading
    // blanks stay.
    default: {
        QString s = value.toString();
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    }
}

QVariant BrowseFieldValue(const DBSTRUCTROW& field, const QString& text, bool* ok)
{
    *ok = true;
    // Trimming applies to the number, logical and date cases. The default case returns the
    // untouched text, so character and memo fields keep their blanks.
    const QString t = text.trimmed();
    switch (field.TYPE.toUpper().unicode()) {
    case 'N': {
        if (t.isEmpty())
            return 0.0;
        const double v = t.toDouble(ok);
        return v;
    }
    case 'L': {
        const QString u = t.toUpper();
        // The check ignores letter case: T, Y or .T. mean true. Empty, F, N or .F. mean false, and
        // anything else is refused.
        if (u == QLatin1String("T") || u == QLatin1String("Y") || u == QLatin1String(".T."))
            return true;
        if (u.isEmpty() || u == QLatin1String("F") || u == QLatin1String("N") || u == QLatin1String(".F."))
            return false;
        *ok = false;
        return QVariant();
    }
    case 'D': {
        // An empty date is accepted as a null date, with ok left true.
        if (t.isEmpty())
            return QDate();
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        *ok = d.isValid();
        return d;
    }
    default:
        return text;
    }
}

STDDATAWINDOW::STDDATAWINDOW(WINDOW* owner, const QString& cFile, bool lReadOnly, DBSERVER* server)
    : DATAWINDOW(owner), readOnly_(lReadOnly)
{
    // A given server is only borrowed. Without one, the window opens its own on cFile and keeps it
    // in own_.
    if (server) {
        server_ = server;
    } else {
        own_ = std::make_unique<DBSERVER>(cFile, std::nullopt, lReadOnly);
        server_ = own_.get();
    }
    // A server that is read-only makes the window read-only even when lReadOnly was false.
    if (server_ && server_->READONLY())
        readOnly_ = true;
    registerCommand(QStringLiteral("FILEPRINT"), &STDDATAWINDOW::FILEPRINT);
    registerCommand(QStringLiteral("FILECLOSE"), &STDDATAWINDOW::FILECLOSE);
    CAPTION(QStringLiteral("Browse Database: ") + cFile);
    ICON(QStringLiteral("CVLOGO1"));
    SIZE(QSize(560, 420));
}

STDDATAWINDOW::~STDDATAWINDOW() = default;

bool STDDATAWINDOW::USED() const { return server_ && server_->USED(); }

void STDDATAWINDOW::VIEWAS_FORMVIEW()
{
    // The form is built only once, and not while the table is unused; a later call after the table
    // is in use builds it then.
    if (formBuilt_ || !USED())
        return;
    formBuilt_ = true;
    structure_ = server_->DBSTRUCT();
    // Three character fields and one memo give a height of 44+8+3*28+70 = 206. The width is always
    // 8+130+8+380+16 = 542.
    int height = kTop + 8;
    for (const auto& f : structure_)
        height += rowHeight(f);
    const int width = 8 + kLabelWidth + 8 + kEditWidth + 16;
    CANVASSIZE(QSize(width, height));
    const int top = CANVASAREA().height();
    const char* const buttons[] = {"|<  First", "<  Previous", "Next  >", "Last  >|"};
    for (int i = 0; i < 4; ++i)
        new PUSHBUTTON(this, 900 + i, QStringLiteral("PUSHBUTTON%1").arg(i + 1), QPoint(8 + i * 92, top - 32),
                       QSize(88, 26), QString::fromLatin1(buttons[i]));
    status_ = new FIXEDTEXT(this, 899, QStringLiteral("FIXEDTEXT0"), QPoint(8 + 4 * 92 + 8, top - 28), QSize(160, 20),
                            QString());
    // Each row lowers y by its own height before its controls are placed, so the rows follow
    // structure order below the record-button band.
    int y = top - kTop;
    for (int i = 0; i < structure_.size(); ++i) {
        const DBSTRUCTROW& f = structure_.at(i);
        const int h = rowHeight(f);
        y -= h;
        // A label reads, for example, "NAME (C25)", or "PRICE (N8.2)" for eight digits with two
        // decimals.
        QString label = f.NAME + QStringLiteral(" (") + f.TYPE + QString::number(f.LEN);
        if (f.DEC)
            label += QLatin1Char('.') + QString::number(f.DEC);
        label += QLatin1Char(')');
        new FIXEDTEXT(this, 1000 + i, QStringLiteral("FIXEDTEXT%1").arg(i + 1), QPoint(8, y + h - 24),
                      QSize(kLabelWidth, 20), label);
        CONTROL* edit = nullptr;
        if (f.TYPE == QLatin1Char('M')) {
            auto* m = new MULTILINEEDIT(this, 2000 + i, f.NAME, QPoint(8 + kLabelWidth + 8, y + 2),
                                       QSize(kEditWidth, kMemoHeight));
            m->READONLY(readOnly_);
            edit = m;
        } else {
            auto* s = new SINGLELINEEDIT(this, 2000 + i, f.NAME, QPoint(8 + kLabelWidth + 8, y + h - 26),
                                         QSize(kEditWidth, 22));
            s->READONLY(readOnly_);
            if (f.TYPE == QLatin1Char('C'))
                s->LIMITTEXT(f.LEN);
            edit = s;
        }
        // edits_[i] belongs to structure_[i], which is field i+1 in FIELDGET and FIELDPUT.
        edits_ << edit;
    }
    server_->GOTOP();
    showRecord();
}

void STDDATAWINDOW::showRecord()
{
    // shown_ holds the text each edit got, for SAVERECORD to compare against. unread_ keeps only
    // the first failure's cause.
    shown_.clear();
    unread_.clear();
    const bool atRecord = USED() && !server_->ISEOF();
    for (int i = 0; i < edits_.size(); ++i) {
        QString text;
        if (atRecord) {
            // A field that could not be read shows nothing, and the record
            // takes no change (SAVERECORD) until it is read again.
            const FieldRead read = server_->FIELDGET(i + 1);
            if (const QVariant* v = read.read())
                text = BrowseFieldText(structure_.at(i), *v);
            else if (unread_.isEmpty())
                unread_ = read.cause();
        }
        edits_.at(i)->TEXTVALUE(text);
        shown_ << text;
    }
    if (status_) {
        // A record count that cannot be read is said so, never shown as a number.
        const int count = atRecord ? server_->RECCOUNT() : 0;
        QString where = !atRecord    ? QStringLiteral("No records")
                        : count >= 0 ? QStringLiteral("Record %1 of %2").arg(server_->RECNO()).arg(count)
                                     : QStringLiteral("Record %1 (the record count cannot be read)").arg(server_->RECNO());
        if (!unread_.isEmpty())
            where += QStringLiteral(" (not all of it could be read)");
        status_->TEXTVALUE(where);
    }
}

QString STDDATAWINDOW::FIELDTEXT(const QString& field) const
{
    // The lookup ignores letter case and returns the edit's current, possibly unsaved text. An
    // unknown field, or a form not yet built, gives an empty string.
    for (int i = 0; i < structure_.size(); ++i)
        if (structure_.at(i).NAME.compare(field, Qt::CaseInsensitive) == 0)
            return edits_.at(i)->TEXTVALUE();
    return QString();
}

void STDDATAWINDOW::SETFIELDTEXT(const QString& field, const QString& text)
{
    // This only changes the edit, and does nothing on a read-only window. The text reaches the
    // table at the next SAVERECORD.
    for (int i = 0; i < structure_.size(); ++i)
        if (structure_.at(i).NAME.compare(field, Qt::CaseInsensitive) == 0 && !readOnly_)
            edits_.at(i)->TEXTVALUE(text);
}

bool STDDATAWINDOW::SAVERECORD()
{
    // Nothing to save counts as success.
    if (readOnly_ || !USED() || server_->ISEOF())
        return true;
    QList<int> changed;
    for (int i = 0; i < edits_.size(); ++i)
        if (edits_.at(i)->TEXTVALUE() != shown_.value(i))
            changed << i;
    if (changed.isEmpty())
        return true;
    // A record whose fields could not all be read is written with none of
    // the changes: what was not read would go back as the blanks shown.
    if (!unread_.isEmpty()) {
        WARNINGBOX(this, QStringLiteral("Value not saved"),
                   TextWithCause(QStringLiteral("The record could not be read whole, so the changes were not saved."),
                                 unread_));
        return false;
    }
    // A shared table locks the record first. When the lock fails, no field is written.
    if (server_->SHARED() && !server_->RLOCK()) {
        WARNINGBOX(this, QStringLiteral("Record locked"),
                   QStringLiteral("The record is in use elsewhere; the changes were not saved."));
        return false;
    }
    bool allOk = true;
    QStringList refused;
    // A refused field does not stop the others. COMMIT and the unlock still run for those written.
    for (int i : changed) {
        bool ok = false;
        const QVariant v = BrowseFieldValue(structure_.at(i), edits_.at(i)->TEXTVALUE(), &ok);
        if (!ok || !server_->FIELDPUT(i + 1, v)) {
            allOk = false;
            refused << structure_.at(i).NAME;
        }
    }
    server_->COMMIT();
    if (server_->SHARED())
        server_->UNLOCK();
    if (!allOk)
        WARNINGBOX(this, QStringLiteral("Value not saved"),
                   QStringLiteral("These fields kept their old values: ") + refused.join(QStringLiteral(", ")) + QLatin1Char('.'));
    return allOk;
}

void STDDATAWINDOW::GOTOP()
{
    if (!USED())
        return;
    // The save result is not checked: the move happens even after a refused save, and the next
    // record's values replace the edits.
    SAVERECORD();
    server_->GOTOP();
    showRecord();
}

void STDDATAWINDOW::SKIPNEXT()
{
    if (!USED())
        return;
    SAVERECORD();
    server_->SKIP(1);
    // Skipping past the last record goes back to it, so Next on the last record stays there.
    if (server_->ISEOF())
        server_->GOBOTTOM();
    showRecord();
}

void STDDATAWINDOW::SKIPPREVIOUS()
{
    if (!USED())
        return;
    SAVERECORD();
    server_->SKIP(-1);
    // Likewise Previous on the first record stays on the first.
    if (server_->ISBOF())
        server_->GOTOP();
    showRecord();
}

void STDDATAWINDOW::GOBOTTOM()
{
    if (!USED())
        return;
    SAVERECORD();
    server_->GOBOTTOM();
    showRecord();
}

void STDDATAWINDOW::BUTTONCLICK(const CONTROLEVENT& e)
{
    DATAWINDOW::BUTTONCLICK(e);
    // Button names are matched uppercased, so any letter case of PUSHBUTTON1..4 works.
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1"))
        GOTOP();
    else if (name == QLatin1String("PUSHBUTTON2"))
        SKIPPREVIOUS();
    else if (name == QLatin1String("PUSHBUTTON3"))
        SKIPNEXT();
    else if (name == QLatin1String("PUSHBUTTON4"))
        GOBOTTOM();
}

bool STDDATAWINDOW::QUERYCLOSE()
{
    // Pending changes are saved before closing, but a refused save does not hold the close; only
    // the base class decides.
    SAVERECORD();
    return DATAWINDOW::QUERYCLOSE();
}

void STDDATAWINDOW::FILEPRINT()
{
    // Printing a form waits for the print job of the printing layer; until
    // then the command says so instead of doing nothing.
    INFOBOX(this, QStringLiteral("Print"), QStringLiteral("Printing a table window is not available."));
}

void STDDATAWINDOW::DESTROY()
{
    // The window leaves the shell's child list, which GETDATAFILES checks before a restore. An
    // owned server is closed here, while a borrowed one stays open.
    if (auto* shell = dynamic_cast<STANDARDSHELLWINDOW*>(OWNER()))
        shell->REMOVECHILD(this);
    if (own_)
        own_->CLOSE();
    DATAWINDOW::DESTROY();
}

void STDDATAWINDOW::FILECLOSE() { ENDWINDOW(); }

// ---------------------------------------------------------------------------

OPENSHOW::OPENSHOW(WINDOW* owner, const QVariant& uExtra) : DIALOGWINDOW(owner, QStringLiteral("OpenShow"), false)
{
    (void)uExtra;
    CAPTION(QStringLiteral("Dialog Caption"));
}
