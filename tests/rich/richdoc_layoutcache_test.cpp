// A rich text drawn again and again (a print run draws a layout's title on
// every form) is laid out once and drawn from that layout, exactly as a
// fresh layout draws it; a change of the text, its formats, the rectangle's
// size or the surface's resolution lays it out anew.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"
#include "support/richhook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

QString Sample() { return QString::fromLatin1(ReadFileBytes(CorpusDir() + "/richedit_layout.rtf")); }

int Layouts() { return richhook::layouts.load(); }

// A white picture of the given resolution with the document drawn into it.
QImage Drawn(const RICHDOC& doc, QRect twips, int dpi = 96)
{
    QImage img = WhitePicture(QSize(400 * dpi / 96, 300 * dpi / 96), dpi);
    DC dc(&img);
    DrawAsAField(doc, dc, twips);
    dc.End();
    return img;
}

// A recording of the document drawn as a field, then played into a white
// picture of the recording's size.
HMETAFILE Recorded(const RICHDOC& doc, QRect twips)
{
    auto mf = std::make_shared<METAFILE>();
    DC rec(mf.get(), QSize(400, 300));
    DrawAsAField(doc, rec, twips);
    rec.End();
    return mf;
}
QImage Played(const METAFILE& mf)
{
    QImage img = WhitePicture(QSize(400, 300));
    DC dc(&img);
    dc.PlayMetafile(mf, QRect(0, 0, 400, 300));
    dc.End();
    return img;
}

bool HasInk(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

const QRect Box(150, 150, 5200, 3800);

class RichLayoutCacheTest : public RichOwnerTest {
protected:
    void SetUp() override
    {
        CountRichLayoutWork();
        RichOwnerTest::SetUp();
    }
};

} // namespace

TEST_F(RichLayoutCacheTest, ATextRecordedOnManyFormsIsLaidOutOnceAndDrawsAsAFreshLayout)
{
    RICHDOC doc;
    doc.VALUE(Sample());
    ASSERT_TRUE(doc.LASTREAD().ok);

    const int before = Layouts();
    std::vector<HMETAFILE> forms;
    for (int i = 0; i < 5; ++i)
        forms.push_back(Recorded(doc, Box));
    EXPECT_EQ(Layouts() - before, 1) << "five forms, one layout";

    // Playing the recordings (twice each) lays nothing out either, and every
    // form shows what a document laid out for the first time shows.
    RICHDOC fresh;
    fresh.VALUE(Sample());
    const QImage expected = Played(*Recorded(fresh, Box));
    ASSERT_TRUE(HasInk(expected));
    const int afterRecording = Layouts();
    for (const HMETAFILE& mf : forms) {
        EXPECT_EQ(Played(*mf), expected);
        EXPECT_EQ(Played(*mf), expected);
    }
    EXPECT_EQ(Layouts(), afterRecording);

    // Straight onto a picture: the kept layout draws the pixels of a new one.
    RICHDOC other;
    other.VALUE(Sample());
    const QImage first = Drawn(other, Box);
    const int kept = Layouts();
    EXPECT_EQ(Drawn(other, Box), first);
    EXPECT_EQ(Layouts(), kept);
}

// Each change lays the text out anew (one layout), and the drawing after it
// is what a fresh document in the changed state draws.
TEST_F(RichLayoutCacheTest, AChangedTextRectangleOrResolutionIsLaidOutAnew)
{
    struct CASE {
        const char* NAME;
        std::function<void(RICHDOC&)> CHANGE;   // applied to both documents
        QRect BOX;
        int DPI;
        int LAYOUTS;                            // new layouts the drawing makes
    };
    const CASE cases[] = {
        {"nothing changed", {}, Box, 96, 0},
        {"moved rectangle, same size", {}, Box.translated(300, 450), 96, 0},
        {"other text", [](RICHDOC& d) { d.VALUE(QStringLiteral("Second Chance Bingo")); }, Box, 96, 1},
        {"other alignment", [](RICHDOC& d) { d.SETALIGNMENT(PFA_RIGHT); }, Box, 96, 1},
        {"narrower rectangle", {}, QRect(150, 150, 2600, 3800), 96, 1},
        {"lower rectangle", {}, QRect(150, 150, 5200, 900), 96, 1},
        {"other resolution", {}, Box, 192, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.NAME);
        RICHDOC doc;
        doc.VALUE(Sample());
        (void)Drawn(doc, Box);   // laid out and kept
        if (c.CHANGE)
            c.CHANGE(doc);
        const int before = Layouts();
        const QImage after = Drawn(doc, c.BOX, c.DPI);
        EXPECT_EQ(Layouts() - before, c.LAYOUTS);

        RICHDOC fresh;
        fresh.VALUE(Sample());
        if (c.CHANGE)
            c.CHANGE(fresh);
        const QImage expected = Drawn(fresh, c.BOX, c.DPI);
        ASSERT_TRUE(HasInk(expected));
        EXPECT_EQ(after, expected);
        // Drawn again unchanged: no further layout.
        const int again = Layouts();
        EXPECT_EQ(Drawn(doc, c.BOX, c.DPI), expected);
        EXPECT_EQ(Layouts(), again);
    }
}

