// The card grid control and the card metafile: cells, dealing, the free
// centre square, SETFREE, the metafile of one board of "Numbers (default)"
// against its reference image, and the control painting in a real window.
#include "fixture.h"

#include "support/window.h"
#include "platform/sys/sys.h"
#include "render/card_grid.h"
#include "render/fonts.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QWidget>

#include <set>

using namespace objtest;

namespace {

// A board dealt in column order: items 1-5 of every column, the free centre.
BOARDARRAY OrderedNumbersBoard(const QString& freePicture, const QString& freeSpec = FreeImageSpec())
{
    BOARDARRAY board;
    for (int c = 1; c <= 5; ++c) {
        const QList<SETITEM> col = NumbersColumn(c);
        for (int r = 0; r < 5; ++r)
            board << col[r];
    }
    board[12] = SETITEM{QString(72, QLatin1Char(' ')), QString(), freeSpec, freePicture, 0, 0};
    return board;
}

QImage PlayCard(const HMETAFILE& mf, QSize size = QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT))
{
    return Draw(size, [&](DC& dc) { dc.PlayMetafile(*mf, QRect(QPoint(0, 0), size), false); });
}

bool IsGold(QRgb c) { return qRed(c) > 180 && qGreen(c) > 120 && qBlue(c) < 100; }
bool IsBlue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100; }

}  // namespace

TEST(CardMetafile, CellsAndTheirItems)
{
    struct Case { int p; QPoint corner; int item; } cases[] = {
        {1, {0, 0}, 1}, {5, {0, 260}, 5}, {6, {0, 325}, 0}, {13, {130, 0}, 11},
        {15, {130, 130}, 13}, {25, {260, 0}, 21}, {29, {260, 260}, 25}, {30, {260, 325}, 0},
        {12, {65, 325}, 0}, {18, {130, 325}, 0}, {24, {195, 325}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardCellCorner(c.p), c.corner) << c.p;
        EXPECT_EQ(CardCellItem(c.p), c.item) << c.p;
    }
    EXPECT_EQ(FreeImageSpec(), QString(51, QLatin1Char(' ')) + "00004000040014000140 ");
    EXPECT_EQ(FreePrintImageSpec(), QString(51, QLatin1Char(' ')) + "00004000040014200142 ");
    EXPECT_EQ(CardGridSeed(4294967295u), 4967295.0);
    EXPECT_EQ(CardGridSeed(12345), 12345.0);
    EXPECT_EQ(CardGridSeed(12345, 5002), 50020012345.0);
}

TEST(CardMetafile, NumbersDefaultBoardMatchesReference)
{
    TempData data;
    const HMETAFILE mf = RecordCardMetafile(OrderedNumbersBoard(QStringLiteral("freespot.bmp")), NumbersHeaders(),
                                            NumbersHeaders(), true);
    ASSERT_TRUE(mf);
    EXPECT_EQ(mf->Frame(), QSize(326, 392));
    const QImage card = PlayCard(mf);
    EXPECT_TRUE(MatchesReference(card, QStringLiteral("card_numbers")));

    // The free centre picture: 59 x 59, upper-left corner (132, 191) of the
    // card, i.e. 390 - 191 = 199 rows below the top of the frame.
    const QRect gold = BoxOf(card, IsGold);
    ASSERT_FALSE(gold.isEmpty());
    EXPECT_TRUE(QRect(132, 199, 59, 59).contains(gold)) << gold.x() << "," << gold.y() << " " << gold.width()
                                                        << "x" << gold.height();
    // Headers are blue, in the top row only.
    const QRect blue = BoxOf(card, IsBlue);
    ASSERT_FALSE(blue.isEmpty());
    EXPECT_GE(blue.top(), 390 - 391);
    EXPECT_LE(blue.bottom(), 390 - 325);
    // Grid lines: the column line at x = 65 and the row line at y = 66 (device 324).
    EXPECT_TRUE(IsDark(card.pixel(65, 100)));
    EXPECT_TRUE(IsDark(card.pixel(100, 390 - 66)));
    EXPECT_FALSE(IsDark(card.pixel(100, 390 - 100)));
}

