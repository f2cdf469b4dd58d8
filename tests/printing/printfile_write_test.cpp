// A run's PDF file that cannot be written (a disk that fills during the run,
// a rename that fails) prints nothing: the run is refused as a printer that
// did not take the job is, naming the file and the cause; the boards of its
// forms go back; the file the user chose keeps its earlier bytes and no
// temporary file is left beside it; nothing is told printed. A file whose
// rename answered a failure is judged by what its folder shows.
#include <gtest/gtest.h>

#include "printing/core/printfile.h"
#include "printing/fixture.h"
#include "printing/printoutput.h"
#include "printing/printrun.h"
#include "support/iofaults.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace {

class PrintFileWriteTest : public PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        frame.ENABLESTATUSBAR(true);
        QDir(root).mkpath(QStringLiteral("mine"));
        PRINTFILEFOLDER() = P("mine");
    }
    void TearDown() override
    {
        PRINTFILEFOLDER().clear();
        PrintFolderTest::TearDown();
    }
    static QByteArray ReadAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
    }
    // Two forms of a one-grid layout printed from a queue of 10 boards into
    // `chosen`, which holds "kept" before the run, while the faults `arm`
    // makes live (whatever it returns lives for the run).
    PRINTOUTCOME PrintTwoForms(const QString& chosen, const std::function<std::shared_ptr<void>()>& arm)
    {
        MakeQueue(10);
        {
            QFile f(chosen);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("kept");
        }
        GuiTest::ClearBoxes();
        TESTLAYOUT layout(&frame);
        layout.CAPTION(QStringLiteral("Bingo Card 4UP  -  Summer Fair"));
        layout.AddGrid(2, QRect(0, 0, 90, 100));
        PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
        GuiTest::QueueFileAnswer(chosen);
        PRINTORDER order;
        order.NCARDS = 2;
        order.NSTART = QStringLiteral("1");
        const std::shared_ptr<void> fault = arm();
        return RUNPRINT(layout, dev, order, PRINTSETTINGS{});
    }

    ScriptedGui scripted;
    SHELLWINDOW frame;
};

}  // namespace

TEST_F(PrintFileWriteTest, ARunWhosePdfCannotBeWrittenPrintsNothingAndKeepsTheEarlierFile)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<void>()> arm;   // the fault, armed while it lives
        const char* cause;
    } cases[] = {
        {"the disk fills after 4 KiB",
         [] { return std::make_shared<iofaults::FillingFile>(QStringLiteral("fair.pdf"), 4096); },
         "No space left on device"},
        {"the disk is full from the first byte",
         [] { return std::make_shared<iofaults::FillingFile>(QStringLiteral("fair.pdf"), 0); },
         "No space left on device"},
        {"the file cannot be put in place", [] { return std::make_shared<iofaults::FailingRename>("fair.pdf"); },
         "Input/output error"},
    };
    const QString chosen = P("mine/fair.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PRINTOUTCOME out = PrintTwoForms(chosen, c.arm);
        EXPECT_EQ(out.FORMS, 0);
        EXPECT_EQ(out.JOBS, 0);
        EXPECT_FALSE(out.CANCELLED);
        EXPECT_EQ(out.ERROR.toStdString(), ("The PDF file " + QDir::toNativeSeparators(chosen)
                                            + " could not be written: " + c.cause
                                            + ". None of the 2 forms was printed.")
                                               .toStdString());
        const QString status = frame.GETSTATUSBAR()->MESSAGE();
        EXPECT_EQ(status.toStdString(), ("Printing stopped: " + QDir::toNativeSeparators(chosen)
                                         + " could not be written; nothing was printed.")
                                            .toStdString());
        EXPECT_EQ(LiveBoards(), 10) << "the boards of forms that reached no file were dealt";
        EXPECT_EQ(ReadAll(chosen), "kept");
        EXPECT_EQ(QDir(P("mine")).entryList(QDir::Files | QDir::Hidden), QStringList({"fair.pdf"}))
            << "a temporary file was left beside the PDF";
    }
}

