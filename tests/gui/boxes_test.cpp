// Message boxes, sounds, the busy pointer and the common dialogs through
// their test hooks.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "support/scripted.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {
// SetUp turns scripting on and empties the recorded boxes and sounds, so each test counts only its
// own. TearDown turns scripting off and clears the busy pointer, so nothing carries into the next
// test.
struct Boxes : ::testing::Test {
    void SetUp() override { GuiTest::SetScripted(true); GuiTest::ClearBoxes(); GuiTest::ResetSounds(); }
    void TearDown() override { GuiTest::SetScripted(false); BUSYPOINTER(false); }
};
}  // namespace

TEST_F(Boxes, QueuedAnswersAreUsedInOrderAndEverythingIsRecorded)
{
    // Two replies are queued for three boxes, and the third box finds the queue empty.
    GuiTest::QueueBoxReply(BOXREPLYYES);
    GuiTest::QueueBoxReply(BOXREPLYRETRY);
    EXPECT_EQ(QUESTIONBOX(nullptr, "Changes have been made.", "Save those changes?", BUTTONYESNOCANCEL), BOXREPLYYES);
    EXPECT_EQ(TEXTBOX(nullptr, "WARNING!!!", "Copy failed", BUTTONRETRYCANCEL, BOXICONEXCLAMATION), BOXREPLYRETRY);
    // With nothing left queued, the warning box gives OK. It is still recorded, with the
    // exclamation icon, as boxes[2] below shows.
    EXPECT_EQ(WARNINGBOX(nullptr, "Settings returned to original values",
                         "To permanently save these default settings, press 'Update'"), BOXREPLYOK);
    const auto boxes = GuiTest::Boxes();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].TITLE, "Changes have been made.");
    EXPECT_EQ(boxes[0].TEXT, "Save those changes?");
    EXPECT_EQ(boxes[0].BUTTONS, BUTTONYESNOCANCEL);
    EXPECT_EQ(boxes[1].ICON, BOXICONEXCLAMATION);
    EXPECT_EQ(boxes[2].ICON, BOXICONEXCLAMATION);
    EXPECT_EQ(boxes[2].REPLY, BOXREPLYOK);
}

// Each button set, with nothing queued, gives its own reply: Yes/No gives No, Abort/Retry/Ignore
// gives Abort, and the others give Cancel or OK.
TEST_F(Boxes, WithoutAnAnswerABoxGivesItsEscapeReply)
{
    struct Case { int buttons; int reply; };
    const Case cases[] = {
        {BUTTONOKAY, BOXREPLYOK}, {BUTTONOKAYCANCEL, BOXREPLYCANCEL}, {BUTTONYESNO, BOXREPLYNO},
        {BUTTONYESNOCANCEL, BOXREPLYCANCEL}, {BUTTONRETRYCANCEL, BOXREPLYCANCEL},
        {BUTTONABORTRETRYIGNORE, BOXREPLYABORT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEXTBOX(nullptr, "t", "x", c.buttons), c.reply) << c.buttons;
    EXPECT_EQ(ERRORBOX(nullptr, "ERROR", "x"), BOXREPLYOK);
    // An error box is recorded with the hand icon.
    EXPECT_EQ(GuiTest::Boxes().last().ICON, BOXICONHAND);
    // Without a title a box carries the layer's caption for its kind.
    WARNINGBOX(nullptr, "", "x");
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, "Warning");
    ERRORBOX(nullptr, "", "x");
    EXPECT_EQ(GuiTest::Boxes().last().TITLE, "Error");
}

TEST_F(Boxes, TheBusyPointerIsResetBeforeEveryMessage)
{
    BUSYPOINTER(true);
    EXPECT_TRUE(ISBUSYPOINTER());
    BUSYPOINTER(true);   // setting twice needs one reset
    // Showing a box clears the pointer in one go, even though it was set twice.
    WARNINGBOX(nullptr, "WARNING!!!", "x");
    EXPECT_FALSE(ISBUSYPOINTER());
    // Turning it off again once it is already off leaves it off.
    BUSYPOINTER(false);
    EXPECT_FALSE(ISBUSYPOINTER());
}

TEST_F(Boxes, BeepsAndTonesAreRecorded)
{
    BEEP();
    TONE(300, 3);
    // Each call adds exactly one record: one beep, and one tone kept as the pair of its two
    // arguments.
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    ASSERT_EQ(GuiTest::Tones().size(), 1);
    EXPECT_EQ(GuiTest::Tones()[0], qMakePair(300, 3));
}

