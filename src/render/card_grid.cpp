#include "render/card_grid.h"

#include "platform/files/files.h"
#include "platform/sys/sys.h"
#include "render/fonts.h"
#include "render/helpers.h"
#include "render/pictures.h"

#include <QHash>

#include <array>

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

// A picture drawn in one cell of a card, recorded in the card's mapping; the
// picture is kept, so that its handle names it alone.
struct CELLPICTURE {
    METAFILE drawing;
    PICTURE picture;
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

struct PICTUREKEY {
    QRect place;
    const void* picture = nullptr;
    bool operator==(const PICTUREKEY&) const = default;
};

size_t qHash(const PICTUREKEY& k, size_t seed = 0)
{
    return qHashMulti(seed, k.place.x(), k.place.y(), k.place.width(), k.place.height(), quintptr(k.picture));
}

// What one item draws in one cell: the recording of its text, and where its
// picture goes (x, y, w, h as BoxImageRectM gives them; none when it draws no
// picture) from which file.
struct CELLDRAW {
    std::shared_ptr<const CELLTEXT> text;
    std::optional<QRect> place;
    QString file;
};

// An item in a cell by the strings it holds, their data and lengths: the
// items dealt from a set hold the set's own strings, so a print run finds
// each item of the set again without reading its texts. An entry keeps the
// item, so that the data of its strings stays theirs (and unchanged) while
// it is kept; strings that own no data are not named so.
struct ITEMID {
    int cell = 0;
    std::array<const void*, 4> data{};
    std::array<qsizetype, 4> size{};
    bool operator==(const ITEMID&) const = default;
};

size_t qHash(const ITEMID& k, size_t seed = 0)
{
    return qHashMulti(seed, k.cell, quintptr(k.data[0]), quintptr(k.data[1]), quintptr(k.data[2]),
                      quintptr(k.data[3]), k.size[0], k.size[1], k.size[2], k.size[3]);
}

std::optional<ITEMID> IdOf(int p, const SETITEM& item)
{
    ITEMID id;
    id.cell = p;
    const QString* strings[4] = {&item.TEXTSPEC, &item.TEXT, &item.IMAGESPEC, &item.IMAGEFILE};
    for (size_t k = 0; k < 4; ++k) {
        const QString& s = *strings[k];
        if (!s.isEmpty() && s.capacity() <= 0)
            return std::nullopt;   // not data of its own: a literal or raw data
        id.data[k] = s.constData();
        id.size[k] = s.size();
    }
    return id;
}

struct ITEMDRAW {
    SETITEM item;                      // kept: its strings' data names it
    std::shared_ptr<const CELLDRAW> draw;
};

// An item in a cell by what it holds.
struct CELLCONTENT {
    int cell = 0;
    QString textSpec, text, imageSpec, imageFile;
    bool operator==(const CELLCONTENT&) const = default;
};

size_t qHash(const CELLCONTENT& k, size_t seed = 0)
{
    return qHashMulti(seed, k.cell, k.textSpec, k.text, k.imageSpec, k.imageFile);
}

// What the cards of one mapping and size draw alike, recorded once and put
// into each card: the frame, each text in each cell it is drawn in and each
// picture at each place it is drawn (a set's texts land in a few cells each,
// so a print run records each of them once; the headers' land in the same
// cell on every card). A picture's file is looked up for every card, so that
// a picture file changed on disk shows on the next card (a print run looks
// each name up once).
class CARDPARTS {
public:
    CARDPARTS(bool screen, QSize size) : screen_(screen), size_(size)
    {
        Record(frame_, DrawCardFrame);
    }
    bool Fits(bool screen, QSize size) const { return screen == screen_ && size == size_; }

    // The parts of a card in the order the card draws them: the frame, then
    // the pictures of every cell, then the texts of every cell, in cell
    // order (empty parts left out). They stay valid until the next call.
    const std::vector<const METAFILE*>& Card(const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                                             const QList<SETITEM>& headerPictures)
    {
        Trim();
        const HEADROW& head = Head(headerTexts, headerPictures);
        const CELLDRAW* cells[30][2];   // picture, text
        for (int p = 1; p <= 30; ++p) {
            const int b = CardCellItem(p);
            if (b == 0) {
                const int c = p / 6 - 1;
                cells[p - 1][0] = head.picture[size_t(c)].get();
                cells[p - 1][1] = head.text[size_t(c)].get();
            } else {
                const CELLDRAW* d = Cell(p, b - 1 < board.size() ? board[b - 1] : none_);
                cells[p - 1][0] = cells[p - 1][1] = d;
            }
        }
        list_.clear();
        list_.push_back(&frame_);
        for (int p = 1; p <= 30; ++p)
            if (const METAFILE* picture = Picture(*cells[p - 1][0]))
                list_.push_back(picture);
        for (int p = 1; p <= 30; ++p)
            if (const METAFILE& text = cells[p - 1][1]->text->drawing; !text.IsEmpty())
                list_.push_back(&text);
        return list_;
    }

private:
    // The header row of the cards: the items of each header cell, the same
    // on every card of a run.
    struct HEADROW {
        QList<SETITEM> texts, pictures;
        std::array<std::shared_ptr<const CELLDRAW>, 5> text, picture;
    };

