#include "support/seams.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/shuffle.h"
#include "platform/sys/sys.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

std::vector<double> draws(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Rand());
    return v;
}

TEST(Random, FractionsOfTheUnitIntervalRepeatableBySeed)
{
    RandSeed(12345);
    const auto a = draws(1000);
    for (double r : a) {
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
    RandSeed(12345.0);
    EXPECT_EQ(draws(1000), a);
    RandSeed(12346);
    EXPECT_NE(draws(1000), a);
    RandSeed(0.5);
    const auto half = draws(10);
    RandSeed(0);
    EXPECT_NE(draws(10), half);            // fractional seeds count
    // Values spread over the interval.
    RandSeed(7);
    int low = 0;
    for (double r : draws(10000))
        low += r < 0.5;
    EXPECT_GT(low, 4500);
    EXPECT_LT(low, 5500);
}

TEST(Random, TickCountDoesNotGoBack)
{
    const quint32 a = TickCount();
    const quint32 b = TickCount();
    EXPECT_LE(a, b);
}

TEST(Random, ClockSeedFormula)
{
    struct Case { quint32 ticks; int secs; double seed; } cases[] = {
        {123456789u, 36000, 68.0 / 100.0 * 36000 / 10.0},   // 12345.68 -> 68
        {123456749u, 36000, 67.0 / 100.0 * 36000 / 10.0},   // 12345.6749 -> 12345.67
        {10000u, 86399, 0.0},                               // 1.00 -> 0
        {4294967295u, 10, 73.0 / 100.0 * 10 / 10.0},        // 429496.7295 -> .73
        {123456789u, 0, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ClockSeed(c.ticks, c.secs), c.seed) << c.ticks;
}

TEST(Sys, VersionAndPathOfTheProgram)
{
    EXPECT_EQ(ProductVersion(), QStringLiteral(CVD_EXPECTED_VERSION));
    EXPECT_TRUE(ApplicationPath().endsWith("test_sys"));
}

TEST(Sys, WarningGoesToTheInstalledBox)
{
    QString seen;
    TESTSEAMS::SET(WarningUi()) = [&](const QString& t, const QString& x) { seen = t + "|" + x; };
    ShowWarning("Invalid network path", "No data files could be found, local data files will be used.");
    TESTSEAMS::DEFAULT(WarningUi());
    EXPECT_EQ(seen, "Invalid network path|No data files could be found, local data files will be used.");
    ShowWarning("to stderr", "no box installed");   // must not crash
}

ERRORINFO sampleError()
{
    ERRORINFO e;
    e.GENCODE = 21;
    e.SUBSYSTEM = "DBFNTX";
    e.SUBCODE = 1001;
    e.OPERATION = "OPEN";
    e.FUNCNAME = "DBSERVER:INIT";
    e.FILENAME = "layout.dbf";
    e.ARGS = QStringList{"layout.dbf", "TRUE"};
    e.DESCRIPTION = "Open error";
    e.CANRETRY = true;
    e.CANDEFAULT = false;
    e.CALLSTACK = QStringList{"S1", "S2", "S3", "S4", "S5", "S6"};
    return e;
}

class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        SetDataFolder(tmp.path());
        TESTSEAMS::SET(ErrorQuitAction()) = [this](int code) { quitCodes.push_back(code); };
    }
    void TearDown() override
    {
    }
    QByteArray log()
    {
        QFile f(tmp.path() + "/RTERROR.LOG");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir tmp;
    std::vector<int> quitCodes;
};

TEST_F(ErrorTest, BoxTextListsTheErrorAndFiveCallStackEntries)
{
    ERRORINFO w = sampleError();
    EXPECT_EQ(ErrorBoxTitle(w), "ERROR");
    w.WARNING = true;
    EXPECT_EQ(ErrorBoxTitle(w), "WARNING");
    ERRORINFO bare;
    bare.GENCODE = 3;
    EXPECT_EQ(ErrorBoxText(bare), "Error code: 3\nSubsystem: \nSubcode: 0\nOperation: \nFunction: \n"
                                  "File name: \nArguments: \nDescription: ");
    EXPECT_EQ(ErrorBoxText(sampleError()),
              "Error code: 21\n"
              "Subsystem: DBFNTX\n"
              "Subcode: 1001\n"
              "Operation: OPEN\n"
              "Function: DBSERVER:INIT\n"
              "File name: layout.dbf\n"
              "Arguments: \"layout.dbf\", \"TRUE\"\n"
              "Description: Open error\n"
              "Call stack:\n"
              "  S1\n  S2\n  S3\n  S4\n  S5");
}

TEST_F(ErrorTest, LogEntryLayout)
{
    ERRORINFO e = sampleError();
    e.FILENAME = "evil\nname.dbf";      // outside text cannot start a line of its own
    const QString entry = ErrorLogEntry(e, QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)));
    QString box = ErrorBoxText(e);
    const QString expected =
        "****************************** ERROR ******************************\n"
        "Calloverdyne Version: " CVD_EXPECTED_VERSION "\n"
        "Date: 2026-12-14  Time: 09:05:07\n"
        "Application: " + ApplicationPath() + "\n"
        "Error message:\n" + box + "\n"
        "Error Object created:\n"
        "GENCODE     : 21\n"
        "SUBSYSTEM   : DBFNTX\n"
        "SUBCODE     : 1001\n"
        "OPERATION   : OPEN\n"
        "FUNCNAME    : DBSERVER:INIT\n"
        "FILENAME    : evil name.dbf\n"
        "ARGS        : \"layout.dbf\", \"TRUE\"\n"
        "DESCRIPTION : Open error\n"
        "CANRETRY    : TRUE\n"
        "CANDEFAULT  : FALSE\n"
        "WARNING     : FALSE\n"
        "CALLSTACK   : S1 <- S2 <- S3 <- S4 <- S5 <- S6\n"
        "\n";
    EXPECT_EQ(entry, expected);
}

