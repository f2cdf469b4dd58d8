// Message boxes, sounds, the busy pointer, the common dialogs, and the
// answerer that may stand in for the user.
#include "platform/gui/gui_qt.h"

#include "platform/disk/stream.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cmath>

namespace {
GuiAnswerer* g_answerer = nullptr;
bool g_busy = false;

GuiAnswerer* answering() { return g_answerer && g_answerer->Answering() ? g_answerer : nullptr; }

QWidget* parentOf(WINDOW* owner)
{
    QWidget* w = owner ? WindowWidget(owner) : nullptr;
    return w ? w->window() : nullptr;
}

int escapeReply(int buttons)
{
    switch (buttons) {
    case BUTTONOKAYCANCEL:
    case BUTTONYESNOCANCEL:
    case BUTTONRETRYCANCEL:
        return BOXREPLYCANCEL;
    case BUTTONYESNO:
        return BOXREPLYNO;
    case BUTTONABORTRETRYIGNORE:
        return BOXREPLYABORT;
    default:
        return BOXREPLYOK;
    }
}

// The reply of a box's default button, its first.
int defaultReply(int buttons)
{
    switch (buttons) {
    case BUTTONOKAYCANCEL: return BOXREPLYOK;
    case BUTTONABORTRETRYIGNORE: return BOXREPLYABORT;
    case BUTTONYESNOCANCEL:
    case BUTTONYESNO: return BOXREPLYYES;
    case BUTTONRETRYCANCEL: return BOXREPLYRETRY;
    default: return BOXREPLYOK;
    }
}

// The reply of a box that must be answered (the central error handler's)
// to Return: never Abort, which ends the program at once and loses the
// unsaved work of every window; Retry in its place. Otherwise as any box.
int answerDefaultReply(int buttons)
{
    return buttons == BUTTONABORTRETRYIGNORE ? BOXREPLYRETRY : defaultReply(buttons);
}

// A message box that may refuse Escape and the close box: a box the user
// must answer ignores both (Qt would otherwise take them for its reject
// button, Abort or Cancel).
class AnswerBox : public QMessageBox {
public:
    AnswerBox(QWidget* parent, bool mustAnswer) : QMessageBox(parent), mustAnswer_(mustAnswer)
    {
        if (mustAnswer_)
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (mustAnswer_ && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // A button ends the box without a close event; any close event is
        // the user's close box or a window manager's request.
        if (mustAnswer_) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }
private:
    bool mustAnswer_;
};

int showBox(WINDOW* owner, const QString& title, const QString& text, int buttons, int icon,
            bool mustAnswer = false)
{
    // The busy pointer is reset before every message.
    if (g_busy)
        BUSYPOINTER(false);
    // Without a title a box carries the layer's own caption for its kind.
    QString caption = title;
    if (caption.isEmpty()) {
        switch (icon) {
        case BOXICONHAND: caption = QStringLiteral("Error"); break;
        case BOXICONEXCLAMATION: caption = QStringLiteral("Warning"); break;
        case BOXICONASTERISK: caption = QStringLiteral("Information"); break;
        default: caption = QStringLiteral("Calloverdyne"); break;
        }
    }
    const int unanswered = mustAnswer ? answerDefaultReply(buttons) : escapeReply(buttons);
    if (GuiAnswerer* a = answering())
        return a->Box(caption, text, buttons, icon, mustAnswer, unanswered);
    AnswerBox box(parentOf(owner), mustAnswer);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case BOXICONHAND: box.setIcon(QMessageBox::Critical); break;
    case BOXICONQUESTIONMARK: box.setIcon(QMessageBox::Question); break;
    case BOXICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case BOXICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QMessageBox::StandardButton b; int reply; };
    QList<B> set;
    switch (buttons) {
    case BUTTONOKAYCANCEL: set = {{QMessageBox::Ok, BOXREPLYOK}, {QMessageBox::Cancel, BOXREPLYCANCEL}}; break;
    case BUTTONABORTRETRYIGNORE: set = {{QMessageBox::Abort, BOXREPLYABORT}, {QMessageBox::Retry, BOXREPLYRETRY}, {QMessageBox::Ignore, BOXREPLYIGNORE}}; break;
    case BUTTONYESNOCANCEL: set = {{QMessageBox::Yes, BOXREPLYYES}, {QMessageBox::No, BOXREPLYNO}, {QMessageBox::Cancel, BOXREPLYCANCEL}}; break;
    case BUTTONYESNO: set = {{QMessageBox::Yes, BOXREPLYYES}, {QMessageBox::No, BOXREPLYNO}}; break;
    case BUTTONRETRYCANCEL: set = {{QMessageBox::Retry, BOXREPLYRETRY}, {QMessageBox::Cancel, BOXREPLYCANCEL}}; break;
    default: set = {{QMessageBox::Ok, BOXREPLYOK}}; break;
    }
    QMessageBox::StandardButtons sb;
    for (const B& b : set)
        sb |= b.b;
    box.setStandardButtons(sb);
    QMessageBox::StandardButton byDefault = set.first().b;
    if (mustAnswer)
        for (const B& b : set)
            if (b.reply == unanswered)
                byDefault = b.b;
    box.setDefaultButton(byDefault);
    QWidget* over = parentOf(owner);
    QPointer<QWidget> returnTo = over;
    const int r = box.exec();
    // The window the box stood over is active again, with the focus where
    // it was or where the caller now puts it (no window manager does this
    // for us on a bare X server).
    if (returnTo && returnTo->isVisible())
        returnTo->activateWindow();
    for (const B& b : set)
        if (r == b.b)
            return b.reply;
    return unanswered;
}

// A short sine tone as a WAV file, played by the sound player when one is installed.
void playTone(int hertz, int ms)
{
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (player.isEmpty() || hertz <= 0 || ms <= 0)
        return;
    const int rate = 22050;
    const int samples = rate * ms / 1000;
    QByteArray data;
    data.resize(44 + samples * 2);
    char* p = data.data();
    auto put32 = [&](int off, quint32 v) { qToLittleEndian(v, p + off); };
    auto put16 = [&](int off, quint16 v) { qToLittleEndian(v, p + off); };
    memcpy(p, "RIFF", 4); put32(4, 36 + samples * 2); memcpy(p + 8, "WAVEfmt ", 8);
    put32(16, 16); put16(20, 1); put16(22, 1); put32(24, rate); put32(28, rate * 2);
    put16(32, 2); put16(34, 16); memcpy(p + 36, "data", 4); put32(40, samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double v = std::sin(2.0 * M_PI * hertz * i / rate) * 0.3 * 32767.0;
        put16(44 + 2 * i, static_cast<quint16>(static_cast<qint16>(v)));
    }
    const QString path = QDir::temp().filePath(QStringLiteral("cvd_tone_%1.wav").arg(hertz));
    // A tone whose file cannot be written whole is not played (the player
    // would sound what part of it there is).
    disk::Stream f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate).isYes() || !f.write(data).isYes())
        return;
    f.close();
    QProcess::startDetached(player, {QStringLiteral("-q"), path});
}
}  // namespace

