// The layout window over a data folder made by the data tool from the
// delivered sources, printed with its Print command through the real print
// dialog into a PDF file that the save dialog's scripted answer names; the
// PDF read back word by word (support/pdfprint.h) and kept with CVD_KEEP_PDF.
#pragma once

#include "render/rich_field.h"
#include "support/seams.h"
#include "editor/bingo.h"
#include "editor/dialogseam.h"

#include "printing/core/boardqueue.h"
#include "printing/printdialog.h"
#include "printing/printoutput.h"
#include "shell/shellwindow.h"
#include "support/datafolder.h"
#include "support/pdfprint.h"
#include "support/scripted.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

// The objects of the layout a window holds: its slots that are not blank.
inline int ObjectCount(const BINGO& w)
{
    int n = 0;
    for (int slot = 1; slot <= LAYOUTSLOTS::COUNT; ++slot)
        n += w.SLOTS().AT(slot).SPEC.ISBLANK() ? 0 : 1;
    return n;
}

// One card grid read from a page: its numbers column by column (B to O),
// each column top to bottom, and where its header row and numbers begin.
struct CARDREAD {
    QList<int> NUMBERS;
    double LEFT = 0;          // the header's left edge (points)
    double HEADERY = 0;       // centre of the header row
    double TOPY = 0;          // top of the highest number
};

