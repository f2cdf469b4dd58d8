// The board-source print dialogs and the print that follows them.
#include "printing/boardsource.h"

#include "platform/print/print.h"
#include "platform/sys/sys.h"
#include "printing/core/boardbuild.h"
#include "printing/core/boardqueue.h"
#include "printing/core/placement.h"
#include "printing/core/printchecks.h"
#include "printing/printdialog.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// boards.dbf is the board queue that the counts and checks read; bboards.dbf is the delivered
// table that CHECKBOX1 checks.
const QString BOARDS = QStringLiteral("boards.dbf");
const QString BBOARDS = QStringLiteral("bboards.dbf");

// Column c + 1's item count goes to index c, for the five columns.
COLUMNCOUNTS countsOf(const PRINTSOURCE& owner)
{
    COLUMNCOUNTS counts{};
    for (int c = 0; c < 5; ++c)
        counts[size_t(c)] = owner.COLUMNITEMS(c + 1);
    return counts;
}

// Whether the window's set was changed since it opened; no window, no change.
bool setChanged(PRINTSOURCE& owner)
{
    PRINTHOST* host = owner.HOST();
    return host && host->LSETCHANGE();
}

// A missing control reads as empty text.
QString textOf(const WINDOW* w, const char* name)
{
    CONTROL* c = w->CONTROLBYNAME(QLatin1String(name));
    return c ? c->TEXTVALUE() : QString();
}

void setText(WINDOW* w, const char* name, const QString& text)
{
    if (CONTROL* c = w->CONTROLBYNAME(QLatin1String(name)))
        c->TEXTVALUE(text);
}

void enableControl(WINDOW* w, const char* name, bool on)
{
    if (CONTROL* c = w->CONTROLBYNAME(QLatin1String(name)))
        on ? c->ENABLE() : c->DISABLE();
}

// Opening steps shared by the three: forms per page, card grids, the default
// quantity and the adjustments, the quantity box.
void openCommon(WINDOW* dlg, PRINTSOURCE& owner, BOARDSOURCERESULT& r, int& forms, int& grids)
{
    const FORMATRECORD& format = owner.FORMAT();
    // forms is forms per page from the format's NSUB; grids is the source's boards per form, later
    // used with forms in the sheet limits.
    forms = FormsPerPage(format.NSUB);
    grids = owner.__GETNUMBOARDS();
    r.NCARDS = owner.PRINTSTATE().NCARDS;
    r.NSADJ = format.SDEV;
    r.NHADJ = format.XDEV;
    r.NVADJ = format.YDEV;
    // At most 5 characters; the default quantity is written right-aligned in a field of width 5.
    if (auto* q = dlg->CONTROLNAMED<SINGLELINEEDIT>(QStringLiteral("SINGLELINEEDIT1")))
        q->LIMITTEXT(5);
    setText(dlg, "SINGLELINEEDIT1", QStringLiteral("%1").arg(r.NCARDS, 5));
}

// Adjustments: the printer adjustments dialog over this one, its values taken
// after OK and saved with the format at once when asked.
void adjust(WINDOW* dlg, PRINTSOURCE& owner, BOARDSOURCERESULT& r)
{
    ADJUSTMENTS a{r.NSADJ, r.NHADJ, r.NVADJ, false};
    // The values change only on OK; a cancelled dialog leaves r as it was.
    if (!AskAdjustments(dlg, owner.FORMAT().DESCRIPTION(), a))
        return;
    r.NSADJ = a.NSADJ;
    r.NHADJ = a.NHADJ;
    r.NVADJ = a.NVADJ;
    if (a.SAVE)
        SaveAdjustments(owner, r.NSADJ, r.NHADJ, r.NVADJ);
}