    const HEADROW& Head(const QList<SETITEM>& headerTexts, const QList<SETITEM>& headerPictures)
    {
        if (head_ && head_->texts == headerTexts && head_->pictures == headerPictures)
            return *head_;
        auto head = std::make_unique<HEADROW>();
        head->texts = headerTexts;
        head->pictures = headerPictures;
        for (int c = 0; c < 5; ++c) {
            const int p = 6 * (c + 1);
            head->text[size_t(c)] = Resolve(p, c < headerTexts.size() ? headerTexts[c] : none_);
            head->picture[size_t(c)] = Resolve(p, c < headerPictures.size() ? headerPictures[c] : none_);
        }
        head_ = std::move(head);
        return *head_;
    }

    // Within far more than the items of a few sets in their cells need;
    // between cards only.
    void Trim()
    {
        if (texts_.size() < 4096 && cells_.size() < 4096 && places_.size() < 4096 && pictures_.size() < 256)
            return;
        texts_.clear();
        cells_.clear();
        items_.clear();
        places_.clear();
        pictures_.clear();
        head_.reset();
    }

    // An item's parts in a cell: found by the item's strings when they were
    // met before, else by what the item holds. Only the first item met of
    // each content is named by its strings: an item made afresh for every
    // card (the free centre) is found by what it holds.
    const CELLDRAW* Cell(int p, const SETITEM& item)
    {
        const std::optional<ITEMID> id = IdOf(p, item);
        if (id) {
            if (const auto it = items_.constFind(*id); it != items_.constEnd())
                return it->draw.get();
        }
        CELLCONTENT content{p, item.TEXTSPEC, item.TEXT, item.IMAGESPEC, item.IMAGEFILE};
        if (const auto it = cells_.constFind(content); it != cells_.constEnd())
            return it->get();
        std::shared_ptr<const CELLDRAW> draw = Resolve(p, item);
        cells_.insert(std::move(content), draw);
        if (id)
            items_.insert(*id, ITEMDRAW{item, draw});
        return draw.get();
    }

    // An item's parts in a cell, found by what it holds.
    std::shared_ptr<const CELLDRAW> Resolve(int p, const SETITEM& item)
    {
        auto d = std::make_shared<CELLDRAW>();
        d->text = Text(p, item);
        d->place = Place(item.IMAGESPEC);
        if (d->place)
            d->place->translate(CardCellCorner(p));
        d->file = item.IMAGEFILE;
        return d;
    }

    std::optional<QRect> Place(const QString& spec)
    {
        if (const auto it = places_.constFind(spec); it != places_.constEnd())
            return *it;
        return *places_.insert(spec, BoxImageRectM(spec, QPoint(0, 0), CARDGRIDSCALE, 1));
    }

    std::shared_ptr<const CELLTEXT> Text(int p, const SETITEM& item)
    {
        CELLKEY key{p, item.TEXTSPEC, item.TEXT};
        if (const auto it = texts_.constFind(key); it != texts_.constEnd())
            return *it;
        auto text = std::make_shared<CELLTEXT>();
        Record(text->drawing, [&](DC& dc) {
            // A colour no text draws in tells whether drawing it selected one.
            const COLORREF none = 0xFFFFFFFFu;
            dc.SetTextColor(none);
            BCONTROL::SHOWTEXTM(item.TEXTSPEC, item.TEXT, CardCellCorner(p), &dc);
            if (dc.GetTextColor() != none)
                text->colour = dc.GetTextColor();
        });
        return *texts_.insert(std::move(key), std::move(text));
    }

    // The picture part of a cell as BCONTROL::SHOWIMAGEM draws it; none when
    // it draws nothing.
    const METAFILE* Picture(const CELLDRAW& cell)
    {
        if (!cell.place)
            return nullptr;
        const QString path = BoxPictureFile(cell.file);
        if (path.isEmpty())
            return nullptr;
        const PICTURE picture = LoadPicture32(path, 0);
        if (picture.IsNull())
            return nullptr;
        const PICTUREKEY key{*cell.place, picture.Handle()};
        if (const auto it = pictures_.constFind(key); it != pictures_.constEnd())
            return &(*it)->drawing;
        auto part = std::make_shared<CELLPICTURE>();
        part->picture = picture;
        const QRect r = *cell.place;
        Record(part->drawing, [&](DC& dc) {
            dc.SetStretchBltMode(COLORONCOLOR);
            dc.DrawPicture(r.x(), r.y(), r.width(), -r.height(), picture, ROP::COPY);
        });
        return &(*pictures_.insert(key, std::move(part)))->drawing;
    }