class PrintPdfTest : public DataFolderTest {
protected:
    static void SetUpTestSuite()
    {
        delivered = new QTemporaryDir;
        ASSERT_TRUE(delivered->isValid());
        MakeDeliveredDataFolder(QStringLiteral(CVD_BINARY_DIR "/tools/mkdata/cvd_mkdata"),
                                QStringLiteral(CVD_SOURCE_DIR "/data"), delivered->filePath(QStringLiteral("data")));
    }
    static void TearDownTestSuite()
    {
        delete delivered;
        delivered = nullptr;
    }
    void SetUp() override
    {
        DataFolderTest::SetUp();
        ASSERT_TRUE(CopyFolder(delivered->filePath(QStringLiteral("data")), P(QStringLiteral("data"))));
        FreshFolder(QStringLiteral("data"));
        ASSERT_TRUE(Has(QStringLiteral("layout.dbf"))) << "the data tool made no data folder";
        // No printer queue: the default printer is the PDF file the user names.
        oldCups = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock"));
        scripted = std::make_unique<ScriptedGui>();
        TESTSEAMS::SET(ShellHooks()).CREATEBINGO = OpenLayoutWindow;
        BINGO::CLASTLAYOUT().clear();
        PRINTFILEFOLDER() = dir.path();
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        shell->SIZE(QSize(1200, 1000));
        shell->SHOW();
    }
    void TearDown() override
    {
        if (shell) {
            shell->LQUITING = true;
            shell->CLOSEALLCHILDREN();
        }
        shell.reset();
        PRINTFILEFOLDER().clear();
        scripted.reset();
        if (oldCups.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", oldCups);
        DataFolderTest::TearDown();
    }

    // Opens the stored layout through the shell's command for its family,
    // the chooser answering with the format and name.
    BINGO* OpenLayout(const char* foid, const char* name, const char* command)
    {
        const CHOOSERANSWER answer{1, QString::fromLatin1(foid), QString::fromLatin1(name), false};
        TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = [answer](BINGO*, const QString&, const QString&, const QString&,
                                             const QString&) { return answer; };
        shell->RUNCOMMAND(QString::fromLatin1(command));
        const auto& kids = shell->ACHILDWINDOWS;
        BINGO* w = kids.isEmpty() ? nullptr : dynamic_cast<BINGO*>(kids.last().GET());
        if (w) {
            EXPECT_GT(ObjectCount(*w), 0) << "the layout " << name << " was opened";
        }
        return w;
    }

    struct PRINTED {
        QString PDF;               // the file the save dialog named
        QList<BOARD> DEALT;        // the queue's first boards as the dialog opened
        QList<PDFPAGE> PAGES;
        QString ERROR;             // why nothing could be read
    };
    // The window's Print command: the dialog's quantity and serial start
    // typed in and Print pressed, the save dialog answered with a file of
    // the test's own; the PDF read back and kept (`part` names it).
    PRINTED Print(BINGO* w, int quantity, const QString& start, const QString& part = QString(),
                  const std::function<void(BIPRINTDLGX*)>& fill = {})
    {
        PRINTED out;
        QDir().mkpath(dir.filePath(QStringLiteral("printed")));
        out.PDF = dir.filePath(QStringLiteral("printed/") + KeptPdfName(part));
        QFile::remove(out.PDF);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(out.PDF);
        int live = -1;
        bool shown = false;
        GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
            auto* dlg = dynamic_cast<BIPRINTDLGX*>(d);
            if (!dlg)
                return;
            shown = true;
            out.DEALT = QueueBoards(quantity * dlg->BOARDSPERFORM());
            live = int(dlg->QUEUERECORDS());
            dlg->CONTROLBYID(107)->TEXTVALUE(QString::number(quantity));
            dlg->CONTROLBYID(114)->TEXTVALUE(start);
            if (fill)
                fill(dlg);
            dlg->PUSHBUTTON1();
        });
        w->PRINTIT();
        GuiTest::SetModalHandler({});
        EXPECT_TRUE(shown) << "the print dialog opened";
        for (const auto& b : GuiTest::Boxes())
            ADD_FAILURE() << "box: " << b.TITLE.toStdString() << ": " << b.TEXT.toStdString();
        EXPECT_EQ(GuiTest::FileDialogs().size(), 1) << "the PDF file was asked for once";
        EXPECT_EQ(LiveQueue(), live - out.DEALT.size()) << "the boards printed were dealt";
        out.PAGES = PdfPages(out.PDF, &out.ERROR);
        if (keepPdf)
            KeepPdf(out.PDF, part);
        return out;
    }

    // The first boards of the queue boards.dbf, in order.
    QList<BOARD> QueueBoards(int n)
    {
        QList<BOARD> boards;
        DBSERVER q(P(QStringLiteral("boards.dbf")), true, true);
        for (q.GOTOP(); !q.ISEOF() && boards.size() < n; q.SKIP())
            boards << ReadBoard(q).value();
        return boards;
    }
    int LiveQueue()
    {
        DBSERVER q(P(QStringLiteral("boards.dbf")), true, true);
        int n = 0;
        for (q.GOTOP(); !q.ISEOF(); q.SKIP())
            ++n;
        return n;
    }

    // A board's numbers as its card shows them with the "Numbers (default)"
    // set: column by column (B1-B5 the first column), each column top to
    // bottom, which is from its fifth field down to its first; the free
    // centre left out.
    static QList<int> Expected(const BOARD& b)
    {
        QList<int> out;
        for (int c = 0; c < 5; ++c)
            for (int r = 4; r >= 0; --r)
                if (5 * c + r != 12)
                    out << b[5 * c + r];
        return out;
    }

    // The card grids of a page, left to right: each found by its header row
    // B I N G O; its numbers are the whole numbers 1-75 below the header
    // whose centre lies within the header's columns, each given to the
    // nearest header letter's column.
    static QList<CARDREAD> Cards(const PDFPAGE& page)
    {
        QList<CARDREAD> cards;
        const QStringList letters{"B", "I", "N", "G", "O"};
        for (const PDFWORD& b : page.WORDS) {
            if (b.TEXT != letters[0])
                continue;
            QList<const PDFWORD*> head{&b};
            for (int k = 1; k < 5; ++k) {
                const PDFWORD* best = nullptr;
                for (const PDFWORD& x : page.WORDS)
                    if (x.TEXT == letters[k] && std::abs(x.CY() - b.CY()) < 4 && x.CX() > head.last()->CX()
                        && (!best || x.CX() < best->CX()))
                        best = &x;
                if (!best)
                    break;
                head << best;
            }
            if (head.size() != 5)
                continue;
            const double pitch = (head[4]->CX() - head[0]->CX()) / 4;
            QList<QList<const PDFWORD*>> cols(5);
            for (const PDFWORD& x : page.WORDS) {
                bool ok = false;
                const int v = x.TEXT.toInt(&ok);
                if (!ok || v < 1 || v > 75 || x.TEXT.startsWith(QLatin1Char('0')) || x.CY() <= b.CY()
                    || x.CY() > b.CY() + 6 * pitch * 1.5)
                    continue;
                const int c = int(std::lround((x.CX() - head[0]->CX()) / pitch));
                if (c < 0 || c > 4 || std::abs(x.CX() - head[c]->CX()) > pitch / 2)
                    continue;
                cols[c] << &x;
            }
            CARDREAD card;
            card.LEFT = b.X0;
            card.HEADERY = b.CY();
            card.TOPY = 1e9;
            for (auto& col : cols) {
                std::sort(col.begin(), col.end(), [](auto* l, auto* r) { return l->CY() < r->CY(); });
                for (const PDFWORD* x : col) {
                    card.NUMBERS << x->TEXT.toInt();
                    card.TOPY = std::min(card.TOPY, x->Y0);
                }
            }
            cards << card;
        }
        std::sort(cards.begin(), cards.end(), [](const CARDREAD& l, const CARDREAD& r) { return l.LEFT < r.LEFT; });
        return cards;
    }

    static inline QTemporaryDir* delivered = nullptr;
    bool keepPdf = true;                  // Print keeps its PDF with CVD_KEEP_PDF
    QByteArray oldCups;
    std::unique_ptr<ScriptedGui> scripted;
    std::unique_ptr<STANDARDSHELLWINDOW> shell;
};
