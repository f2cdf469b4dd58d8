// The quick-help pages: every page a window asks for has a source, each
// source becomes rich text that our reader takes back whole, and unsound
// sources are refused with the reason.
#include "qhpages.h"

#include "platform/rich/rtf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

const QString kPageSources = QStringLiteral(CVD_SOURCE_DIR "/data");

QString source(const QString& page)
{
    QFile f(kPageSources + QStringLiteral("/quickhelp/") + page + QStringLiteral(".qh"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(QuickHelpPages, EveryCalledPageHasASourceThatReadsBackWhole)
{
    // The pages the program's windows open (caller, its page).
    const char* const pages[] = {"bingo_card_layout_New", "bingo_card_layout_Open", "bingo_sets_New",
                                 "bingo_sets_Open", "bingo_set_edit_box_SELECT", "bingo_set_edit_box_TEXT",
                                 "image_help", "bingo_caller", "QHBackup", "QH1"};
    for (const char* page : pages) {
        SCOPED_TRACE(page);
        const QString text = source(QString::fromLatin1(page));
        ASSERT_FALSE(text.isEmpty());
        QString error;
        const auto rtf = mkdata::quickHelpRtf(text, QString::fromLatin1(page), &error);
        ASSERT_TRUE(rtf.has_value()) << error.toStdString();
        // The same source gives the same bytes, so data folders are byte-identical.
        EXPECT_EQ(*mkdata::quickHelpRtf(text, QString::fromLatin1(page), &error), *rtf);
        EXPECT_TRUE(rtf->startsWith("{\\rtf1\\ansi"));
        QTextDocument doc;
        const RtfReadResult read = RtfToDocument(*rtf, &doc);
        ASSERT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_FALSE(read.truncated);
        // The title is the first paragraph, bold; a real page has more than a few lines.
        const QString title = text.section(QLatin1Char('\n'), 0, 0).mid(2).trimmed();
        EXPECT_EQ(doc.begin().text(), title);
        EXPECT_EQ(doc.begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
        EXPECT_GE(doc.blockCount(), 6);
        // No markup is left in the page.
        EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("**")));
        EXPECT_FALSE(doc.toPlainText().contains(QStringLiteral("## ")));
    }
}

// The layout windows' pages, which the operator reads before printing, say
// how runs deal their boards: each starts from the first board of the
// delivered table, so a session's paper is printed in one run.
TEST(QuickHelpPages, TheLayoutPagesSayHowRunsDealTheirBoards)
{
    for (const char* page : {"bingo_card_layout_New", "bingo_card_layout_Open"}) {
        SCOPED_TRACE(page);
        const QString text = source(QString::fromLatin1(page)).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("starts again from the first board of the delivered board table")));
        EXPECT_TRUE(text.contains(QStringLiteral("print the same cards in the same order")));
        EXPECT_TRUE(text.contains(QStringLiteral("in one run")));
    }
    EXPECT_TRUE(source(QStringLiteral("bingo_card_layout_Open")).contains(QStringLiteral("Only one run at a time")));
}

// The help index's page on printing says the same: a run deals from the
// first board again, so the paper of one session is printed in one run.
TEST(QuickHelpPages, TheHelpPageOnPrintingSaysHowRunsDealTheirBoards)
{
    QFile f(kPageSources + QStringLiteral("/cvd_help/printing.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    const QString text = doc.toPlainText().simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("no board is printed twice in one run")));
    EXPECT_TRUE(text.contains(QStringLiteral("starts again from the first board of the delivered board table")));
    EXPECT_TRUE(text.contains(QStringLiteral("print the same cards in the same order")));
    EXPECT_TRUE(text.contains(QStringLiteral("of one session in one run")));
}

// A saved layout's window opens in PREVIEW MODE, where Select Set is greyed
// out: the page's steps for printing send the user to SELECT MODE first.
TEST(QuickHelpPages, PrintingFromASavedLayoutSwitchesToSelectModeBeforeSelectSet)
{
    const QString page = source(QStringLiteral("bingo_card_layout_Open"));
    const qsizetype from = page.indexOf(QStringLiteral("## Printing sheets"));
    ASSERT_GE(from, 0);
    const QString steps = page.mid(from, page.indexOf(QStringLiteral("\n## "), from + 1) - from).simplified();
    const qsizetype selectMode = steps.indexOf(QStringLiteral("click **Select object**"));
    const qsizetype selectSet = steps.indexOf(QStringLiteral("click **Select Set**"));
    ASSERT_GE(selectSet, 0) << steps.toStdString();
    EXPECT_GE(selectMode, 0) << steps.toStdString();
    EXPECT_LT(selectMode, selectSet) << steps.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("SELECT MODE"))) << steps.toStdString();
}