TEST_F(ErrorTest, LogIsAppendedInTheWorkFolder)
{
    {
        QFile f(tmp.path() + "/RTERROR.LOG");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier entry\n");
    }
    EXPECT_EQ(ErrorLogPath(), tmp.path() + "/RTERROR.LOG");
    ERRORINFO e = sampleError();
    e.CANDEFAULT = true;
    RaiseError(e);
    RaiseError(e);
    const QByteArray text = log();
    EXPECT_TRUE(text.startsWith("earlier entry\n"));
    EXPECT_EQ(text.count("****************************** ERROR ******************************\n"), 2);
    EXPECT_EQ(text.count("Error Object created:\n"), 2);

    QTemporaryDir other;
    TESTSEAMS::SET(ErrorLogFolder()) = other.path();
    EXPECT_TRUE(AppendErrorLog(e));
    EXPECT_TRUE(QFile::exists(other.path() + "/RTERROR.LOG"));
    TESTSEAMS::SET(ErrorLogFolder()) = other.path() + "/missing/folder";
    EXPECT_FALSE(AppendErrorLog(e));
}

TEST_F(ErrorTest, ChoicesOfTheUserInterface)
{
    // A warning that may be ignored and offers no retry (a change done,
    // only not proven) is only told: no answer ends the program.
    struct Case { bool ui; ErrorChoice asked; bool canRetry; bool canDefault; ErrorChoice result; bool quits; bool warning = false; } cases[] = {
        {true, ErrorChoice::Retry, true, false, ErrorChoice::Retry, false},
        {true, ErrorChoice::Ignore, false, true, ErrorChoice::Ignore, false},
        {true, ErrorChoice::Quit, true, true, ErrorChoice::Quit, true},
        {true, ErrorChoice::Retry, false, true, ErrorChoice::Quit, true},    // not allowed
        {true, ErrorChoice::Ignore, true, false, ErrorChoice::Quit, true},   // not allowed
        {false, ErrorChoice::Quit, true, true, ErrorChoice::Ignore, false},  // no box: ignored
        {false, ErrorChoice::Quit, true, false, ErrorChoice::Quit, true},    // no box: quit
        {true, ErrorChoice::Quit, false, true, ErrorChoice::Ignore, false, true},   // only told
        {true, ErrorChoice::Retry, false, true, ErrorChoice::Ignore, false, true},  // only told
        {true, ErrorChoice::Quit, true, true, ErrorChoice::Quit, true, true},       // a warning that may be retried
        {true, ErrorChoice::Quit, false, false, ErrorChoice::Quit, true, true},     // a warning that may not be ignored
    };
    for (const Case& c : cases) {
        quitCodes.clear();
        int shown = 0;
        if (c.ui)
            TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO&) { ++shown; return c.asked; };
        else
            TESTSEAMS::DEFAULT(ErrorUi());
        ERRORINFO e = sampleError();
        e.WARNING = c.warning;
        e.CANRETRY = c.canRetry;
        e.CANDEFAULT = c.canDefault;
        EXPECT_EQ(RaiseError(e), c.result);
        EXPECT_EQ(shown, c.ui ? 1 : 0);
        EXPECT_EQ(quitCodes, c.quits ? std::vector<int>{21} : std::vector<int>{});
    }
}

