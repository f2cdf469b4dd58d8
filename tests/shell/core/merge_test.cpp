#include "support/datafolder.h"
#include "support/dbhook.h"
#include "shell/core/merge.h"

namespace {

DBSTRUCTURE MergeLayoutStructure(bool withExtra = false)
{
    DBSTRUCTURE s{F("LODE", 'C', 40), F("FOID", 'C', 4), F("XTRA", 'C', 25), F("OT1", 'M', 10)};
    if (withExtra)
        s.append(F("NEWFLD", 'C', 6));
    return s;
}
DBSTRUCTURE FormatStructure() { return {F("FOID", 'C', 4), F("FODE", 'C', 40), F("XDEV", 'N', 4)}; }
DBSTRUCTURE SetStructure() { return {F("SETN", 'C', 25), F("SETC", 'C', 1), F("ITEMS", 'M', 10)}; }

Record L(const char* lode, const char* foid, const char* memo)
{
    return {{"LODE", QString::fromLatin1(lode)}, {"FOID", QString::fromLatin1(foid)},
            {"OT1", QString::fromLatin1(memo)}};
}
Record Fm(const char* foid, const char* fode, int xdev)
{
    return {{"FOID", QString::fromLatin1(foid)}, {"FODE", QString::fromLatin1(fode)}, {"XDEV", xdev}};
}
Record S(const char* setn, const char* setc, const char* memo)
{
    return {{"SETN", QString::fromLatin1(setn)}, {"SETC", QString::fromLatin1(setc)},
            {"ITEMS", QString::fromLatin1(memo)}};
}

class MergeTest : public DataFolderTest {
protected:
    // The question, answered as the test says, counting how often it is asked.
    SetFilesAsker Answer(SetFilesAnswer a)
    {
        return [this, a] {
            ++asked;
            return a;
        };
    }
    void UserLayouts() { MakeTable(P("layout.dbf"), MergeLayoutStructure(), {L("Party", "BI10", "user party"), L("Mine", "BI20", "mine")}); }
    void DeliveredLayouts()
    {
        MakeTable(P("_layout.dbf"), MergeLayoutStructure(true),
                  {L("Party", "BI10", "delivered party"), L("Alpha", "BI10", "alpha")});
    }
    void UserFormats() { MakeTable(P("formats.dbf"), FormatStructure(), {Fm("BI10", "user one", 7), Fm("BI99", "own", 1)}); }
    void DeliveredFormats() { MakeTable(P("_formats.dbf"), FormatStructure(), {Fm("BI10", "new one", 0), Fm("BI20", "two", 0)}); }
    void UserSets() { MakeTable(P("bsets.dbf"), SetStructure(), {S("Numbers", "B", "user B"), S("Mine", "B", "mine")}); }
    void DeliveredSets() { MakeTable(P("_bsets.dbf"), SetStructure(), {S("Numbers", "B", "new B"), S("Animals", "B", "zoo")}); }

