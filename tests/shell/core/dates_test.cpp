// Date helpers and the small decisions of the help and file commands.
#include "support/datafolder.h"
#include "support/iofaults.h"

#include "shell/core/dates.h"
#include "shell/core/helpcmds.h"

TEST(ShellDates, GetYearsCountsWholeYears)
{
    // Each row holds two dates and the count of whole years between them. A year counts only once
    // its anniversary is reached, so 2000-02-29 to 2001-02-28 gives 0. A reversed pair gives 0,
    // and so does a pair with an invalid date.
    const struct {
        QDate from, to;
        int years;
    } cases[] = {
        {{2000, 3, 1}, {2001, 2, 28}, 0},
        {{2000, 3, 1}, {2001, 3, 1}, 1},
        {{1999, 12, 31}, {2000, 1, 1}, 0},
        {{2000, 2, 29}, {2001, 2, 28}, 0},
        {{2000, 2, 29}, {2004, 2, 29}, 4},
        {{1950, 6, 15}, {2020, 6, 14}, 69},
        {{2020, 1, 1}, {2020, 1, 1}, 0},
        {{2001, 3, 1}, {2000, 3, 1}, 0},      // dTo before dFrom
        {QDate(), {2000, 3, 1}, 0},           // empty dates
        {{2000, 3, 1}, QDate(), 0},
    };
    // Both dates are streamed into the failure message so that a failing row can be found.
    for (const auto& c : cases)
        EXPECT_EQ(__GETYEARS(c.from, c.to), c.years) << c.from.toString().toStdString() << " "
                                                     << c.to.toString().toStdString();
}

