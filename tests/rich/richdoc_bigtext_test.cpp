// A very long rich text in a small box is laid out only as far as the box
// shows it: a 200 KB run without a space costs about as much as a box of
// text, draws as the same text cut short would, and is kept byte for byte.
#include "fixture.h"

#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"
#include "support/richhook.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

QString Rtf(const QString& body)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ") + body
         + QStringLiteral("\\par}");
}

// Twips of a box of pixels at 96 dpi.
QRect Twips(int w, int h) { return QRect(0, 0, w * 15, h * 15); }

// The box drawn into a white picture; *fits receives what FORMATRANGE gave.
QImage Drawn(const RICHDOC& doc, QRect twips, int last, int* fits)
{
    QImage img = WhitePicture(QSize(420, 320));
    DC dc(&img);
    *fits = doc.FORMATRANGE(dc, twips, 0, last, true);
    dc.End();
    return img;
}

TEST(RichDocBigText, UnbrokenRunInASmallBoxIsLaidOutOnlyAsFarAsItShows)
{
    const QString text = Rtf(QString(200000, QLatin1Char('x')));
    RICHDOC doc;
    doc.VALUE(text);
    ASSERT_TRUE(doc.LASTREAD().error.isEmpty());
    ASSERT_GE(doc.TEXTLENGTH(), 200000);

    CountRichLayoutWork();
    const long long before = richhook::characters.load();
    int fits = 0;
    const QImage img = Drawn(doc, Twips(300, 100), -1, &fits);
    const long long work = richhook::characters.load() - before;
    EXPECT_GT(fits, 0);
    EXPECT_LT(fits, 5000);
    EXPECT_LE(work, 20000) << "characters laid out for a 300 x 100 box";
    // The box shows what the first few thousand characters alone show.
    int fitsShort = 0;
    EXPECT_EQ(Drawn(doc, Twips(300, 100), 3000, &fitsShort), img);
    EXPECT_EQ(fitsShort, fits);
    // The stored text is as it was loaded.
    EXPECT_EQ(doc.VALUE().toUtf8(), text.toUtf8());
    EXPECT_FALSE(doc.ISMODIFIED());
}

// Boxes that show more than the first cut: the layout widens until every
// line that fits is known, and the box shows what it showed before.
TEST(RichDocBigText, BoxesThatShowMuchGetEveryLineThatFits)
{
    QString words;
    for (int i = 0; words.size() < 30000; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    RICHDOC doc;
    doc.VALUE(Rtf(QStringLiteral("\\fs8 ") + words + QStringLiteral("\\par ") + words));
    ASSERT_TRUE(doc.LASTREAD().error.isEmpty());
    const int len = doc.TEXTLENGTH();
    struct Case { QRect twips; bool all; };
    for (const Case& c : {Case{Twips(400, 300), false}, Case{QRect(0, 0, 400 * 15, 1440 * 2000), true}}) {
        int fits = 0;
        const QImage img = Drawn(doc, c.twips, -1, &fits);
        if (c.all) {
            EXPECT_EQ(fits, len);
            continue;
        }
        EXPECT_GT(fits, 4096);   // more than the first cut shows
        EXPECT_LT(fits, len);
        // The same as the range cut just past what fits, laid out whole.
        int fitsRange = 0;
        EXPECT_EQ(Drawn(doc, c.twips, std::min(len, fits + 400), &fitsRange), img);
        EXPECT_EQ(fitsRange, fits);
    }
}

}  // namespace
