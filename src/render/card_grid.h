// The card grid control BCONTROL and the card metafile.
//
// A card metafile is one card grid recorded against the display: a frame of
// 326 x 392 display pixels, one logical unit per pixel, y upwards (logical y
// 390 at the top edge), a black 2-unit grid of 5 columns x 6 rows of 65-unit
// cells with the column headers in the top row, all pictures first, then all
// texts, each square and header drawn by the box renderer at 1/2 x 13/15.
//
// The control deals a sample board from its owner's set when it is created,
// keeps the screen metafile of it (HEMF, recorded once when it is first
// needed) to paint its own window, and records a new metafile for any board
// it is asked for: whoever asks owns the result (a shared handle that is
// freed with its last copy).
#pragma once

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"
#include "render/box_renderer.h"
#include "render/object_owner.h"

#include "tables/boardshape.h"

#include <QList>
#include <QSize>
#include <QString>

// The set items of one card (BOARDSQUARES of them), column by column, each
// column from the bottom square up; item FREESQUARE is the free centre.
using BOARDARRAY = QList<SETITEM>;

constexpr int CARDFRAMEWIDTH = 326;
constexpr int CARDFRAMEHEIGHT = 392;
constexpr int CARDCELL = 65;

// Image specs of the free centre square: on screen and on printed forms.
QString FreeImageSpec();        // 51 blanks + "00004000040014000140 "
QString FreePrintImageSpec();   // 51 blanks + "00004000040014200142 "
// Makes the board's centre square the free space: no text, the free-space
// picture `file` in its screen image spec.
void SetFreeCentre(BOARDARRAY& board, const QString& file);

// Cells: p = 6 i + j + 1 for column index i (0-4) and row index j (0-5); the
// corner of a cell, and the board item it shows (0 for the headers p = 6,
// 12, ..., 30).
QPoint CardCellCorner(int p);
int CardCellItem(int p);

// Draws a card in the card's own logical units (y up, logical y 390 at the
// top) on a surface whose mapping the caller has set: the grid, then the
// pictures, then the texts. RecordCardMetafile records exactly this.
void DrawCardGrid(DC& dc, const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                  const QList<SETITEM>& headerPictures);

// Records a card metafile: board (25 items; missing items draw nothing),
// header texts (the text specs and texts of headerTexts), header pictures (the
// image specs and files of headerPictures), the mapping isotropic for the
// screen form, anisotropic for the print form; controlSize sets the window
// and viewport extents (1:1 whatever it is; an empty size counts as the frame).
HMETAFILE RecordCardMetafile(const BOARDARRAY& board, const QList<SETITEM>& headerTexts,
                             const QList<SETITEM>& headerPictures, bool screen,
                             QSize controlSize = QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));

// The card metafile of a board for a card grid of gridSize (the window and
// viewport extents, 1:1): the screen form or the print form, the column
// headers' texts and pictures from the set in use. The card grid control
// records its print form with it; the print run's painter records every
// dealt board with it from the layout's data alone.
HMETAFILE CardGridMetafile(QSize gridSize, const CARDOWNER& set, const BOARDARRAY& board, bool screen = false);

// Draws the print form of a board's card onto dc, its frame mapped onto dest
// (anisotropic): what playing CardGridMetafile(gridSize, set, board) into
// dest draws, without recording the card. The parts every card draws alike
// (the frame, the header row, the texts and pictures of the set's items in
// their cells) are recorded once and played in turn; for each board only
// its squares are looked up.
bool PlayCardGrid(DC& dc, const QRect& dest, QSize gridSize, const CARDOWNER& set, const BOARDARRAY& board);

// The card grid control.
class BCONTROL : public CUSTOMCONTROL {
public:
    // owner: the layout window (its CARDOWNER interface is used when it has
    // one; without one the set is empty). Deals the sample board for the
    // tick count (DEALSAMPLE) and records it.
    BCONTROL(WINDOW* owner, int id, QPoint origin, QSize size, int style = 0);
    ~BCONTROL() override;

    // Reseeds the process-wide random generator from the tick count and the
    // control's id (CardGridSeed), so that the grids of one window made in
    // the same tick each deal a board of their own, and deals the sample
    // board into ASET.
    void DEALSAMPLE(quint32 ticks);

    QString CFNT;             // square-font override (SETFONT)
    QString CHFNT;            // header-font override (SETHFONT)
    QString CALIGN;           // not used
    double NSFACT = 0;        // never set
    int NSIZ = 0;             // set to 1 by every rendering
    QList<SETITEM> AHD;       // header items whose texts the card shows
    BOARDARRAY ASET;          // the sample board
    QString CFREE;            // free-space picture, empty until SETFREE succeeds
    HMETAFILE HEMF;           // screen metafile of ASET; none until SCREENMETA records it

    // Deals a board from the owner's set (and sets AHD).
    BOARDARRAY GETBOARD();
    // HEMF, recorded first when it is none (its board, free-space picture or
    // fonts changed since, or nothing has asked for it yet); none once the
    // control is destroyed. The control paints it.
    const HMETAFILE& SCREENMETA();
    // New metafiles of a board: screen and print form.
    HMETAFILE GETMETA(const BOARDARRAY& board) const;
    HMETAFILE GETMETAP(const BOARDARRAY& board) const;
    // Shuffles in place as _SHAKEARRAY; an empty array is returned unchanged.
    QList<SETITEM>& SHAKE(QList<SETITEM>& a) const;
    // Makes file the free-space picture when it exists as given or by its bare
    // name in "assets\"; HEMF is recorded again when next asked for.
    // Otherwise changes nothing.
    void SETFREE(const QString& file);
    void SETFONT(const QString& spec, const QString& second = QString());
    void SETHFONT(const QString& spec, const QString& second = QString());
    // The box renderer's card-grid members: text and picture of one square or
    // header at the card scale, origin the cell's corner on a y-up surface.
    // The font argument is accepted and not read (the text spec's font is used).
    static void SHOWTEXTM(const QString& spec, const QString& text, QPoint origin, DC* surface,
                          const QString& font = QString());
    static void SHOWIMAGEM(const QString& spec, const QString& file, QPoint origin, DC* surface);
    static QStringList BLOCKLOADBOX(const QString& spec, const QString& text) { return ::BLOCKLOADBOX(spec, text); }
    void REDRAW();
    void DESTROY() override;
    void EXPOSE(DC& dc) override;
    void DRAW();

private:
    CARDOWNER* owner() const;
    DC* hdc_ = nullptr;
    bool destroyed_ = false;
};

// The card grid's reseed: the tick count in milliseconds modulo ten million,
// plus ten million times the control's id, so that no two grids of one window
// (ids 5001 to 5042) seed alike, whatever their ticks.
double CardGridSeed(quint32 ticks, int id = 0);