    // Records in the card's mapping, with the grid's pen and brush, as the
    // card draws; the part draws in the states of the parts before it.
    void Record(METAFILE& into, const std::function<void(DC&)>& draw) const
    {
        DC dc(&into, QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));
        SelectCardMapping(dc, screen_, size_);
        dc.SelectPen(GRIDPEN);
        dc.SelectBrush(GRIDBRUSH);
        draw(dc);
        dc.End();
        DC::ShareStates(into);
    }

    bool screen_;
    QSize size_;
    METAFILE frame_;
    const SETITEM none_;
    QHash<CELLKEY, std::shared_ptr<const CELLTEXT>> texts_;
    QHash<QString, std::optional<QRect>> places_;
    QHash<PICTUREKEY, std::shared_ptr<const CELLPICTURE>> pictures_;
    QHash<CELLCONTENT, std::shared_ptr<const CELLDRAW>> cells_;
    QHash<ITEMID, ITEMDRAW> items_;
    std::unique_ptr<HEADROW> head_;
    std::vector<const METAFILE*> list_;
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

// The card drawn whole on dc (recording in the card's mapping): the frame,
// then the pictures of every cell, then the texts of every cell, in cell
// order.
void DrawCardWhole(DC& dc, const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                   const QList<SETITEM>& headerPictures)
{
    const PEN oldPen = dc.SelectPen(GRIDPEN);
    const BRUSH oldBrush = dc.SelectBrush(GRIDBRUSH);
    DrawCardFrame(dc);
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
            if (pass == 0)
                BCONTROL::SHOWIMAGEM(item->IMAGESPEC, item->IMAGEFILE, corner, &dc);
            else
                BCONTROL::SHOWTEXTM(item->TEXTSPEC, item->TEXT, corner, &dc);
        }
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

}  // namespace

void DrawCardGrid(DC& dc, const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                  const QList<SETITEM>& headerPictures)
{
    DrawCardWhole(dc, board, headerTexts, headerPictures);
}

HMETAFILE RecordCardMetafile(const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                             const QList<SETITEM>& headerPictures, bool screen, QSize controlSize)
{
    const std::vector<const METAFILE*>& parts =
        CardParts(screen, controlSize).Card(board, headerTexts, headerPictures);
    auto mf = std::make_shared<METAFILE>();
    {
        DC dc(mf.get(), QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));
        SelectCardMapping(dc, screen, controlSize);
        for (const METAFILE* part : parts)
            dc.AppendRecording(*part);
        dc.End();
    }
    return mf;
}

bool PlayCardGrid(DC& dc, const QRect& dest, QSize gridSize, const CARDOWNER& set, const BOARDARRAY& board)
{
    const QList<SETITEM> headers = set.AHEAD();
    return dc.PlayMetafiles(CardParts(false, gridSize).Card(board, headers, headers), dest, false);
}

// ---------------------------------------------------------------------------
// BCONTROL

BCONTROL::BCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : CUSTOMCONTROL(owner, id, QStringLiteral("BCONTROL%1").arg(id), origin, size, style)
{
    AHD = QList<SETITEM>(5);
    DEALSAMPLE(TickCount());
    // The screen metafile waits for the first paint: the loading gives the
    // grid its free-space picture (SETFREE) before then.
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
    HEMF.reset();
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
    HEMF.reset();
    REDRAW();
}

void BCONTROL::SETHFONT(const QString& spec, const QString& second)
{
    (void)second;
    CHFNT = BoxSpecIsBlank(spec) ? DefaultGridFont() : spec;
    for (SETITEM& item : AHD)
        item.TEXTSPEC = WithFont(item.TEXTSPEC, CHFNT);
    HEMF.reset();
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

const HMETAFILE& BCONTROL::SCREENMETA()
{
    if (!HEMF && !destroyed_)
        HEMF = GETMETA(ASET);
    return HEMF;
}

void BCONTROL::DESTROY()
{
    HEMF.reset();
    destroyed_ = true;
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
    if (const HMETAFILE& card = SCREENMETA())
        dc.PlayMetafile(*card, QRect(-1, H - 1, W - 1, -(H - 1)), false);
}
