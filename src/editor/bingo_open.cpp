// Opening a layout window: the selection code, the chooser or a recent
// selection, the canvas of the format, the window's size and place, the
// loading, and the default card grids of a new layout.
#include "editor/bingo.h"

#include "editor/dialogseam.h"
#include "editor/layoutdialogs.h"

#include "editor/core/opening.h"
#include "layout/descriptor.h"
#include "fields/core/gridplace.h"
#include "fields/fieldkind.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "render/card_grid.h"
#include "shell/core/recent.h"
#include "shell/core/shelldefs.h"
#include "tables/tables.h"

#include <QScopeGuard>

namespace {
// The layout window's own chooser and save dialog (editor/layoutdialogs.h).
LAYOUTDIALOGSEAM LayoutDialogs()
{
    LAYOUTDIALOGSEAM d;
    d.CHOOSE = [](BINGO* owner, const QString& foid, const QString& caption, const QString& family,
                  const QString& name) {
        // The window's own table object met layout.dbf first: when it was
        // told damaged, the chooser does not tell it again.
        const LAYOUTS* own = owner->OLSV();
        const bool told = own && (!own->USED() || !own->STATUS().isEmpty());
        const SELECTLAYOUTOUTCOME out = RunSelectLayout(owner, {foid, caption, family, name, told});
        return CHOOSERANSWER{out.RESULT, out.FID, out.LDE, out.LRNMDEL};
    };
    d.SAVENAME = [](BINGO* owner, const QString& caption, const QString& name, const QString& foid) {
        const SAVELAYOUTOUTCOME out = RunSaveLayout(owner, {caption, name, foid, owner->LLOCK(), owner->OLSV()});
        return SAVEANSWER{out.RESULT, out.CLAY, out.RECNO};
    };
    return d;
}
} // namespace

SEAM<LAYOUTDIALOGSEAM>& LayoutDialogSeam()
{
    static SEAM<LAYOUTDIALOGSEAM> seam("LayoutDialogs", LayoutDialogs());
    return seam;
}

QString& BINGO::CLASTLAYOUT()
{
    static QString last;
    return last;
}

BINGO::BINGO(STANDARDSHELLWINDOW* owner, const QString& selectionCode)
    : DATAWINDOW(owner, QStringLiteral("Bingo"))
{
    CAPTION(QStringLiteral("Bingo Card"));
    registerCommands();
    POSTINIT(selectionCode);
}

BINGO::~BINGO() = default;

STANDARDSHELLWINDOW* BINGO::SHELLOWNER() const
{
    return dynamic_cast<STANDARDSHELLWINDOW*>(OWNER());
}