// Print's first steps in all three: nothing while Print is disabled; NCARDS
// from the quantity box, refused above the forms the boards permit (box
// SINGLELINEEDIT3, empty counting as 0). False when Print goes no further.
bool takeQuantity(WINDOW* dlg, BOARDSOURCERESULT& r)
{
    // A dialog without PUSHBUTTON1 is not held back by this check.
    const CONTROL* print = dlg->CONTROLBYNAME(QStringLiteral("PUSHBUTTON1"));
    if (print && !print->ISENABLED())
        return false;
    r.NCARDS = int(WholeValue(textOf(dlg, "SINGLELINEEDIT1")));
    // Example: 120 requested against 100 in SINGLELINEEDIT3 warns and keeps the dialog open, with
    // NCARDS already holding 120.
    if (r.NCARDS > WholeValue(textOf(dlg, "SINGLELINEEDIT3"))) {
        WARNINGBOX(dlg, QStringLiteral("Insufficient board configurations"),
                   QStringLiteral("There are not enough unique board configurations to produce the requested number of forms"));
        return false;
    }
    return true;
}

// Runs the handler named as the clicked control, if the table has one.
template <class DLG, size_t N>
void dispatchClick(DLG* dlg, const CONTROLEVENT& e, const std::pair<const char*, void (DLG::*)()> (&table)[N])
{
    // The name is upper-cased before matching; the first entry that matches runs and the rest are
    // skipped.
    const QString name = e.NAME.toUpper();
    for (const auto& [control, method] : table)
        if (name == QLatin1String(control)) {
            (dlg->*method)();
            return;
        }
}

}  // namespace

BISTDPRINTDLG::BISTDPRINTDLG(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("BIStdPrintDlg"), true) {}

BISTDPRINTDLG2::BISTDPRINTDLG2(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("BIStdPrintDlg2"), true) {}

// ---------------------------------------------------------------------------
// BIPRINTDLG1 and BIPRINTDLG2

template <class BASE>
BOARDSOURCEDIALOG<BASE>::BOARDSOURCEDIALOG(PRINTSOURCE& owner, PRINTINGDEVICE* device, BOARDBUILDER builder)
    : BASE(RunOwner(owner)), owner_(owner), device_(device), builder_(std::move(builder))
{
    // Common setup comes first, so grids_ and forms_ are set before showCounts uses them below.
    openCommon(this, owner_, *this, forms_, grids_);
    bool unused = false, unread = false;
    // When the set has changed since the window opened, the existing queue is not looked at and
    // the dialog falls to the branches below.
    if (!setChanged(owner_)) {
        const TABLECOUNT t = CountBoardTable(BOARDS, true);
        if (t.EXISTS && !t.OK) {
            WARNINGBOX(this, QStringLiteral("Board queue unreadable"), t.TEXT);
            unread = true;
        }
        // A readable queue with records preselects the unused boards (CHECKBOX3) and turns
        // PUSHBUTTON5 off.
        if (t.OK && t.RECORDS > 0) {
            unused = true;
            tick(3);
            enable("PUSHBUTTON5", false);
            showCounts(t.RECORDS);
            // The delivered boards can be chosen instead only when the set is complete.
            enable("CHECKBOX1", owner_.LSETCOMPLETE());
        }
    }
    if (unread) {
        // The queue may still hold boards not yet dealt: it is not filled
        // anew over them unasked. The operator chooses the delivered boards
        // (the queue is then filled at Print) or the unused ones again.
        tick(0);
        enable("PUSHBUTTON5", false);
        enable("PUSHBUTTON1", false);
        enable("CHECKBOX1", owner_.LSETCOMPLETE());
    } else if (!unused) {
        // No unused boards and a complete set: the delivered boards are copied into the queue now,
        // so the counts shown are those Print will use.
        if (owner_.LSETCOMPLETE()) {
            tick(1);
            enable("PUSHBUTTON5", false);
            const QUEUEFILL fill = FillBoardQueue(BOARDSOURCE::BBOARDS, countsOf(owner_));
            if (fill.OK) {
                showCounts(fill.RECORDS);
            } else {
                enable("PUSHBUTTON1", false);
                WARNINGBOX(this, fill.TITLE, fill.TEXT);
            }
        } else if (offersRecalculate()) {
            tick(2);
            enable("CHECKBOX1", false);
            enable("CHECKBOX3", false);
            enable("PUSHBUTTON5", true);
            enable("PUSHBUTTON1", false);
        } else {
            // Nothing can be printed here: every box is unticked and Print and two choices stay
            // off.
            tick(0);
            enable("CHECKBOX1", false);
            enable("CHECKBOX3", false);
            enable("PUSHBUTTON1", false);
        }
    }
    // Reseeded from the clock each time the dialog opens, so later draws start from a
    // clock-dependent seed.
    RandSeed(ClockSeed());
}