    int asked = 0;
};

TEST_F(MergeTest, QuestionIsAskedOnlyForFormatsOrLayouts)
{
    struct Case { bool layouts, formats, sets; bool asks; };
    const Case cases[] = {
        {true, false, false, true},
        {false, true, false, true},
        {false, false, true, false},
        {true, true, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        FreshFolder(QStringLiteral("case%1").arg(n++));
        asked = 0;
        if (c.layouts) { UserLayouts(); DeliveredLayouts(); }
        if (c.formats) { UserFormats(); DeliveredFormats(); }
        if (c.sets) { UserSets(); DeliveredSets(); }
        EXPECT_EQ(SetFilesQuestionNeeded(), c.asks);
        EXPECT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
        EXPECT_EQ(asked, c.asks ? 1 : 0);
    }
}

TEST_F(MergeTest, LayoutsKeepTheUsersRecordAndTakeTheDeliveredStructure)
{
    UserLayouts();
    DeliveredLayouts();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    EXPECT_EQ(asked, 1);
    // One record per key, ascending "LODE+FOID", the user's memo kept.
    const auto rows = ReadTable(P("layout.dbf"), {"LODE", "FOID", "OT1"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"Alpha", "BI10", "alpha"}));
    EXPECT_EQ(rows[1], (std::vector<QString>{"Mine", "BI20", "mine"}));
    EXPECT_EQ(rows[2], (std::vector<QString>{"Party", "BI10", "user party"}));
    EXPECT_TRUE(FieldNames(P("layout.dbf")).contains(QStringLiteral("NEWFLD")));
    EXPECT_TRUE(Has("layout.olf"));
    EXPECT_TRUE(Has("layout.olt"));
    EXPECT_EQ(ReadTable(P("layout.olf"), {"LODE"}).size(), 2u);
    for (const char* gone : {"_layout.dbf", "_layout.dbt", "nulayout.dbf", "nulayout.dbt", "temp.dbf", "temp.dbt", "nulayout.ntx"})
        EXPECT_FALSE(Has(QString::fromLatin1(gone))) << gone;
}

TEST_F(MergeTest, FormatsTakeTheDeliveredRecord)
{
    UserFormats();
    DeliveredFormats();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    const auto rows = ReadTable(P("formats.dbf"), {"FOID", "FODE", "XDEV"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"BI10", "new one", "0"}));
    EXPECT_EQ(rows[1][0], QStringLiteral("BI20"));
    EXPECT_EQ(rows[2][0], QStringLiteral("BI99"));
    EXPECT_TRUE(Has("formats.olf"));
    EXPECT_FALSE(Has("_formats.dbf"));
}

TEST_F(MergeTest, SetsAloneAreMergedWithoutAskingAndTheUserWins)
{
    UserSets();
    DeliveredSets();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Closed)));
    EXPECT_EQ(asked, 0);
    const auto rows = ReadTable(P("bsets.dbf"), {"SETN", "ITEMS"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<QString>{"Animals", "zoo"}));
    EXPECT_EQ(rows[1], (std::vector<QString>{"Mine", "mine"}));
    EXPECT_EQ(rows[2], (std::vector<QString>{"Numbers", "user B"}));
    EXPECT_TRUE(Has("bsets.olt"));
}

TEST_F(MergeTest, DeletedAndRepeatedRecordsDoNotSurvive)
{
    MakeTable(P("layout.dbf"), MergeLayoutStructure(),
              {L("Gone", "BI10", "x"), L("Twice", "BI10", "first"), L("Twice", "BI10", "second")}, {0});
    DeliveredLayouts();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    const auto rows = ReadTable(P("layout.dbf"), {"LODE", "OT1"});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], QStringLiteral("Alpha"));
    EXPECT_EQ(rows[1][0], QStringLiteral("Party"));
    EXPECT_EQ(rows[2], (std::vector<QString>{"Twice", "first"}));
}

TEST_F(MergeTest, ClosingTheQuestionChangesNothing)
{
    UserLayouts();
    DeliveredLayouts();
    DeliveredSets();
    EXPECT_FALSE(RunStartupMerge(Answer(SetFilesAnswer::Closed)));
    for (const char* kept : {"layout.dbf", "layout.dbt", "_layout.dbf", "_layout.dbt", "_bsets.dbf", "_bsets.dbt"})
        EXPECT_TRUE(Has(QString::fromLatin1(kept))) << kept;
    EXPECT_FALSE(Has("bsets.dbf"));
    EXPECT_FALSE(Has("layout.olf"));
}

TEST_F(MergeTest, NoReplacesTheUsersTablesByTheDeliveredOnes)
{
    UserLayouts();
    DeliveredLayouts();
    UserFormats();
    DeliveredFormats();
    UserSets();
    DeliveredSets();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::No)));
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"OT1"}),
              (std::vector<std::vector<QString>>{{"delivered party"}, {"alpha"}}));
    EXPECT_EQ(ReadTable(P("formats.dbf"), {"FODE"}).size(), 2u);
    EXPECT_EQ(ReadTable(P("bsets.dbf"), {"ITEMS"}), (std::vector<std::vector<QString>>{{"new B"}, {"zoo"}}));
    for (const char* none : {"layout.olf", "layout.olt", "formats.olf", "bsets.olf", "_layout.dbf", "_bsets.dbt"})
        EXPECT_FALSE(Has(QString::fromLatin1(none))) << none;
}