void BINGO::POSTINIT(const QString& code)
{
    // The opening meets layout.dbf several times (the window's own table
    // object, the chooser's lists, the loading): a damaged file is told once.
    const ERRORONCE opening;
    // What the error box told in this opening: a table the engine told it
    // could not read once in the run is told by the window at later tries.
    const ERRORWATCH told;
    openingWatch_ = &told;
    const auto forget = qScopeGuard([this] { openingWatch_ = nullptr; });
    record_.OLSV = std::make_unique<LAYOUTS>(std::nullopt, true, false);
    model_.SLOTS.CLEAR();
    model_.FORMAT = FORMATRECORD();
    ACCEPTDROPPEDFILES(true);
    // The window sizes itself to its canvas: the user can neither size nor
    // maximize it. Around the canvas it is darker than the canvas's grey
    // edge band, so the card shows to its very edge.
    FIXEDFRAME();
    SURROUNDCOLOR(LAYOUTSURROUNDRED, LAYOUTSURROUNDGREEN, LAYOUTSURROUNDBLUE);
    SURROUNDMARGIN(LAYOUTSURROUNDMARGIN);

    const SELECTIONCODE parsed = ParseSelectionCode(code);
    record_.CFORMAT = parsed.CFORMAT;
    record_.NKEY = parsed.NKEY;
    edit_.NMARGIN = 0;
    record_.CLAYOUT = QStringLiteral("Default");
    model_.CSETN = DefaultSetName();
    CAPTION(CaptionOpening());
    if (record_.NKEY == 0) {
        record_.CLAYOUT.clear();
    } else if (record_.NKEY >= 1 && record_.NKEY <= 5 && record_.NKEY <= ARECENT.size()) {
        record_.CLAYOUT = ARECENT.at(record_.NKEY - 1).LODE;
        record_.CFORMAT = ARECENT.at(record_.NKEY - 1).FOID;
    }
    if (!SELECTLAYOUT(true, IsDirectOpening(record_.NKEY))) {
        record_.CFORMAT.clear();
        SHOWMINIMIZED();
        ENDWINDOW();
        return;
    }
    // The window's own layouts table that cannot be opened is no table
    // without layouts: no window opens on it (the chooser, which lists what
    // it can read, came first).
    if (!record_.OLSV->USED()) {
        refuseOpening(
            TableNotReadText(QStringLiteral("layout.dbf"), *record_.OLSV, record_.OLSV->STATUS(), openingWatch_));
        return;
    }

    // The canvas of the format; a format that formats.dbf lacks leaves the
    // window's own size (and the loading tells it). A formats.dbf or a
    // layout record that cannot be read opens no window.
    {
        FORMATS formats(std::nullopt, true, true);
        const RECORDLOOK format = LookUpFormat(formats, record_.CFORMAT);
        if (format.NOTREAD()) {
            refuseOpening(TableNotReadText(QStringLiteral("formats.dbf"), formats, format.CAUSE, openingWatch_));
            return;
        }
        if (format.FOUND()) {
            FieldReader read(formats);
            const double top = read.number(QStringLiteral("SHIG"));
            const double end = read.number(QStringLiteral("SWID"));
            if (!read.isRead()) {
                refuseOpening(TableNotReadText(QStringLiteral("formats.dbf"), formats, read.cause(), openingWatch_));
                return;
            }
            model_.NTOPY = int(top);
            model_.NENDX = int(end);
        }
        formats.CLOSE();
    }
    if (!TrimBlanks(record_.CLAYOUT).isEmpty()) {
        const RECORDLOOK layout = LookUpLayoutExact(*record_.OLSV, record_.CFORMAT, record_.CLAYOUT);
        if (layout.NOTREAD()) {
            refuseOpening(TableNotReadText(QStringLiteral("layout.dbf"), *record_.OLSV, layout.CAUSE, openingWatch_));
            return;
        }
    }
    opened_ = true;
    POINTER(QString());
    if (model_.NTOPY <= 0 || model_.NENDX <= 0) {
        model_.NTOPY = std::max(1, SIZE().height());
        model_.NENDX = std::max(1, SIZE().width());
    }
    edit_.LEDLAY = false;
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER()) {
        selectionItems(false);
        if (TOOLBAR* tb = shell->GETTOOLBAR())
            tb->SHOW();
    }
    // The set is read once for the opening when the layout's set is the one
    // read here.
    openingSet_.ACTIVE = true;
    GETSETS();
    if (!LOADFORM())
        return;
    const QString busySet = openingSet_.BUSYNAME;
    const SETREADOUTCOME busyHold = openingSet_.BUSYHOLD;
    openingSet_ = OPENINGSET();
    if (TrimBlanks(record_.CLAYOUT).isEmpty() && !record_.CFORMAT.isEmpty()) {
        for (const CANVASBOX& grid : DefaultCardGrids(record_.CFORMAT))
            ADDBINGOFIELDAT(grid, false);
    }
    CLASTLAYOUT() = record_.CLAYOUT;
    // The set the window ends with could not be read (another workstation
    // holds it): told once, over the window with its empty card grids.
    if (!busySet.isEmpty())
        tellNoSet(busySet, busyHold);
}

bool BINGO::SELECTLAYOUT(bool init, bool direct)
{
    (void)init;
    if (direct)
        return true;
    const CHOOSERANSWER answer = LayoutDialogSeam()->CHOOSE(this, record_.CFORMAT, QStringLiteral("Select a bingo card"),
                                                            FormatFamily(record_.CFORMAT), CLASTLAYOUT());
    if (answer.LRNMDEL) {
        if (STANDARDSHELLWINDOW* shell = SHELLOWNER())
            shell->GETLAST5();
    }
    if (answer.RESULT != 1)
        return false;
    record_.CFORMAT = TrimBlanks(answer.FID);
    record_.CLAYOUT = TrimBlanks(answer.LDE);
    return true;
}

