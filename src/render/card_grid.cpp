#include "render/card_grid.h"

#include "platform/files/files.h"
#include "platform/sys/sys.h"
#include "render/fonts.h"
#include "render/helpers.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

QString FreeImageSpec()
{
    return QString(51, QLatin1Char(' ')) + QStringLiteral("00004000040014000140 ");
}

QString FreePrintImageSpec()
{
    return QString(51, QLatin1Char(' ')) + QStringLiteral("00004000040014200142 ");
}

QPoint CardCellCorner(int p)
{
    const int i = (p - 1) / 6, j = (p - 1) % 6;
    return QPoint(CARDCELL * i, CARDCELL * j);
}

int CardCellItem(int p)
{
    return p % 6 == 0 ? 0 : p - p / 6;
}

double CardGridSeed(quint32 ticks, int id)
{
    return double(ticks % 10000000u) + 10000000.0 * double(id);
}

namespace {

const PEN GRIDPEN{PS_SOLID, 2, RGBCOLOR(0, 0, 0)};
const BRUSH GRIDBRUSH{BS_SOLID, RGBCOLOR(255, 255, 255)};

// The frame and the lines between the cells, with the grid's pen and brush
// selected.
void DrawCardFrame(DC& dc)
{
    dc.Rectangle(1, 391, 326, 0);
    for (int k = 1; k <= 5; ++k) {
        dc.MoveTo(1, CARDCELL * k + 1);
        dc.LineTo(325, CARDCELL * k + 1);
    }
    for (int k = 1; k <= 4; ++k) {
        dc.MoveTo(CARDCELL * k, 1);
        dc.LineTo(CARDCELL * k, 391);
    }
}

// The card's mapping on a recording: one unit a pixel of the frame, y up,
// logical y 390 at the top, the window and viewport extents the control's.
void SelectCardMapping(DC& dc, bool screen, QSize controlSize)
{
    const int w = controlSize.width() > 0 ? controlSize.width() : CARDFRAMEWIDTH;
    const int h = controlSize.height() > 0 ? controlSize.height() : CARDFRAMEHEIGHT;
    dc.SetBkMode(TRANSPARENT);
    dc.SetMapMode(screen ? MM_ISOTROPIC : MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 390);
    dc.SetWindowExt(w, -h);
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(w, h);
}

// A text drawn in one cell of a card, recorded in the card's mapping.
struct CELLTEXT {
    METAFILE drawing;
    std::optional<COLORREF> colour;   // the text colour drawing it leaves selected
};

struct CELLKEY {
    int cell = 0;
    QString spec;
    QString text;
    bool operator==(const CELLKEY&) const = default;
};

size_t qHash(const CELLKEY& k, size_t seed = 0)
{
    return qHashMulti(seed, k.cell, k.spec, k.text);
}

// What the cards of one mapping and size draw alike, recorded once and put
// into each card: the frame, and each text in each cell it is drawn in (a
// set's texts land in a few cells each, so a print run records each of them
// once; the headers' land in the same cell on every card). Pictures are
// drawn for every card, so that a picture file changed on disk shows on the
// next card.
class CARDPARTS {
public:
    CARDPARTS(bool screen, QSize size) : screen_(screen), size_(size)
    {
        Record(frame_, DrawCardFrame);
    }
    bool Fits(bool screen, QSize size) const { return screen == screen_ && size == size_; }
    const METAFILE& Frame() const { return frame_; }

    const CELLTEXT& Text(int p, const SETITEM& item)
    {
        CELLKEY key{p, item.TEXTSPEC, item.TEXT};
        if (const auto it = texts_.constFind(key); it != texts_.constEnd())
            return *it;
        if (texts_.size() >= 4096)
            texts_.clear();   // far more than a few sets hold
        CELLTEXT text;
        Record(text.drawing, [&](DC& dc) {
            // A colour no text draws in tells whether drawing it selected one.
            const COLORREF none = 0xFFFFFFFFu;
            dc.SetTextColor(none);
            BCONTROL::SHOWTEXTM(item.TEXTSPEC, item.TEXT, CardCellCorner(p), &dc);
            if (dc.GetTextColor() != none)
                text.colour = dc.GetTextColor();
        });
        return *texts_.insert(std::move(key), std::move(text));
    }

private:
    // Records in the card's mapping, with the grid's pen and brush, as the
    // card draws.
    void Record(METAFILE& into, const std::function<void(DC&)>& draw) const
    {
        DC dc(&into, QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));
        SelectCardMapping(dc, screen_, size_);
        dc.SelectPen(GRIDPEN);
        dc.SelectBrush(GRIDBRUSH);
        draw(dc);
        dc.End();
    }