TEST(CardMetafile, PicturesFirstThenTexts)
{
    TempData data;
    WritePicture(data.Path("assets/black.bmp"), 10, 10, [](int, int) { return qRgb(0, 0, 0); });
    // Every square's picture covers the whole square; a text over it in red
    // stays visible because texts are drawn after all pictures.
    BOARDARRAY board(BOARDSQUARES);
    for (int i = 0; i < BOARDSQUARES; ++i) {
        board[i].IMAGESPEC = MakeImageSpec(0, 0, 150, 150);
        board[i].IMAGEFILE = QStringLiteral("black.bmp");
    }
    board[0].TEXTSPEC = MakeBoxSpec(MakeFontSpec(40, 700, QLatin1Char('0'), QLatin1Char('0'), QStringLiteral("Arial"),
                                                 255, 0, 0),
                                    0, 0, 150, 150, QLatin1Char('C'));
    board[0].TEXT = QStringLiteral("X");
    board[1].TEXTSPEC = board[0].TEXTSPEC;
    board[1].TEXT = QStringLiteral("Y");
    const QImage card = PlayCard(RecordCardMetafile(board, {}, {}, false));
    auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80; };
    const QRect r = BoxOf(card, red);
    ASSERT_FALSE(r.isEmpty());
    // Both texts (bottom two squares of column B) are visible over the pictures.
    EXPECT_LT(r.left(), 65);
    EXPECT_GT(r.bottom(), 390 - 65);
    EXPECT_LT(r.top(), 390 - 65 - 10);
}

TEST(CardMetafile, EmptyBoardRendersGridOnly)
{
    const QImage card = PlayCard(RecordCardMetafile(BOARDARRAY(BOARDSQUARES), {}, {}, true));
    const QImage none = PlayCard(RecordCardMetafile(BOARDARRAY(), {}, {}, false));
    EXPECT_EQ(card, none);
    int dark = 0;
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x)
            dark += IsDark(card.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(dark, 3000);    // the frame and 9 lines, 2 units wide
    EXPECT_LT(dark, 9000);
}