TEST(ShellDates, EndOfMonthAndWeek)
{
    // EOM gives the last day of the date's month, which is the 29th in a leap February.
    EXPECT_EQ(EOM(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(EOM(QDate(2023, 2, 28)), QDate(2023, 2, 28));
    EXPECT_EQ(EOM(QDate(2023, 12, 1)), QDate(2023, 12, 31));
    // A date written as a string is not parsed, and neither it nor an empty QVariant yields a
    // valid date.
    EXPECT_FALSE(EOM(QStringLiteral("2023-12-01")).isValid());
    EXPECT_FALSE(EOM(QVariant()).isValid());
    // EOW gives the Saturday on or after the date, so a Sunday starts a new week: 5 May maps to 11
    // May.
    EXPECT_EQ(EOW(QDate(2024, 5, 1)), QDate(2024, 5, 4));    // a Wednesday
    EXPECT_EQ(EOW(QDate(2024, 5, 4)), QDate(2024, 5, 4));    // a Saturday
    EXPECT_EQ(EOW(QDate(2024, 5, 5)), QDate(2024, 5, 11));   // a Sunday
    EXPECT_FALSE(EOW(42).isValid());
}

TEST(ShellDates, ShowTimeA)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"0930a", "9:30 am"}, {"1215p", "12:15 pm"}, {"0000a", "0:00 am"}, {"0930A", "9:30 am"},
                 {"930a", ""}, {"0930x", ""}, {"09:3a", ""}, {"", ""}, {"0930am", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SHOWTIMEA(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(ShellHelpCommands, DbfNameTestIgnoresCase)
{
    const struct {
        const char* name;
        bool dbf;
    } cases[] = {{"formats.dbf", true}, {"FORMATS.DBF", true}, {"x.Dbf", true}, {".dbf", true},
                 {"dbf", false},       {"a.db", false},         {"x.dbt", false}, {"", false}, {"x.dbf ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsDbfFileName(QString::fromLatin1(c.name)), c.dbf) << c.name;
    EXPECT_EQ(NotDbfMessage(QStringLiteral("a.db")), QStringLiteral("Cannot open a.db - Not a DBF file"));
}

class WebPagesTest : public DataFolderTest {};

TEST_F(WebPagesTest, AddressesComeFromTheSettingsFile)
{
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEBFAQS")), QString());   // no file
    QFile f(P("webpages.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The written file holds a comment line, a section header, a value with a trailing space, an
    // empty value and a non-http scheme.
    f.write("# comment\n[pages]\nWEBFAQS = https://example.org/faq \nweb1=\nWEB6=http://example.org/six\n"
            "WEB4=ftp://example.org/x\n");
    f.close();
    // The trailing space after the address is trimmed.
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEBFAQS")), QStringLiteral("https://example.org/faq"));
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEB1")), QString());
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEB7")), QStringLiteral("http://example.org/six"));   // WEB6's page
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEB4")), QStringLiteral("ftp://example.org/x"));     // refused when opened
    EXPECT_EQ(WebPageAddress(QStringLiteral("OTHER")), QString());
    // WebCommands lists twelve entries.
    EXPECT_EQ(WebCommands().size(), 12);
}

// A settings file that cannot be looked at or opened is told, with the file
// and the cause, never taken for one that sets no address.
TEST_F(WebPagesTest, ASettingsFileThatCannotBeReadIsToldNotTakenForNoAddress)
{
    // The file sets a valid address, so an empty result below comes from the injected fault and
    // not from the content.
    QFile f(P("webpages.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("WEBFAQS=https://example.org/faq\n");
    f.close();
    // The faults below report EIO, so the cause in why must contain its system text.
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const unsigned kind : {unsigned(iofaults::LOOK), unsigned(iofaults::OPEN)}) {
        SCOPED_TRACE(kind == iofaults::LOOK ? "look" : "open");
        QString why;
        const iofaults::FailingLookup fault("webpages.ini", kind);
        EXPECT_EQ(WebPageAddress(QStringLiteral("WEBFAQS"), QStringLiteral("webpages.ini"), &why), QString());
        // Checking failed() shows the fault really fired, rather than the file being skipped.
        EXPECT_GT(fault.failed(), 0);
        EXPECT_TRUE(why.contains(QLatin1String("webpages.ini")) && why.contains(eio)) << why.toStdString();
    }
    {
        // Opened, and its bytes cannot be read.
        QString why;
        const iofaults::FailingRead fault("webpages.ini");
        EXPECT_EQ(WebPageAddress(QStringLiteral("WEBFAQS"), QStringLiteral("webpages.ini"), &why), QString());
        EXPECT_GT(fault.failed(), 0);
        EXPECT_TRUE(why.contains(QLatin1String("webpages.ini")) && why.contains(eio)) << why.toStdString();
    }
    // The fault objects are out of scope by now, so the same call succeeds and leaves why empty.
    QString why;
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEBFAQS"), QStringLiteral("webpages.ini"), &why),
              QStringLiteral("https://example.org/faq"));
    EXPECT_TRUE(why.isEmpty());
    QFile::remove(P("webpages.ini"));
    // A missing file is not an error: the address is empty and why stays empty.
    EXPECT_EQ(WebPageAddress(QStringLiteral("WEBFAQS"), QStringLiteral("webpages.ini"), &why), QString());
    EXPECT_TRUE(why.isEmpty()) << "no file sets no address";
}

TEST(ShellHelpCommands, HelpEntriesAndQuickHelpCaptions)
{
    // The entry is lowercased and given ".html"; with "../x" only the last path part is kept.
    EXPECT_EQ(HelpEntryPage(QStringLiteral("Contents")), QStringLiteral("contents.html"));
    EXPECT_EQ(HelpEntryPage(QStringLiteral("HelpOnHelp")), QStringLiteral("helponhelp.html"));
    EXPECT_EQ(HelpEntryPage(QStringLiteral("../x")), QStringLiteral("x.html"));
    const auto pages = QuickHelpPages();
    ASSERT_EQ(pages.size(), 10);
    // Every page of the list is delivered.
    for (const auto& p : pages) {
        // PAGE has the form "dir\name.ext": the text after the first backslash, cut at its first
        // dot, is the base name.
        const QString base = p.PAGE.section(QLatin1Char('\\'), 1).section(QLatin1Char('.'), 0, 0);
        EXPECT_TRUE(QFile::exists(QStringLiteral(CVD_SOURCE_DIR "/data/quickhelp/") + base + QStringLiteral(".qh")))
            << base.toStdString();
    }
}
