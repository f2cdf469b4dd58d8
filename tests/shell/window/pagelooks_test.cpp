// The main window's commands when a look at a file fails: the restore's date
// question and the help pages tell the file and the cause, and nothing is
// taken for a file that is missing or older.
#include "fixture.h"
#include "support/iofaults.h"
#include "support/window.h"

#include "shell/core/backup.h"
#include "shell/quickhelp.h"

#include <cstring>

namespace {

QByteArray BytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class PageLooksTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Settings(true, true, false, false);
        Layouts({Layout("Mine", "BI10", "20240101", "10:00:00")});
        MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("BI10")}}});
        GuiTest::SetModalHandler([this](DIALOGWINDOW* d) {
            shown << d->CLASSNAME().toLower();
            if (!answers.isEmpty())
                d->ENDDIALOG(answers.takeFirst());
        });
    }
    QStringList shown;
    QList<int> answers;
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
};

} // namespace

// A data file whose date cannot be read is neither older nor newer than the
// backup's: the restore is not made, and the warning names the file and the
// cause (no question about newer files, which would not be true).
TEST_F(PageLooksTest, ARestoreWhoseDatesCannotBeComparedIsToldAndNotMade)
{
    STANDARDSHELLWINDOW* w = Start();
    const QString folder = root + QStringLiteral("/saved");
    ASSERT_TRUE(CopyDataFilesTo(folder));
    Layouts({Layout("Changed since", "BI10")});
    QMap<QString, QByteArray> before;
    for (const QString& f : QDir(root).entryList(QDir::Files))
        before[f] = BytesOf(P(f));
    const QByteArray local = QFile::encodeName(P("layout.dbt"));   // the data folder's, not the backup's
    answers = {1, 1};   // "&Yes" to the restore, and to a newer-files question if one came
    GuiTest::QueueFileAnswer(folder);
    {
        const iofaults::FailingLookup fault(local.constData(), iofaults::LOOK);
        w->GETDATAFILES();
        EXPECT_GT(fault.failed(), 0) << "layout.dbt was never looked at: the test proves nothing";
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("dlgbackup")});
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    const QString text = GuiTest::Boxes()[0].TEXT;
    EXPECT_TRUE(text.contains(QLatin1String("layout.dbt")) && text.contains(eio)) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("left as they were"))) << text.toStdString();
    EXPECT_FALSE(ISBUSYPOINTER());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(BytesOf(P(it.key())), it.value()) << it.key().toStdString();
}

// A help page or a quick-help page that cannot be looked at is told as one
// that cannot be read, with the cause; never as missing.
TEST_F(PageLooksTest, AHelpPageThatCannotBeLookedAtIsNotToldMissing)
{
    WriteFile(P("cvd_help/contents.html"), "<html><body><h1>Contents</h1></body></html>");
    WriteFile(P("qhfiles/QH1.rtf"), "{\\rtf1\\ansi Welcome page\\par}");
    const struct {
        const char* file;
        const char* command;
        const char* page;
    } cases[] = {
        {"contents.html", "HELPCONTENTS", "help page cvd_help\\contents.html"},
        {"QH1.rtf", "HELPQUICKHELP", "quick-help page qhfiles\\QH1.rtf"},
    };
    // Started while the contents page cannot be looked at: the help stays bound.
    std::unique_ptr<iofaults::FailingLookup> atStart =
        std::make_unique<iofaults::FailingLookup>("contents.html", iofaults::LOOK);
    STANDARDSHELLWINDOW* w = Start();
    EXPECT_GT(atStart->failed(), 0);
    atStart.reset();
    EXPECT_FALSE(w->HELPFILE().isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        GuiTest::ClearBoxes();
        shown.clear();
        {
            const iofaults::FailingLookup fault(c.file, iofaults::LOOK);
            w->RUNCOMMAND(QString::fromLatin1(c.command));
            EXPECT_GT(fault.failed(), 0);
        }
        EXPECT_TRUE(shown.isEmpty());
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        const QString text = GuiTest::Boxes()[0].TEXT;
        EXPECT_TRUE(text.startsWith(QStringLiteral("The %1 cannot be shown: the file cannot be read (")
                                        .arg(QLatin1String(c.page))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(eio)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("missing"))) << text.toStdString();
    }
}