TEST_F(MergeTest, NoKeepsAUserTableThatHasNoDeliveredReplacement)
{
    UserLayouts();
    UserSets();
    UserFormats();
    DeliveredFormats();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::No)));
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"LODE"}).size(), 2u);
    EXPECT_TRUE(Has("layout.dbt"));
    EXPECT_EQ(ReadTable(P("bsets.dbf"), {"SETN"}).size(), 2u);
    EXPECT_EQ(ReadTable(P("formats.dbf"), {"FODE"}),
              (std::vector<std::vector<QString>>{{"new one"}, {"two"}}));
}

TEST_F(MergeTest, DeliveredTableIsRenamedIntoPlaceWhenTheUserHasNone)
{
    DeliveredLayouts();
    DeliveredFormats();
    DeliveredSets();
    // A leftover memo file of a missing table is replaced by the delivered one.
    QFile stray(P("layout.dbt"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("stray");
    stray.close();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Closed)));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"OT1"}),
              (std::vector<std::vector<QString>>{{"delivered party"}, {"alpha"}}));
    EXPECT_EQ(ReadTable(P("formats.dbf"), {"FOID"}).size(), 2u);
    EXPECT_EQ(ReadTable(P("bsets.dbf"), {"ITEMS"}).size(), 2u);
    EXPECT_FALSE(Has("_layout.dbf"));
    EXPECT_FALSE(Has("_formats.dbf"));
}

TEST_F(MergeTest, DeliveredLayoutsWithoutMemoAreNeitherMergedNorInstalled)
{
    UserLayouts();
    DeliveredLayouts();
    ASSERT_TRUE(QFile::remove(P("_layout.dbt")));
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ReadTable(P("layout.dbf"), {"LODE"}).size(), 2u);
    EXPECT_TRUE(Has("_layout.dbf"));
    EXPECT_FALSE(Has("layout.olf"));
}

TEST_F(MergeTest, FailedBackupCopyLeavesTheUsersPairWhole)
{
    UserLayouts();
    DeliveredLayouts();
    // A folder in the place of layout.olt makes the memo backup fail.
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("layout.olt")));
    QFile dbf(P("layout.dbf")), dbt(P("layout.dbt"));
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dbt.open(QIODevice::ReadOnly));
    const QByteArray dbfBytes = dbf.readAll(), dbtBytes = dbt.readAll();
    dbf.close();
    dbt.close();

    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    ASSERT_TRUE(dbf.open(QIODevice::ReadOnly));
    ASSERT_TRUE(dbt.open(QIODevice::ReadOnly));
    EXPECT_EQ(dbf.readAll(), dbfBytes);
    EXPECT_EQ(dbt.readAll(), dbtBytes);
    EXPECT_TRUE(Has("_layout.dbf"));
    EXPECT_TRUE(Has("_layout.dbt"));
}

TEST_F(MergeTest, SecondMergeReplacesTheOldCopies)
{
    UserFormats();
    DeliveredFormats();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    MakeTable(P("_formats.dbf"), FormatStructure(), {Fm("BI30", "three", 0)});
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    EXPECT_EQ(ReadTable(P("formats.olf"), {"FOID"}).size(), 3u);
    EXPECT_EQ(ReadTable(P("formats.dbf"), {"FOID"}).size(), 4u);
}

} // namespace

namespace {

void Garbage(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(37, '\x7f') + "not a table");
}

QByteArray MergedBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(MergeTest, UnreadableTablesStopTheMergeAndReplaceNothing)
{
    // A damaged user table: the delivered one is not merged over it.
    Garbage(P("formats.dbf"));
    DeliveredFormats();
    const QByteArray user = MergedBytes(P("formats.dbf"));
    // A damaged delivered table: the user's layouts stay as they are.
    UserLayouts();
    Garbage(P("_layout.dbf"));
    QFile memo(P("_layout.dbt"));
    ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
    memo.write(QByteArray(512, '\0'));
    memo.close();
    const QByteArray layouts = MergedBytes(P("layout.dbf"));

    EXPECT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    EXPECT_EQ(MergedBytes(P("formats.dbf")), user);
    EXPECT_TRUE(Has("_formats.dbf"));
    EXPECT_EQ(MergedBytes(P("layout.dbf")), layouts);
    EXPECT_TRUE(Has("_layout.dbf"));
    for (const char* gone : {"nulayout.dbf", "nuformats.dbf", "temp.dbf", "nulayout.ntx", "nuformats.ntx", "formats.olf", "layout.olf"})
        EXPECT_FALSE(Has(QString::fromLatin1(gone))) << gone;
    EXPECT_FALSE(errors.isEmpty());
}

} // namespace