template <class BASE>
bool BOARDSOURCEDIALOG<BASE>::offersRecalculate() const
{
    // The layout decides: the recalculate path exists only where a CHECKBOX2 control does.
    return this->CONTROLBYNAME(QStringLiteral("CHECKBOX2")) != nullptr;
}

template <class BASE>
int BOARDSOURCEDIALOG<BASE>::BOARDSPERFORM() const
{
    return owner_.__GETNUMBOARDS();
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::tick(int box)
{
    // tick(0) clears all three boxes; tick(1..3) checks that one alone, so the boxes act as one
    // choice.
    static const char* names[] = {"CHECKBOX1", "CHECKBOX2", "CHECKBOX3"};
    for (int i = 1; i <= 3; ++i)
        if (auto* c = this->template CONTROLNAMED<CHECKBOX>(QLatin1String(names[i - 1])))
            c->CHECKED(i == box);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::enable(const char* name, bool on)
{
    enableControl(this, name, on);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::showCounts(qint64 records)
{
    setText(this, "SINGLELINEEDIT2", QString::number(records));
    // The permitted sheets derive from the record count, boards per form and forms per page.
    setText(this, "SINGLELINEEDIT3", QString::number(MaxSheets(records, grids_, forms_)));
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::showNoCounts()
{
    setText(this, "SINGLELINEEDIT2", QStringLiteral("0"));
    setText(this, "SINGLELINEEDIT3", QStringLiteral("0"));
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::showUnread()
{
    // Empty, not 0: takeQuantity reads SINGLELINEEDIT3 as 0 and refuses any positive quantity.
    setText(this, "SINGLELINEEDIT2", QString());
    setText(this, "SINGLELINEEDIT3", QString());
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::BUTTONCLICK(const CONTROLEVENT& e)
{
    // The base handler runs first, then the table entry named like the clicked control.
    BASE::BUTTONCLICK(e);
    using D = BOARDSOURCEDIALOG;
    static const std::pair<const char*, void (D::*)()> table[] = {
        {"PUSHBUTTON1", &D::PUSHBUTTON1}, {"PUSHBUTTON2", &D::PUSHBUTTON2}, {"PUSHBUTTON3", &D::PUSHBUTTON3},
        {"PUSHBUTTON4", &D::PUSHBUTTON4}, {"PUSHBUTTON5", &D::PUSHBUTTON5}, {"CHECKBOX1", &D::CHECKBOX1},
        {"CHECKBOX2", &D::CHECKBOX2},     {"CHECKBOX3", &D::CHECKBOX3},
    };
    dispatchClick(this, e, table);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::PUSHBUTTON1()
{
    if (!takeQuantity(this, *this))
        return;
    const COLUMNCOUNTS counts = countsOf(owner_);
    const bool delivered = [&] {
        const auto* c = this->template CONTROLNAMED<CHECKBOX>(QStringLiteral("CHECKBOX1"));
        return c && c->CHECKED();
    }();
    // The boards of the run must fit the set in use before anything prints:
    // the delivered table is checked as it is copied, the queue left by a
    // builder or by earlier runs as it stands.
    QUEUEFILL fit;
    // With the unused boards and a quantity of 0 nothing is checked and Print goes on.
    fit.OK = true;
    if (delivered)
        fit = FillBoardQueue(BOARDSOURCE::BBOARDS, counts);
    else if (NCARDS > 0)
        fit = CheckBoardTable(BOARDS, counts, owner_.LGROUPSET());
    if (!fit.OK) {
        WARNINGBOX(this, fit.TITLE, fit.TEXT);
        return;
    }
    // Copies stay at 1; the number of forms is carried by NCARDS.
    if (device_)
        device_->COPIES(1);
    // Result 1 is the go-ahead that PRINTFROMBOARDSOURCE looks for; 0 from PUSHBUTTON3 cancels.
    this->ENDDIALOG(1);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::PUSHBUTTON2()
{
    PrinterSetupButton(this, device_);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::PUSHBUTTON3()
{
    this->ENDDIALOG(0);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::PUSHBUTTON4()
{
    adjust(this, owner_, *this);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::PUSHBUTTON5()
{
    if (!offersRecalculate())
        return;
    // Without a builder (BIPRINTDLG1) the queue is only recounted.
    if (builder_)
        builder_();
    const TABLECOUNT t = CountBoardTable(BOARDS, false);
    if (t.OK) {
        showCounts(t.RECORDS);
    } else if (t.EXISTS) {
        // Boards that cannot be counted show no number: told, Print off.
        showUnread();
        WARNINGBOX(this, QStringLiteral("Board queue unreadable"), t.TEXT);
    } else {
        showNoCounts();
    }
    // Print and the unused-boards choice follow the permitted sheet count, which reads 0 whenever
    // the recount failed or found nothing.
    const bool permits = WholeValue(textOf(this, "SINGLELINEEDIT3")) > 0;
    enable("PUSHBUTTON1", permits);
    enable("CHECKBOX3", permits);
    // The set-changed flag clears only after a build that permits sheets, so a later opening keeps
    // skipping the queue otherwise.
    if (permits)
        if (PRINTHOST* host = owner_.HOST())
            host->LSETCHANGE(false);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::CHECKBOX1()
{
    tick(1);
    enable("PUSHBUTTON1", true);
    enable("PUSHBUTTON5", false);
    // The delivered table's counts; boards.dbf is left alone until Print.
    const QUEUEFILL t = CheckBoardTable(BBOARDS, countsOf(owner_));
    if (t.OK) {
        showCounts(t.RECORDS);
    } else {
        // Blanked counts read as 0, matching Print being turned off.
        setText(this, "SINGLELINEEDIT2", QString());
        setText(this, "SINGLELINEEDIT3", QString());
        enable("PUSHBUTTON1", false);
        WARNINGBOX(this, t.TITLE, t.TEXT);
    }
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::CHECKBOX2()
{
    if (!offersRecalculate())
        return;
    tick(2);
    enable("PUSHBUTTON5", true);
    enable("PUSHBUTTON1", false);
}

template <class BASE>
void BOARDSOURCEDIALOG<BASE>::CHECKBOX3()
{
    tick(3);
    enable("PUSHBUTTON5", false);
    enable("PUSHBUTTON1", true);
    const TABLECOUNT t = CountBoardTable(BOARDS, true);
    if (t.OK) {
        showCounts(t.RECORDS);
        // An empty queue shows zeros in place of the sheet count showCounts wrote.
        if (t.RECORDS == 0)
            showNoCounts();
    } else if (t.EXISTS) {
        showUnread();
        enable("PUSHBUTTON1", false);
        WARNINGBOX(this, QStringLiteral("Board queue unreadable"), t.TEXT);
    } else {
        showNoCounts();
    }
}

// Explicit instantiations for both layouts, since the template's members are defined only in this
// file.
template class BOARDSOURCEDIALOG<BISTDPRINTDLG>;
template class BOARDSOURCEDIALOG<BISTDPRINTDLG2>;

BIPRINTDLG1::BIPRINTDLG1(PRINTSOURCE& owner, PRINTINGDEVICE* device) : BOARDSOURCEDIALOG(owner, device, {}) {}

BIPRINTDLG2::BIPRINTDLG2(PRINTSOURCE& owner, PRINTINGDEVICE* device, BOARDBUILDER builder)
    : BOARDSOURCEDIALOG(owner, device, std::move(builder))
{
}

// ---------------------------------------------------------------------------
// BIPRINTDLG

BIPRINTDLG::BIPRINTDLG(PRINTSOURCE& owner, PRINTINGDEVICE* device)
    : DIALOGWINDOW(RunOwner(owner), QStringLiteral("BIPrintDlg"), true), owner_(owner), device_(device)
{
    POSTINIT();
}

void BIPRINTDLG::POSTINIT()
{
    openCommon(this, owner_, *this, forms_, grids_);
    // This dialog fills the queue from the delivered boards every time it opens, whatever the
    // set's state.
    const QUEUEFILL fill = FillBoardQueue(BOARDSOURCE::BBOARDS, countsOf(owner_));
    if (!fill.OK) {
        enableControl(this, "PUSHBUTTON1", false);
        WARNINGBOX(this, fill.TITLE, fill.TEXT);
    } else if (!setChanged(owner_) && fill.RECORDS > 0) {
        // SINGLELINEEDIT2 shows boards per form here, not the record count, and the limit comes
        // from MaxSheetsByQuotient.
        setText(this, "SINGLELINEEDIT2", QString::number(grids_));
        setText(this, "SINGLELINEEDIT3", QString::number(MaxSheetsByQuotient(fill.RECORDS, grids_, forms_)));
    }
    RandSeed(ClockSeed());
}

int BIPRINTDLG::BOARDSPERFORM() const
{
    return owner_.__GETNUMBOARDS();
}

void BIPRINTDLG::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    static const std::pair<const char*, void (BIPRINTDLG::*)()> table[] = {
        {"PUSHBUTTON1", &BIPRINTDLG::PUSHBUTTON1}, {"PUSHBUTTON2", &BIPRINTDLG::PUSHBUTTON2},
        {"PUSHBUTTON3", &BIPRINTDLG::PUSHBUTTON3}, {"PUSHBUTTON4", &BIPRINTDLG::PUSHBUTTON4}};
    dispatchClick(this, e, table);
}

void BIPRINTDLG::PUSHBUTTON1()
{
    // No board check at Print: the queue was filled, and checked as it was copied, when the dialog
    // opened.
    if (!takeQuantity(this, *this))
        return;
    if (device_)
        device_->COPIES(1);
    ENDDIALOG(1);
}

void BIPRINTDLG::PUSHBUTTON2()
{
    PrinterSetupButton(this, device_);
}

void BIPRINTDLG::PUSHBUTTON3()
{
    ENDDIALOG(0);
}

void BIPRINTDLG::PUSHBUTTON4()
{
    adjust(this, owner_, *this);
}

// ---------------------------------------------------------------------------
// The print after one of them

PRINTOUTCOME PRINTFROMBOARDSOURCE(PRINTSOURCE& source, BOARDSOURCEKIND kind, BOARDBUILDER builder,
                                  PRINTINGDEVICE* given)
{
    PRINTOUTCOME refused;
    // A damaged sheet or an unreadable layout ends the print before any dialog, returning the
    // outcome that check filled in.
    if (RefuseDamagedSheet(source, refused) || RefuseUnreadLayout(source, refused))
        return refused;
    std::unique_ptr<PRINTINGDEVICE> own;
    // own holds any printer left to this function's ownership; device points at it or at given.
    PRINTINGDEVICE* device = RunPrinter(source, given, own);
    std::optional<BOARDSOURCERESULT> result;
    auto run = [&](auto& dialog) {
        dialog.SHOW();
        if (dialog.RESULT() == 1)
            result = static_cast<const BOARDSOURCERESULT&>(dialog);
    };
    switch (kind) {
    case BOARDSOURCEKIND::PLAIN: {
        BIPRINTDLG dialog(source, device);
        run(dialog);
        break;
    }
    case BOARDSOURCEKIND::CHOICE: {
        BIPRINTDLG1 dialog(source, device);
        run(dialog);
        break;
    }
    case BOARDSOURCEKIND::CHOICEANDNEW: {
        // The builder moves into the dialog; only this kind can build new boards.
        BIPRINTDLG2 dialog(source, device, std::move(builder));
        run(dialog);
        break;
    }
    }
    if (!result)
        return PRINTOUTCOME{};
    PRINTORDER order;
    order.NCARDS = result->NCARDS;
    order.NSTART = QStringLiteral("1");
    order.NRANDFROM = 1;
    // The random range runs from 1 to NCARDS, never below 1, even for a quantity of 0.
    order.NRANDTO = std::max(1, result->NCARDS);
    order.NSADJ = result->NSADJ;
    order.NHADJ = result->NHADJ;
    order.NVADJ = result->NVADJ;
    PRINTOUTCOME outcome = RUNPRINT(source, *device, order, CurrentPrintSettings());
    // A run error is shown here and still returned to the caller.
    if (!outcome.ERROR.isEmpty())
        WARNINGBOX(RunOwner(source), QStringLiteral("Printing stopped"), outcome.ERROR);
    return outcome;
}
