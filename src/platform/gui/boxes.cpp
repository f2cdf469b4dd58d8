// Message boxes, sounds, the busy pointer, the common dialogs and their
// test hooks.
#include "platform/gui/gui_qt.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>

#include <cmath>

namespace {
bool g_scripted = false;
QList<int> g_boxReplies;
QList<GuiTest::BoxRecord> g_boxes;
struct ColorAnswer { bool confirm; int r, g, b; };
QList<ColorAnswer> g_colors;
QStringList g_files;
QList<GuiTest::FileDialogRecord> g_fileDialogs;
int g_beeps = 0;
QList<QPair<int, int>> g_tones;
bool g_busy = false;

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
    GuiTest::BoxRecord rec{caption, text, buttons, icon, 0, mustAnswer};
    if (g_scripted) {
        rec.REPLY = !g_boxReplies.isEmpty() ? g_boxReplies.takeFirst()
                  : mustAnswer ? defaultReply(buttons) : escapeReply(buttons);
        g_boxes << rec;
        return rec.REPLY;
    }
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
    box.setDefaultButton(set.first().b);
    QWidget* over = parentOf(owner);
    QPointer<QWidget> returnTo = over;
    const int r = box.exec();
    // The window the box stood over is active again, with the focus where
    // it was or where the caller now puts it (no window manager does this
    // for us on a bare X server).
    if (returnTo && returnTo->isVisible())
        returnTo->activateWindow();
    rec.REPLY = mustAnswer ? defaultReply(buttons) : escapeReply(buttons);
    for (const B& b : set)
        if (r == b.b)
            rec.REPLY = b.reply;
    return rec.REPLY;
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
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(data);
    f.close();
    QProcess::startDetached(player, {QStringLiteral("-q"), path});
}
}  // namespace

bool GuiScripted() { return g_scripted; }

namespace GuiTest {
void SetScripted(bool on) { g_scripted = on; }
bool IsScripted() { return g_scripted; }
void QueueBoxReply(int reply) { g_boxReplies << reply; }
QList<BoxRecord> Boxes() { return g_boxes; }
// Forgets the recorded boxes and every scripted answer not used yet, so that
// an answer one test queued but never used cannot reach the next test.
void ClearBoxes()
{
    g_boxes.clear();
    g_boxReplies.clear();
    g_colors.clear();
    g_files.clear();
    g_fileDialogs.clear();
}
QList<FileDialogRecord> FileDialogs() { return g_fileDialogs; }
void QueueColor(bool confirm, int red, int green, int blue) { g_colors << ColorAnswer{confirm, red, green, blue}; }
void QueueFileAnswer(const QString& path) { g_files << path; }
int BeepCount() { return g_beeps; }
QList<QPair<int, int>> Tones() { return g_tones; }
void ResetSounds() { g_beeps = 0; g_tones.clear(); }
}  // namespace GuiTest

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
    ++g_beeps;
    if (!g_scripted)
        QApplication::beep();
}

void TONE(int hertz, int eighteenths)
{
    g_tones << qMakePair(hertz, eighteenths);
    // At most ten seconds: the tone is written out whole before it plays, and
    // a larger duration would overflow the sample count.
    if (!g_scripted)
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
    if (g_scripted) {
        if (g_colors.isEmpty())
            return false;
        ColorAnswer a = g_colors.takeFirst();
        if (!a.confirm)
            return false;
        red = a.r;
        green = a.g;
        blue = a.b;
        return true;
    }
    QColor c = QColorDialog::getColor(QColor(red & 255, green & 255, blue & 255), parentOf(owner));
    if (!c.isValid())
        return false;
    red = c.red();
    green = c.green();
    blue = c.blue();
    return true;
}

static QString scriptedFile(const QString& caption, const QString& proposed)
{
    g_fileDialogs.append({caption, proposed});
    return g_files.isEmpty() ? QString() : g_files.takeFirst();
}

QString OPENFILEDIALOG(WINDOW* owner, const QString& caption, const QString& folder, const QStringList& filters)
{
    if (g_scripted)
        return scriptedFile(caption, folder);
    return QFileDialog::getOpenFileName(parentOf(owner), caption, folder, filters.join(QStringLiteral(";;")));
}

QString SAVEFILEDIALOG(WINDOW* owner, const QString& caption, const QString& fileName, const QStringList& filters)
{
    if (g_scripted)
        return scriptedFile(caption, fileName);
    return QFileDialog::getSaveFileName(parentOf(owner), caption, fileName, filters.join(QStringLiteral(";;")));
}

QString FOLDERDIALOG(WINDOW* owner, const QString& caption, const QString& folder)
{
    if (g_scripted)
        return scriptedFile(caption, folder);
    return QFileDialog::getExistingDirectory(parentOf(owner), caption, folder);
}

