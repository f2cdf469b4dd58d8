// The shell's periphery in real windows: the quick-help viewer, the backup
// and restore commands with their dialogs, the help display, the web
// commands and the table browse window.
#include "shell/shellwindow.h"
#include "support/fakeopener.h"
#include "support/seams.h"
#include "fixture.h"

#include "support/window.h"
#include "support/dbfbytes.h"
#include "support/iofaults.h"
#include "platform/gui/htmlview.h"
#include "platform/sys/shellopen.h"
#include "render/rich_field.h"
#include "shell/backup.h"
#include "shell/browse.h"
#include "shell/core/backup.h"
#include "shell/helpwindow.h"
#include "shell/quickhelp.h"

#include <QApplication>
#include <optional>
#include <QDateTime>
#include <QKeyEvent>
#include <QTextEdit>

namespace {

// Makes the parent folders first. The ASSERT leaves only this helper, so a failed open leaves the
// file unwritten while the test runs on.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The "<missing>" marker makes a missing file compare unequal to an existing one, and equal to
// another missing one.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What a modal dialog showed while it ran.
struct Seen {
    // The fields are filled from the dialog at the moment the handler runs, while it is still
    // open.
    QString className, caption, text;
    QString ownerClass;
};

class PeripheryTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Settings(true, true, false, false);
        Layouts({Layout("Mine", "BI10", "20240101", "10:00:00")});
        MakeTable(P("formats.dbf"), {F("FOID", 'C', 4), F("FODE", 'C', 40), F("NSUB", 'N', 2)},
                  {{{"FOID", QStringLiteral("BI10")}, {"FODE", QStringLiteral("One up")}, {"NSUB", 4}},
                   {{"FOID", QStringLiteral("BI20")}, {"FODE", QStringLiteral("Two up")}, {"NSUB", 2}}});
        // Every modal dialog in these tests goes through onModal.
        GuiTest::SetModalHandler([this](DIALOGWINDOW* d) { onModal(d); });
    }
    // Records what the dialog showed, then takes one queued answer. Quick-help viewers report
    // their page text; other dialogs report FIXEDTEXT1 when they have one. With the queue empty,
    // the dialog is only recorded.
    void onModal(DIALOGWINDOW* d)
    {
        Seen s{d->CLASSNAME(), d->CAPTION(), QString(), d->OWNER() ? d->OWNER()->CLASSNAME() : QString()};
        if (auto* qh = dynamic_cast<QUICKHELP*>(d))
            s.text = qh->PAGE() ? qh->PAGE()->TEXTVALUE() : QString();
        else if (CONTROL* t = d->CONTROLBYNAME(QStringLiteral("FIXEDTEXT1")))
            s.text = t->TEXTVALUE();
        seen << s;
        if (answers.isEmpty())
            return;
        // An answer of 0 or more ends the dialog with that result. A negative answer clicks
        // PUSHBUTTON3, and the dialog that opens inside that click takes the next answer. For
        // example, {-1, 0} clicks help in the backup dialog, and the quick-help viewer then ends
        // with 0.
        const int answer = answers.takeFirst();
        if (answer >= 0)
            d->ENDDIALOG(answer);
        else if (auto* b = d->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON3")))
            b->CLICK();   // -1: the help button, then the next answer
    }
    // Formats each box as "TITLE / TEXT", so a whole sequence of boxes compares as one list.
    QStringList BoxTexts() const
    {
        QStringList out;
        for (const auto& b : GuiTest::Boxes())
            out << b.TITLE + QStringLiteral(" / ") + b.TEXT;
        return out;
    }
    QList<Seen> seen;
    QList<int> answers;
};

// The bold group is markup, so the viewer shows "Backing up your data".
const QByteArray kPage = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Backing up {\\b your} data\\par}";

// 5,000 bytes of no text at all: a help file that holds binary data.
QByteArray BinaryBytes()
{
    // Fills each byte from (i*151+7)&0xFF. Because 151 is odd, any 256 consecutive positions hold
    // all 256 byte values, nulls and control bytes included. For example, i=0 gives 7, i=1 gives
    // 158 and i=2 gives 53.
    QByteArray binary(5000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 151 + 7) & 0xFF);
    return binary;
}

} // namespace

// ---------------------------------------------------------------------------
// Quick help