namespace {

// A card recorded whole, every part drawn for it, in the mapping the card
// metafile uses.
HMETAFILE RecordWholeCard(const BOARDARRAY& board, const QList<SETITEM>& headers, bool screen, QSize size)
{
    auto mf = std::make_shared<METAFILE>();
    DC dc(mf.get(), QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetMapMode(screen ? MM_ISOTROPIC : MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 390);
    dc.SetWindowExt(size.width(), -size.height());
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(size.width(), size.height());
    DrawCardGrid(dc, board, headers, headers);
    dc.End();
    return mf;
}

}  // namespace

// The frame and each text and picture in each cell are recorded once for a
// mapping and size and put into every card: every card comes out as the card
// drawn whole, for the screen and the print form, at any control size,
// recorded or (the print form) played from its parts without a recording of
// its own, and texts that change (other headers, other colours) show on the
// next card.
TEST(CardMetafile, CardsPutTogetherFromKeptPartsAreTheCardsDrawnWhole)
{
    TempData data;
    WritePicture(data.Path("assets/black.bmp"), 10, 10, [](int, int) { return qRgb(0, 0, 0); });
    QList<SETITEM> others = NumbersHeaders();
    for (SETITEM& h : others) {
        h.TEXT = h.TEXT + QStringLiteral("!");
        h.TEXTSPEC.replace(42, 9, QStringLiteral("  0128  0"));   // green
    }
    // A header that draws a picture and no text, over which the next
    // square's text must keep its own colour.
    others[2].TEXTSPEC = QString(72, QLatin1Char(' '));
    others[2].IMAGESPEC = MakeImageSpec(10, 10, 100, 100);
    others[2].IMAGEFILE = QStringLiteral("black.bmp");
    struct Case {
        QList<SETITEM> headers;
        bool screen;
        QSize size;
    } cases[] = {
        {NumbersHeaders(), false, QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT)},
        {NumbersHeaders(), true, QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT)},
        {NumbersHeaders(), false, QSize(288, 528)},
        {others, false, QSize(288, 528)},
        {NumbersHeaders(), false, QSize(288, 528)},
        {{}, false, QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT)},
    };
    const BOARDARRAY board = OrderedNumbersBoard(QStringLiteral("freespot.bmp"), FreePrintImageSpec());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", " << c.size.width() << " x "
                                        << c.size.height() << ", " << c.headers.size() << " headers");
        const HMETAFILE whole = RecordWholeCard(board, c.headers, c.screen, c.size);
        // Three times the frame, so that a difference of a third of a unit
        // shows.
        const QSize big(3 * CARDFRAMEWIDTH, 3 * CARDFRAMEHEIGHT);
        for (int again = 0; again < 2; ++again) {
            const HMETAFILE card = RecordCardMetafile(board, c.headers, c.headers, c.screen, c.size);
            EXPECT_EQ(card->Count(), whole->Count());
            EXPECT_EQ(PlayCard(card, big), PlayCard(whole, big));
            if (c.screen)
                continue;
            // The print form played from its parts, unrecorded: the same
            // operations as the card drawn whole, and the same picture.
            TestOwner set;
            set.headers = c.headers;
            auto played = std::make_shared<METAFILE>();
            {
                DC dc(played.get(), QSize(CARDFRAMEWIDTH, CARDFRAMEHEIGHT));
                EXPECT_TRUE(PlayCardGrid(dc, QRect(0, 0, CARDFRAMEWIDTH, CARDFRAMEHEIGHT), c.size, set, board));
            }
            EXPECT_EQ(played->Count(), whole->Count());
            EXPECT_EQ(PlayCard(played, big), PlayCard(whole, big));
            const QImage direct =
                Draw(big, [&](DC& dc) { PlayCardGrid(dc, QRect(QPoint(0, 0), big), c.size, set, board); });
            EXPECT_EQ(direct, PlayCard(whole, big));
        }
    }
}

namespace {

// A board of "Numbers (default)" dealt in column order from the given row of
// every column on, with the free centre of a printed form.
BOARDARRAY NumbersBoardFrom(int row)
{
    BOARDARRAY board;
    for (int c = 1; c <= 5; ++c) {
        const QList<SETITEM> col = NumbersColumn(c);
        for (int r = 0; r < 5; ++r)
            board << col[(row + r) % col.size()];
    }
    board[FREESQUARE - 1] = SETITEM{QString(72, QLatin1Char(' ')), QString(), FreePrintImageSpec(),
                                    QStringLiteral("freespot.bmp"), 0, 0};
    return board;
}

// A page of cards as a print run draws one: each card played into a form
// recording at its place, the form then played onto the page (the picture of
// the page, or a PDF file of it twice, on two pages).
struct CARDPAGE {
    QSize page;
    QList<QRect> places;
    QList<BOARDARRAY> boards;
};

// How the cards of a page are put onto its form.
enum class CARDSFROM { PARTS, CARDMETAFILE, WHOLE };

METAFILE CardPageForm(const CARDPAGE& p, const CARDOWNER& set, QSize grid, CARDSFROM from)
{
    METAFILE form;
    DC dc(&form, p.page);
    for (qsizetype k = 0; k < p.places.size(); ++k) {
        if (from == CARDSFROM::PARTS)
            PlayCardGrid(dc, p.places[k], grid, set, p.boards[k]);
        else if (from == CARDSFROM::CARDMETAFILE)
            dc.PlayMetafile(*CardGridMetafile(grid, set, p.boards[k]), p.places[k]);
        else
            dc.PlayMetafile(*RecordWholeCard(p.boards[k], set.AHEAD(), false, grid), p.places[k]);
    }
    dc.End();
    return form;
}

QByteArray CardPagePdf(const CARDPAGE& p, const CARDOWNER& set, QSize grid, CARDSFROM from)
{
    const METAFILE form = CardPageForm(p, set, grid, from);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QSizeF(11, 8.5), QPageSize::Inch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("cards"));
        DC dc(static_cast<QPaintDevice*>(&writer));
        dc.PlayMetafile(form, QRect(0, 0, 3 * p.page.width(), 3 * p.page.height()));
        dc.NewPage();
        dc.PlayMetafile(form, QRect(0, 0, 3 * p.page.width(), 3 * p.page.height()));
    }
    // The one thing two writings of a page differ in: the time.
    return QString::fromLatin1(out.data())
        .replace(QRegularExpression(QStringLiteral("/CreationDate \\(D:[0-9]+Z?\\)")), QString())
        .toLatin1();
}

}  // namespace