    bool screen_;
    QSize size_;
    METAFILE frame_;
    QHash<CELLKEY, CELLTEXT> texts_;
};

CARDPARTS& CardParts(bool screen, QSize controlSize)
{
    // The parts of a few mappings and sizes (painting runs on one thread).
    static std::vector<std::unique_ptr<CARDPARTS>> kept;
    for (const auto& parts : kept)
        if (parts->Fits(screen, controlSize))
            return *parts;
    if (kept.size() >= 8)
        kept.erase(kept.begin());
    kept.push_back(std::make_unique<CARDPARTS>(screen, controlSize));
    return *kept.back();
}

// The card on dc: the frame, then the pictures of every cell, then the texts
// of every cell, in cell order; with parts, its frame and texts are put in
// from the recorded parts (dc records in the card's mapping).
void DrawCard(DC& dc, const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
              const QList<SETITEM>& headerPictures, CARDPARTS* parts)
{
    const PEN oldPen = dc.SelectPen(GRIDPEN);
    const BRUSH oldBrush = dc.SelectBrush(GRIDBRUSH);
    if (parts) {
        dc.AppendRecording(parts->Frame());
        dc.MoveTo(CARDCELL * 4, 391);   // where drawing the frame leaves it
    } else {
        DrawCardFrame(dc);
    }

    const SETITEM none;
    for (int pass = 0; pass < 2; ++pass) {
        for (int p = 1; p <= 30; ++p) {
            const QPoint corner = CardCellCorner(p);
            const int b = CardCellItem(p);
            const SETITEM* item = &none;
            if (b == 0) {
                const int c = p / 6 - 1;
                const QList<SETITEM>& headers = pass == 0 ? headerPictures : headerTexts;
                if (c < headers.size())
                    item = &headers[c];
            } else if (b - 1 < board.size()) {
                item = &board[b - 1];
            }
            if (pass == 0) {
                BCONTROL::SHOWIMAGEM(item->IMAGESPEC, item->IMAGEFILE, corner, &dc);
            } else if (parts) {
                const CELLTEXT& text = parts->Text(p, *item);
                dc.AppendRecording(text.drawing);
                if (text.colour)
                    dc.SetTextColor(*text.colour);
            } else {
                BCONTROL::SHOWTEXTM(item->TEXTSPEC, item->TEXT, corner, &dc);
            }
        }
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

}  // namespace

void DrawCardGrid(DC& dc, const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                  const QList<SETITEM>& headerPictures)
{
    DrawCard(dc, board, headerTexts, headerPictures, nullptr);
}

HMETAFILE RecordCardMetafile(const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                             const QList<SETITEM>& headerPictures, bool screen, QSize controlSize)
{
    CARDPARTS& parts = CardParts(screen, controlSize);
    auto mf = std::make_shared<METAFILE>();
    {
        DC dc(mf.get(), QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));
        SelectCardMapping(dc, screen, controlSize);
        DrawCard(dc, board, headerTexts, headerPictures, &parts);
        dc.End();
    }
    return mf;
}

// ---------------------------------------------------------------------------
// BCONTROL

BCONTROL::BCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : CUSTOMCONTROL(owner, id, QStringLiteral("BCONTROL%1").arg(id), origin, size, style)
{
    AHD = QList<SETITEM>(5);
    DEALSAMPLE(TickCount());
    HEMF = GETMETA(ASET);
}

void BCONTROL::DEALSAMPLE(quint32 ticks)
{
    RandSeed(CardGridSeed(ticks, CONTROLID()));
    ASET = GETBOARD();
}

BCONTROL::~BCONTROL() = default;

CARDOWNER* BCONTROL::owner() const
{
    return dynamic_cast<CARDOWNER*>(OWNER());
}

QList<SETITEM>& BCONTROL::SHAKE(QList<SETITEM>& a) const
{
    return _SHAKEARRAY(a);
}

BOARDARRAY BCONTROL::GETBOARD()
{
    CARDOWNER* set = owner();
    AHD = set ? set->AHEAD() : QList<SETITEM>();
    BOARDARRAY board(BOARDSQUARES);
    if (set) {
        for (int c = 1; c <= 5; ++c) {
            QList<SETITEM> column = set->ACOL(c);
            SHAKE(column);
            int placed = 0;
            for (int k = 0; k < column.size() && k < 15 && placed < 5; ++k) {
                if (column[k].ISUSABLE())
                    board[5 * (c - 1) + placed++] = column[k];
            }
        }
        if (set->LGROUPSET())
            _SHAKEARRAYLONG(board);
    }
    SetFreeCentre(board, CFREE);
    return board;
}