TEST_F(PeripheryTest, QuickHelpShowsTheCallersPageUnderItsCaption)
{
    Write(P("qhfiles/QHBackup.rtf"), kPage);
    Write(P("qhfiles/QH1.rtf"), "{\\rtf1\\ansi Welcome page\\par}");
    STANDARDSHELLWINDOW* w = Start();
    // The backup dialog's help: the viewer opens on top of the still open dialog.
    answers = {-1, 0};
    // The backup is reported as not made.
    EXPECT_FALSE(w->SAVEDATAFILES());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].className.toLower(), QStringLiteral("dlgbackup"));
    EXPECT_EQ(seen[1].caption, QStringLiteral("Quick help for backup/restore"));
    EXPECT_EQ(seen[1].text.trimmed(), QStringLiteral("Backing up your data"));
    // The viewer is owned by the backup dialog, not by the main window.
    EXPECT_EQ(seen[1].ownerClass.toLower(), QStringLiteral("dlgbackup"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());    // cancelled: nothing more

    seen.clear();
    // The general quick help opens QH1.rtf under the plain caption.
    w->RUNCOMMAND(QStringLiteral("HELPQUICKHELP"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].caption, QStringLiteral("Quick help"));
    EXPECT_EQ(seen[0].text.trimmed(), QStringLiteral("Welcome page"));

    // OPENQUICKHELP hands over to the active window's own quick help.
    struct WithHelp : DATAWINDOW {
        // Registers a QUICKHELP command that only counts its calls.
        explicit WithHelp(WINDOW* o) : DATAWINDOW(o) { addCommand(QStringLiteral("QUICKHELP"), [this] { ++asked; }); }
        int asked = 0;
    };
    auto active = MAKEOWNED<WithHelp>(w);
    auto plain = MAKEOWNED<FakeBingo>(w);
    // A window without a QUICKHELP command gets no call and opens no viewer.
    w->OACTIVE = plain.GET();
    w->OPENQUICKHELP();   // no quick help there: nothing
    w->OACTIVE = active.GET();
    w->OPENQUICKHELP();
    EXPECT_EQ(active->asked, 1);
    // With no active window, neither call opens a dialog: seen stays at the one viewer from
    // before, and the count stays 1.
    w->OACTIVE = WINDOWREF();
    w->OPENQUICKHELP();
    w->MAINQUICKHELP();
    EXPECT_EQ(active->asked, 1);
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(PeripheryTest, QuickHelpWithoutItsFolderOpensEmptyAndIsNeverEditable)
{
    STANDARDSHELLWINDOW* w = Start();
    // The page file does not exist yet. The viewer still opens, empty, read-only and on its fixed
    // background colour.
    auto viewer = MAKEOWNED<QUICKHELP>(w, DataFolder() + QStringLiteral("qhfiles\\QHBackup.rtf"));
    viewer->CAPTION(QStringLiteral("Quick help for backup/restore"));
    MULTIRICH* page = viewer->PAGE();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->TEXTVALUE().isEmpty());
    EXPECT_TRUE(page->ISREADONLY());
    EXPECT_EQ(page->BACKGROUNDCOLOR(), RGBCOLOR(233, 244, 254));
    EXPECT_EQ(viewer->CAPTION(), QStringLiteral("Quick help for backup/restore"));

    Write(P("qhfiles/QHBackup.rtf"), kPage);
    // The folder and file are named in another letter case and with backslashes, and the page is
    // still found.
    auto full = MAKEOWNED<QUICKHELP>(w, DataFolder() + QStringLiteral("QHFILES\\qhbackup.rtf"));
    full->SHOW();   // modeless showing is not the point; the page is read at creation
    MULTIRICH* text = full->PAGE();
    const QString before = text->TEXTVALUE();
    ASSERT_FALSE(before.isEmpty());
    // Typing, deleting and pasting change nothing.
    auto* edit = qobject_cast<QTextEdit*>(WidgetOf(text));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    edit->setFocus();
    // Typing, deleting, backspace, return and Ctrl+V all reach the editor and must leave the text
    // unchanged.
    for (int key : {int(Qt::Key_A), int(Qt::Key_Delete), int(Qt::Key_Backspace), int(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? QStringLiteral("a") : QString());
        QApplication::sendEvent(edit, &press);
    }
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(edit, &paste);
    EXPECT_FALSE(text->PASTE());
    EXPECT_EQ(text->TEXTVALUE(), before);
    // No caret: the text cannot be reached by the keyboard cursor.
    EXPECT_FALSE(edit->textInteractionFlags() & Qt::TextEditable);
    EXPECT_FALSE(edit->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

// Text outside markup survives even when the file is cut off inside a group. An ignorable
// destination is dropped, plain text shows as it is, and an empty file shows nothing. simplified()
// evens out the spacing.
TEST_F(PeripheryTest, BrokenPageShowsWhatCanBeRead)
{
    STANDARDSHELLWINDOW* w = Start();
    const struct {
        QByteArray bytes;
        QString shows;
    } cases[] = {
        {"{\\rtf1\\ansi Hello {\\b world", QStringLiteral("Hello world")},         // cut off inside a group
        {"{\\rtf1\\ansi Good {\\*\\unknown skipped} part\\par}", QStringLiteral("Good part")},
        {"Plain text, not rich text", QStringLiteral("Plain text, not rich text")},
        {QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        Write(P("qhfiles/page.rtf"), c.bytes);
        auto viewer = MAKEOWNED<QUICKHELP>(w, DataFolder() + QStringLiteral("qhfiles\\page.rtf"));
        EXPECT_EQ(viewer->PAGE()->TEXTVALUE().simplified(), c.shows) << c.bytes.toStdString();
    }
}

TEST_F(PeripheryTest, AQuickHelpPageThatCannotBeShownIsToldByNameOnce)
{
    const QByteArray binary = BinaryBytes();
    // 400 nested groups, which the reader is expected to refuse as too deep.
    const QByteArray tooDeep = "{\\rtf1\\ansi " + QByteArray(400, '{') + "text" + QByteArray(400, '}') + "}";
    const struct {
        const char* label;
        bool present;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"missing", false, {}, "the file is missing"},
        {"binary", true, binary, "the file is not rich text (RTF) but binary data"},
        {"refused", true, tooDeep, "the rich-text reader refuses it (The rich text is nested too deeply)"},
    };
    STANDARDSHELLWINDOW* w = Start();
    for (const auto& c : cases) {
        // Removed on every pass, so the missing case really has no file.
        QFile::remove(P("qhfiles/QH1.rtf"));
        if (c.present)
            Write(P("qhfiles/QH1.rtf"), c.bytes);
        seen.clear();
        GuiTest::ClearBoxes();
        // Each bad page gives no viewer and exactly one box that gives the page's path and the
        // reason for that case.
        w->RUNCOMMAND(QStringLiteral("HELPQUICKHELP"));
        // No viewer, empty or garbled: one warning naming the page.
        EXPECT_TRUE(seen.isEmpty()) << c.label;
        ASSERT_EQ(GuiTest::Boxes().size(), 1) << c.label;
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Quick help")) << c.label;
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT,
                  QStringLiteral("The quick-help page qhfiles\\QH1.rtf cannot be shown: %1.").arg(QLatin1String(c.why)))
            << c.label << ": " << GuiTest::Boxes()[0].TEXT.toStdString();
        // The viewer made for such a page holds no text of the file.
        auto viewer = MAKEOWNED<QUICKHELP>(w, DataFolder() + QStringLiteral("qhfiles\\QH1.rtf"));
        EXPECT_TRUE(viewer->PAGE()->TEXTVALUE().isEmpty()) << c.label;
        EXPECT_FALSE(viewer->FAULT().isEmpty()) << c.label;
    }
    // A good page again: the viewer, no box.
    Write(P("qhfiles/QH1.rtf"), "{\\rtf1\\ansi Welcome page\\par}");
    seen.clear();
    GuiTest::ClearBoxes();
    w->RUNCOMMAND(QStringLiteral("HELPQUICKHELP"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].text.trimmed(), QStringLiteral("Welcome page"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

// The folder exists at start, so the help is set. Each bad contents page afterwards is refused at
// the command with one box, and OHELP stays empty.
TEST_F(PeripheryTest, HelpContentsThatAreMissingOrNotHtmlAreToldByName)
{
    Write(P("cvd_help/contents.html"), "<html><body><h1>Contents</h1></body></html>");
    STANDARDSHELLWINDOW* w = Start();
    const QByteArray binary = BinaryBytes();
    const struct {
        const char* label;
        bool present;
        QByteArray bytes;
        const char* why;
    } cases[] = {
        {"binary", true, binary, "the file is not HTML (it holds binary data)"},
        {"text", true, "Contents, in words only", "the file is not HTML (no HTML element in it)"},
        {"missing", false, {}, "the file is missing"},
    };
    for (const auto& c : cases) {
        QFile::remove(P("cvd_help/contents.html"));
        if (c.present)
            Write(P("cvd_help/contents.html"), c.bytes);
        GuiTest::ClearBoxes();
        w->DISPATCHCOMMAND(23965);
        EXPECT_FALSE(w->OHELP) << c.label;
        ASSERT_EQ(GuiTest::Boxes().size(), 1) << c.label;
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT,
                  QStringLiteral("The help page cvd_help\\contents.html cannot be shown: %1.").arg(QLatin1String(c.why)))
            << c.label;
    }
    // No help at all at start: the command says so too.
    shell.reset();
    QDir(P("cvd_help")).removeRecursively();
    w = Start();
    GuiTest::ClearBoxes();
    w->DISPATCHCOMMAND(23965);
    EXPECT_FALSE(w->OHELP);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("cvd_help\\contents.html cannot be shown: the file is missing"));
}

// ---------------------------------------------------------------------------
// Backup and restore

TEST_F(PeripheryTest, BackupAndRestoreDialogsTextsAndAnswers)
{
    STANDARDSHELLWINDOW* w = Start();
    const struct {
        int mode;
        const char* caption;
        const char* text;
    } forms[] = {{1, "Backup data files", "Backup databases and stationery layouts?"},
                 {2, "Restore data files.", "Restore data files from a previous backup?"},
                 {7, "Backup data files", "Backup databases and stationery layouts?"}};
    for (const auto& f : forms) {
        auto d = MAKEOWNED<DLGBACKUP>(w, f.mode);
        EXPECT_EQ(d->CAPTION(), QString::fromLatin1(f.caption));
        EXPECT_EQ(d->CONTROLBYNAME(QStringLiteral("FIXEDTEXT1"))->TEXTVALUE(), QString::fromLatin1(f.text));
    }
    // For both dialogs, PUSHBUTTON1 ends with 0 and PUSHBUTTON2 with 1.
    const struct {
        const char* button;
        int result;
    } buttons[] = {{"PUSHBUTTON1", 0}, {"PUSHBUTTON2", 1}};
    for (const auto& b : buttons) {
        auto d = MAKEOWNED<DLGBACKUP>(w, 1);
        // Acts only on the dialog this iteration made. It captures d and b by reference, which
        // holds because SHOW runs the dialog before the iteration ends.
        GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
            if (dlg == d.GET())
                dlg->CONTROLNAMED<PUSHBUTTON>(QString::fromLatin1(b.button))->CLICK();
        });
        d->SHOW();
        EXPECT_EQ(d->RESULT(), b.result);
        auto n = MAKEOWNED<DLGNEWER>(w);
        GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
            if (dlg == n.GET())
                dlg->CONTROLNAMED<PUSHBUTTON>(QString::fromLatin1(b.button))->CLICK();
        });
        n->SHOW();
        // DLGNEWER: PUSHBUTTON1 is "&No, cancel" (0), PUSHBUTTON2 "&Yes, continue" (1).
        EXPECT_EQ(n->RESULT(), b.result);
        EXPECT_EQ(n->CAPTION(), QStringLiteral("Warning ! Files with more recent dates will be overwriten"));
        EXPECT_EQ(n->CONTROLBYNAME(QStringLiteral("FIXEDTEXT1"))->TEXTVALUE(),
                  QStringLiteral("The dates of one or more files in your Calloverdyne directory are newer\r"
                                 "than the files to be restored. Do you wish to continue?"));
    }
}