#include <QDirIterator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A merge killed (SIGKILL) at the writes of the table engine, the swap of the
// pair into place included (with a memo file and without): the next start sees the user's old pair or
// the merged pair, never a table beside another pair's memo file, and after
// it the merged table stands with the backups holding the user's own records.
TEST_F(MergeTest, KilledAtEveryStepTheNextStartFindsOneWholePairAndTheBackups)
{
    struct Kind {
        const char* table;
        QStringList fields;
        std::function<void()> make;
    };
    const Kind kinds[] = {
        {"layout", {"LODE", "FOID", "OT1"}, [this] { UserLayouts(); DeliveredLayouts(); }},
        {"formats", {"FOID", "FODE"}, [this] { UserFormats(); DeliveredFormats(); }},
    };
    int folder = 0;
    for (const Kind& kind : kinds) {
        const QString table = QString::fromLatin1(kind.table);
        SCOPED_TRACE(kind.table);
        // The writes of an uncrashed merge, and what it leaves.
        FreshFolder(QStringLiteral("run%1").arg(folder++));
        kind.make();
        const auto old = ReadTable(P(table + ".dbf"), kind.fields);
        std::vector<std::string> points;
        DbSetTestHook([&points](const char* p) { points.push_back(p); });
        ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
        DbSetTestHook(nullptr);
        const auto merged = ReadTable(P(table + ".dbf"), kind.fields);
        ASSERT_NE(merged, old);
        ASSERT_GT(points.size(), 6u);

        // The last write at each point of the engine: the replacement of the
        // delivered pair by the merged records and the move into place (a
        // crash before them leaves only temporary tables of the merge).
        std::vector<size_t> hits;
        for (size_t i = 0; i < points.size(); ++i)
            if (std::find(points.begin() + i + 1, points.end(), points[i]) == points.end())
                hits.push_back(i);
        for (size_t hit : hits) {
            SCOPED_TRACE(points[hit] + " #" + std::to_string(hit));
            FreshFolder(QStringLiteral("run%1").arg(folder++));
            kind.make();
            fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                size_t seen = 0;
                DbSetTestHook([&seen, hit](const char*) {
                    if (seen++ == hit)
                        ::kill(::getpid(), SIGKILL);
                });
                RunStartupMerge([] { return SetFilesAnswer::Yes; });
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFSIGNALED(status));

            const auto seen = ReadTable(P(table + ".dbf"), kind.fields);
            EXPECT_TRUE(seen == old || seen == merged);
            ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
            EXPECT_EQ(ReadTable(P(table + ".dbf"), kind.fields), merged);
            EXPECT_EQ(ReadTable(P(table + ".olf"), kind.fields).size(), old.size());
            if (table != QLatin1String("formats")) {
                // The backup pair reads as the user's records with their memo texts.
                ASSERT_TRUE(QFile::copy(P(table + ".olf"), P("check.dbf")));
                ASSERT_TRUE(QFile::copy(P(table + ".olt"), P("check.dbt")));
                EXPECT_EQ(ReadTable(P("check.dbf"), kind.fields), old);
                QFile::remove(P("check.dbf"));
                QFile::remove(P("check.dbt"));
            } else {
                EXPECT_EQ(ReadTable(P(table + ".olf"), kind.fields), old);
            }
            QDirIterator it(root, QDir::Files);
            while (it.hasNext()) {
                const QString name = QFileInfo(it.next()).fileName();
                EXPECT_FALSE(name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("nu") + table)
                             || name.contains(QLatin1String(".cvd")))
                    << name.toStdString();
            }
        }
    }
}

} // namespace

#include "support/iofaults.h"

