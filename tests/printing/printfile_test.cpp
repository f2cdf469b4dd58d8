// The layout's sheets without a print queue: the user names the PDF file for
// each run in a save dialog proposing the layout's name in the folder printed
// into last; an existing file is replaced only when the user says so; a
// cancelled dialog prints nothing; the status bar says where the sheets went.
#include <gtest/gtest.h>

#include "printing/fixture.h"
#include "printing/printdialog.h"
#include "printing/printoutput.h"
#include "printing/printrun.h"
#include "support/scripted.h"

#include <QDir>
#include <QFile>

namespace {

// The status bar is turned on to read where sheets went. Two folders are made, and the remembered
// print folder starts at "first", so the first proposal lies there; TearDown clears it so no later
// test inherits it.
class PrintFileTest : public PrintFolderTest {
protected:
    void SetUp() override
    {
        PrintFolderTest::SetUp();
        frame.ENABLESTATUSBAR(true);
        QDir(root).mkpath(QStringLiteral("first"));
        QDir(root).mkpath(QStringLiteral("mine"));
        PRINTFILEFOLDER() = P("first");
    }
    void TearDown() override
    {
        PRINTFILEFOLDER().clear();
        PrintFolderTest::TearDown();
    }
    // RUNPRINT is called with a ready order, serial start 1, so no print dialog is shown; only the
    // file dialog is.
    PRINTOUTCOME Print(TESTLAYOUT& layout, PRINTINGDEVICE& dev, int forms)
    {
        PRINTORDER order;
        order.NCARDS = forms;
        order.NSTART = QStringLiteral("1");
        return RUNPRINT(layout, dev, order, PRINTSETTINGS{});
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // An ASSERT in a static void helper only returns from Write.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Status() const { return frame.GETSTATUSBAR()->MESSAGE(); }

    ScriptedGui scripted;
    SHELLWINDOW frame;
};

}  // namespace

TEST_F(PrintFileTest, TheDeviceWithoutAQueueNamesNoFileOfItsOwn)
{
    // A device named after a missing queue asks the user for a file and holds none until then; a
    // PDF device given its path and an image device never ask.
    PRINTINGDEVICE fallback(QStringLiteral("no such queue here"));
    EXPECT_TRUE(fallback.ASKSFILE());
    EXPECT_TRUE(fallback.OUTPUTFILE().isEmpty()) << fallback.OUTPUTFILE().toStdString();
    auto named = PRINTINGDEVICE::PDF(P("named.pdf"));
    EXPECT_FALSE(named->ASKSFILE()) << "the caller named its file";
    EXPECT_FALSE(PRINTINGDEVICE::IMAGES(100, 100, QSizeF(8.5, 11))->ASKSFILE());
}

TEST_F(PrintFileTest, EachRunAsksForItsFileAndSaysWhereTheSheetsWent)
{
    MakeQueue(10);
    TESTLAYOUT layout(&frame);
    // The proposed name is taken from the part of the caption after " - ", giving "Summer
    // Fair.pdf".
    layout.CAPTION(QStringLiteral("Bingo Card 4UP  -  Summer Fair"));
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    // The device is kept from run to run, yet the second run asks again and proposes the folder
    // chosen last, not the last file.
    PRINTINGDEVICE dev(QStringLiteral("no such queue here"));   // kept from run to run

    const QString chosen = P("mine/fair.pdf");
    GuiTest::QueueFileAnswer(chosen);
    PRINTOUTCOME out = Print(layout, dev, 2);
    EXPECT_EQ(out.FORMS, 2);
    ASSERT_EQ(GuiTest::FileDialogs().size(), 1);
    EXPECT_EQ(GuiTest::FileDialogs()[0].CAPTION, "Print to PDF file");
    EXPECT_EQ(GuiTest::FileDialogs()[0].PROPOSED, P("first/Summer Fair.pdf")) << "named after the layout";
    EXPECT_TRUE(Read(chosen).startsWith("%PDF"));
    EXPECT_EQ(Status(), "2 forms printed to " + QDir::toNativeSeparators(chosen) + ".");

    // The next run proposes the folder printed into; cancelled, it prints
    // nothing, deals no board and leaves the last run's file alone.
    Write(chosen, "kept");
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(QString());
    // The live board count and the composed form count are kept so that a cancelled dialog can be
    // shown to deal nothing and compose nothing.
    const int boards = LiveBoards();
    const int composed = layout.formviews;
    out = Print(layout, dev, 2);
    ASSERT_EQ(GuiTest::FileDialogs().size(), 1);
    EXPECT_EQ(GuiTest::FileDialogs()[0].PROPOSED, P("mine/Summer Fair.pdf"));
    EXPECT_EQ(out.JOBS, 0);
    EXPECT_EQ(out.FORMS, 0);
    EXPECT_TRUE(out.CANCELLED);
    EXPECT_TRUE(out.ERROR.isEmpty());
    EXPECT_EQ(layout.formviews, composed);
    EXPECT_EQ(LiveBoards(), boards);
    EXPECT_EQ(Read(chosen), "kept");
    EXPECT_EQ(Status(), "Nothing was printed: no file was chosen for the sheets.");
    // Only the chosen file exists; the cancelled run made none in either folder.
    EXPECT_EQ(QDir(P("mine")).entryList(QDir::Files), QStringList({"fair.pdf"}));
    EXPECT_EQ(QDir(P("first")).entryList(QDir::Files), QStringList());
}

// A name typed without ".pdf" gets it added; because cards.pdf exists, a Yes/No box asks. Yes
// prints into it after one dialog. No opens the dialog again proposing cards.pdf, and the second
// answer, other.pdf, is printed into while cards.pdf keeps "kept".
TEST_F(PrintFileTest, AFileIsReplacedOnlyWhenTheUserSaysSo)
{
    // The user types a name without ".pdf"; the file it then names exists.
    struct Case {
        const char* name;
        int reply;                       // to the question about cards.pdf
        const char* printedTo;           // the file printed into
    } cases[] = {
        {"Yes replaces it", BOXREPLYYES, "mine/cards.pdf"},
        {"No asks for another file", BOXREPLYNO, "mine/other.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh queue and fresh files each case, so the No case cannot see the Yes case's
        // other.pdf or replaced cards.pdf.
        MakeQueue(4);
        GuiTest::ClearBoxes();
        QFile::remove(P("mine/other.pdf"));
        Write(P("mine/cards.pdf"), "kept");
        TESTLAYOUT layout(&frame);
        layout.AddGrid(2, QRect(0, 0, 90, 100));
        PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
        GuiTest::QueueFileAnswer(P("mine/cards"));
        GuiTest::QueueBoxReply(c.reply);
        GuiTest::QueueFileAnswer(P("mine/other.pdf"));
        const PRINTOUTCOME out = Print(layout, dev, 1);
        EXPECT_EQ(out.FORMS, 1);
        ASSERT_GE(GuiTest::Boxes().size(), 1);
        EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("cards.pdf")) << GuiTest::Boxes()[0].TEXT.toStdString();
        EXPECT_EQ(GuiTest::Boxes()[0].BUTTONS, BUTTONYESNO);
        const bool replaced = c.reply == BOXREPLYYES;
        EXPECT_EQ(GuiTest::FileDialogs().size(), replaced ? 1 : 2);
        if (!replaced) {
            EXPECT_EQ(GuiTest::FileDialogs()[1].PROPOSED, P("mine/cards.pdf")) << "asked again from there";
        }
        EXPECT_EQ(Read(P("mine/cards.pdf")) == "kept", !replaced);
        EXPECT_TRUE(Read(P(c.printedTo)).startsWith("%PDF"));
        EXPECT_EQ(Status(), "1 form printed to " + QDir::toNativeSeparators(P(c.printedTo)) + ".");
    }
}

// A run that prints no form (the queue cannot give the first form its boards,
// or another run holds it) names no file: none was written for it, and a file
// of that name stays as it was.
TEST_F(PrintFileTest, ARunThatPrintsNoFormSaysSoAndNamesNoFile)
{
    // Each form has two grids, so a queue of 1 board cannot serve even the first form; in the held
    // case, the other queue is opened and kept open through the run.
    struct Case {
        const char* name;
        int boards;
        bool held;                       // another run holds the queue
    } cases[] = {
        {"the queue is short of the first form's boards", 1, false},
        {"another run holds the queue", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeQueue(c.boards);
        GuiTest::ClearBoxes();
        TESTLAYOUT layout(&frame);
        layout.AddGrid(1, QRect(0, 0, 90, 100));
        layout.AddGrid(2, QRect(90, 0, 90, 100));
        BOARDQUEUE other;
        if (c.held) {
            ASSERT_TRUE(other.OPEN());
        }
        Write(P("mine/x.pdf"), "kept");
        PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
        // A file answer is queued for x.pdf, yet x.pdf still reads "kept" afterwards and the
        // status names no file.
        GuiTest::QueueFileAnswer(P("mine/x.pdf"));
        const PRINTOUTCOME out = Print(layout, dev, 3);
        EXPECT_EQ(out.FORMS, 0);
        EXPECT_EQ(out.JOBS, 0);
        EXPECT_FALSE(out.ERROR.isEmpty());
        EXPECT_EQ(Status(), "Nothing was printed.");
        EXPECT_EQ(Read(P("mine/x.pdf")), "kept");
        // The other queue is closed before counting so the count sees the queue as the run left
        // it.
        other.CLOSE();
        EXPECT_EQ(LiveBoards(), c.boards) << "no board dealt";
    }
}

TEST_F(PrintFileTest, AQuantityOfNoFormsAsksForNoFileAndSaysNothingWasPrinted)
{
    MakeQueue(4);
    TESTLAYOUT layout(&frame);
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
    const int boards = LiveBoards();
    // Zero and negative quantities are both treated as nothing to print: no file dialog, no error,
    // and the status says so.
    for (const int forms : {0, -1}) {
        GuiTest::ClearBoxes();
        const PRINTOUTCOME out = Print(layout, dev, forms);
        EXPECT_TRUE(GuiTest::FileDialogs().isEmpty()) << forms;
        EXPECT_EQ(out.JOBS, 0) << forms;
        EXPECT_EQ(out.FORMS, 0) << forms;
        EXPECT_TRUE(out.ERROR.isEmpty()) << forms;
        EXPECT_EQ(Status(), "Nothing was printed.") << forms;
    }
    EXPECT_EQ(LiveBoards(), boards);
    EXPECT_EQ(QDir(P("first")).entryList(QDir::Files), QStringList());
}

TEST_F(PrintFileTest, APrintDialogCancelledAfterARunSaysNothingWasPrinted)
{
    MakeQueue(10);
    TESTLAYOUT layout(&frame);
    layout.AddGrid(2, QRect(0, 0, 90, 100));
    PRINTINGDEVICE dev(QStringLiteral("no such queue here"));
    GuiTest::QueueFileAnswer(P("mine/fair.pdf"));
    ASSERT_EQ(Print(layout, dev, 2).FORMS, 2);
    ASSERT_EQ(Status(), "2 forms printed to " + QDir::toNativeSeparators(P("mine/fair.pdf")) + ".");
    // Print refused in the dialog (more forms than the boards allow), then
    // the dialog cancelled.
    GuiTest::ClearBoxes();
    // The quantity 9999 is refused inside the dialog, which is told in a box; then the dialog is
    // ended with 0. The cast skips any other modal dialog, which is just ended.
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        if (auto* dlg = dynamic_cast<BIPRINTDLGX*>(d)) {
            dlg->CONTROLBYID(107)->TEXTVALUE("9999");
            dlg->PUSHBUTTON1();
        }
        d->ENDDIALOG(0);
    });
    const PRINTOUTCOME out = PRINTIT(layout, &dev);
    GuiTest::SetModalHandler({});
    EXPECT_EQ(out.FORMS, 0);
    EXPECT_FALSE(GuiTest::Boxes().isEmpty()) << "the refusal was told";
    EXPECT_TRUE(GuiTest::FileDialogs().isEmpty());
    // The cancelled dialog replaces the previous run's "printed to" text rather than leaving it.
    EXPECT_EQ(Status(), "Printing cancelled: nothing was printed.");
}