TEST_F(PeripheryTest, BackupToAFolderAndRestoreFromIt)
{
    // The memo field gives the table a layout.dbt, so the backup has a memo file to copy.
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("FOID", 'C', 4), F("DSTAMP", 'C', 8), F("TSTAMP", 'C', 8),
                                F("OT1", 'M', 10)},
              {{{"LODE", QStringLiteral("Mine")}, {"FOID", QStringLiteral("BI10")}, {"OT1", QStringLiteral("memo")}}});
    STANDARDSHELLWINDOW* w = Start();
    const QString folder = root + QStringLiteral("/backup");
    answers = {1};
    // The spaces around the answer are dropped. The message shows the folder with a trailing
    // slash, then the full stop.
    GuiTest::QueueFileAnswer(QStringLiteral("  ") + folder + QStringLiteral("  "));
    EXPECT_TRUE(w->SAVEDATAFILES());
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Backup is complete / Data files have been successfully copied to ")
                                      + folder + QStringLiteral("/.")});
    // Each file in the backup must equal its source byte for byte.
    for (const char* f : {"formats.dbf", "layout.dbf", "layout.dbt", "sysset.dbf"})
        EXPECT_EQ(Bytes(folder + QLatin1Char('/') + QLatin1String(f)), Bytes(P(QLatin1String(f)))) << f;
    EXPECT_FALSE(ISBUSYPOINTER());

    // The tables change; the restore brings back the saved ones.
    const QByteArray savedLayout = Bytes(P("layout.dbf"));
    Layouts({});
    // The backup's files get the time now+2 days, which is old plus four days. They are newer than
    // the local files, so no newer-files question comes.
    const QDateTime old = QDateTime::currentDateTime().addDays(-2);
    for (const char* f : {"formats.dbf", "layout.dbf", "layout.dbt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(f));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(old.addDays(4), QFileDevice::FileModificationTime);   // the backup is newer
    }
    GuiTest::ClearBoxes();
    seen.clear();
    answers = {1};
    GuiTest::QueueFileAnswer(folder);
    EXPECT_TRUE(w->GETDATAFILES());
    // Only the first question came up.
    ASSERT_EQ(seen.size(), 1);   // no newer-files question
    EXPECT_EQ(Bytes(P("layout.dbf")), savedLayout);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Restore is complete / Data files have been successfully restored from ")
                                      + folder + QStringLiteral("/.")});
    // The recent selections were rebuilt from the restored layouts.
    EXPECT_EQ(ReadTable(P("layout.dbf"), {QStringLiteral("LODE")}).size(), 1u);
}

