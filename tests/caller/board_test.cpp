// The called-items board: headers always, items once called, the picture
// controls of the set's cells.
#include "fixture.h"

#include <QColor>
#include <QImage>

#include <array>
#include <map>

TEST_F(CallerTest, TheBoardShowsTheHeadersAndEveryCalledItem)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->CSETN, "Numbers (default)");
    ASSERT_EQ(board->ABOXS.size(), SETBOXCOUNT);
    // Column B is the top strip, O the bottom one, all inside the canvas.
    EXPECT_EQ(board->ABOXS[0].Y + GRIDCELL, board->CANVASAREA().height());
    EXPECT_GE(board->ABOXS[SETBOXCOUNT - 1].Y, 0);
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        EXPECT_EQ(board->_SHOWIT(BoxColumn(k), BoxPosition(k)), IsHeaderBox(k)) << k;
    const int rec = ShakeAndPick(w, 9);
    const SESSIONRECORD picked = ReadSessionRecord(rec);
    const int cell = BoxNumber(picked.COL, picked.ROW);
    EXPECT_TRUE(board->_SHOWIT(picked.COL, picked.ROW));
    EXPECT_TRUE(board->_SHOWIT(3, 1));
    int shown = 0;
    for (int k = 1; k <= SETBOXCOUNT; ++k)
        if (!IsHeaderBox(k) && board->_SHOWIT(BoxColumn(k), BoxPosition(k))) {
            ++shown;
            EXPECT_EQ(k, cell);
        }
    EXPECT_EQ(shown, 1);
    const QSet<int> called = CalledBoxes();
    EXPECT_EQ(called, QSet<int>({picked.COL * 100 + picked.ROW}));
}

TEST_F(CallerTest, TheBoardLoadsItsOwnSetOnlyAndRemakesItsPictures)
{
    // Column 2 of "Birds" has no record: it stays empty, it never keeps the
    // default set's column. "Birds of prey" stored before it is not taken.
    auto prey = SetRecords("Birds of prey");
    auto birds = SetRecords("Birds", {}, {{"IHD", FullBoxImageSpec()}, {"ITH", "eagle.bmp"}});
    birds.erase(birds.begin() + 1);
    MakeSets({SetRecords("Numbers (default)"), prey, birds});
    BINGOCALLER* w = Open("Birds");
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    EXPECT_TRUE(board->ACOLS[1][0].TEXT.isEmpty());
    EXPECT_EQ(board->ACOLS[0][0].IMAGEFILE, "eagle.bmp");
    EXPECT_EQ(Session().size(), 60u);
    ACONTROL* first = board->AIHANS[0].GET();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->CONTROLID(), 4101);
    EXPECT_EQ(first->TOOLTIPTEXT(), "Image - eagle.bmp");
    EXPECT_EQ(QRect(first->ORIGIN(), first->SIZE()),
              QRect(board->ABOXS[0].X + 1, board->ABOXS[0].Y + 1, 54, 55));
    const int before = int(board->CONTROLS().size());
    board->LOADFORM();
    EXPECT_EQ(int(board->CONTROLS().size()), before);
    EXPECT_EQ(board->AIHANS[0].GET()->CONTROLID(), 4101);
}

// The capture helper of the test support (support/window.h, whose widget
// part the caller's tests do not see): the window as it is drawn now.
QImage CaptureWindow(const WINDOW* w);

namespace {

// The colour of the texts of column c in the painted board's test set.
const QRgb kColumnInk[5] = {qRgb(230, 0, 0), qRgb(0, 170, 0), qRgb(0, 0, 230), qRgb(200, 0, 200), qRgb(0, 160, 160)};

// A BOXSPEC with its FONTSPEC's colour (columns 43-51) set.
QString Coloured(QString spec, QRgb c)
{
    return spec.replace(42, 9, QString::asprintf("%03d%03d%03d", qRed(c), qGreen(c), qBlue(c)));
}

// The column whose ink a pixel is (strongly coloured, nearest in hue), 0 for
// none: white, black, grey, the fills and the soft edges of glyphs.
int InkColumn(QRgb p)
{
    const QColor c(p);
    if (c.hsvSaturation() < 160 || c.value() < 120)
        return 0;
    int best = 0, bestDistance = 360;
    for (int col = 1; col <= 5; ++col) {
        const int d = std::abs(QColor(kColumnInk[col - 1]).hsvHue() - c.hsvHue());
        const int distance = std::min(d, 360 - d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = col;
        }
    }
    return bestDistance <= 20 ? best : 0;
}

} // namespace