TEST_F(ErrorTest, QuitNeverEndsAsSuccessAndDoesNotRecurse)
{
    for (auto [gencode, code] : {std::pair{0, 1}, {255, 255}, {256, 1}, {-3, 1}, {5, 5}}) {
        quitCodes.clear();
        ERRORINFO e;
        e.GENCODE = gencode;
        RaiseError(e);
        EXPECT_EQ(quitCodes, std::vector<int>{code}) << gencode;
    }
    // Closing the tables in the quit action raises another error: logged, no second quit.
    quitCodes.clear();
    TESTSEAMS::SET(ErrorQuitAction()) = [this](int code) {
        quitCodes.push_back(code);
        ERRORINFO inner;
        inner.GENCODE = 9;
        EXPECT_EQ(RaiseError(inner), ErrorChoice::Quit);
    };
    ERRORINFO e;
    e.GENCODE = 4;
    RaiseError(e);
    EXPECT_EQ(quitCodes, std::vector<int>{4});
    EXPECT_EQ(log().count("GENCODE     : 9\n"), 1);
}

TEST_F(ErrorTest, DefaultQuitEndsTheProcessWithTheCode)
{
    TESTSEAMS::DEFAULT(ErrorQuitAction());
    ERRORINFO e = sampleError();
    EXPECT_EXIT(RaiseError(e), ::testing::ExitedWithCode(21), "");
    e.GENCODE = 0;
    EXPECT_EXIT(RaiseError(e), ::testing::ExitedWithCode(1), "");
    e.CANDEFAULT = true;              // no box installed: ignored, the process goes on
    EXPECT_EQ(RaiseError(e), ErrorChoice::Ignore);
}

} // namespace

// Callers pass the call chain by the frames they open; RaiseError fills the
// error's function, arguments and call stack from them, and the box and the
// log show them.
TEST_F(ErrorTest, CallStackAndArgumentsComeFromTheOpenFrames)
{
    ERRORINFO seen;
    TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO& e) {
        seen = e;
        return ErrorChoice::Ignore;
    };
    {
        const ERRORFRAME outer("SYSSET:UPDATE");
        const ERRORFRAME middle("DBUSEAREA", {".T.", "DBFNTX", "sysset.dbf"});
        const ERRORFRAME inner("DBSERVER:INIT", {"sysset.dbf", "NIL", ".F.", ""});
        EXPECT_EQ(ErrorFrameNames(), (QStringList{"DBSERVER:INIT", "DBUSEAREA", "SYSSET:UPDATE"}));
        ERRORINFO e;
        e.GENCODE = 21;
        e.FUNCNAME = "DBSERVER:INIT";
        e.CANDEFAULT = true;
        RaiseError(e);
    }
    EXPECT_TRUE(ErrorFrameNames().isEmpty());
    EXPECT_EQ(seen.ARGS, (QStringList{"sysset.dbf", "NIL", ".F.", ""}));
    EXPECT_EQ(seen.CALLSTACK, (QStringList{"DBSERVER:INIT", "DBUSEAREA", "SYSSET:UPDATE"}));
    const QString text = ErrorBoxText(seen);
    EXPECT_TRUE(text.contains("Arguments: \"sysset.dbf\", \"NIL\", \".F.\", \"\"\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Call stack:\n  DBSERVER:INIT\n  DBUSEAREA\n  SYSSET:UPDATE")) << text.toStdString();
    const QByteArray entry = log();
    EXPECT_TRUE(entry.contains("ARGS        : \"sysset.dbf\", \"NIL\", \".F.\", \"\"\n"));
    EXPECT_TRUE(entry.contains("CALLSTACK   : DBSERVER:INIT <- DBUSEAREA <- SYSSET:UPDATE\n"));

    // A failing function without a frame of its own comes first, before the
    // frames; arguments of another function are not taken for its own. At
    // most five entries are kept; what the raising site gives stays.
    {
        const ERRORFRAME f1("F1"), f2("F2"), f3("F3"), f4("F4"), f5("F5", {"a"});
        ERRORINFO e;
        e.FUNCNAME = "DBSERVER:GOTO";
        e.CANDEFAULT = true;
        RaiseError(e);
        EXPECT_EQ(seen.CALLSTACK, (QStringList{"DBSERVER:GOTO", "F5", "F4", "F3", "F2"}));
        EXPECT_TRUE(seen.ARGS.isEmpty());
        ERRORINFO bare;   // no function named: the innermost frame's, with its arguments
        bare.CANDEFAULT = true;
        RaiseError(bare);
        EXPECT_EQ(seen.FUNCNAME, "F5");
        EXPECT_EQ(seen.ARGS, QStringList{"a"});
        EXPECT_EQ(seen.CALLSTACK.first(), "F5");
        ERRORINFO given = sampleError();
        given.CANDEFAULT = true;
        RaiseError(given);
        EXPECT_EQ(seen.ARGS, sampleError().ARGS);
        EXPECT_EQ(seen.CALLSTACK, (QStringList{"S1", "S2", "S3", "S4", "S5"}));
    }
}