TEST_F(PeripheryTest, RefusalsOfBackupAndRestore)
{
    STANDARDSHELLWINDOW* w = Start();
    const QString folder = root + QStringLiteral("/saved");
    ASSERT_TRUE(CopyDataFilesTo(folder));
    // A link to the data folder. It must be refused like the folder itself.
    ASSERT_TRUE(QFile::link(root, dir.path() + QStringLiteral("/alias")));
    const QByteArray layout = Bytes(P("layout.dbf"));
    const struct {
        bool restore;
        QString answer;
        bool result;
        QString box;
    } cases[] = {
        // The data folder itself by another spelling or through a link.
        {false, root + QStringLiteral("/"), false,
         QStringLiteral("WARNING!!! / Backup FAILED! Destination folder can not be the same as the source folder. "
                        "Choose another destination.")},
        {false, dir.path() + QStringLiteral("/alias"), false,
         QStringLiteral("WARNING!!! / Backup FAILED! Destination folder can not be the same as the source folder. "
                        "Choose another destination.")},
        {true, root + QStringLiteral("/./"), false,
         QStringLiteral("WARNING!!! / Restore FAILED! Destination folder can not be the same as the source folder. "
                        "Choose another source.")},
        {true, dir.path() + QStringLiteral("/alias/"), false,
         QStringLiteral("WARNING!!! / Restore FAILED! Destination folder can not be the same as the source folder. "
                        "Choose another source.")},
        // A backup without its design files.
        {true, root + QStringLiteral("/empty"), true,
         QStringLiteral("WARNING!!! / Data file missing, restore can not continue.")},
        // The folder dialog cancelled: nothing more.
        {true, QString(), true, QString()},
        {false, QString(), true, QString()},
    };
    // The folder with none of the design files.
    QDir().mkpath(root + QStringLiteral("/empty"));
    for (const auto& c : cases) {
        GuiTest::ClearBoxes();
        answers = {1};
        GuiTest::QueueFileAnswer(c.answer);
        // The same-folder refusals return false. The missing-file refusal and a cancelled folder
        // choice return true. In every case layout.dbf keeps its bytes and the busy pointer is
        // gone.
        EXPECT_EQ(c.restore ? w->GETDATAFILES() : w->SAVEDATAFILES(), c.result) << c.answer.toStdString();
        EXPECT_EQ(BoxTexts(), c.box.isEmpty() ? QStringList() : QStringList{c.box}) << c.answer.toStdString();
        EXPECT_EQ(Bytes(P("layout.dbf")), layout);
        EXPECT_FALSE(ISBUSYPOINTER());
    }
    // A missing design file stops the backup before anything is copied.
    QFile::remove(P("layout.dbt"));
    GuiTest::ClearBoxes();
    answers = {1};
    GuiTest::QueueFileAnswer(root + QStringLiteral("/other"));
    EXPECT_TRUE(w->SAVEDATAFILES());
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("WARNING!!! / Data file missing, backup is unusable and will be terminated.")});
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/other/formats.dbf")));
    // "&Cancel" in the first dialog: FALSE, and the folder is not asked for.
    answers = {0};
    GuiTest::QueueFileAnswer(root + QStringLiteral("/never"));
    EXPECT_FALSE(w->SAVEDATAFILES());
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/never")));
    GuiTest::QueueFileAnswer(QString());   // used up
}