void BINGO::sizeCanvas()
{
    const QSize outer = SIZE();
    const QSize client = CANVASAREA().size();
    // The frame, and the surround shown on each side of the canvas.
    const int frameW = std::max(0, outer.width() - client.width()) + 2 * SURROUNDMARGIN();
    const int frameH = std::max(0, outer.height() - client.height()) + 2 * SURROUNDMARGIN();
    CANVASSIZE(QSize(model_.NENDX, model_.NTOPY));
    QSize main(model_.NENDX + frameW, model_.NTOPY + frameH);
    if (STANDARDSHELLWINDOW* shell = SHELLOWNER())
        main = shell->CANVASAREA().size();
    // A canvas larger than the main window's client area scrolls; the
    // scroll bars take room of the window, never of the canvas.
    const int scroll = 18;
    int width = model_.NENDX + frameW;
    int height = model_.NTOPY + frameH;
    const bool wide = width > main.width();
    const bool tall = height > main.height();
    if (wide)
        height += scroll;
    if (tall)
        width += scroll;
    width = std::min(width, main.width());
    height = std::min(height, main.height());
    SIZE(QSize(width, height));
    ORIGIN(QPoint(std::max(0, (main.width() - width) / 2), std::max(0, (main.height() - height) / 2)));
}

void BINGO::refuseOpening(const QString& text)
{
    record_.CFORMAT.clear();
    if (!text.isEmpty())
        WARNINGBOX(this, QStringLiteral("Layout window not opened"), text);
    SHOWMINIMIZED();
    ENDWINDOW();
}

bool BINGO::LOADFORM()
{
    sizeCanvas();
    SHOW();
    const QString wanted = record_.CFORMAT;
    const LOADEDFORM loaded = _LOADFORM(this, record_.CFORMAT, record_.CLAYOUT);
    if (loaded.NOTREAD) {
        // Nothing was loaded to work on: the window goes, the tables as they
        // were.
        opened_ = false;
        DESTROYCONTROLS();
        model_.SLOTS.CLEAR();
        refuseOpening(loaded.TEXT);
        return false;
    }
    record_.CFORMAT = loaded.FOID;
    record_.MISSINGFORMAT = record_.CFORMAT.isEmpty() ? TrimBlanks(wanted) : QString();
    if (!record_.CFORMAT.isEmpty()) {
        CAPTION(CaptionAfterLoad(record_.CLAYOUT));
        return true;
    }
    // A format that formats.dbf no longer holds: nothing can be placed or
    // printed on a canvas that has no form behind it.
    record_.LVIEWONLY = true;
    WARNINGBOX(this, QStringLiteral("Sheet format not found"),
               QStringLiteral("The sheet format ") + TrimBlanks(wanted) +
                   QStringLiteral(" is not in formats.dbf; the layout can be viewed but not edited."));
    FORMVIEW();
    return true;
}

void BINGO::ADDBINGOFIELD()
{
    ADDBINGOFIELDAT(CANVASBOX{0, model_.NTOPY - 26 - 332, 277, 332}, true);
}

void BINGO::ADDBINGOFIELDAT(const CANVASBOX& wanted, bool useAddPoint)
{
    CANVASBOX box = wanted;
    if (useAddPoint && edit_.OADPOINT) {
        const QPoint at = NewCardGridPlace(edit_.OADPOINT, QPoint(box.X, box.Y), box.W, box.H, model_.NENDX, model_.NTOPY, 0);
        box.X = at.x();
        box.Y = at.y();
    }
    const int n = model_.SLOTS.GETOPENLAYOUTNO();
    if (n > 0) {
        LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
        e.SPEC = NewBoardSpec(box);
        // The default picture by its name from the data folder, which stays
        // true when the folder is copied or moved.
        const QString free = QStringLiteral("assets\\freespot.bmp");
        e.TEXT = BoardSlotText(free, NewBoardFontSpec());
        if (WINDOW* c = BUILDCONTROL(n)) {
            c->SHOW();
            edit_.OSELEDIT = c;
            MOVETOFRONT();
        }
    }
    edit_.LCHANGE = true;
}

DATAWINDOW* OpenLayoutWindow(STANDARDSHELLWINDOW* owner, const QString& code)
{
    return new BINGO(owner, code);
}