// Cards played from their kept parts onto a page print as their recorded card
// metafiles do, byte for byte in a PDF, and each card on a page shows its own
// board's numbers.
TEST(CardMetafile, CardsPrintedFromTheirPartsAreTheirCardMetafiles)
{
    TempData data;
    TestOwner set;
    set.UseNumbers();
    const QSize grid(288, 528);
    const CARDPAGE page{QSize(1056, 816),
                        {QRect(48, 150, 288, 527), QRect(384, 150, 288, 527), QRect(720, 150, 288, 527)},
                        {NumbersBoardFrom(0), NumbersBoardFrom(5), NumbersBoardFrom(0)}};
    const QByteArray pdf = CardPagePdf(page, set, grid, CARDSFROM::PARTS);
    EXPECT_EQ(pdf, CardPagePdf(page, set, grid, CARDSFROM::CARDMETAFILE));
    EXPECT_EQ(pdf, CardPagePdf(page, set, grid, CARDSFROM::WHOLE));
    // The boards the other way round print another page.
    CARDPAGE swapped = page;
    std::swap(swapped.boards[0], swapped.boards[1]);
    EXPECT_NE(pdf, CardPagePdf(swapped, set, grid, CARDSFROM::PARTS));

    auto picture = [&](CARDSFROM from) {
        return Draw(page.page, [&](DC& dc) {
            dc.PlayMetafile(CardPageForm(page, set, grid, from), QRect(QPoint(0, 0), page.page));
        });
    };
    const QImage drawn = picture(CARDSFROM::PARTS);
    EXPECT_EQ(drawn, picture(CARDSFROM::CARDMETAFILE));
    // Each card is its own board's card drawn whole at its place, and not
    // the other board's.
    for (qsizetype k = 0; k < page.places.size(); ++k) {
        const QRect r = page.places[k];
        auto alone = [&](const BOARDARRAY& board) {
            const HMETAFILE whole = RecordWholeCard(board, set.headers, false, grid);
            return Draw(page.page, [&](DC& dc) { dc.PlayMetafile(*whole, r); }).copy(r);
        };
        const BOARDARRAY& other = page.boards[k == 1 ? 0 : 1];
        EXPECT_EQ(drawn.copy(r), alone(page.boards[k])) << "card " << k + 1;
        EXPECT_NE(drawn.copy(r), alone(other)) << "card " << k + 1;
    }
}

class CardGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.UseNumbers();
        owner.SHOW();
    }
    TempData data;
    TestOwner owner;
};

TEST_F(CardGridTest, DealsFiveUsableItemsPerColumnAndTheFreeCentre)
{
    auto* grid = new BCONTROL(&owner, 5001, QPoint(10, 10), QSize(163, 196));
    ASSERT_EQ(grid->ASET.size(), 25);
    EXPECT_EQ(grid->AHD, owner.headers);
    std::set<QString> seen;
    for (int b = 1; b <= 25; ++b) {
        const SETITEM& it = grid->ASET[b - 1];
        if (b == FREESQUARE) {
            EXPECT_EQ(it.TEXTSPEC, QString(72, QLatin1Char(' ')));
            EXPECT_TRUE(it.TEXT.isEmpty());
            EXPECT_EQ(it.IMAGESPEC, FreeImageSpec());
            EXPECT_TRUE(it.IMAGEFILE.isEmpty());   // no free-space picture before SETFREE
            continue;
        }
        EXPECT_EQ(it.COLUMN, (b - 1) / 5 + 1) << b;
        seen.insert(it.TEXT);
    }
    EXPECT_EQ(seen.size(), 24u);
    ASSERT_TRUE(grid->SCREENMETA());
    // The owner's arrays are dealt from copies.
    EXPECT_EQ(owner.columns[0], NumbersColumn(1));
}