// One shuffle for the whole program: the card grids' columns and the board
// builders' sequences draw the same swaps from the same seed, whatever array
// holds the elements.
TEST(Shuffle, OneFormulaForListsAndVectors)
{
    for (int n : {1, 2, 15, 75, 1296}) {
        SCOPED_TRACE(n);
        QList<int> list;
        std::vector<int> vec;
        for (int i = 1; i <= n; ++i) {
            list.append(i);
            vec.push_back(i);
        }
        RandSeed(42);
        _SHAKEARRAYLONG(list);
        RandSeed(42);
        _SHAKEARRAYLONG(vec);
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), vec);
        std::vector<int> sorted = vec;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(sorted[size_t(i)], i + 1) << "a permutation";
    }
    RandSeed(7);
    const double next = Rand();
    RandSeed(7);
    std::vector<int> none;
    _SHAKEARRAY(none);
    EXPECT_EQ(Rand(), next) << "an empty array draws nothing";
}

// A writer that reports its own failure captures the errors of its writes:
// no box, no end of the program (even for an error that cannot be ignored),
// the operation fails as when ignored, the entry is still logged, and the
// innermost capture keeps the error for the writer's message.
TEST_F(ErrorTest, ACaptureKeepsTheErrorsOfItsScopeFromTheBox)
{
    int shown = 0;
    TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO&) {
        ++shown;
        return ErrorChoice::Quit;
    };
    ERRORINFO full;
    full.GENCODE = 24;
    full.DESCRIPTION = "layout.dbt: No space left on device";
    full.CANDEFAULT = false;
    {
        ERRORCAPTURE outer;
        {
            ERRORCAPTURE inner;
            EXPECT_EQ(RaiseError(full), ErrorChoice::Ignore);
            ERRORINFO second;
            second.GENCODE = 21;
            second.DESCRIPTION = "second";
            RaiseError(second);
            ASSERT_EQ(inner.ERRORS().size(), 2);
            EXPECT_EQ(inner.CAUSE(), "layout.dbt: No space left on device");
            EXPECT_EQ(inner.WITHCAUSE("Layout not saved"), "Layout not saved\nlayout.dbt: No space left on device.");
            EXPECT_EQ(inner.WITHCAUSE("layout.dbt: No space left on device"), "layout.dbt: No space left on device");
        }
        EXPECT_TRUE(outer.ERRORS().isEmpty());
        EXPECT_TRUE(outer.CAUSE().isEmpty());
        EXPECT_EQ(outer.WITHCAUSE("text"), "text");
    }
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(quitCodes.empty());
    EXPECT_EQ(log().count("GENCODE     : 24\n"), 1);
    // Outside every capture the box is asked again.
    RaiseError(full);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(quitCodes, std::vector<int>{24});
}

