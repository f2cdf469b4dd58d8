// A print run that needs no window: the layout model the window loaded,
// copied, printed after every window (the layout window, its controls, the
// main window) is gone, with the same quantity, serial start and board queue
// as the window's own Print. The two PDFs are the same: every word in the
// same box on every page, every page the same image (scripts/printcompare.sh).
#include "printpdf.h"

#include "layout/layoutdoc.h"
#include "printing/printrun.h"
#include "printing/printsource.h"
#include "printing/printstate.h"
#include "support/pdfprint.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace {

class PrintNoWindowTest : public PrintPdfTest {
protected:
    QByteArray ReadQueue() const
    {
        QFile f(P(QStringLiteral("boards.dbf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteQueue(const QByteArray& bytes) const
    {
        QFile f(P(QStringLiteral("boards.dbf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Every window closed and destroyed: the layout window with its
    // controls, and the main window.
    void CloseEveryWindow()
    {
        shell->LQUITING = true;
        shell->CLOSEALLCHILDREN();
        shell.reset();
        OSHELL = nullptr;
        QCoreApplication::processEvents();
    }
};

TEST_F(PrintNoWindowTest, ARunWithoutAWindowPrintsWhatTheWindowPrints)
{
    struct Case {
        const char* foid;
        const char* name;
        const char* command;
    } cases[] = {
        {"BI30", "SAMPLE Triple Bingo", "OPENBINGO3"},
        {"BI10", "SAMPLE Bingo Night", "OPENBINGO1"},
    };
    keepPdf = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!shell) {
            shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
            OSHELL = shell.get();
            shell->SIZE(QSize(1200, 1000));
            shell->SHOW();
        }
        BINGO* w = OpenLayout(c.foid, c.name, c.command);
        ASSERT_NE(w, nullptr);
        // The queue as the window's run found it.
        QByteArray queue;
        const PRINTED window = Print(w, 3, QStringLiteral("0007"), QString::fromLatin1(c.foid),
                                     [&](BIPRINTDLGX*) { queue = ReadQueue(); });
        ASSERT_FALSE(queue.isEmpty());
        ASSERT_EQ(window.PAGES.size(), 3) << window.ERROR.toStdString();
        ASSERT_FALSE(w->MODEL().SLOTS.ISRAND()) << "a random field would print another draw";

        LAYOUTDOC layout = w->MODEL();
        CloseEveryWindow();
        WriteQueue(queue);

        // The run alone: the model, its format record, the run's settings.
        PRINTRUNSTATE state;
        LAYOUTPRINT source(layout, state);
        ASSERT_EQ(source.HOST(), nullptr);
        PRINTINGDEVICE device;
        device.LANDSCAPE(layout.FORMAT.LANDSCAPE());
        const QString pdf = dir.filePath(QStringLiteral("printed/nowindow-") + QString::fromLatin1(c.foid) + ".pdf");
        QFile::remove(pdf);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(pdf);
        PRINTORDER order;
        order.NCARDS = 3;
        order.NSTART = QStringLiteral("0007");
        order.NSADJ = layout.FORMAT.SDEV;
        order.NHADJ = layout.FORMAT.XDEV;
        order.NVADJ = layout.FORMAT.YDEV;
        const PRINTOUTCOME outcome = RUNPRINT(source, device, order, CurrentPrintSettings());
        EXPECT_EQ(outcome.FORMS, 3) << outcome.ERROR.toStdString();
        EXPECT_TRUE(outcome.ERROR.isEmpty()) << outcome.ERROR.toStdString();
        EXPECT_FALSE(state.RUNNING);
        for (const auto& b : GuiTest::Boxes())
            ADD_FAILURE() << "box: " << b.TITLE.toStdString() << ": " << b.TEXT.toStdString();
        EXPECT_NE(ReadQueue(), queue) << "the run dealt its boards from the queue";

        QString error;
        const QList<PDFPAGE> alone = PdfPages(pdf, &error);
        ASSERT_EQ(alone.size(), window.PAGES.size()) << error.toStdString();
        for (int p = 0; p < alone.size(); ++p) {
            SCOPED_TRACE(p + 1);
            EXPECT_EQ(alone[p].WIDTH, window.PAGES[p].WIDTH);
            EXPECT_EQ(alone[p].HEIGHT, window.PAGES[p].HEIGHT);
            ASSERT_EQ(alone[p].WORDS.size(), window.PAGES[p].WORDS.size()) << alone[p].Text().toStdString();
            for (int k = 0; k < alone[p].WORDS.size(); ++k) {
                const PDFWORD& a = alone[p].WORDS[k];
                const PDFWORD& b = window.PAGES[p].WORDS[k];
                EXPECT_EQ(a.TEXT, b.TEXT) << k;
                EXPECT_EQ(QRectF(QPointF(a.X0, a.Y0), QPointF(a.X1, a.Y1)),
                          QRectF(QPointF(b.X0, b.Y0), QPointF(b.X1, b.Y1)))
                    << a.TEXT.toStdString();
            }
        }

        // The pages as images, and the text boxes once more, by the
        // comparison the print baselines use.
        const QString left = dir.filePath(QStringLiteral("cmp-window-") + QString::fromLatin1(c.foid));
        const QString right = dir.filePath(QStringLiteral("cmp-alone-") + QString::fromLatin1(c.foid));
        ASSERT_TRUE(QDir().mkpath(left));
        ASSERT_TRUE(QDir().mkpath(right));
        ASSERT_TRUE(QFile::copy(window.PDF, left + QStringLiteral("/form.pdf")));
        ASSERT_TRUE(QFile::copy(pdf, right + QStringLiteral("/form.pdf")));
        QProcess compare;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PRINTCOMPARE_OUT"), dir.filePath(QStringLiteral("cmp-out")));
        compare.setProcessEnvironment(env);
        compare.start(QStringLiteral("bash"),
                      {QStringLiteral(CVD_SOURCE_DIR "/scripts/printcompare.sh"), left, right});
        ASSERT_TRUE(compare.waitForFinished(120000));
        EXPECT_EQ(compare.exitCode(), 0) << compare.readAllStandardOutput().toStdString()
                                         << compare.readAllStandardError().toStdString();
        if (!qEnvironmentVariableIsEmpty("CVD_KEEP_PDF")) {
            KeepPdf(window.PDF, QString::fromLatin1(c.foid) + QStringLiteral("-window"));
            KeepPdf(pdf, QString::fromLatin1(c.foid) + QStringLiteral("-alone"));
        }
    }
}

}  // namespace