// A rename on a share may land and still answer a failure. A run's PDF
// file is judged by what its folder then shows: in place, the run printed
// (its boards used); where the folder cannot be looked at, whether it was
// written cannot be told, and so it is told: its forms may be on paper, so
// their boards stay dealt and are not dealt again.
TEST_F(PrintFileWriteTest, ARunWhosePdfRenameAnswersAFailureIsJudgedByWhatTheFolderShows)
{
    using iofaults::OUTCOME;
    struct Case {
        const char* name;
        OUTCOME rename;
        bool unseen;                     // the folder cannot be looked at after the rename
        bool printed;                    // else: cannot be told
        bool inPlace;                    // the new file is in place
    } cases[] = {
        {"the file is in place", OUTCOME::LANDSBUTFAILS, false, true, true},
        {"the file is in place, and the folder cannot be looked at", OUTCOME::LANDSBUTFAILS, true, false, true},
        {"the file is not in place, and the folder cannot be looked at", OUTCOME::FAILS, true, false, false},
    };
    const QString chosen = P("mine/fair.pdf");
    const QString shown = QDir::toNativeSeparators(chosen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<iofaults::RENAMEPLAN> plan;
        const PRINTOUTCOME out = PrintTwoForms(chosen, [&]() -> std::shared_ptr<void> {
            plan = std::make_shared<iofaults::RENAMEPLAN>(std::initializer_list<OUTCOME>{c.rename});
            std::shared_ptr<iofaults::UnseenAfterRename> unseen;
            if (c.unseen)
                unseen = std::make_shared<iofaults::UnseenAfterRename>(P("mine"));
            return std::make_shared<std::pair<std::shared_ptr<iofaults::RENAMEPLAN>,
                                              std::shared_ptr<iofaults::UnseenAfterRename>>>(plan, unseen);
        });
        EXPECT_EQ(plan->renames(), 1);
        plan.reset();
        EXPECT_EQ(LiveBoards(), 8) << "the boards of forms that may be on paper went back into the queue";
        EXPECT_EQ(ReadAll(chosen).startsWith("%PDF"), c.inPlace);
        EXPECT_EQ(QDir(P("mine")).entryList(QDir::Files | QDir::Hidden).size(), c.inPlace ? 1 : 2);
        const std::string status = frame.GETSTATUSBAR()->MESSAGE().toStdString();
        if (c.printed) {
            EXPECT_EQ(out.FORMS, 2);
            EXPECT_EQ(out.UNSURE, 0);
            EXPECT_EQ(out.ERROR.toStdString(), "");
            EXPECT_EQ(status, ("2 forms printed to " + shown + ".").toStdString());
            continue;
        }
        EXPECT_EQ(out.FORMS, 0);
        EXPECT_EQ(out.UNSURE, 2);
        EXPECT_FALSE(out.CANCELLED);
        EXPECT_EQ(out.ERROR.toStdString(),
                  ("Whether the PDF file " + shown + " was written cannot be told: putting " + shown
                   + " in place answered a failure (Input/output error), and " + chosen
                   + " cannot be looked at: Input/output error. If it is in place, it holds forms 1 to 2: their "
                     "boards stay dealt, so that no card is printed twice. Look at the file before you print these "
                     "forms again.")
                      .toStdString());
        EXPECT_EQ(status, ("Printing stopped: whether " + shown + " was written cannot be told.").toStdString());
    }
}

// A look at the run's PDF folder that fails once is told with its cause,
// never as a run that printed nothing for no reason.
TEST_F(PrintFileWriteTest, ARunWhosePdfFolderCannotBeLookedAtSaysWhy)
{
    MakeQueue(10);
    TESTLAYOUT layout(&frame);
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    auto dev = PRINTINGDEVICE::PDF(P("mine/fair.pdf"));
    PRINTORDER order;
    order.NCARDS = 2;
    order.NSTART = QStringLiteral("1");
    PRINTOUTCOME out;
    {
        const iofaults::FailingLookup once("mine", iofaults::LOOK, 1);
        out = RUNPRINT(layout, *dev, order, PRINTSETTINGS{});
        EXPECT_EQ(once.failed(), 1);
    }
    EXPECT_EQ(out.FORMS, 0);
    EXPECT_EQ(out.ERROR.toStdString(), (P("mine") + " cannot be looked at: Input/output error").toStdString());
    EXPECT_EQ(LiveBoards(), 10);
    EXPECT_FALSE(QFile::exists(P("mine/fair.pdf")));
}