// Text typed into a control that shows the document is drawn: the layout
// kept before the typing is not used, though the text is as long as before.
TEST_F(RichLayoutCacheTest, TextTypedIntoAControlShowingTheDocumentIsDrawn)
{
    auto doc = std::make_shared<RICHDOC>();
    doc->VALUE(QStringLiteral("Bingo"));
    auto* r = new RICHEDIT(owner.get(), 4001, QPoint(10, 10), QSize(300, 200));
    r->SHOW();
    r->VIEWDOCUMENT(doc);
    const QImage before = Drawn(*doc, Box);
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    for (QChar ch : QStringLiteral("Lotto")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &press);
    }
    ASSERT_EQ(doc->TEXTVALUE(), QStringLiteral("Lotto"));
    const int layouts = Layouts();
    const QImage after = Drawn(*doc, Box);
    EXPECT_EQ(Layouts() - layouts, 1);
    EXPECT_NE(after, before);
    // As the control draws the same text through its own FORMATRANGE.
    const int kept = Layouts();
    QImage viaControl = WhitePicture(QSize(400, 300));
    {
        DC dc(&viaControl);
        const int fits = r->FORMATRANGE(dc, Box, 0, -1, false);
        int p = 0;
        while (p < fits) {
            const int q = p;
            p = r->FORMATRANGE(dc, Box, p, -1, true);
            if (p <= q)
                break;
        }
        dc.End();
    }
    EXPECT_EQ(viaControl, after);
    EXPECT_EQ(Layouts(), kept);
}

// A blended picture over the title, on page after page of a PDF: drawn from
// one document, the title is the same drawing on every page, so the
// composition of the picture made for the first page serves again. Drawn
// from a new document each time (laid out anew), the part under the picture
// is composed again for each page and stored with it.
TEST_F(RichLayoutCacheTest, ABlendedPictureOverAKeptTitleIsComposedOnce)
{
    QImage ink(120, 60, QImage::Format_RGB32);
    ink.fill(Qt::white);
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            ink.setPixel(x, y, qRgb(128, 128, 128));
    const PICTURE picture(ink);

    // Bytes the PDF holds after each page.
    auto print = [&](const std::function<const RICHDOC&(int)>& title, int pages) {
        std::vector<qint64> sizes;
        QTemporaryDir dir;
        const QString path = dir.filePath("forms.pdf");
        for (int n = 1; n <= pages; ++n) {
            QPdfWriter writer(path);
            writer.setResolution(150);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            DC dc(static_cast<QPaintDevice*>(&writer));
            for (int i = 0; i < n; ++i) {
                if (i > 0)
                    dc.NewPage();
                const QRect twips(1440, 1440, 6 * 1440, 2 * 1440);
                DrawAsAField(title(i), dc, twips);
                dc.DrawPicture(150, 150, 900, 300, picture, ROP::AND);
                EXPECT_FALSE(dc.TakeCompositionFailure());
            }
            dc.End();
            sizes.push_back(QFileInfo(path).size());
        }
        return sizes;
    };
    RICHDOC kept;
    kept.VALUE(Sample());
    std::vector<std::unique_ptr<RICHDOC>> fresh;
    for (int i = 0; i < 4; ++i) {
        fresh.push_back(std::make_unique<RICHDOC>());
        fresh.back()->VALUE(Sample());
    }
    const auto same = print([&](int) -> const RICHDOC& { return kept; }, 4);
    const auto anew = print([&](int i) -> const RICHDOC& { return *fresh[std::size_t(i)]; }, 4);
    const qint64 sameGrowth = same[3] - same[1], anewGrowth = anew[3] - anew[1];
    EXPECT_GT(anewGrowth, 0);
    EXPECT_LT(sameGrowth * 2, anewGrowth) << "two more pages of the same title: " << sameGrowth
                                          << " bytes; of a title laid out anew: " << anewGrowth;
}