void SetFreeCentre(BOARDARRAY& board, const QString& file)
{
    if (board.size() < FREESQUARE)
        return;
    SETITEM& free = board[FREESQUARE - 1];
    free.TEXTSPEC = QString(72, QLatin1Char(' '));
    free.TEXT.clear();
    free.IMAGESPEC = FreeImageSpec();
    free.IMAGEFILE = file;
}

HMETAFILE BCONTROL::GETMETA(const BOARDARRAY& board) const
{
    const_cast<BCONTROL*>(this)->NSIZ = 1;
    CARDOWNER* set = owner();
    return RecordCardMetafile(board, AHD, set ? set->AHEAD() : QList<SETITEM>(), true, SIZE());
}

HMETAFILE BCONTROL::GETMETAP(const BOARDARRAY& board) const
{
    const_cast<BCONTROL*>(this)->NSIZ = 1;
    if (CARDOWNER* set = owner())
        return CardGridMetafile(SIZE(), *set, board);
    return RecordCardMetafile(board, AHD, QList<SETITEM>(), false, SIZE());
}

HMETAFILE CardGridMetafile(QSize gridSize, const CARDOWNER& set, const BOARDARRAY& board, bool screen)
{
    const QList<SETITEM> headers = set.AHEAD();
    return RecordCardMetafile(board, headers, headers, screen, gridSize);
}

void BCONTROL::SETFREE(const QString& file)
{
    QString chosen;
    if (BoxSpecIsBlank(file))
        return;
    const QString found = BoxPictureFile(file);
    if (found.isEmpty())
        return;
    chosen = found == file ? file : BareFileName(file);
    CFREE = chosen;
    if (ASET.size() >= FREESQUARE) {
        ASET[FREESQUARE - 1].IMAGESPEC = FreeImageSpec();
        ASET[FREESQUARE - 1].IMAGEFILE = CFREE;
    }
    HEMF = GETMETA(ASET);
    REDRAW();
}

namespace {
// 72 points, weight 700, Times New Roman, black.
QString DefaultGridFont()
{
    return QStringLiteral("!  7270000Times New Roman") + QString(17, QLatin1Char(' ')) +
           QStringLiteral("000000000");
}

QString WithFont(const QString& textSpec, const QString& font)
{
    return font.left(51).leftJustified(51, QLatin1Char(' ')) + textSpec.mid(51);
}
}  // namespace

void BCONTROL::SETFONT(const QString& spec, const QString& second)
{
    (void)second;
    CFNT = BoxSpecIsBlank(spec) ? DefaultGridFont() : spec;
    for (SETITEM& item : ASET)
        item.TEXTSPEC = WithFont(item.TEXTSPEC, CFNT);
    HEMF = GETMETA(ASET);
    REDRAW();
}

void BCONTROL::SETHFONT(const QString& spec, const QString& second)
{
    (void)second;
    CHFNT = BoxSpecIsBlank(spec) ? DefaultGridFont() : spec;
    for (SETITEM& item : AHD)
        item.TEXTSPEC = WithFont(item.TEXTSPEC, CHFNT);
    HEMF = GETMETA(ASET);
    REDRAW();
}

void BCONTROL::SHOWTEXTM(const QString& spec, const QString& text, QPoint origin, DC* surface, const QString& font)
{
    (void)font;
    BoxShowTextM(surface, spec, text, origin, CARDGRIDSCALE);
}

void BCONTROL::SHOWIMAGEM(const QString& spec, const QString& file, QPoint origin, DC* surface)
{
    BoxShowImageM(surface, spec, file, origin, CARDGRIDSCALE, 1);
}

void BCONTROL::REDRAW()
{
    INVALIDATE();
}

void BCONTROL::DESTROY()
{
    HEMF.reset();
    CUSTOMCONTROL::DESTROY();
}

void BCONTROL::EXPOSE(DC& dc)
{
    hdc_ = &dc;
    DRAW();
    hdc_ = nullptr;
}

void BCONTROL::DRAW()
{
    if (!hdc_)
        return;
    DC& dc = *hdc_;
    const QSize client = CANVASAREA().size();
    const int W = client.width(), H = client.height();
    dc.FillRect(QRect(0, 0, W, H), RGBCOLOR(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    SelectYUpMapping(dc, H);
    if (HEMF)
        dc.PlayMetafile(*HEMF, QRect(-1, H - 1, W - 1, -(H - 1)), false);
}
