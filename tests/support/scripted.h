// Scripted answers of the GUI layer: an answerer that stands in for the user
// (queued replies of message boxes, colour and file dialogs, pop-up menus and
// modal dialogs) and records what was asked, the sounds and the file drags.
// ScriptedGui turns it on for the length of a test or a scope: no box or
// dialog is shown (queued answers are used), the recorded boxes and sounds
// start empty, and at the end the modal handler is dropped and the boxes are
// shown again.
#pragma once

#include "platform/gui/gui.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace GuiTest {
struct BoxRecord {
    QString TITLE;
    QString TEXT;
    int BUTTONS = BUTTONOKAY;
    int ICON = BOXICONNONE;
    int REPLY = 0;
    bool MUSTANSWER = false;      // ANSWERBOX: no Escape, no close box
};
// While scripted, no box or dialog is shown: queued answers are used, and
// without one a box answers its escape reply (OK, Cancel or No; an ANSWERBOX
// its default button), a dialog is cancelled.
void SetScripted(bool on);
bool IsScripted();
void QueueBoxReply(int reply);
QList<BoxRecord> Boxes();
void ClearBoxes();
void QueueColor(bool confirm, int red = 0, int green = 0, int blue = 0);
void QueueFileAnswer(const QString& path);       // "" = cancelled
// The file dialogs asked while scripted: caption and the folder or file
// proposed, in order (cleared with the boxes).
struct FileDialogRecord {
    QString CAPTION;
    QString PROPOSED;
};
QList<FileDialogRecord> FileDialogs();
QList<QStringList> FileDragsStarted();           // paths of each STARTFILEDRAG
void QueueMenuChoice(int number);                // next SHOWASPOPUP picks it (0: none)
QStringList PopupsShown();                       // resource names of menus popped up
int BeepCount();
QList<QPair<int, int>> Tones();                  // (hertz, eighteenths)
void ResetSounds();
// Scale of window timers: milliseconds per second (default 1000).
void SetTimerScale(int msPerSecond);
// Modal dialogs: a handler called when a modal dialog starts its loop; it may
// set controls and call ENDDIALOG. Without one a scripted modal dialog ends with 0.
void SetModalHandler(std::function<void(DIALOGWINDOW*)> handler);
// Message boxes: a handler called as a scripted box comes up, before it is
// answered (what happens while the user reads it).
void SetBoxHandler(std::function<void(const BoxRecord&)> handler);
}  // namespace GuiTest

class ScriptedGui {
public:
    ScriptedGui()
    {
        GuiTest::SetScripted(true);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        GuiTest::SetModalHandler({});
        GuiTest::SetBoxHandler({});
    }
    ~ScriptedGui()
    {
        GuiTest::SetModalHandler({});
        GuiTest::SetBoxHandler({});
        GuiTest::SetScripted(false);
    }
    ScriptedGui(const ScriptedGui&) = delete;
    ScriptedGui& operator=(const ScriptedGui&) = delete;
};