TEST_F(PeripheryTest, NewerLocalFilesAreAskedAboutAndNoLeavesEverythingUntouched)
{
    STANDARDSHELLWINDOW* w = Start();
    const QString folder = root + QStringLiteral("/saved");
    ASSERT_TRUE(CopyDataFilesTo(folder));
    // The first copy is made before the local table changes; the second copy takes the changed
    // table.
    Write(folder + QStringLiteral("/sysset.dbf"), "other");
    // The local layout.dbt is newer than the backup's.
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)}, {{{"LODE", QStringLiteral("Local")}}});
    ASSERT_TRUE(CopyDataFilesTo(folder));
    QMap<QString, QByteArray> before;
    for (const QString& f : QDir(root).entryList(QDir::Files))
        before[f] = Bytes(P(f));
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    // Setting the backup's design files one day back makes the local ones newer, and that brings
    // up the newer-files question.
    for (const char* f : {"formats.dbf", "layout.dbf", "layout.dbt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(f));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(past, QFileDevice::FileModificationTime);
    }
    // A file found only in the backup. The test expects it never to reach the data folder.
    Write(folder + QStringLiteral("/bsets.dbf"), "would replace");
    // Yes to the restore, then the newer-files dialog's PUSHBUTTON1, which ends it with 0 and
    // cancels.
    answers = {1, 0};    // "&Yes", then "&No, cancel"
    GuiTest::QueueFileAnswer(folder);
    // The cancelled restore returns false, shows no box, and leaves every local file with its
    // bytes.
    EXPECT_FALSE(w->GETDATAFILES());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].className.toLower(), QStringLiteral("dlgnewer"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_FALSE(ISBUSYPOINTER());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(Bytes(P(it.key())), it.value()) << it.key().toStdString();
    EXPECT_FALSE(QFile::exists(P("bsets.dbf")));
}

TEST_F(PeripheryTest, RestoreIsRefusedWhileAWindowHoldsTheTables)
{
    STANDARDSHELLWINDOW* w = Start();
    const QString folder = root + QStringLiteral("/saved");
    ASSERT_TRUE(CopyDataFilesTo(folder));
    // Opens a layout window through the CREATEBINGO hook. It becomes the only child window.
    w->OPENBINGO1();
    ASSERT_EQ(w->ACHILDWINDOWS.size(), 1);
    answers = {1};
    GuiTest::QueueFileAnswer(folder);
    // The restore is refused before any question, with one warning box that asks for those windows
    // to be closed.
    EXPECT_FALSE(w->GETDATAFILES());
    EXPECT_TRUE(seen.isEmpty());   // not even the first question
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("WARNING!!!"));
    EXPECT_TRUE(GuiTest::Boxes().first().TEXT.contains(QStringLiteral("Close those windows")));
    // A table browse window holds its table open too.
    w->ACHILDWINDOWS.first().GET()->CLOSEWINDOW();
    ASSERT_TRUE(w->CHILDREN().isEmpty() || w->CHILDREN().first()->ISDESTROYED());
    // A browse window on formats.dbf blocks the restore in the same way.
    ASSERT_NE(w->DOOPENFILE(P("formats.dbf")), nullptr);
    GuiTest::ClearBoxes();
    EXPECT_FALSE(w->GETDATAFILES());
    EXPECT_EQ(GuiTest::Boxes().size(), 1);
    GuiTest::QueueFileAnswer(QString());
}

// ---------------------------------------------------------------------------
// Help display and web pages

TEST_F(PeripheryTest, HelpContentsOpensOurOwnHelpWindow)
{
    // No help at start: the command does nothing.
    STANDARDSHELLWINDOW* w = Start();
    // No help files exist at this start, so the command opens no help window.
    w->DISPATCHCOMMAND(23965);
    EXPECT_FALSE(w->OHELP);
    // The window is rebuilt after the files are written, so that the next start can find the help.
    shell.reset();

    Write(P("cvd_help/contents.html"),
          "<html><head><title>Help</title></head><body><h1>Contents</h1><a href=\"Page2.html\">two</a></body></html>");
    Write(P("cvd_help/page2.html"), "<html><body><p>Second page</p></body></html>");
    Write(P("cvd_help/helponhelp.html"), "<html><body><p>How to use the help</p></body></html>");
    // Lies outside cvd_help. The test expects a link to it never to be followed.
    Write(P("secret.html"), "<html><body>outside</body></html>");
    w = Start();
    w->DISPATCHCOMMAND(23965);
    auto* help = w->OHELP.AS<HELPDISPLAY>();
    ASSERT_NE(help, nullptr);
    HTMLVIEW* view = help->VIEW();
    EXPECT_EQ(view->CURRENTPAGE(), QStringLiteral("contents.html"));
    EXPECT_TRUE(view->PLAINTEXT().contains(QStringLiteral("Contents")));
    EXPECT_EQ(help->CAPTION(), QStringLiteral("Calloverdyne Help"));
    // Links within the help are followed (letter case ignored); others are not.
    EXPECT_TRUE(view->FOLLOWLINK(QStringLiteral("page2.html")));
    EXPECT_EQ(view->CURRENTPAGE(), QStringLiteral("page2.html"));
    // A relative path out of the folder, a web address, a file URL and a page that does not exist
    // are all refused, and the current page stays.
    for (const char* href : {"../secret.html", "https://example.org/", "file:///etc/passwd", "missing.html"})
        EXPECT_FALSE(view->FOLLOWLINK(QString::fromLatin1(href))) << href;
    EXPECT_EQ(view->CURRENTPAGE(), QStringLiteral("page2.html"));
    // BACK and FORWARD walk the history of followed pages.
    EXPECT_TRUE(view->BACK());
    EXPECT_EQ(view->CURRENTPAGE(), QStringLiteral("contents.html"));
    EXPECT_TRUE(view->FORWARD());
    // The same window shows the other entry.
    w->HELPUSINGHELP();
    EXPECT_EQ(w->OHELP.GET(), help);
    EXPECT_TRUE(view->PLAINTEXT().contains(QStringLiteral("How to use the help")));
    // Closed by the user, it goes; the command opens a new one.
    help->CLOSEWINDOW();
    EXPECT_FALSE(w->OHELP);
    w->HELPCONTENTS();
    EXPECT_TRUE(w->OHELP);
}

