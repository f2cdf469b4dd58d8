// A layout holding every kind of object printed through the real layout
// window into a PDF: the rich text on its coloured background, text turned
// right and left, the serial and the random number fields, a plain picture,
// a frame picture with its key colour, the background picture and two card
// grids. The PDF's words must stand where the layout puts them, the
// pictures must be on every page, and each card shows a dealt board.
#include "fixture.h"
#include "support/fieldvalue.h"
#include "printpdf.h"

#include "layout/descriptor.h"
#include "layout/layoutstore.h"
#include "platform/sys/sys.h"
#include "support/everykind.h"
#include "support/layoutsession.h"
#include "support/pictures.h"
#include "tables/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>

namespace {

class PrintPdfKindsTest : public PrintPdfTest {
protected:
    // The custom format BI50: a canvas of 612 x 792 design pixels for one
    // letter-size portrait form.
    void StoreEveryKind()
    {
        const EVERYKINDLAYOUT layout = EveryKindLayout();
        const QStringList& ob = layout.OB;
        const QStringList& ot = layout.OT;
        // A red and blue picture; a frame whose key-coloured middle lets
        // what lies beneath show through a green border.
        WritePicture(P("assets/plain.bmp"), 16, 16,
                     [](int x, int) { return x < 8 ? qRgb(200, 0, 0) : qRgb(0, 0, 200); });
        WritePicture(P("assets/frame.bmp"), 16, 16, [](int x, int y) {
            return x < 3 || y < 3 || x > 12 || y > 12 ? qRgb(0, 160, 0) : qRgb(220, 196, 223);
        });
        LAYOUTS t(std::nullopt, true, false);
        ASSERT_TRUE(t.APPEND());
        t.FOID(QStringLiteral("BI50"));
        t.LODE(QStringLiteral("Every Kind"));
        t.XTRA(QStringLiteral("Numbers (default)"));
        PutValues(SlotFieldValues({ob, ot}), [&t](const QString& f, const QVariant& v) { return t.FIELDPUT(f, v); });
        t.COMMIT();
        t.CLOSE();
    }
    // The embedded pictures of each page (pdfimages -list): "image WxH" or
    // "mask WxH" for each, page by page.
    QMap<int, QStringList> PicturesByPage(const QString& pdf)
    {
        QMap<int, QStringList> pages;
        QProcess p;
        p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        p.waitForFinished(60000);
        const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (int i = 2; i < lines.size(); ++i) {
            const QStringList f = lines[i].simplified().split(QLatin1Char(' '));
            if (f.size() > 4)
                pages[f[0].toInt()] << f[2] + QLatin1Char(' ') + f[3] + QLatin1Char('x') + f[4];
        }
        return pages;
    }
};

TEST_F(PrintPdfKindsTest, EveryKindOfObjectPrintsWhereTheLayoutPutsIt)
{
    StoreEveryKind();
    BINGO* w = OpenLayout("BI50", "Every Kind", "OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    ASSERT_GE(ObjectCount(*w), 10);
    // The run shuffles its random pool from the clock: the kept PDF is of
    // one form whose random range holds one number; three forms then show
    // three different numbers of a wide range (that PDF is not kept).
    struct Case {
        int forms;
        int from, to;
        bool keep;
    } cases[] = {{1, 777, 777, true}, {3, 501, 599, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forms);
        keepPdf = c.keep;
        const PRINTED out = Print(w, c.forms, QStringLiteral("0041"), QString(), [&c](BIPRINTDLGX* dlg) {
            dlg->CONTROLBYID(116)->TEXTVALUE(QString::number(c.from));
            dlg->CONTROLBYID(117)->TEXTVALUE(QString::number(c.to));
        });
        ASSERT_EQ(out.PAGES.size(), c.forms) << out.ERROR.toStdString();
        ASSERT_EQ(out.DEALT.size(), 2 * c.forms);
        const QMap<int, QStringList> pictures = PicturesByPage(out.PDF);
        QSet<int> randoms;
        for (int form = 0; form < c.forms; ++form) {
            SCOPED_TRACE(form + 1);
            const PDFPAGE& page = out.PAGES[form];
            const QString text = page.Text();
            EXPECT_LT(page.WIDTH, page.HEIGHT) << "portrait";
            // The rich text at the top, across the middle.
            EXPECT_NE(page.Find(QStringLiteral("Grand"), 0.1, 0, 0.9, 0.2), nullptr) << text.toStdString();
            EXPECT_NE(page.Find(QStringLiteral("Jackpot"), 0.1, 0, 0.9, 0.2), nullptr) << text.toStdString();
            // The turned texts down the left and the right edges.
            EXPECT_NE(page.Find(QStringLiteral("Rightwards"), 0, 0.2, 0.12, 0.8), nullptr) << text.toStdString();
            EXPECT_NE(page.Find(QStringLiteral("Leftwards"), 0.88, 0.2, 1, 0.8), nullptr) << text.toStdString();
            for (const char* turned : {"Rightwards", "Leftwards"}) {
                const PDFWORD* word = page.Find(QString::fromLatin1(turned));
                if (word) {
                    EXPECT_GT(word->Y1 - word->Y0, 2 * (word->X1 - word->X0)) << turned << " runs up or down";
                }
            }
            // The serial at the bottom left, the random number at the bottom right.
            const QString serial = QStringLiteral("%1").arg(41 + form, 4, 10, QLatin1Char('0'));
            EXPECT_NE(page.Find(serial, 0, 0.85, 0.5, 1), nullptr) << text.toStdString();
            const PDFWORD* random = nullptr;
            for (const PDFWORD& word : page.WORDS)
                if (word.CX() > 0.5 * page.WIDTH && word.CY() > 0.85 * page.HEIGHT && word.TEXT.toInt() >= c.from
                    && word.TEXT.toInt() <= c.to)
                    random = &word;
            ASSERT_NE(random, nullptr) << text.toStdString();
            randoms.insert(random->TEXT.toInt());
            // Both card grids, each with a board dealt for this form.
            const QList<CARDREAD> cards = Cards(page);
            ASSERT_EQ(cards.size(), 2) << text.toStdString();
            QList<QList<int>> printed{cards[0].NUMBERS, cards[1].NUMBERS};
            QList<QList<int>> dealt{Expected(out.DEALT[2 * form]), Expected(out.DEALT[2 * form + 1])};
            std::sort(printed.begin(), printed.end());
            std::sort(dealt.begin(), dealt.end());
            EXPECT_EQ(printed, dealt);
            // The pictures: the plain one and the frame (16 x 16, the frame's key
            // colour a mask), the free spaces of both cards (one picture, twice)
            // and the background.
            const QStringList onPage = pictures.value(form + 1);
            const std::string listed = onPage.join(QLatin1String(", ")).toStdString();
            EXPECT_EQ(onPage.count(QStringLiteral("image 16x16")), 2) << listed;
            EXPECT_EQ(onPage.count(QStringLiteral("mask 16x16")), 1) << listed;
            QStringList others;
            for (const QString& pic : onPage)
                if (!pic.endsWith(QLatin1String(" 16x16")))
                    others << pic;
            ASSERT_EQ(others.size(), 3) << listed;
            std::sort(others.begin(), others.end(), [](const QString& l, const QString& r) { return l.size() < r.size(); });
            EXPECT_EQ(others[0], others[1]) << "the free space of each card: " << listed;
            EXPECT_NE(others[2], others[0]) << "the background: " << listed;
        }
        EXPECT_EQ(randoms.size(), c.forms) << "each form draws its own random number";
    }
}

// A data folder copied beside the first prints its own pictures. The layout
// was saved in the first folder with a picture whose stored name nobody
// touched ("  kit_photo.bmp  ", kept byte for byte) and one chosen since in a
// file dialog (a full path, written by its name from the data folder); the
// copy's pictures are then made blue while the first folder's stay red.
TEST_F(PrintPdfKindsTest, ACopiedDataFolderPrintsItsOwnPictures)
{
    const auto solid = [](const QString& file, int w, int h, QRgb c) {
        WritePicture(file, w, h, [c](int, int) { return c; });
    };
    const QRgb red = qRgb(200, 0, 0), blue = qRgb(0, 0, 200);
    solid(P("assets/kit_photo.bmp"), 10, 6, red);
    solid(P("assets/kit_other.bmp"), 6, 10, red);
    {
        LAYOUTS t(std::nullopt, true, false);
        ASSERT_TRUE(t.APPEND());
        t.FOID(QStringLiteral("BI50"));
        t.LODE(QStringLiteral("Kit"));
        t.XTRA(QStringLiteral("Numbers (default)"));
        const QStringList ob = {Spec(QString(), 100, 500, 120, 72, QStringLiteral("OS      "), QLatin1Char('I')),
                                Spec(QString(), 300, 500, 72, 120, QStringLiteral("OS      "), QLatin1Char('I'))};
        const QStringList ot = {QStringLiteral("  kit_photo.bmp  "), QStringLiteral("assets\\kit_photo.bmp")};
        PutValues(SlotFieldValues({ob, ot}), [&t](const QString& f, const QVariant& v) { return t.FIELDPUT(f, v); });
        t.COMMIT();
        t.CLOSE();
    }
    BINGO* w = OpenLayout("BI50", "Kit", "OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    LayoutTesting::SetMenuPicture(w, w->CONTROLOF(2));
    GuiTest::QueueFileAnswer(P("assets/kit_other.bmp"));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SELECTIMAGE")));
    // The user says OK to overwriting "Kit": the dialog answers with its record.
    TESTSEAMS::SET(LayoutDialogSeam()).SAVENAME = [](BINGO*, const QString&, const QString&, const QString& foid) {
        LAYOUTS t(std::nullopt, true, true);
        const bool found = LocateLayout(t, foid, QStringLiteral("Kit"));
        return SAVEANSWER{1, QStringLiteral("Kit"), found ? t.RECNO() : 0};
    };
    ASSERT_TRUE(w->SAVE());
    {
        LAYOUTS t(std::nullopt, true, true);
        ASSERT_TRUE(LocateLayoutExact(t, QStringLiteral("BI50"), QStringLiteral("Kit")));
        const QStringList ot = ReadSlotFields([&t](const QString& f) { return FieldValue(t.FIELDGET(f)); }).OT;
        EXPECT_EQ(ot.value(0), QStringLiteral("  kit_photo.bmp  "));
        EXPECT_EQ(ot.value(1), QStringLiteral("assets\\kit_other.bmp"));
    }
    shell->LQUITING = true;
    shell->CLOSEALLCHILDREN();
    shell->LQUITING = false;
    DBCLOSEALL();

    ASSERT_TRUE(CopyFolder(root, dir.filePath(QStringLiteral("copy"))));
    FreshFolder(QStringLiteral("copy"));
    solid(P("assets/kit_photo.bmp"), 10, 6, blue);
    solid(P("assets/kit_other.bmp"), 6, 10, blue);
    w = OpenLayout("BI50", "Kit", "OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    const PRINTED out = Print(w, 1, QStringLiteral("0001"), QStringLiteral("copied"));
    ASSERT_EQ(out.PAGES.size(), 1) << out.ERROR.toStdString();
    // The pictures the page embeds, each by its size and first pixel.
    const QString prefix = dir.filePath(QStringLiteral("embedded"));
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), out.PDF, prefix});
    ASSERT_TRUE(images.waitForFinished(60000));
    QStringList seen;
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList({QStringLiteral("embedded-*.png")})) {
        const QImage img(f.filePath());
        if (img.isNull())
            continue;
        const QRgb c = img.pixel(0, 0);
        const char* colour = qBlue(c) > 150 && qRed(c) < 50 ? "blue" : qRed(c) > 150 && qBlue(c) < 50 ? "red" : "other";
        seen << QStringLiteral("%1x%2 %3").arg(img.width()).arg(img.height()).arg(QLatin1String(colour));
    }
    seen.sort();
    EXPECT_TRUE(seen.contains(QStringLiteral("10x6 blue"))) << seen.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("6x10 blue"))) << seen.join(QLatin1String(", ")).toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("10x6 red")) || seen.contains(QStringLiteral("6x10 red")))
        << "the first folder's pictures: " << seen.join(QLatin1String(", ")).toStdString();
}

}  // namespace
