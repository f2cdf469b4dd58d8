// Form composition.
#include "printing/formprint.h"

#include "fields/core/dealing.h"
#include "platform/files/files.h"
#include "platform/rich/rich.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "render/fonts.h"
#include "render/object_text_controls.h"
#include "render/picture_controls.h"
#include "render/pictures.h"
#include "render/rich_field.h"

namespace {

QChar specChar(const QString& spec, int column)
{
    return column <= spec.size() ? spec.at(column - 1) : QLatin1Char(' ');
}

QString pictureFile(WINDOW* control)
{
    if (auto* a = dynamic_cast<ACONTROL*>(control))
        return a->FILENAME().trimmed();
    if (auto* t = dynamic_cast<TCONTROL*>(control))
        return t->FILENAME().trimmed();
    return QString();
}

FORMBOX boxOf(const WINDOW* control)
{
    const QPoint o = control->ORIGIN();
    const QSize s = control->SIZE();
    return {o.x(), o.y(), s.width(), s.height()};
}

// The size a picture is drawn at: fitted into its box (column 73 "B"), else
// the box's.
QSize drawnSize(const LAYOUTSLOT& slot, const FORMBOX& box)
{
    if (specChar(slot.OBJECTSPEC, 73) == QLatin1Char('B'))
        return QSize(GETZOOMWIDTH(slot.CONTROL), GETZOOMHEIGHT(slot.CONTROL));
    return QSize(box.W, box.H);
}

// Pictures of layers U and O.
void drawPicture(const LAYOUTSLOT& slot, DC& dc, int ntopy)
{
    const QString file = pictureFile(slot.CONTROL);
    const FORMBOX box = boxOf(slot.CONTROL);
    const QSize drawn = drawnSize(slot, box);
    const int w = drawn.width(), h = drawn.height();
    const int degrees = FontSpecNumber(slot.OBJECTSPEC, 77, 3);
    dc.SetStretchBltMode(COLORONCOLOR);
    auto* a = dynamic_cast<ACONTROL*>(slot.CONTROL);
    if (specChar(slot.OBJECTSPEC, 74) == QLatin1Char('T') || !a) {
        const SURFACERECT r = FramePictureRect(box, ntopy, w, h);
        _STRETCHDIBT(&dc, r.X, r.Y, r.W, r.H, file, degrees);
        return;
    }
    const SURFACERECT r = PictureRect(box, ntopy, w, h);
    a->IMAGE().GDIUSE(false);
    a->IMAGE().DRAW(dc, r.X, r.Y, r.W, r.H);
    a->IMAGE().GDIUSE(true);
}

// The background (layer B): AND-blended over what lies beneath.
void drawBackground(const LAYOUTSLOT& slot, DC& dc, int ntopy)
{
    const FORMBOX box = boxOf(slot.CONTROL);
    const QSize drawn = drawnSize(slot, box);
    const SURFACERECT r = BackgroundRect(box, ntopy, drawn.width(), drawn.height());
    dc.SetStretchBltMode(COLORONCOLOR);
    _STRETCHDIBA(&dc, r.X, r.Y, r.W, r.H, pictureFile(slot.CONTROL), FontSpecNumber(slot.OBJECTSPEC, 77, 3));
}

}  // namespace

QList<FORMSLOT> FormSlots(const LAYOUTOWNER& layout)
{
    QList<FORMSLOT> out;
    for (const LAYOUTSLOT& slot : layout.ALAYOUT()) {
        FORMSLOT s;
        WINDOW* c = slot.CONTROL;
        if (dynamic_cast<TCONTROL*>(c) || dynamic_cast<ACONTROL*>(c)) {
            s.KIND = dynamic_cast<TCONTROL*>(c) ? FORMOBJECT::FRAMEPICTURE : FORMOBJECT::PICTURE;
            s.LAYER = specChar(slot.OBJECTSPEC, 72);
            const QString file = pictureFile(c);
            s.FILEEXISTS = !file.isEmpty() && FileExists(file);
        } else if (dynamic_cast<DECONTROL*>(c)) {
            s.KIND = FORMOBJECT::ROTATABLETEXT;
        } else if (dynamic_cast<TNCONTROL*>(c)) {
            s.KIND = FORMOBJECT::NUMBER;
        } else if (dynamic_cast<MULTIRICH*>(c)) {
            s.KIND = FORMOBJECT::RICHTEXT;
        } else if (dynamic_cast<BCONTROL*>(c)) {
            s.KIND = FORMOBJECT::CARDGRID;
        }
        out.append(s);
    }
    return out;
}

HMETAFILE ComposeForm(PRINTSOURCE& source, int serial)
{
    PRINTRUNSTATE& run = source.PRINTSTATE();
    if (run.CANCELLED)
        return nullptr;
    auto form = std::make_shared<METAFILE>();
    {
        DC dc(form.get(), QSize(source.NENDX(), source.NTOPY()));
        if (!dc.IsValid())
            return nullptr;
        PEN pen;
        pen.STYLE = PS_SOLID;
        pen.WIDTH = 2;
        pen.COLOR = RGBCOLOR(0, 0, 0);
        dc.SelectPen(pen);
        DrawForm(source, dc, serial);
        dc.End();
    }
    // A board that could not be dealt spoils the form: it is not printed.
    if (!run.ERROR.isEmpty())
        return nullptr;
    return form;
}

