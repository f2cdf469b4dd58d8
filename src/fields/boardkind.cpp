// Kind "B": the card grid (BCONTROL), which deals its sample board from the
// set in use when it is built. Its slot text: the free-space picture, CR LF,
// the FONTSPEC of the column headers (kept, never applied: squares and
// headers are drawn in their set's text specs).
//
// Its one painter plays the grid's printed card into its box from one pixel
// below its top edge (y down): on a printed form with the next board of the
// run's board queue, in the preview (at the canvas's scale) with the sample
// board the grid dealt and the free centre the form prints. A frame picture
// does not compose card grids.
//
// In the model a grid keeps its slot text blank-trimmed and the free-space
// picture found for it; a save writes the picture (by its name from the
// data folder) with an empty header font line, and a grid of an absurd size (which nothing shows, and the load
// check names) as held. On a form the grids go in layer 2, beneath the
// background picture, when the layout has one, else in layer 8, from the
// first slot to the last; each deals a board of the run's queue. Their
// controls are built once the set in use is bound, from slot 1 up.
#include "fields/boardkind.h"
#include "fields/kinds.h"
#include "fields/fieldhost.h"
#include "layout/layoutdoc.h"

#include "fields/core/dealing.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "render/card_grid.h"
#include "render/object_owner.h"
#include "render/pictures.h"

#include <algorithm>
#include <random>

namespace {

// The free-space picture the grid uses: the model's, when it is found; none
// otherwise (the centre square then takes the default picture).
QString UsedFree(const LAYOUTDOC& layout, int n)
{
    const QString free = layout.FREEPICTURE(n);
    if (BoxSpecIsBlank(free) || BoxPictureFile(free).isEmpty())
        return QString();
    return free;
}

// The preview's sample board: five usable items of each column of the set
// in use, in an order of the slot's own (the same on every paint, and
// without touching the program's random sequence, which the print run's
// shuffles use), and the free-space picture in the centre.
BOARDARRAY SampleBoard(const CARDOWNER& set, const QString& free, int slot, const QList<int>& places)
{
    BOARDARRAY board(BOARDSQUARES);
    if (places.size() == BOARDSQUARES) {
        // The board the grid's control dealt, so that the preview shows the
        // squares the grid shows in the other modes.
        for (int b = 0; b < BOARDSQUARES; ++b) {
            const QList<SETITEM> column = set.ACOL(b / 5 + 1);
            const int p = places.at(b);
            if (p >= 0 && p < column.size())
                board[b] = column.at(p);
        }
        SetFreeCentre(board, free);
        return board;
    }
    std::mt19937 order(quint32(slot) * 2654435761u);
    for (int c = 1; c <= 5; ++c) {
        QList<SETITEM> column = set.ACOL(c);
        std::shuffle(column.begin(), column.end(), order);
        int placed = 0;
        for (int k = 0; k < column.size() && k < 15 && placed < 5; ++k) {
            if (column[k].ISUSABLE())
                board[5 * (c - 1) + placed++] = column[k];
        }
    }
    SetFreeCentre(board, free);
    return board;
}

// The card as the form prints it, into the box the form gives it.
void PlayPrintedCard(DC& dc, const CANVASBOX& b, int ntopy, const CARDOWNER& set, const BOARDARRAY& items)
{
    PlayCardGrid(dc, RECTFROMEDGES(b.X, ntopy - b.Y - b.H + 1, b.X + b.W, ntopy - b.Y), QSize(b.W, b.H), set, items);
}

void PaintPreview(const PAINTJOB& job)
{
    const QString free = UsedFree(job.LAYOUT, job.SLOTNO);
    BOARDARRAY board = SampleBoard(job.LAYOUT, free, job.SLOTNO, job.ENTRY().SAMPLE);
    // The free centre as a printed board has it (its picture and its box).
    board[FREESQUARE - 1] = DealtBoardItems(BOARD{}, job.LAYOUT, free).at(FREESQUARE - 1);
    DC& dc = job.SURFACE;
    const int saved = dc.SaveDC();
    SelectFormMapping(dc);
    PlayPrintedCard(dc, job.BOX(), job.NTOPY(), job.LAYOUT, board);
    dc.RestoreDC(saved);
}

// Every printed card grid deals one board of the queue, in the order the
// form paints them.
void PaintPrinted(const PAINTJOB& job, PAINTRUN& run)
{
    std::optional<BOARD> board;
    if (!run.NEXTBOARD(board))
        return;
    const BOARDARRAY items = DealtBoardItems(board, run.SET(), UsedFree(job.LAYOUT, job.SLOTNO));
    PlayPrintedCard(job.SURFACE, job.BOX(), job.NTOPY(), run.SET(), items);
}

class BOARDKIND : public FIELDKIND {
public:
    QChar LETTER() const override { return QLatin1Char('B'); }
    QString NAME() const override { return QStringLiteral("card grid"); }
    QString LOADEDTEXT(const OBJECTSPEC&, const QString& stored) const override { return TrimBlanks(stored); }
    void PREPARE(LAYOUTSLOTS::ENTRY& e) const override { e.FILE = UsedFreePicture(e.TEXT); }
    // The header font is the grid's own override, which nothing sets.
    QString SAVEDTEXT(const LAYOUTSLOTS::ENTRY& e) const override
    {
        return BoardSlotText(SavedFreePicture(e.FILE), QString());
    }
    bool KEPTASSTORED(const OBJECTSPEC& spec) const override { return CardGridSizeAbsurd(spec); }
    QString DESCRIPTORFAULT(const OBJECTSPEC& spec) const override
    {
        if (!CardGridSizeAbsurd(spec))
            return {};
        return QStringLiteral("the card grid's size %1 x %2 is beyond any sheet (at most %3 x %3); the card grid is "
                              "not shown; kept as stored")
            .arg(spec.WIDTH())
            .arg(spec.HEIGHT())
            .arg(MAXCARDGRIDSIDE);
    }
    QStringList PICTUREFILES(const OBJECTSPEC&, const QString& text) const override
    {
        const QString file = TrimBlanks(BoardFreePicture(text));
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    BUILDORDER BUILDPASS() const override { return {2, false, false, true}; }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT&, bool background, LAYERUSE use) const override
    {
        if (use == LAYERUSE::UNDERLAY)
            return std::nullopt;
        return LAYERPLACE{background ? 2 : 8, 0, false};
    }
    bool DEALSBOARD(const OBJECTSPEC&) const override { return true; }
    void PAINT(const PAINTJOB& job) const override
    {
        if (CardGridSizeAbsurd(job.SPEC()))
            return;
        if (job.PURPOSE == PAINTPURPOSE::PREVIEW)
            PaintPreview(job);
        else if (job.PURPOSE == PAINTPURPOSE::PRINT && job.RUN)
            PaintPrinted(job, *job.RUN);
    }
};

class BOARDCONTROL : public KINDCONTROL {
public:
    QChar LETTER() const override { return QLatin1Char('B'); }
    KINDMENUS MENUS() const override { return {CANVASMENU::BMENU, CANVASMENU::NONE}; }
    void SYNC(const WINDOW* control, LAYOUTSLOTS::ENTRY& e, const CARDOWNER& set) const override
    {
        // The free-space picture the grid took (found, or kept by name), and
        // the sample board it dealt, which the preview shows.
        e.FILE = BoardFreePicture(TEXTOF(control, e.TEXT));
        if (const auto* grid = dynamic_cast<const BCONTROL*>(control))
            e.SAMPLE = SampleBoardPlaces(grid->ASET, set);
    }
    bool OWNS(const WINDOW* c) const override { return dynamic_cast<const BCONTROL*>(c) != nullptr; }
    WINDOW* BUILD(FIELDHOST& host, const OBJECTSPEC& spec, int slot) const override
    {
        // A grid of a damaged size is kept as stored and not shown.
        if (spec.ISBLANK() || spec.KIND() != QLatin1Char('B') || CardGridSizeAbsurd(spec))
            return nullptr;
        auto* c = new BCONTROL(host.HOSTWINDOW(), 5000 + slot, SpecOrigin(spec), SpecSize(spec));
        c->DISABLE();
        return c;
    }
    void PUTTEXT(WINDOW* control, const OBJECTSPEC&, const QString& text) const override
    {
        auto* c = dynamic_cast<BCONTROL*>(control);
        if (!c)
            return;
        // Line 2 (the header FONTSPEC) stays in the slot for its readers: the
        // squares and headers take their set's text specs.
        c->SETFREE(BoardFreePicture(text));
    }
    QString TEXTOF(const WINDOW* control, const QString& held) const override
    {
        auto* c = dynamic_cast<const BCONTROL*>(control);
        if (!c)
            return held;
        // A free-space picture the control could not find keeps its name.
        // The header font is the control's own override, which nothing sets:
        // a save writes it empty.
        const QString free = TrimBlanks(c->CFREE).isEmpty() ? BoardFreePicture(held) : TrimBlanks(c->CFREE);
        return BoardSlotText(free, c->CHFNT);
    }
};

} // namespace