// Grids made in the same tick (a layout's grids are built one after another)
// each show a board of their own.
TEST_F(CardGridTest, GridsMadeInOneTickDealBoardsOfTheirOwn)
{
    QList<BCONTROL*> grids;
    for (int slot = 1; slot <= 4; ++slot)
        grids << new BCONTROL(&owner, 5000 + slot, QPoint(10, 10), QSize(163, 196));
    for (const quint32 tick : {0u, 1u, 4711u, 9999999u, 4294967295u}) {
        QList<BOARDARRAY> boards;
        for (BCONTROL* g : grids) {
            g->DEALSAMPLE(tick);
            boards << g->ASET;
        }
        for (int a = 0; a < boards.size(); ++a)
            for (int b = a + 1; b < boards.size(); ++b)
                EXPECT_NE(boards[a], boards[b]) << "slots " << a + 1 << " and " << b + 1 << ", tick " << tick;
        // The same tick deals a grid the same board again.
        grids[0]->DEALSAMPLE(tick);
        EXPECT_EQ(grids[0]->ASET, boards[0]);
    }
}

TEST_F(CardGridTest, ShortAndUnusableColumns)
{
    QList<SETITEM> n;
    n << SETITEM{} << TextItem(mkdata::itemTextSpec(), QStringLiteral("31"), 3, 1);
    SETITEM pictureOnly;
    pictureOnly.IMAGESPEC = MakeImageSpec(4, 4, 136, 139);
    pictureOnly.IMAGEFILE = QStringLiteral("freespot.bmp");
    pictureOnly.COLUMN = 3;
    SETITEM specWithoutFile = pictureOnly;
    specWithoutFile.IMAGEFILE = QStringLiteral("  ");
    n << pictureOnly << specWithoutFile << TextItem(mkdata::itemTextSpec(), QStringLiteral(" \r\n"), 3, 5);
    n << TextItem(mkdata::itemTextSpec(), QStringLiteral("33"), 3, 6);
    owner.columns[2] = n;   // three usable items
    owner.columns[4].clear();
    auto* grid = new BCONTROL(&owner, 5002, QPoint(10, 10), QSize(163, 196));
    QStringList dealt;
    for (int b = 11; b <= 12; ++b) {
        EXPECT_TRUE(grid->ASET[b - 1].ISUSABLE()) << b;
        dealt << grid->ASET[b - 1].TEXT + grid->ASET[b - 1].IMAGEFILE;
    }
    EXPECT_EQ(grid->ASET[12].IMAGESPEC, FreeImageSpec());   // the free centre takes the third
    EXPECT_EQ(grid->ASET[13], SETITEM{});
    EXPECT_EQ(grid->ASET[14], SETITEM{});
    for (const QString& d : dealt)
        EXPECT_TRUE(d == "31" || d == "33" || d == "freespot.bmp") << d.toStdString();
    for (int b = 21; b <= 25; ++b)
        EXPECT_EQ(grid->ASET[b - 1], SETITEM{}) << b;
}

TEST_F(CardGridTest, SameSeedSameBoardAndGroupSetShuffles)
{
    auto* grid = new BCONTROL(&owner, 5003, QPoint(10, 10), QSize(163, 196));
    RandSeed(4711);
    const BOARDARRAY a = grid->GETBOARD();
    RandSeed(4711);
    EXPECT_EQ(grid->GETBOARD(), a);
    owner.groupSet = true;
    RandSeed(4711);
    const BOARDARRAY g = grid->GETBOARD();
    EXPECT_NE(g, a);
    // Still the same 25 items, only in other squares (the free centre is set
    // again after the shuffle).
    EXPECT_EQ(g[12].IMAGESPEC, FreeImageSpec());
    QStringList ta, tg;
    for (const SETITEM& s : a)
        ta << s.TEXT;
    for (const SETITEM& s : g)
        tg << s.TEXT;
    ta.sort();
    tg.sort();
    EXPECT_NE(ta, tg);   // the shuffled free square took an item's place
}