namespace {

// The user's layout pair as it is on the disk.
struct PairBytes {
    QByteArray dbf, dbt;
    bool operator==(const PairBytes&) const = default;
};

// A look-up of the user's or the delivered files that fails is never taken
// for "no such file": with every look-up of one of them failing, the merge
// neither moves the delivery over the user's layouts (as an install would)
// nor merges them without their memo file's copy; the user's pair and the
// delivery stay as they are, and the failure is told once, naming the file.
TEST_F(MergeTest, AFileThatCannotBeLookedAtIsNeitherMergedOverNorTakenForAbsent)
{
    for (const char* failing : {"layout.dbf", "layout.dbt", "_layout.dbf", "_layout.dbt"}) {
        SCOPED_TRACE(failing);
        FreshFolder(QStringLiteral("look-%1").arg(QString::fromLatin1(failing)));
        UserLayouts();
        DeliveredLayouts();
        const PairBytes user{MergedBytes(P("layout.dbf")), MergedBytes(P("layout.dbt"))};
        errors.clear();
        bool goesOn = false;
        {
            const iofaults::FailingLookup fault(failing, iofaults::LOOK);
            goesOn = bool(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
        }
        EXPECT_TRUE(goesOn);
        ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(errors.first().contains(QString::fromLatin1(failing))) << errors.first().toStdString();
        EXPECT_TRUE(FileBytes(dir.path() + QStringLiteral("/RTERROR.LOG")).contains(errors.first().toUtf8()));
        EXPECT_EQ((PairBytes{MergedBytes(P("layout.dbf")), MergedBytes(P("layout.dbt"))}), user);
        EXPECT_TRUE(Has("_layout.dbf"));
        EXPECT_TRUE(Has("_layout.dbt"));
        EXPECT_FALSE(Has("layout.olf"));
    }
}

// Every look-up and every open of the merge's tables failed in turn, once:
// whatever the merge then tells is true of the disk. Told nothing, the
// merged layouts stand with the user's copies in layout.olf/.olt; told a
// failure, the next start (a sound one) finds the user's old layouts or the
// merged ones whole, never a table beside another table's memo file.
TEST_F(MergeTest, EveryFailingLookUpOrOpenOnceIsToldAndLeavesOneWholePair)
{
    FreshFolder(QStringLiteral("clean"));
    UserLayouts();
    DeliveredLayouts();
    const QStringList fields{"LODE", "FOID", "OT1"};
    const auto old = ReadTable(P("layout.dbf"), fields);
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    ASSERT_TRUE(errors.isEmpty());
    const auto merged = ReadTable(P("layout.dbf"), fields);
    ASSERT_NE(merged, old);

    int folder = 0;
    for (const char* name : {"layout.dbf", "layout.dbt", "_layout.dbf", "_layout.dbt", "nulayout.dbf"}) {
        for (const unsigned kind : {unsigned(iofaults::LOOK), unsigned(iofaults::OPEN)}) {
            FreshFolder(QStringLiteral("count%1").arg(folder++));
            UserLayouts();
            DeliveredLayouts();
            int calls = 0;
            {
                const iofaults::FailingLookup count(name, kind, -1);
                RunStartupMerge(Answer(SetFilesAnswer::Yes));
                calls = count.counted();
            }
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(std::string(name) + (kind == iofaults::LOOK ? " look-up #" : " open #")
                             + std::to_string(nth));
                FreshFolder(QStringLiteral("run%1").arg(folder++));
                UserLayouts();
                DeliveredLayouts();
                errors.clear();
                bool goesOn = false;
                {
                    const iofaults::FailingLookup fault(name, kind, nth);
                    goesOn = bool(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
                }
                EXPECT_TRUE(goesOn);
                if (errors.isEmpty()) {
                    EXPECT_EQ(ReadTable(P("layout.dbf"), fields), merged);
                    ASSERT_TRUE(QFile::copy(P("layout.olf"), P("check.dbf")));
                    ASSERT_TRUE(QFile::copy(P("layout.olt"), P("check.dbt")));
                    EXPECT_EQ(ReadTable(P("check.dbf"), fields), old);
                } else {
                    DbRecoverTable(P("layout.dbf"));
                    const auto seen = ReadTable(P("layout.dbf"), fields);
                    EXPECT_TRUE(seen == old || seen == merged) << errors.join(QLatin1Char('\n')).toStdString();
                }
            }
        }
    }
}

// A rename that is carried out but reported failed (a share whose answer was
// lost) is proven by what the folder then shows: the move of the merged
// layouts (memo file first) and of the merged formats (a table without memo,
// one rename) are done, not told "cannot replace", and the moved table never
// stands beside the user's old memo file.
TEST_F(MergeTest, ARenameCarriedOutButReportedFailedIsTakenForWhatTheFolderShows)
{
    struct Case {
        const char* from;
        const char* table;
        QStringList fields;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"_layout.dbt", "layout.dbf", {"LODE", "OT1"}, [this] { UserLayouts(); DeliveredLayouts(); }},
        {"_layout.dbf", "layout.dbf", {"LODE", "OT1"}, [this] { UserLayouts(); DeliveredLayouts(); }},
        {"_formats.dbf", "formats.dbf", {"FOID", "FODE"}, [this] { UserFormats(); DeliveredFormats(); }},
    };
    int folder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        FreshFolder(QStringLiteral("clean%1").arg(folder));
        c.make();
        ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
        const auto merged = ReadTable(P(QString::fromLatin1(c.table)), c.fields);

        FreshFolder(QStringLiteral("landed%1").arg(folder++));
        c.make();
        errors.clear();
        {
            const iofaults::RenameLandsButFails fault(c.from);
            ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
            EXPECT_EQ(fault.reported(), 1);
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        DbRecoverTable(P(QString::fromLatin1(c.table)));
        EXPECT_EQ(ReadTable(P(QString::fromLatin1(c.table)), c.fields), merged);
        EXPECT_FALSE(Has(QString::fromLatin1(c.table) + ".cvdjournal"));
    }
}

// The answer "No" erases the user's table only once the delivered pair is
// proven there; a delivered table that cannot be looked at keeps the user's
// layouts, and that is told.
TEST_F(MergeTest, NoKeepsTheUsersTableWhenTheDeliveryCannotBeLookedAt)
{
    UserLayouts();
    DeliveredLayouts();
    const PairBytes user{MergedBytes(P("layout.dbf")), MergedBytes(P("layout.dbt"))};
    {
        const iofaults::FailingLookup fault("_layout.dbt", iofaults::LOOK);
        ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::No)));
    }
    EXPECT_EQ((PairBytes{MergedBytes(P("layout.dbf")), MergedBytes(P("layout.dbt"))}), user);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("_layout.dbt"))) << errors.first().toStdString();
}

} // namespace

