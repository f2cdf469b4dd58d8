// The answerer behind GuiTest: put in place in the GUI layer when the test
// program starts, and kept for the whole program.
// Scripted or not, it records the pop-up menus, sounds and file drags and
// hands out queued menu choices; only while scripted does it answer the boxes
// and dialogs (otherwise they are shown).
#include "support/scripted.h"

#include "platform/gui/gui_qt.h"

namespace {

struct ColorAnswer {
    bool confirm;
    int r, g, b;
};

class ScriptedAnswerer final : public GuiAnswerer {
public:
    bool scripted = false;
    QList<int> boxReplies;
    QList<GuiTest::BoxRecord> boxes;
    QList<ColorAnswer> colors;
    QStringList files;
    QList<GuiTest::FileDialogRecord> fileDialogs;
    QList<QStringList> drags;
    QList<int> menuChoices;
    QStringList popups;
    int beeps = 0;
    QList<QPair<int, int>> tones;
    int timerScale = 1000;
    std::function<void(DIALOGWINDOW*)> modalHandler;
    std::function<void(const GuiTest::BoxRecord&)> boxHandler;

    ~ScriptedAnswerer() override
    {
        if (CurrentGuiAnswerer() == this)
            SetGuiAnswerer(nullptr);
    }

    bool Answering() const override { return scripted; }
    int Box(const QString& caption, const QString& text, int buttons, int icon, bool mustAnswer,
            int unanswered) override
    {
        GuiTest::BoxRecord rec{caption, text, buttons, icon, 0, mustAnswer};
        if (boxHandler)
            boxHandler(rec);
        rec.REPLY = !boxReplies.isEmpty() ? boxReplies.takeFirst() : unanswered;
        boxes << rec;
        return rec.REPLY;
    }
    bool Color(int& red, int& green, int& blue) override
    {
        if (colors.isEmpty())
            return false;
        const ColorAnswer a = colors.takeFirst();
        if (!a.confirm)
            return false;
        red = a.r;
        green = a.g;
        blue = a.b;
        return true;
    }
    QString File(const QString& caption, const QString& proposed) override
    {
        fileDialogs.append({caption, proposed});
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    void Modal(DIALOGWINDOW* dialog) override
    {
        if (modalHandler)
            modalHandler(dialog);
    }
    int Popup(const QString& menuName) override
    {
        popups << menuName;
        if (!menuChoices.isEmpty())
            return menuChoices.takeFirst();
        return scripted ? 0 : -1;
    }
    void Beep() override { ++beeps; }
    void Tone(int hertz, int eighteenths) override { tones << qMakePair(hertz, eighteenths); }
    void FileDrag(const QStringList& paths) override { drags << paths; }
    int TimerMillisecondsPerSecond() const override { return timerScale; }
};

ScriptedAnswerer& answerer()
{
    static ScriptedAnswerer a;
    if (CurrentGuiAnswerer() != &a)
        SetGuiAnswerer(&a);
    return a;
}

// In place from the start of the program, so that what happens before a test
// first scripts anything (a beep, a pop-up menu) is recorded too.
const bool g_inPlace = (answerer(), true);

}  // namespace

namespace GuiTest {
void SetScripted(bool on) { answerer().scripted = on; }
bool IsScripted() { return answerer().scripted; }
void QueueBoxReply(int reply) { answerer().boxReplies << reply; }
QList<BoxRecord> Boxes() { return answerer().boxes; }
// Forgets the recorded boxes and every scripted answer not used yet, so that
// an answer one test queued but never used cannot reach the next test.
void ClearBoxes()
{
    ScriptedAnswerer& a = answerer();
    a.boxes.clear();
    a.boxReplies.clear();
    a.colors.clear();
    a.files.clear();
    a.fileDialogs.clear();
}
QList<FileDialogRecord> FileDialogs() { return answerer().fileDialogs; }
void QueueColor(bool confirm, int red, int green, int blue) { answerer().colors << ColorAnswer{confirm, red, green, blue}; }
void QueueFileAnswer(const QString& path) { answerer().files << path; }
QList<QStringList> FileDragsStarted() { return answerer().drags; }
void QueueMenuChoice(int number) { answerer().menuChoices << number; }
QStringList PopupsShown() { return answerer().popups; }
int BeepCount() { return answerer().beeps; }
QList<QPair<int, int>> Tones() { return answerer().tones; }
void ResetSounds()
{
    answerer().beeps = 0;
    answerer().tones.clear();
}
void SetTimerScale(int msPerSecond) { answerer().timerScale = msPerSecond > 0 ? msPerSecond : 1000; }
void SetModalHandler(std::function<void(DIALOGWINDOW*)> handler) { answerer().modalHandler = std::move(handler); }
void SetBoxHandler(std::function<void(const BoxRecord&)> handler) { answerer().boxHandler = std::move(handler); }
}  // namespace GuiTest