TEST_F(CallerTest, ThePaintedBoardHasColumnBOnTopAndEachCalledItemUnderItsHeader)
{
    // Headers and items of each column in the column's own colour, large
    // enough to be seen at the board's scale.
    auto set = SetRecords("Numbers (default)");
    for (int c = 1; c <= 5; ++c) {
        const QString spec = Coloured(HeaderTextSpec(), kColumnInk[c - 1]);
        set[size_t(c - 1)]["THD"] = spec;
        for (int i = 1; i <= 15; ++i)
            set[size_t(c - 1)]["TO" + QString::number(i)] = spec;
    }
    MakeSets({set});
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    QSet<int> picked;
    for (int n = 0; n < 5; ++n) {
        const SESSIONRECORD r = ReadSessionRecord(ShakeAndPick(w, 3 + 7 * n));
        picked.insert(BoxNumber(r.COL, r.ROW));
    }
    ASSERT_EQ(picked.size(), 5);
    const QImage shot = CaptureWindow(board).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shot.isNull());
    const int h = board->CANVASAREA().height();
    ASSERT_EQ(shot.height(), h);
    // Ink of each column inside each cell (the cell's y-down rectangle on
    // the capture); ink outside every cell is a fault too.
    std::map<int, std::array<int, 6>> inkPerCell;
    int strayInk = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const int col = InkColumn(shot.pixel(x, y));
            if (!col)
                continue;
            const int cell = SetGridHit(board->ABOXS, x, h - 1 - y);
            if (cell == 0)
                ++strayInk;
            else
                ++inkPerCell[cell][size_t(col)];
        }
    EXPECT_EQ(strayInk, 0);
    for (int k = 1; k <= SETBOXCOUNT; ++k) {
        SCOPED_TRACE(k);
        const auto ink = inkPerCell[k];
        const int own = ink[size_t(BoxColumn(k))];
        const int all = ink[1] + ink[2] + ink[3] + ink[4] + ink[5];
        if (IsHeaderBox(k) || picked.contains(k)) {
            // The letter or item of this column, whole in its cell.
            EXPECT_GT(own, 40);
            EXPECT_EQ(all, own);
        } else {
            EXPECT_EQ(all, 0);
        }
    }
    // Strip by strip from the top of the capture: B, I, N, G, O.
    for (int c = 1; c <= 5; ++c) {
        const GRIDRECT& header = board->ABOXS[BoxNumber(c, 1) - 1];
        EXPECT_EQ(h - header.Y - GRIDCELL, (c - 1) * GRIDSTEP) << c;
    }
}

TEST_F(CallerTest, APictureOfTheBoardAppearsOnlyOnceItsItemIsCalled)
{
    // A picture set: every item a picture without a text, the headers a
    // text and a picture.
    auto set = SetRecords("Pictures");
    for (auto& column : set) {
        column["IHD"] = FullBoxImageSpec();
        column["ITH"] = "header.bmp";
        for (int i = 1; i <= 15; ++i) {
            column["TT" + QString::number(i)] = "";
            column["IM" + QString::number(i)] = FullBoxImageSpec();
            column["IT" + QString::number(i)] = "item" + QString::number(i) + ".bmp";
        }
    }
    MakeSets({SetRecords("Numbers (default)"), set});
    BINGOCALLER* w = Open("Pictures");
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    auto visiblePictures = [&] {
        QSet<int> out;
        for (int k = 1; k <= SETBOXCOUNT; ++k) {
            ACONTROL* picture = board->AIHANS[size_t(k - 1)].GET();
            EXPECT_NE(picture, nullptr) << k;
            if (picture && picture->ISVISIBLE())
                out.insert(k);
        }
        return out;
    };
    const QSet<int> headers{1, 17, 33, 49, 65};
    // Loaded, before and after the first paint: no item, only headers.
    EXPECT_TRUE(headers.contains(visiblePictures()));
    CaptureWindow(board);
    EXPECT_EQ(visiblePictures(), headers);
    const SESSIONRECORD picked = ReadSessionRecord(ShakeAndPick(w, 4));
    CaptureWindow(board);
    EXPECT_EQ(visiblePictures(), headers + QSet<int>{BoxNumber(picked.COL, picked.ROW)});
}