TEST_F(PeripheryTest, WebCommandsOpenOnlySetWebAddresses)
{
    QList<QUrl> opened;
    // Records each address and reports success, so nothing is really launched.
    TESTSEAMS::SET(DesktopOpener()) = [&](const QUrl& u, const OpenFailed&) {
        opened << u;
        return true;
    };
    STANDARDSHELLWINDOW* w = Start();
    // Nothing set: a clear message, nothing opened.
    EXPECT_TRUE(w->DISPATCHCOMMAND(23966));
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("Web page not set"));
    EXPECT_TRUE(opened.isEmpty());

    // WEB3 holds a program path rather than a web address. The test expects it to be refused.
    Write(P("webpages.ini"), "WEBFAQS=https://example.org/faq\nWEB3=/usr/bin/xterm\nWEB6=http://example.org/p\n");
    GuiTest::ClearBoxes();
    w->DISPATCHCOMMAND(23966);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(), QStringLiteral("https://example.org/faq"));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    // A mis-set address never starts anything.
    w->DISPATCHCOMMAND(23968);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("Web page not opened"));
    // WEB7 opens WEB6's page; the PDF manual only as a local PDF file.
    w->RUNCOMMAND(QStringLiteral("WEB7"));
    EXPECT_EQ(opened.last().toString(), QStringLiteral("http://example.org/p"));
    // The manual opens only when the file exists and begins like a PDF. A missing file and a
    // script file open nothing.
    w->HELPINDEX();                       // no manual: nothing
    Write(P("cvd_manual.pdf"), "#!/bin/sh\n");
    w->HELPINDEX();                       // not a PDF: nothing
    EXPECT_EQ(opened.size(), 2);
    Write(P("cvd_manual.pdf"), "%PDF-1.4\n");
    w->HELPINDEX();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened.last().isLocalFile());
    // No refusal in this test may beep.
    EXPECT_EQ(GuiTest::BeepCount(), 0);
}

// Every web item of the menus goes through the desktop's opener (here a
// stand-in for xdg-open), and an opener that ends in an error, or is not
// there at all, is told with the address and the cause; one that ends well
// is not.
TEST_F(PeripheryTest, WebItemsTellAnOpeningThatFailed)
{
    FAKEOPENER fake;
    // A script that ends with code 3, and used as the desktop opener.
    QString opener = fake.make(QStringLiteral("exit 3"));
    // Captures opener by reference, so changing opener later changes the program used without
    // setting the hook again.
    TESTSEAMS::SET(DesktopOpener()) = [&opener](const QUrl& u, const OpenFailed& failed) {
        return StartOpener(opener, u, failed);
    };
    Write(P("webpages.ini"), "WEBFAQS=https://example.org/faq\nWEB1=https://example.org/shots\n"
                             "WEB3=https://example.org/updates\nWEB4=https://paper.example.com/blank\n"
                             "WEB5=http://paper.example.com/clipboards?x=1&y=2\n");
    STANDARDSHELLWINDOW* w = Start();
    const struct {
        int item;
        const char* address;
    } items[] = {
        {23966, "https://example.org/faq"},                    // Help > FAQs(online)
        {23967, "https://example.org/shots"},                  // Help > Screenshots(online)
        {23968, "https://example.org/updates"},                // Updates
        {23970, "https://paper.example.com/blank"},            // Order Supplies > Order blank bingo paper
        {23971, "http://paper.example.com/clipboards?x=1&y=2"} // Order Supplies > Order pop-out clipboards
    };
    // The running count of launched openers. waitReaped(n) waits for the nth one and returns the
    // address it was given.
    qsizetype n = 0;
    for (const auto& item : items) {
        SCOPED_TRACE(item.address);
        GuiTest::ClearBoxes();
        EXPECT_TRUE(w->DISPATCHCOMMAND(item.item));
        EXPECT_EQ(fake.waitReaped(++n).arg, QString::fromLatin1(item.address));
        // The box comes only after the opener has ended, so the test waits for it.
        ASSERT_TRUE(FAKEOPENER::waitUntil([] { return !GuiTest::Boxes().isEmpty(); }));
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("Web page not opened"));
        EXPECT_EQ(GuiTest::Boxes().first().TEXT,
                  QStringLiteral("The web page %1 could not be opened: %2 ended with exit code 3 (a program it needs, "
                                 "such as a web browser, was not found).")
                      .arg(QString::fromLatin1(item.address), opener));
    }

    // No opener at all: told at once.
    opener = fake.folder() + QStringLiteral("/none/xdg-open");
    GuiTest::ClearBoxes();
    w->DISPATCHCOMMAND(23966);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes().first().TEXT,
              QStringLiteral("The web page https://example.org/faq could not be opened: %1 was not found (it comes "
                             "with the package xdg-utils).")
                  .arg(opener));

    // An opener that shows the page: nothing is told.
    opener = fake.make(QStringLiteral("exit 0"));
    GuiTest::ClearBoxes();
    w->DISPATCHCOMMAND(23967);
    EXPECT_NE(fake.waitReaped(++n).pid, 0);
    // Runs pending events, so a report that would follow the reaped process gets its chance before
    // the check that there is none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << BoxTexts().join(QLatin1Char('\n')).toStdString();

    // The manual goes the same way.
    opener = fake.make(QStringLiteral("exit 4"));
    Write(P("cvd_manual.pdf"), "%PDF-1.4\n");
    // The manual is given as a fully encoded file URL built from its canonical path.
    const QString manual = QFileInfo(P("cvd_manual.pdf")).canonicalFilePath();
    w->HELPINDEX();
    EXPECT_EQ(fake.waitReaped(++n).arg, QUrl::fromLocalFile(manual).toString(QUrl::FullyEncoded));
    ASSERT_TRUE(FAKEOPENER::waitUntil([] { return !GuiTest::Boxes().isEmpty(); }));
    EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("Manual not opened"));
    EXPECT_TRUE(GuiTest::Boxes().first().TEXT.startsWith(QStringLiteral("The manual ")));
    EXPECT_TRUE(GuiTest::Boxes().first().TEXT.endsWith(
        QStringLiteral(" could not be opened: %1 ended with exit code 4 (the program that was to open it failed).")
            .arg(opener)));
}