TEST_F(CardGridTest, SetFreeFindsThePictureOrChangesNothing)
{
    auto* grid = new BCONTROL(&owner, 5006, QPoint(10, 10), QSize(163, 196));
    const HMETAFILE first = grid->SCREENMETA();
    std::weak_ptr<const METAFILE> firstRef = first;

    grid->SETFREE(QString());
    grid->SETFREE(QStringLiteral("nowhere.bmp"));
    EXPECT_TRUE(grid->CFREE.isEmpty());
    EXPECT_EQ(grid->SCREENMETA(), first);

    grid->SETFREE(data.Freespot());   // full path kept
    EXPECT_EQ(grid->CFREE, data.Freespot());
    EXPECT_EQ(grid->ASET[12].IMAGEFILE, data.Freespot());
    EXPECT_NE(grid->SCREENMETA(), first);

    grid->SETFREE(QStringLiteral("C:\\old\\FreeSpot.bmp"));   // only in assets: bare name
    EXPECT_EQ(grid->CFREE, QStringLiteral("FreeSpot.bmp"));
    EXPECT_EQ(grid->ASET[12].IMAGESPEC, FreeImageSpec());
    const QImage card = PlayCard(grid->SCREENMETA());
    EXPECT_FALSE(BoxOf(card, IsGold).isEmpty());
}

// A grid made as a layout's loading makes it (built, then given its
// free-space picture) records its screen card once, when it is first
// painted, with the picture it was given; painting again records nothing.
TEST_F(CardGridTest, AGridRecordsItsScreenCardOnceAtItsFirstPaint)
{
    auto* grid = new BCONTROL(&owner, 5010, QPoint(20, 20), QSize(163, 196));
    grid->SETFREE(QStringLiteral("freespot.bmp"));
    EXPECT_FALSE(grid->HEMF);
    EXPECT_EQ(grid->NSIZ, 0);   // nothing rendered yet
    QWidget* w = WidgetOf(grid);
    ASSERT_NE(w, nullptr);
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const HMETAFILE shown = grid->HEMF;
    ASSERT_TRUE(shown);
    EXPECT_EQ(grid->NSIZ, 1);
    EXPECT_FALSE(BoxOf(shot, IsGold).isEmpty());   // the free-space picture it was given
    EXPECT_EQ(PlayCard(shown), PlayCard(grid->GETMETA(grid->ASET)));
    w->grab();
    EXPECT_EQ(grid->HEMF, shown);
    EXPECT_EQ(grid->SCREENMETA(), shown);
}

TEST_F(CardGridTest, ScreenAndPrintCopiesAreNewAndDrawAlike)
{
    auto* grid = new BCONTROL(&owner, 5007, QPoint(10, 10), QSize(326, 392));
    grid->SETFREE(QStringLiteral("freespot.bmp"));
    const HMETAFILE a = grid->GETMETA(grid->ASET);
    const HMETAFILE b = grid->GETMETAP(grid->ASET);
    EXPECT_NE(a, grid->SCREENMETA());
    EXPECT_NE(a, b);
    EXPECT_EQ(grid->NSIZ, 1);
    EXPECT_EQ(PlayCard(a), PlayCard(b));
    // A control of another size records the same card (one unit per pixel).
    grid->SIZE(QSize(163, 196));
    EXPECT_EQ(PlayCard(grid->GETMETAP(grid->ASET)), PlayCard(b));
}

