// The caller while bcalled.dbf cannot be read (a share that drops for a
// moment): a Shake that cannot read the calls says so and calls nothing,
// and the next Shake reads them again; the board shows the calls it could
// not read as such, never as uncalled.
#include "fixture.h"

#include "support/capture.h"
#include "support/iofaults.h"

#include <QColor>
#include <QImage>

#include <cerrno>
#include <cstring>

TEST_F(CallerTest, AShakeThatCannotReadTheCallsSaysSoCallsNothingAndTheNextShakeReadsAgain)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(ShakeAndPick(w, 3), 0);
    const auto before = Session();
    GuiTest::ClearBoxes();
    {
        const iofaults::FailingRead failing("bcalled.dbf");
        Click(w, "PUSHBUTTON1");
        ASSERT_GT(failing.failed(), 0);
        // Shaking on: every later press of Shake meets the same.
        Click(w, "PUSHBUTTON1");
    }
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    for (const auto& box : GuiTest::Boxes()) {
        EXPECT_EQ(box.TITLE, "Bingo Caller");
        EXPECT_TRUE(box.TEXT.contains("bcalled.dbf") && box.TEXT.contains(eio) && box.TEXT.contains("called nothing"))
            << box.TEXT.toStdString();
    }
    // Nothing runs and nothing can be picked.
    EXPECT_EQ(w->PTRTIMER, 0);
    EXPECT_FALSE(w->SHAKE.LRUNNING);
    Click(w, "PUSHBUTTON2");
    EXPECT_EQ(w->NPICK, 1);
    EXPECT_EQ(Session(), before);
    // The disk answers again: the next Shake reads the calls and calls.
    GuiTest::ClearBoxes();
    Click(w, "PUSHBUTTON1");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << GuiTest::Boxes().value(0).TEXT.toStdString();
    EXPECT_TRUE(w->SHAKE.LRUNNING);
    EXPECT_EQ(w->SHAKE.ACALL.size(), 74);
    w->NEWVALUE();
    const int rec = PickedRecord(w->SHAKE);
    Click(w, "PUSHBUTTON2");
    EXPECT_GT(rec, 0);
    EXPECT_EQ(w->NPICK, 2);
    EXPECT_EQ(Uncalled().size(), 73);
}

// Calls the opening could not read are read by the first Shake, never
// taken for "all called".
TEST_F(CallerTest, CallsTheOpeningCouldNotReadAreReadByTheFirstShake)
{
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    w->SHAKE = SHAKESTATE{};
    w->SHAKE.UNREAD = "bcalled.dbf: not read";
    GuiTest::ClearBoxes();
    Click(w, "PUSHBUTTON1");
    EXPECT_TRUE(w->SHAKE.LRUNNING);
    EXPECT_EQ(w->SHAKE.ACALL.size(), 75);
    EXPECT_TRUE(w->SHAKE.UNREAD.isEmpty());
    // Read and empty, it is "all called": Shake only beeps, without a read.
    w->STOPTIMER();
    w->SHAKE = SHAKESTATE{};
    {
        const iofaults::FailingRead failing("bcalled.dbf");
        Click(w, "PUSHBUTTON1");
        EXPECT_EQ(failing.failed(), 0);
    }
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_FALSE(w->SHAKE.LRUNNING);
}

TEST_F(CallerTest, TheBoardShowsCallsItCouldNotReadAsNotReadNeverAsUncalled)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    BINGOCALLER* w = Open();
    ASSERT_NE(w, nullptr);
    BINGOCALLED* board = w->OCALLED;
    ASSERT_NE(board, nullptr);
    const int h = board->CANVASAREA().height();
    // The middle of an item cell away from the board's middle band (the
    // first item of column B, the top strip), on a y-down capture.
    const GRIDRECT& cell = board->ABOXS[BoxNumber(1, 2) - 1];
    const QPoint centre(cell.X + GRIDCELL / 2, h - 1 - (cell.Y + GRIDCELL / 4));
    auto fill = [&] {
        const QImage shot = CaptureWindow(board).convertToFormat(QImage::Format_RGB32);
        return shot.isNull() ? QColor() : QColor(shot.pixel(centre));
    };
    const QColor uncalled = fill();
    EXPECT_EQ(uncalled, QColor(255, 255, 255));
    EXPECT_TRUE(board->UNREAD.isEmpty());
    QColor unread;
    {
        const iofaults::FailingRead failing("bcalled.dbf");
        unread = fill();
    }
    EXPECT_TRUE(board->UNREAD.contains("bcalled.dbf") && board->UNREAD.contains(eio)) << board->UNREAD.toStdString();
    EXPECT_NE(unread, uncalled);
    EXPECT_NE(unread, QColor(192, 210, 240));
    // Read again, the board is as before.
    EXPECT_EQ(fill(), uncalled);
    EXPECT_TRUE(board->UNREAD.isEmpty());
}