BOARDARRAY DealtBoardItems(const std::optional<BOARD>& board, const CARDOWNER& set,
                           const QString& cfree)
{
    if (!board)
        return BOARDARRAY(BOARDSQUARES);
    std::array<QList<SETITEM>, 5> columns;
    for (int c = 0; c < 5; ++c)
        columns[size_t(c)] = set.ACOL(c + 1);
    SETITEM free;
    free.TEXTSPEC = QString(72, QLatin1Char(' '));
    free.IMAGESPEC = FreePrintImageSpec();
    const QString own = DataFolder() + QStringLiteral("assets/") + cfree.trimmed();
    // The delivered free-space picture stands in only for an own picture
    // that is not there: one that cannot be looked at stays the picture
    // asked for, drawn as none on the screen and in print alike and told
    // as render/pictures.h says (never silently another picture).
    free.IMAGEFILE = !cfree.trimmed().isEmpty() && !PictureFileThere(own).isNo()
                         ? own
                         : DataFolder() + QStringLiteral("assets/freespot.bmp");
    // The queue was checked against the set; a value beyond its column
    // still never indexes past it: that square stays blank.
    return DealBoardItems(*board, columns, free, SETITEM{});
}

QList<int> SampleBoardPlaces(const BOARDARRAY& board, const CARDOWNER& set)
{
    QList<int> places;
    if (board.size() != BOARDSQUARES)
        return places;
    std::array<QList<SETITEM>, 5> columns;
    for (int c = 0; c < 5; ++c)
        columns[size_t(c)] = set.ACOL(c + 1);
    for (int b = 0; b < BOARDSQUARES; ++b)
        places << (b == FREESQUARE - 1 ? -1 : int(columns[size_t(b / BOARDROWCOUNT)].indexOf(board.at(b))));
    return places;
}

FIELDKINDENTRY BoardKindEntry()
{
    static const BOARDKIND kind;
    static const BOARDCONTROL control;
    return {kind, &control};
}