// The caller calls an item only at a Pick that ends a Shake, and once every
// item is called it is Shake that beeps (a Pick without a Shake does
// nothing): its quick help and its help page say so, as the user reads them.
TEST(QuickHelpPages, TheCallerPagesSayEveryCallIsAShakeThenAPick)
{
    QString error;
    const auto rtf = mkdata::quickHelpRtf(source(QStringLiteral("bingo_caller")), QStringLiteral("bingo_caller"), &error);
    ASSERT_TRUE(rtf.has_value()) << error.toStdString();
    QTextDocument quick;
    ASSERT_TRUE(RtfToDocument(*rtf, &quick).ok);
    QFile page(kPageSources + QStringLiteral("/cvd_help/caller.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    QTextDocument help;
    help.setHtml(QString::fromUtf8(page.readAll()));
    const struct {
        const char* name;
        QString text;
    } pages[] = {{"quick help", quick.toPlainText().simplified()}, {"caller.html", help.toPlainText().simplified()}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(p.text.contains(QStringLiteral("every call is a Shake followed by a Pick"))) << p.text.toStdString();
        EXPECT_TRUE(p.text.contains(QStringLiteral("When all items have been called, Shake only beeps.")));
        EXPECT_TRUE(p.text.contains(QStringLiteral("Pick after a call does nothing")));
        for (const char* untrue : {"Repeat Pick", "Pick only beeps", "calls the next item", "shaken for a moment"})
            EXPECT_FALSE(p.text.contains(QLatin1String(untrue), Qt::CaseInsensitive)) << untrue;
    }
}

TEST(QuickHelpPages, BlocksBecomeParagraphsWithTheirLook)
{
    QString error;
    const auto rtf = mkdata::quickHelpRtf(QStringLiteral("# Title\n\nOne line\njoined.\n\n## Part\n- first\n"
                                                         "  goes on\n- second\n1. step **bold** end\n"),
                                          QStringLiteral("t"), &error);
    ASSERT_TRUE(rtf.has_value()) << error.toStdString();
    QTextDocument doc;
    ASSERT_TRUE(RtfToDocument(*rtf, &doc).ok);
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    EXPECT_EQ(blocks, (QStringList{QStringLiteral("Title"), QStringLiteral("One line joined."), QStringLiteral("Part"),
                                   QString(QChar(0x2022)) + QStringLiteral("  first goes on"),
                                   QString(QChar(0x2022)) + QStringLiteral("  second"),
                                   QStringLiteral("1. step bold end")}));
    // The bullet and the step hang indented.
    EXPECT_GT(doc.findBlockByNumber(3).blockFormat().leftMargin(), 0);
    // "bold" in the step is bold, its neighbours are not.
    QTextBlock step = doc.findBlockByNumber(5);
    bool sawBold = false;
    for (auto it = step.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.text().contains(QStringLiteral("bold")))
            sawBold = f.charFormat().fontWeight() == QFont::Bold;
        if (f.text().contains(QStringLiteral("end"))) {
            EXPECT_NE(f.charFormat().fontWeight(), QFont::Bold);
        }
    }
    EXPECT_TRUE(sawBold);
}

TEST(QuickHelpPages, UnsoundSourcesAreRefusedWithTheReason)
{
    const struct {
        const char16_t* text;
        const char* reason;
    } cases[] = {
        {u"No title here\n", "title"},
        {u"# Title\nan **unclosed bold\n", "unclosed"},
        {u"# Title\nA snowman \u2603 is not in the code page\n", "Windows-1252"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(mkdata::quickHelpRtf(QString::fromUtf16(c.text), QStringLiteral("p.qh"), &error).has_value());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.startsWith(QLatin1String("p.qh"))) << error.toStdString();
    }
}

TEST(QuickHelpPages, HelpFolderNeedsItsContentsPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("cvd_help")));
    QFile page(dir.path() + QStringLiteral("/cvd_help/other.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
    page.close();
    mkdata::DataSet data;
    QString error;
    EXPECT_FALSE(mkdata::addHelpPages(dir.path(), data, &error));
    EXPECT_TRUE(error.contains(QLatin1String("contents.html")));
    ASSERT_TRUE(QFile::copy(page.fileName(), dir.path() + QStringLiteral("/cvd_help/contents.html")));
    data = mkdata::DataSet();
    EXPECT_TRUE(mkdata::addHelpPages(dir.path(), data, &error)) << error.toStdString();
    EXPECT_EQ(data.files.size(), 2);
}