void SetGuiAnswerer(GuiAnswerer* answerer) { g_answerer = answerer; }
GuiAnswerer* CurrentGuiAnswerer() { return g_answerer; }
bool GuiScripted() { return answering() != nullptr; }

int WARNINGBOX(WINDOW* owner, const QString& title, const QString& text)
{
    return showBox(owner, title, text, BUTTONOKAY, BOXICONEXCLAMATION);
}

int ERRORBOX(WINDOW* owner, const QString& title, const QString& text)
{
    return showBox(owner, title, text, BUTTONOKAY, BOXICONHAND);
}

int INFOBOX(WINDOW* owner, const QString& title, const QString& text)
{
    return showBox(owner, title, text, BUTTONOKAY, BOXICONASTERISK);
}

int TEXTBOX(WINDOW* owner, const QString& title, const QString& text, int buttons, int icon)
{
    return showBox(owner, title, text, buttons, icon);
}

int ANSWERBOX(WINDOW* owner, const QString& title, const QString& text, int buttons, int icon)
{
    return showBox(owner, title, text, buttons, icon, true);
}

void BEEP()
{
    if (g_answerer)
        g_answerer->Beep();
    if (!answering())
        QApplication::beep();
}

void TONE(int hertz, int eighteenths)
{
    if (g_answerer)
        g_answerer->Tone(hertz, eighteenths);
    // At most ten seconds: the tone is written out whole before it plays, and
    // a larger duration would overflow the sample count.
    if (!answering())
        playTone(hertz, static_cast<int>(qBound(qint64(0), qint64(eighteenths) * 1000 / 18, qint64(10000))));
}

void BUSYPOINTER(bool on)
{
    if (on == g_busy)
        return;
    g_busy = on;
    if (!qApp)
        return;
    if (on)
        QApplication::setOverrideCursor(CursorResource(QStringLiteral("IDC_BUSYL")));
    else
        QApplication::restoreOverrideCursor();
}

bool ISBUSYPOINTER() { return g_busy; }

bool COLORDIALOG(WINDOW* owner, int& red, int& green, int& blue)
{
    if (GuiAnswerer* a = answering())
        return a->Color(red, green, blue);
    QColor c = QColorDialog::getColor(QColor(red & 255, green & 255, blue & 255), parentOf(owner));
    if (!c.isValid())
        return false;
    red = c.red();
    green = c.green();
    blue = c.blue();
    return true;
}

QString OPENFILEDIALOG(WINDOW* owner, const QString& caption, const QString& folder, const QStringList& filters)
{
    if (GuiAnswerer* a = answering())
        return a->File(caption, folder);
    return QFileDialog::getOpenFileName(parentOf(owner), caption, folder, filters.join(QStringLiteral(";;")));
}

QString SAVEFILEDIALOG(WINDOW* owner, const QString& caption, const QString& fileName, const QStringList& filters)
{
    if (GuiAnswerer* a = answering())
        return a->File(caption, fileName);
    return QFileDialog::getSaveFileName(parentOf(owner), caption, fileName, filters.join(QStringLiteral(";;")));
}

QString FOLDERDIALOG(WINDOW* owner, const QString& caption, const QString& folder)
{
    if (GuiAnswerer* a = answering())
        return a->File(caption, folder);
    return QFileDialog::getExistingDirectory(parentOf(owner), caption, folder);
}

