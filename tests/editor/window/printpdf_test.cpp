// Delivered layouts printed through the real layout window: opened from a
// data folder made by the data tool, printed with the window's Print command
// through the print dialog into a PDF file (no printer queue: the file is
// named in the save dialog), and the PDF read back: every card's numbers are
// the boards dealt from the queue in order, the serials count up, the titles
// stand where the layout puts them. The PDFs are kept with CVD_KEEP_PDF.
#include "printpdf.h"

#include "support/pdfprint.h"

namespace {

// Three cards a form, left to right on the page; the queue deals them to the
// slots in the layout's order: right, middle, left.
TEST_F(PrintPdfTest, SampleTripleBingoPrintsTheDealtBoardsAndSerials)
{
    BINGO* w = OpenLayout("BI30", "SAMPLE Triple Bingo", "OPENBINGO3");
    ASSERT_NE(w, nullptr);
    const PRINTED out = Print(w, 4, QStringLiteral("0001"));
    ASSERT_EQ(out.PAGES.size(), 4) << out.ERROR.toStdString();
    ASSERT_EQ(out.DEALT.size(), 12) << "three boards a form from the queue";
    for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(form + 1);
        const PDFPAGE& page = out.PAGES[form];
        EXPECT_GT(page.WIDTH, page.HEIGHT) << "landscape";
        const QList<CARDREAD> cards = Cards(page);
        ASSERT_EQ(cards.size(), 3) << page.Text().toStdString();
        // Left to right on the page: the third, second and first board of the form.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cards[c].NUMBERS, Expected(out.DEALT[3 * form + 2 - c])) << "card " << c + 1;
        // The title above the cards, the line of play, the serial below them.
        EXPECT_NE(page.Find(QStringLiteral("TRIPLE"), 0.2, 0, 0.6, 0.3), nullptr) << page.Text().toStdString();
        EXPECT_NE(page.Find(QStringLiteral("BINGO"), 0.4, 0, 0.8, 0.3), nullptr);
        EXPECT_NE(page.Find(QStringLiteral("Three"), 0, 0.1, 1, 0.4), nullptr);
        EXPECT_NE(page.Find(QStringLiteral("luck"), 0, 0.75, 0.5, 1), nullptr);
        const QString serial = QStringLiteral("%1").arg(form + 1, 4, 10, QLatin1Char('0'));
        const PDFWORD* no = page.Find(QStringLiteral("No."), 0.4, 0.75, 0.8, 1);
        const PDFWORD* number = page.Find(serial, 0.6, 0.75, 1, 1);
        ASSERT_NE(no, nullptr) << page.Text().toStdString();
        ASSERT_NE(number, nullptr) << page.Text().toStdString();
        EXPECT_GT(number->X0, no->X1) << "the serial stands right of \"Card No.\"";
        EXPECT_NEAR(number->CY(), no->CY(), 1) << "the serial stands level with \"Card No.\"";
        // The cards' header row (B I N G O) lies above their numbers.
        for (const CARDREAD& card : cards)
            EXPECT_LT(card.HEADERY, card.TOPY);
    }
}

// Delivered layouts of other sheet formats: each card shows its dealt board.
TEST_F(PrintPdfTest, OtherDeliveredLayoutsPrintTheirBoards)
{
    struct Case {
        const char* foid;
        const char* name;
        const char* command;
        int cards;                       // card grids a form
        bool landscape;
        const char* title;               // a word of the title
    } cases[] = {
        {"BI10", "SAMPLE Bingo Night", "OPENBINGO1", 1, false, "NIGHT"},
        {"BI20", "SAMPLE Double Bingo", "OPENBINGO2", 2, true, "DOUBLE"},
        {"BI40", "SAMPLE Pop-out Bingo", "OPENBINGOPOPOUT", 1, false, "POP-OUT"},
        {"BI50", "SAMPLE Custom Bingo", "OPENBINGOCUSTOM", 1, false, "CALLOVERDYNE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BINGO* w = OpenLayout(c.foid, c.name, c.command);
        ASSERT_NE(w, nullptr);
        const PRINTED out = Print(w, 2, QStringLiteral("0001"), QString::fromLatin1(c.foid));
        ASSERT_EQ(out.PAGES.size(), 2) << out.ERROR.toStdString();
        ASSERT_EQ(out.DEALT.size(), 2 * c.cards);
        for (int form = 0; form < 2; ++form) {
            const PDFPAGE& page = out.PAGES[form];
            EXPECT_EQ(page.WIDTH > page.HEIGHT, c.landscape);
            // The title at the top; the serial beside "Card No." at the foot.
            EXPECT_NE(page.Find(QString::fromLatin1(c.title), 0, 0, 1, 0.25), nullptr) << page.Text().toStdString();
            const PDFWORD* no = page.Find(QStringLiteral("No."), 0, 0.8, 1, 1);
            const PDFWORD* serial = page.Find(QStringLiteral("%1").arg(form + 1, 4, 10, QLatin1Char('0')), 0, 0.8, 1, 1);
            ASSERT_NE(no, nullptr) << page.Text().toStdString();
            ASSERT_NE(serial, nullptr) << page.Text().toStdString();
            EXPECT_GT(serial->X0, no->X1);
            EXPECT_NEAR(serial->CY(), no->CY(), 1) << "the serial stands level with \"Card No.\"";
            const QList<CARDREAD> cards = Cards(page);
            ASSERT_EQ(cards.size(), c.cards) << page.Text().toStdString();
            QList<QList<int>> printed, dealt;
            for (int k = 0; k < c.cards; ++k) {
                printed << cards[k].NUMBERS;
                dealt << Expected(out.DEALT[c.cards * form + k]);
            }
            std::sort(printed.begin(), printed.end());
            std::sort(dealt.begin(), dealt.end());
            EXPECT_EQ(printed, dealt) << "form " << form + 1;
        }
        w->CLOSE();
    }
}

}  // namespace