namespace {

// A rename of the merge's work table that fails once (its emptying, ZAP,
// replaces nulayout.dbf through a journal) leaves nothing that the next start
// cannot follow: that start merges, and no journal of nulayout.dbf is left.
TEST_F(MergeTest, AFailedRenameOfTheWorkTableIsSettledAndTheNextStartMerges)
{
    FreshFolder(QStringLiteral("clean"));
    UserLayouts();
    DeliveredLayouts();
    ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
    const QStringList fields{"LODE", "FOID", "OT1"};
    const auto merged = ReadTable(P("layout.dbf"), fields);

    for (int nth = 1; nth <= 4; ++nth) {
        SCOPED_TRACE(nth);
        FreshFolder(QStringLiteral("run%1").arg(nth));
        UserLayouts();
        DeliveredLayouts();
        errors.clear();
        {
            const iofaults::RenameOntoFails fault("nulayout.dbf", nth);
            ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
        }
        const bool told = !errors.isEmpty();
        errors.clear();
        ASSERT_TRUE(RunStartupMerge(Answer(SetFilesAnswer::Yes)));
        EXPECT_TRUE(errors.isEmpty()) << "told first: " << told << "\n" << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ReadTable(P("layout.dbf"), fields), merged);
        for (const char* gone : {"nulayout.dbf", "nulayout.dbt", "nulayout.dbf.cvdjournal", "_layout.dbf"})
            EXPECT_FALSE(Has(QString::fromLatin1(gone))) << gone;
    }
}

} // namespace