// A cause added after a message's own sentences reads as a sentence of its
// own: an upper-case first letter (a file's name or path keeps its
// spelling) and a full stop; one the message holds already, in either form,
// is not told twice.
TEST_F(ErrorTest, ACauseAfterAMessageIsASentenceOfItsOwn)
{
    const struct {
        const char* TEXT;
        const char* CAUSE;
        const char* TOLD;
    } cases[] = {
        {"Set not added.", "cannot flush the folder /d to the disk: Input/output error",
         "Set not added.\nCannot flush the folder /d to the disk: Input/output error."},
        {"Set not added.", "bsets.dbf: cannot lock the table for writing: Input/output error",
         "Set not added.\nbsets.dbf: cannot lock the table for writing: Input/output error."},
        {"Set not added.", "/d/bsets.dbf.cvdunit could not be removed.",
         "Set not added.\n/d/bsets.dbf.cvdunit could not be removed."},
        {"Not read.", "assets\\a.png is missing", "Not read.\nassets\\a.png is missing."},
        {"Not read.", "  it cannot be told (Input/output error)  ", "Not read.\nIt cannot be told (Input/output error)."},
        {"Not read.", "", "Not read."},
        {"Not read: cannot read x.", "cannot read x", "Not read: cannot read x."},
        {"Not read.\nCannot read x.", "cannot read x", "Not read.\nCannot read x."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CAUSE);
        EXPECT_EQ(TextWithCause(QString::fromUtf8(c.TEXT), QString::fromUtf8(c.CAUSE)).toStdString(), c.TOLD);
    }
    // A capture composes its cause so.
    ERRORINFO e;
    e.GENCODE = 24;
    e.DESCRIPTION = "cannot write x: No space left on device";
    ERRORCAPTURE capture;
    RaiseError(e);
    EXPECT_EQ(capture.WITHCAUSE("Not saved.").toStdString(), "Not saved.\nCannot write x: No space left on device.");
}

// While a window opens, each damaged file is told once: a second error about
// the same file (however its name is spelled) is logged only and ignored;
// another file is told; a retry the user asked for is asked about again; a
// new opening tells the file again.
TEST_F(ErrorTest, AnOpeningTellsEachDamagedFileOnce)
{
    QStringList shown;
    ErrorChoice answer = ErrorChoice::Ignore;
    TESTSEAMS::SET(ErrorUi()) = [&](const ERRORINFO& e) {
        shown << e.FILENAME;
        return answer;
    };
    auto raise = [](const QString& file) {
        ERRORINFO e;
        e.GENCODE = 41;
        e.FILENAME = file;
        e.DESCRIPTION = file + ": the header counts 20 records, the file holds 3";
        e.CANDEFAULT = true;
        e.CANRETRY = true;
        return RaiseError(e);
    };
    {
        ERRORONCE opening;
        EXPECT_EQ(raise("layout.dbf"), ErrorChoice::Ignore);
        EXPECT_EQ(raise("layout.dbf"), ErrorChoice::Ignore);
        EXPECT_EQ(raise(tmp.path() + "/LAYOUT.DBF"), ErrorChoice::Ignore);
        EXPECT_EQ(raise("formats.dbf"), ErrorChoice::Ignore);
        answer = ErrorChoice::Retry;
        EXPECT_EQ(raise("bsets.dbf"), ErrorChoice::Retry);
        EXPECT_EQ(raise("bsets.dbf"), ErrorChoice::Retry);
        answer = ErrorChoice::Ignore;
        EXPECT_EQ(raise(""), ErrorChoice::Ignore);   // no file: always told
        EXPECT_EQ(raise(""), ErrorChoice::Ignore);
    }
    EXPECT_EQ(shown, (QStringList{"layout.dbf", "formats.dbf", "bsets.dbf", "bsets.dbf", "", ""}));
    EXPECT_EQ(log().count("FILENAME    : layout.dbf\n"), 2);   // every error is still logged
    shown.clear();
    {
        ERRORONCE next;
        raise("layout.dbf");
    }
    raise("layout.dbf");
    raise("layout.dbf");
    EXPECT_EQ(shown, (QStringList{"layout.dbf", "layout.dbf", "layout.dbf"}));
}