// ---------------------------------------------------------------------------
// Table browse window

TEST_F(PeripheryTest, DoOpenFileOpensOnlyDbfNames)
{
    STANDARDSHELLWINDOW* w = Start();
    Write(P("a.db"), "x");
    const struct {
        QString file;
        bool opens;
    } cases[] = {
        {P("formats.dbf"), true},
        {P("FORMATS.DBF"), true},       // found ignoring case
        {P("a.db"), false},
        {QStringLiteral("dbf"), false},
        {QStringLiteral(".dbf"), true}, // a browse window is made; the table does not open
    };
    for (const auto& c : cases) {
        GuiTest::ClearBoxes();
        errors.clear();
        STDDATAWINDOW* bw = w->DOOPENFILE(c.file);
        // Counts only a "File Open Error" box as a refusal; other boxes do not count here.
        const bool boxed = !GuiTest::Boxes().isEmpty() && GuiTest::Boxes().first().TITLE == QLatin1String("File Open Error");
        EXPECT_EQ(!boxed, c.opens) << c.file.toStdString();
        if (boxed) {
            EXPECT_EQ(GuiTest::Boxes().first().TEXT, QStringLiteral("Cannot open ") + c.file + QStringLiteral(" - Not a DBF file"));
        }
        // Every window returned is the last entry of the child windows.
        if (bw) {
            EXPECT_TRUE(w->ACHILDWINDOWS.last().GET() == bw);
        }
    }
    // FILEOPEN asks for the file; a dropped file opens the same way.
    const int before = w->ACHILDWINDOWS.size();
    GuiTest::QueueFileAnswer(P("formats.dbf"));
    w->FILEOPEN();
    w->DROP({P("formats.dbf"), P("not-there.dbf")});
    // FILEOPEN and the drop of one existing and one missing file must add two windows in all.
    EXPECT_EQ(w->ACHILDWINDOWS.size(), before + 2);
    // Browse windows never count as layout windows.
    EXPECT_FALSE(w->CHILDFOUND(QStringLiteral("BINGO")));
}

TEST_F(PeripheryTest, BrowseWindowShowsAndEditsRecords)
{
    STANDARDSHELLWINDOW* w = Start();
    STDDATAWINDOW* bw = w->NEWDATAWINDOW(P("formats.dbf"));
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->CAPTION(), QStringLiteral("Browse Database: ") + P("formats.dbf"));
    EXPECT_EQ(bw->FIELDTEXT(QStringLiteral("FOID")), QStringLiteral("BI10"));
    // A numeric field shows as "4", with no padding.
    EXPECT_EQ(bw->FIELDTEXT(QStringLiteral("NSUB")), QStringLiteral("4"));
    bw->SKIPNEXT();
    EXPECT_EQ(bw->FIELDTEXT(QStringLiteral("FODE")), QStringLiteral("Two up"));
    // Moving past the last record stays on it.
    bw->SKIPNEXT();   // stays on the last record
    EXPECT_EQ(bw->FIELDTEXT(QStringLiteral("FOID")), QStringLiteral("BI20"));
    // An edit is written when the record is left; a refused value keeps the old one.
    bw->SETFIELDTEXT(QStringLiteral("FODE"), QStringLiteral("Two up, edited"));
    bw->SETFIELDTEXT(QStringLiteral("NSUB"), QStringLiteral("lots"));
    // Leaving the record writes the edits. The refused NSUB value raises one box that names the
    // field, and the stored value 2 stays.
    bw->GOTOP();
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_TRUE(GuiTest::Boxes().first().TEXT.contains(QStringLiteral("NSUB")));
    bw->FILECLOSE();
    // Lets the close finish through the event queue before the table is read and the child list
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(ReadTable(P("formats.dbf"), {QStringLiteral("FODE"), QStringLiteral("NSUB")}),
              (std::vector<std::vector<QString>>{{QStringLiteral("One up"), QStringLiteral("4")},
                                                 {QStringLiteral("Two up, edited"), QStringLiteral("2")}}));
    EXPECT_TRUE(w->ACHILDWINDOWS.isEmpty());

    // Read-only: nothing is written.
    STDDATAWINDOW* ro = w->NEWDATAWINDOW(P("formats.dbf"), true);
    ASSERT_NE(ro, nullptr);
    EXPECT_TRUE(ro->ISREADONLY());
    ro->SETFIELDTEXT(QStringLiteral("FODE"), QStringLiteral("changed"));
    ro->GOBOTTOM();
    EXPECT_EQ(ReadTable(P("formats.dbf"), {QStringLiteral("FODE")}).front().front(), QStringLiteral("One up"));
}