TEST_F(Boxes, CommonDialogsTakeQueuedAnswers)
{
    int r = 1, g = 2, b = 3;
    EXPECT_FALSE(COLORDIALOG(nullptr, r, g, b));   // nothing queued: cancelled
    GuiTest::QueueColor(false);
    // A queued cancel returns false and leaves r, g and b as they were (r stays 1).
    EXPECT_FALSE(COLORDIALOG(nullptr, r, g, b));
    EXPECT_EQ(r, 1);
    GuiTest::QueueColor(true, 10, 20, 30);
    // A queued colour returns true and writes its three values into r, g and b.
    EXPECT_TRUE(COLORDIALOG(nullptr, r, g, b));
    EXPECT_EQ(QList<int>({r, g, b}), QList<int>({10, 20, 30}));
    // File answers share one queue across the open, save and folder dialogs and are taken in
    // order. The empty answer comes back as an empty string.
    GuiTest::QueueFileAnswer("/tmp/a.bmp");
    GuiTest::QueueFileAnswer("");
    GuiTest::QueueFileAnswer("/tmp/backup");
    EXPECT_EQ(OPENFILEDIALOG(nullptr, "Open", "/tmp", {"Pictures (*.bmp)"}), "/tmp/a.bmp");
    EXPECT_EQ(SAVEFILEDIALOG(nullptr, "Save scanned image as .BMP file", "x.bmp", {}), "");
    EXPECT_EQ(FOLDERDIALOG(nullptr, "Backup", "/tmp"), "/tmp/backup");
    // The queue is empty now, so the folder dialog returns an empty string.
    EXPECT_EQ(FOLDERDIALOG(nullptr, "Backup", "/tmp"), "");
}

// The central error handler's box, shown for real: Escape and the close box
// do nothing (they would otherwise stand for Abort); the default button
// stays the first; only a button ends it.
TEST(AnswerBox, EscapeAndTheCloseBoxDoNothingOnlyAButtonEndsIt)
{
    // This test is outside the Boxes fixture and shows a real box, so scripting is switched off by
    // hand.
    GuiTest::SetScripted(false);
    bool hadNoCloseBox = false, survivedEscape = false, survivedClose = false;
    QString defaultButton;
    int steps = 0;
    // ANSWERBOX blocks in its own modal loop, so drive runs from timers inside that loop. It polls
    // every 10 ms, at most 200 times, until the box is the active modal widget.
    std::function<void()> drive = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++steps < 200)
                QTimer::singleShot(10, drive);
            return;
        }
        hadNoCloseBox = !(box->windowFlags() & Qt::WindowCloseButtonHint);
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // After each key or close, pending events are processed first, so a box that was going to
        // close has done so before its visibility is read.
        QApplication::sendEvent(box, &esc);
        QApplication::processEvents();
        survivedEscape = box->isVisible();
        box->close();
        QApplication::processEvents();
        survivedClose = box->isVisible();
        // Only this click ends the box, and it gives the Retry reply checked below.
        box->button(QMessageBox::Retry)->click();
    };
    QTimer::singleShot(0, drive);
    const int reply = ANSWERBOX(nullptr, "ERROR", "Error code: 21", BUTTONABORTRETRYIGNORE, BOXICONHAND);
    EXPECT_TRUE(hadNoCloseBox);
    EXPECT_TRUE(survivedEscape);
    EXPECT_TRUE(survivedClose);
    // Return never ends the program: Retry is the default, not Abort.
    EXPECT_EQ(defaultButton.remove('&'), "Retry");
    EXPECT_EQ(reply, BOXREPLYRETRY);

    // Scripted without an answer, such a box gives its default button, not Escape's.
    GuiTest::SetScripted(true);
    // Cleared, so the count of three covers only the boxes below.
    GuiTest::ClearBoxes();
    EXPECT_EQ(ANSWERBOX(nullptr, "ERROR", "x", BUTTONYESNO, BOXICONHAND), BOXREPLYYES);
    EXPECT_EQ(ANSWERBOX(nullptr, "ERROR", "x", BUTTONRETRYCANCEL, BOXICONHAND), BOXREPLYRETRY);
    // Here Abort/Retry/Ignore gives Retry, where TEXTBOX with the same buttons gave Abort.
    EXPECT_EQ(ANSWERBOX(nullptr, "ERROR", "x", BUTTONABORTRETRYIGNORE, BOXICONHAND), BOXREPLYRETRY);
    ASSERT_EQ(GuiTest::Boxes().size(), 3);
    // The answer box is recorded as one that must be answered.
    EXPECT_TRUE(GuiTest::Boxes()[0].MUSTANSWER);
    // With no fixture TearDown, scripting is turned off here.
    GuiTest::SetScripted(false);
}
