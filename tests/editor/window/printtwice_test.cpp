// Two Print commands in one layout window: the window keeps one print-run
// state from run to run; the second run starts from its own dialog (its
// quantity, its serial start, the queue the dialog filled) and prints as a
// first one would.
#include "printpdf.h"

#include "printing/printstate.h"
#include "support/pdfprint.h"

namespace {

TEST_F(PrintPdfTest, ASecondPrintInTheSameWindowPrintsAsAFirstWithItsOwnSerials)
{
    keepPdf = false;                      // the prints of one window, not a baseline
    BINGO* w = OpenLayout("BI30", "SAMPLE Triple Bingo", "OPENBINGO3");
    ASSERT_NE(w, nullptr);
    const struct {
        const char* part;
        int forms;
        const char* start;
        int firstSerial;
    } runs[] = {{"first", 2, "0001", 1}, {"second", 3, "0040", 40}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.part);
        const PRINTED out = Print(w, run.forms, QString::fromLatin1(run.start), QString::fromLatin1(run.part));
        ASSERT_EQ(out.PAGES.size(), run.forms) << out.ERROR.toStdString();
        ASSERT_EQ(out.DEALT.size(), 3 * run.forms);
        for (int form = 0; form < run.forms; ++form) {
            const PDFPAGE& page = out.PAGES[form];
            const QList<CARDREAD> cards = Cards(page);
            ASSERT_EQ(cards.size(), 3) << page.Text().toStdString();
            EXPECT_EQ(cards[2].NUMBERS, Expected(out.DEALT[3 * form])) << "form " << form + 1;
            const QString serial = QStringLiteral("%1").arg(run.firstSerial + form, 4, 10, QLatin1Char('0'));
            EXPECT_NE(page.Find(serial, 0.6, 0.75, 1, 1), nullptr) << page.Text().toStdString();
        }
        // The window's run state after the run: the last serial, nothing
        // left, no job, no run going, the queue closed.
        EXPECT_EQ(w->PRINTRUN().NTIC, run.firstSerial + run.forms - 1);
        EXPECT_EQ(w->PRINTRUN().NSTART, QString::fromLatin1(run.start));
        EXPECT_EQ(w->PRINTRUN().NCARDS, run.forms);
        EXPECT_EQ(w->PRINTRUN().NLEFT, 0);
        EXPECT_EQ(w->PRINTRUN().OPRNTR, nullptr);
        EXPECT_FALSE(w->PRINTRUN().RUNNING);
        EXPECT_FALSE(w->PRINTRUN().OBSERV.ISOPEN());
    }
}

} // namespace
