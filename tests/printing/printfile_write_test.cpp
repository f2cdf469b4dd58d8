// A run's PDF file that cannot be written (a disk that fills during the run,
// a rename that fails) prints nothing: the run is refused as a printer that
// did not take the job is, naming the file and the cause; the boards of its
// forms go back; the file the user chose keeps its earlier bytes and no
// temporary file is left beside it; nothing is told printed.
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
        MakeQueue(10);
        {
            QFile f(chosen);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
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
        PRINTOUTCOME out;
        {
            const std::shared_ptr<void> fault = c.arm();
            out = RUNPRINT(layout, dev, order, PRINTSETTINGS{});
        }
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