// A record the browse window could not read (a share that drops) shows
// nothing and takes no change: what was not read would go back as blanks.
// A record read whole whose read fails again as the change is written (its
// lock reads it again) takes none either. The table keeps its bytes.
TEST_F(PeripheryTest, BrowseWindowWritesNothingOverARecordItCouldNotRead)
{
    STANDARDSHELLWINDOW* w = Start();
    // The byte offset and length of the second record in formats.dbf, used to fail exactly that
    // range.
    const RECORDREAD at = FlagRecordForFileRead(P("formats.dbf"), 2);
    ASSERT_GT(at.LENGTH, 0);
    const QByteArray before = FileBytes(P("formats.dbf"));
    for (const bool readWhenShown : {false, true}) {
        SCOPED_TRACE(readWhenShown ? "read when shown, not when written" : "not read when shown");
        STDDATAWINDOW* bw = w->NEWDATAWINDOW(P("formats.dbf"));
        ASSERT_NE(bw, nullptr);
        GuiTest::ClearBoxes();
        // The read fails while the record is shown, or while the change is
        // written: each time the other fails not.
        std::optional<iofaults::FailingRead> failing;
        // Fails reads over exactly that record's bytes. The optional controls when the fault
        // starts and ends.
        auto failReads = [&] { failing.emplace("formats.dbf", size_t(at.LENGTH), off_t(at.OFFSET)); };
        if (!readWhenShown)
            failReads();
        // When the fault is active, the record is shown with empty fields. Otherwise it shows
        // BI20.
        bw->SKIPNEXT();
        EXPECT_EQ(bw->FIELDTEXT(QStringLiteral("FOID")), readWhenShown ? QStringLiteral("BI20") : QString());
        bw->SETFIELDTEXT(QStringLiteral("FODE"), QStringLiteral("Typed over"));
        if (readWhenShown)
            failReads();
        else
            failing.reset();
        // The save is refused either way, and the file keeps all its bytes.
        EXPECT_FALSE(bw->SAVERECORD());
        failing.reset();
        ASSERT_FALSE(GuiTest::Boxes().isEmpty());
        EXPECT_EQ(GuiTest::Boxes().first().TITLE, QStringLiteral("Value not saved"));
        EXPECT_EQ(FileBytes(P("formats.dbf")), before);
        // Puts the field back to what it showed, so the window holds no change when it closes.
        bw->SETFIELDTEXT(QStringLiteral("FODE"), readWhenShown ? QStringLiteral("Two up") : QString());
        GuiTest::ClearBoxes();
        bw->FILECLOSE();
        QApplication::processEvents();
    }
}

TEST_F(PeripheryTest, PictureWindowsOfThePeriphery)
{
    STANDARDSHELLWINDOW* w = Start();
    auto show = MAKEOWNED<OPENSHOW>(w);
    EXPECT_EQ(show->CAPTION(), QStringLiteral("Dialog Caption"));
    // The picture control with id 100 shows IDT_WEXAM.
    auto* pic = show->CONTROLWITHID<FIXEDBITMAP>(100);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->BITMAP(), QStringLiteral("IDT_WEXAM"));
    // VIEWIMAGES: a graphics manager of its own, gone when it returns; OIMGR untouched.
    WINDOWREF made;
    // Makes a DLGNEWER in the place of the graphics manager and keeps a reference to it. After
    // VIEWIMAGES returns, that reference must be empty and OIMGR unset.
    TESTSEAMS::SET(ShellHooks()).CREATEIMAGES = [&](STANDARDSHELLWINDOW* owner) -> DIALOGWINDOW* {
        auto* d = new DLGNEWER(owner);
        made = d;
        return d;
    };
    w->VIEWIMAGES();
    EXPECT_FALSE(made);
    EXPECT_FALSE(w->OIMGR);
}

TEST_F(PeripheryTest, TheOfferedBackupFolderIsMadeAndAFailedRestoreSaysWhy)
{
    STANDARDSHELLWINDOW* w = Start();
    // The folder dialog starts in "backup": made before it is shown, so that
    // it can be chosen at once.
    ASSERT_FALSE(QFileInfo::exists(root + QStringLiteral("/backup")));
    answers = {1};
    GuiTest::QueueFileAnswer(QString());
    EXPECT_TRUE(w->SAVEDATAFILES());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/backup")).isDir());

    // A backup whose memo file was replaced since: refused, with the reason.
    const QString folder = root + QStringLiteral("/saved");
    ASSERT_TRUE(CopyDataFilesTo(folder));
    // 512 zero bytes instead of the copied memo file, so it no longer matches the backup's
    // layout.dbf.
    Write(folder + QStringLiteral("/layout.dbt"), QByteArray(512, '\0'));
    const QByteArray layout = Bytes(P("layout.dbf"));
    GuiTest::ClearBoxes();
    answers = {1, 1};
    GuiTest::QueueFileAnswer(folder);
    // The restore returns true, but one box says it could not be completed and names layout.dbt,
    // while the local layout.dbf keeps its bytes.
    EXPECT_TRUE(w->GETDATAFILES());
    const QStringList boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("WARNING!!! / An error has occurred, restore could not be completed.\n\n")))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("layout.dbt"))) << boxes[0].toStdString();
    EXPECT_EQ(Bytes(P("layout.dbf")), layout);
}