// FORGETPRINTSTATUS removes a window's print text only while the bar still shows it. A plain text
// put up later, or another window's print text, stays.
TEST_F(PrintFileTest, AWindowsPrintTextGoesWithTheWindowAndLaterTextsStay)
{
    const struct {
        const char* label;
        const char* later;      // a plain text put up after the print text
        bool otherPrinted;      // another window printed after it
        const char* after;
    } cases[] = {
        {"its own text last", nullptr, false, ""},
        {"another text last", "Position 1.00, 2.00", false, "Position 1.00, 2.00"},
        {"another window's print last", nullptr, true, "The set listing printed to B.pdf."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DATAWINDOW printer(&frame), other(&frame);
        PRINTSTATUS(&printer, QStringLiteral("2 forms printed to A.pdf."));
        ASSERT_EQ(Status(), "2 forms printed to A.pdf.");
        if (c.later)
            frame.GETSTATUSBAR()->SETMESSAGE(QString::fromLatin1(c.later));
        if (c.otherPrinted)
            PRINTSTATUS(&other, QStringLiteral("The set listing printed to B.pdf."));
        FORGETPRINTSTATUS(&printer);
        EXPECT_EQ(Status(), QString::fromLatin1(c.after));
        // Forgotten: a second call takes nothing away.
        frame.GETSTATUSBAR()->SETMESSAGE(QStringLiteral("2 forms printed to A.pdf."));
        FORGETPRINTSTATUS(&printer);
        EXPECT_EQ(Status(), "2 forms printed to A.pdf.");
        // The bar is cleared so the next case starts empty.
        frame.GETSTATUSBAR()->SETMESSAGE(QString());
    }
}