// The print form of a board is made from the grid's size, the set and the
// board alone: it is the control's own print form, and its headers are the
// set's.
TEST_F(CardGridTest, ThePrintedCardNeedsNoControl)
{
    owner.UseNumbers();
    auto* grid = new BCONTROL(&owner, 5009, QPoint(10, 10), QSize(326, 392));
    const BOARDARRAY board = OrderedNumbersBoard(data.Freespot());
    const HMETAFILE made = CardGridMetafile(QSize(326, 392), owner, board);
    ASSERT_TRUE(made);
    EXPECT_EQ(PlayCard(made), PlayCard(grid->GETMETAP(board)));
    EXPECT_EQ(PlayCard(CardGridMetafile(QSize(326, 392), owner, board, true)), PlayCard(grid->GETMETA(board)));
    // Other headers (none): the header row changes, the squares do not.
    TestOwner bare;
    bare.columns = owner.columns;
    const QImage without = PlayCard(CardGridMetafile(QSize(326, 392), bare, board));
    EXPECT_NE(without, PlayCard(made));
    EXPECT_EQ(without.copy(0, 70, 326, 322), PlayCard(made).copy(0, 70, 326, 322));
}

TEST_F(CardGridTest, PaintsItsMetafileInARealWindow)
{
    auto* grid = new BCONTROL(&owner, 5008, QPoint(20, 20), QSize(163, 196));
    grid->SETFREE(QStringLiteral("freespot.bmp"));
    QWidget* w = WidgetOf(grid);
    ASSERT_NE(w, nullptr);
    const QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(163, 196));
    EXPECT_TRUE(MatchesReference(shot, QStringLiteral("card_control")));
    // The free picture, stretched to half size, sits near the card's centre.
    const QRect gold = BoxOf(shot, IsGold);
    ASSERT_FALSE(gold.isEmpty());
    EXPECT_NEAR(gold.center().x(), 81, 4);
    EXPECT_NEAR(gold.center().y(), 98 + 16, 6);

    // Resized, it keeps its metafile and stretches the card to the new size.
    HMETAFILE kept = grid->SCREENMETA();
    grid->SIZE(QSize(326, 392));
    const QImage big = CaptureWindow(grid);
    EXPECT_EQ(grid->SCREENMETA(), kept);
    ASSERT_EQ(big.size(), QSize(326, 392));
    const QRect bigGold = BoxOf(big, IsGold);
    EXPECT_NEAR(bigGold.width(), 2 * gold.width(), 4);

    // Rendering leaves no window or control behind in the owner.
    const int controls = int(owner.CONTROLS().size()), windows = int(owner.OWNEDWINDOWS().size());
    for (int i = 0; i < 3; ++i)
        grid->GETMETAP(grid->ASET);
    EXPECT_EQ(owner.CONTROLS().size(), controls);
    EXPECT_EQ(owner.OWNEDWINDOWS().size(), windows);

    std::weak_ptr<const METAFILE> held = grid->SCREENMETA();
    kept.reset();
    grid->DESTROY();
    EXPECT_FALSE(grid->HEMF);
    EXPECT_TRUE(held.expired());
}

TEST_F(CardGridTest, FontOverridesRewriteTheTextSpecs)
{
    auto* grid = new BCONTROL(&owner, 5009, QPoint(10, 10), QSize(163, 196));
    const QString gridDefault = QStringLiteral("!  7270000Times New Roman") + QString(17, QLatin1Char(' ')) +
                                QStringLiteral("000000000");
    grid->SETFONT(QString());
    EXPECT_EQ(grid->CFNT, gridDefault);
    EXPECT_EQ(grid->ASET[0].TEXTSPEC.left(51), gridDefault);
    EXPECT_EQ(grid->ASET[0].TEXTSPEC.mid(51), mkdata::itemTextSpec().mid(51));
    grid->SETHFONT(QStringLiteral("!  9700000Arial"));
    EXPECT_EQ(grid->AHD[0].TEXTSPEC.left(15), QStringLiteral("!  9700000Arial"));
    EXPECT_EQ(grid->AHD[0].TEXTSPEC.size(), 72);
    EXPECT_EQ(owner.headers[0].TEXTSPEC, mkdata::headerTextSpec());   // the owner's copy untouched
}