void DrawForm(PRINTSOURCE& source, DC& dc, int serial)
{
    const QList<LAYOUTSLOT> layout = source.ALAYOUT();
    const int ntopy = source.NTOPY();
    for (const FORMSTEP& step : FormSteps(FormSlots(source))) {
        const LAYOUTSLOT& slot = layout.at(step.SLOT - 1);
        switch (step.KIND) {
        case FORMOBJECT::PICTURE:
        case FORMOBJECT::FRAMEPICTURE:
            if (step.LAYER == 3)
                drawBackground(slot, dc, ntopy);
            else
                drawPicture(slot, dc, ntopy);
            break;
        case FORMOBJECT::CARDGRID:
            PrintCardGrid(source, dynamic_cast<BCONTROL*>(slot.CONTROL), dc);
            break;
        case FORMOBJECT::ROTATABLETEXT:
            source.METADESC(dynamic_cast<DECONTROL*>(slot.CONTROL), step.SLOT, dc);
            break;
        case FORMOBJECT::NUMBER:
            source.METANUMBER(dynamic_cast<TNCONTROL*>(slot.CONTROL), step.SLOT, dc, serial);
            break;
        case FORMOBJECT::RICHTEXT:
            PrintRichField(dynamic_cast<MULTIRICH*>(slot.CONTROL), dc, ntopy);
            break;
        case FORMOBJECT::NONE:
            break;
        }
    }
}

BOARDARRAY DealtBoardItems(const std::optional<BOARD>& board, const CARDOWNER& set, const QString& cfree)
{
    if (!board)
        return BOARDARRAY(BOARDITEMS);
    std::array<QList<SETITEM>, 5> columns;
    for (int c = 0; c < 5; ++c)
        columns[size_t(c)] = set.ACOL(c + 1);
    SETITEM free;
    free.TEXTSPEC = QString(72, QLatin1Char(' '));
    free.IMAGESPEC = FreePrintImageSpec();
    const QString own = DataFolder() + QStringLiteral("assets/") + cfree.trimmed();
    free.IMAGEFILE = !cfree.trimmed().isEmpty() && FileExists(own)
                         ? own
                         : DataFolder() + QStringLiteral("assets/freespot.bmp");
    // The queue was checked against the set; a value beyond its column
    // still never indexes past it: that square stays blank.
    return DealBoardItems(*board, columns, free, SETITEM{});
}

void PrintCardGrid(PRINTSOURCE& source, BCONTROL* grid, DC& dc)
{
    if (!grid)
        return;
    PRINTRUNSTATE& run = source.PRINTSTATE();
    if (run.CANCELLED)
        return;                          // no board is dealt after Cancel
    COLUMNCOUNTS counts{};
    for (int c = 0; c < 5; ++c)
        counts[size_t(c)] = int(source.ACOL(c + 1).size());
    std::optional<BOARD> board;
    if (run.OBSERV.ISOPEN() && !run.OBSERV.ATEND()) {
        QString error;
        board = run.OBSERV.DEAL(counts, source.LGROUPSET(), &error);
        if (!board) {
            run.ERROR = error.isEmpty() ? QStringLiteral("A board could not be dealt from boards.dbf.") : error;
            run.CANCELLED = true;
            return;
        }
    }
    const FORMBOX box = boxOf(grid);
    const int ntopy = source.NTOPY();
    HMETAFILE card = grid->GETMETAP(DealtBoardItems(board, source, grid->CFREE));
    if (card)
        dc.PlayMetafile(*card, box.X, ntopy - box.Y - box.H + 1, box.X + box.W, ntopy - box.Y);
}

bool PrintRichField(RICHEDIT* field, DC& dc, int ntopy)
{
    if (!field)
        return false;
    const int length = field->TEXTLENGTH();
    if (length == 0)
        return false;
    const FORMBOX box = boxOf(field);
    const bool coloured = field->HASBACKGROUND();
    if (coloured) {
        field->TRANSPARENTSTYLE(true);
        const TWIPRECT f = RichFillRect(box, ntopy);
        dc.FillRect(RECTFROMEDGES(f.LEFT, f.TOP, f.RIGHT, f.BOTTOM), field->BACKGROUNDCOLOR());
    }
    const TWIPRECT t = RichTextRect(box, ntopy, dc.LogPixelsX(), dc.LogPixelsY());
    const QRect text = RECTFROMEDGES(t.LEFT, t.TOP, t.RIGHT, t.BOTTOM);
    const int fits = field->FORMATRANGE(dc, text, 0, -1, false);
    const int end = std::min(length + 2, fits);
    int p = 0;
    while (p < end) {
        const int q = p;
        p = field->FORMATRANGE(dc, text, p, -1, true);
        if (p <= q)
            p = end;
    }
    if (coloured)
        field->TRANSPARENTSTYLE(false);
    return true;
}
