// The restore and the backup as one change: killed at every one of their
// points, or with every file call failed in turn, the data folder is wholly
// as it was or wholly restored once the next start (a separate process) has
// settled it, and what was told is what the disk holds.
#include "support/datafolder.h"
#include "support/dbhook.h"
#include "support/iofaults.h"

#include "platform/sys/sys.h"
#include "shell/core/backup.h"
#include "shell/core/merge.h"

#include <QMap>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using iofaults::IOFAULTS;

// The files of a folder (links too, by what they lead to) and their bytes.
QMap<QString, QByteArray> FilesOf(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = FileBytes(folder + QLatin1Char('/') + name);
    return out;
}

// The same without the files a change in progress leaves (its journal, its
// staged and temporary files).
QMap<QString, QByteArray> DataFilesIn(const QString& folder)
{
    QMap<QString, QByteArray> out = FilesOf(folder);
    for (auto it = out.begin(); it != out.end();)
        it = it.key().contains(QLatin1String(".cvd")) ? out.erase(it) : std::next(it);
    return out;
}

// What a start of the program in a process of its own found and told.
struct StartSeen {
    RestoreSettling outcome = RestoreSettling::Nothing;
    int told = 0;   // boxes and errors
};

// With `titles`, the titles of the boxes it showed are appended to that file.
StartSeen StartInChild(const QString& titles = QString())
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        static int told = 0;
        static QString titleFile;
        titleFile = titles;
        TESTSEAMS::SET(WarningUi()) = [](const QString& title, const QString&) {
            ++told;
            QFile f(titleFile);
            if (!titleFile.isEmpty() && f.open(QIODevice::Append))
                f.write(title.toUtf8() + '\n');
        };
        TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO&) {
            ++told;
            return ErrorChoice::Quit;
        };
        TESTSEAMS::SET(ErrorQuitAction()) = [](int) {};
        const RestoreSettling s = SettleRestore();
        ::_exit(int(s) * 10 + std::min(told, 9));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    StartSeen seen;
    if (!WIFEXITED(status))
        return {RestoreSettling::Refused, -1};
    seen.outcome = RestoreSettling(WEXITSTATUS(status) / 10);
    seen.told = WEXITSTATUS(status) % 10;
    return seen;
}

const char* NameOf(RestoreSettling s)
{
    switch (s) {
    case RestoreSettling::Nothing: return "nothing";
    case RestoreSettling::AsItWas: return "as it was";
    case RestoreSettling::Restored: return "restored";
    case RestoreSettling::Refused: return "refused";
    case RestoreSettling::MergeUndone: return "merge undone";
    case RestoreSettling::ChangeFinished: return "change finished";
    }
    return "?";
}

// A data folder whose tables differ from those of its backup (outside the
// data folder), which also holds a table the data folder lacks; the folder's
// files before a restore and after a clean one.
class RestoreCrashTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        // The folders in memory where there is one: the loops flush often.
        base = memory.isValid() ? memory.path() : dir.path();
        root = base + QStringLiteral("/data");
        ASSERT_TRUE(QDir().mkpath(root));
        SetDataFolder(root + QLatin1Char('/'));
        TESTSEAMS::SET(ErrorLogFolder()) = base + QLatin1Char('/');
        backup = base + QStringLiteral("/backup/");
        MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("BI10")}}});
        MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)},
                  {{{"LODE", QStringLiteral("Backed up")}, {"OT1", QStringLiteral("backed-up memo")}}});
        MakeTable(P("bsets.dbf"), {F("SETN", 'C', 25), F("TT1", 'M', 10)},
                  {{{"SETN", QStringLiteral("Numbers")}, {"TT1", QStringLiteral("x")}}});
        MakeTable(P("extra.dbf"), {F("NAME", 'C', 10)}, {{{"NAME", QStringLiteral("extra")}}});
        QString why;
        ASSERT_TRUE(CopyDataFilesTo(backup, &why)) << why.toStdString();
        QFile::remove(P("extra.dbf"));
        MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("LATE")}}});
        MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)},
                  {{{"LODE", QStringLiteral("Later work")}, {"OT1", QString(700, QLatin1Char('m'))}}});
        MakeTable(P("bsets.dbf"), {F("SETN", 'C', 25), F("TT1", 'M', 10)},
                  {{{"SETN", QStringLiteral("Animals")}, {"TT1", QStringLiteral("later")}}});
        before = FilesOf(root);
        ASSERT_TRUE(RestoreDataFilesFrom(backup, &why)) << why.toStdString();
        after = FilesOf(root);
        ASSERT_NE(after, before);
        ASSERT_TRUE(after.contains(QStringLiteral("extra.dbf")) && after.contains(QStringLiteral("bsets.olt")));
        PutBack(before);
    }
    // The data folder holding these files and no other.
    void PutBack(const QMap<QString, QByteArray>& files)
    {
        for (const QString& name : QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(P(name))) << name.toStdString();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            WriteFile(P(it.key()), it.value());
    }
    QTemporaryDir memory{QStringLiteral("/dev/shm/cvd-restore-XXXXXX")};
    QString base, backup;
    QMap<QString, QByteArray> before, after;
    QStringList warnings;
};

} // namespace

TEST_F(RestoreCrashTest, AKillAtEveryPointIsSettledWhollyOldOrWhollyNewAtTheNextStart)
{
    // The points a restore passes, each as often as it passes it.
    static std::map<std::string, int> passes;
    passes.clear();
    DbSetTestHook([](const char* p) {
        if (std::strncmp(p, "group:", 6) == 0)
            ++passes[p];
    });
    QString why;
    ASSERT_TRUE(RestoreDataFilesFrom(backup, &why)) << why.toStdString();
    DbSetTestHook(nullptr);
    ASSERT_EQ(FilesOf(root), after);
    PutBack(before);
    // Six files staged, five of them replacing old ones.
    EXPECT_EQ(passes, (std::map<std::string, int>{{"group:staged", 6}, {"group:journal", 1}, {"group:aside", 5},
                                                  {"group:renamed", 6}, {"group:done", 1}}));
    int cases = 0;
    for (const auto& [point, count] : passes) {
        const bool committed = point != "group:staged";
        for (int hit = 1; hit <= count; ++hit, ++cases) {
            const std::string at = point + " #" + std::to_string(hit);
            ASSERT_TRUE(KilledAt(point, hit, [this] { RestoreDataFilesFrom(backup); })) << at;
            const StartSeen start = StartInChild();
            EXPECT_EQ(start.outcome, committed ? RestoreSettling::Restored : RestoreSettling::AsItWas)
                << at << ": " << NameOf(start.outcome);
            EXPECT_EQ(start.told, 1) << at;
            EXPECT_TRUE(FilesOf(root) == (committed ? after : before)) << at;
            // Told once: the start after finds nothing more.
            const StartSeen again = StartInChild();
            EXPECT_EQ(again.outcome, RestoreSettling::Nothing) << at;
            EXPECT_EQ(again.told, 0) << at;
            PutBack(before);
        }
    }
    EXPECT_EQ(cases, 19);
    // The next start killed in turn at each of its own renames: the start
    // after it finishes the restore.
    for (const char* point : {"group:aside", "group:renamed", "group:done"}) {
        for (int hit = 1; hit <= passes[point]; ++hit) {
            const std::string at = std::string(point) + " #" + std::to_string(hit) + " of the start";
            ASSERT_TRUE(KilledAt("group:journal", 1, [this] { RestoreDataFilesFrom(backup); })) << at;
            ASSERT_TRUE(KilledAt(point, hit, [] { SettleRestore(); })) << at;
            const StartSeen start = StartInChild();
            EXPECT_EQ(start.outcome, RestoreSettling::Restored) << at << ": " << NameOf(start.outcome);
            EXPECT_TRUE(FilesOf(root) == after) << at;
            PutBack(before);
        }
    }
}

TEST_F(RestoreCrashTest, EveryFailingCallOfTheRestoreLeavesTheFolderAsToldAndTheNextStartSettlesIt)
{
    int calls = 0;
    {
        const IOFAULTS count(base, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
        ASSERT_TRUE(RestoreDataFilesFrom(backup));
        calls = count.calls();
    }
    ASSERT_EQ(FilesOf(root), after);
    ASSERT_GT(calls, 40);
    // The n-th call of each run fails, until a run makes fewer than n calls
    // (how many a run makes is not the same in every run).
    for (const auto mode : {iofaults::MODE::ONCE, iofaults::MODE::FORGOOD}) {
        for (int n = 1;; ++n) {
            PutBack(before);
            QString why;
            bool unsettled = false;
            bool done = false;
            std::string failing;
            {
                const IOFAULTS faults(base, n, mode, "RTERROR.LOG");
                done = RestoreDataFilesFrom(backup, &why, &unsettled);
                failing = faults.call(n);
            }
            if (failing.empty())
                break;
            if (!done && !unsettled) {
                EXPECT_TRUE(DataFilesIn(root) == before) << failing << ": " << why.toStdString();
            }
            const std::string at = std::string(mode == iofaults::MODE::ONCE ? "once " : "for good ") + failing;
            // Told done: every file restored, nothing left to settle. Told
            // not done: the tables as they were, and at most the staged
            // copies left for the next start to remove. Past the commit
            // point and not finished: the next start finishes it.
            // Told done: every file restored (a journal that could not be
            // retired finds them so again). Told not done: the tables as
            // they were, and at most the staged copies left for the next
            // start to remove. Not settled: the next start settles it and
            // says which way.
            const StartSeen start = StartInChild();
            const QMap<QString, QByteArray> now = FilesOf(root);
            if (done) {
                EXPECT_TRUE(start.outcome == RestoreSettling::Nothing || start.outcome == RestoreSettling::Restored)
                    << at << ": " << NameOf(start.outcome);
                EXPECT_TRUE(now == after) << at;
            } else if (unsettled) {
                EXPECT_FALSE(why.isEmpty()) << at;
                EXPECT_TRUE(start.outcome == RestoreSettling::Restored || start.outcome == RestoreSettling::AsItWas)
                    << at << ": " << NameOf(start.outcome);
                EXPECT_TRUE(now == (start.outcome == RestoreSettling::Restored ? after : before)) << at;
            } else {
                EXPECT_FALSE(why.isEmpty()) << at;
                EXPECT_TRUE(start.outcome == RestoreSettling::Nothing || start.outcome == RestoreSettling::AsItWas)
                    << at << ": " << NameOf(start.outcome);
                EXPECT_TRUE(now == before) << at << ": " << why.toStdString();
            }
            EXPECT_EQ(start.told, start.outcome == RestoreSettling::Nothing ? 0 : 1) << at;
        }
    }
}

// A restore done whose journal stays in the data folder (its removal and
// its emptying both refused, with EIO or EROFS; or its removal refused and
// its emptying carried out but not flushed, or carried out and told failed)
// is told done and its journal's fault logged, saying what the file holds;
// no later start takes it for a restore cut short or refuses it, even once
// a table was replaced since (as a set delete's pack does).
TEST_F(RestoreCrashTest, ARestoreWhoseJournalCanBeNeitherRemovedNorEmptiedIsNeverTakenForOneCutShort)
{
    const QString journal = P(FileGroupJournalName());
    const QString log = base + QStringLiteral("/RTERROR.LOG");
    using Faults = std::vector<std::shared_ptr<void>>;
    const struct {
        const char* what;
        std::function<Faults()> arm;   // armed once every file is in place
        const char* logged;
    } cases[] = {
        {"removal and emptying refused (EIO)",
         [] { return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", true, EIO)}; },
         "it was marked finished."},
        {"removal and emptying refused (EROFS)",
         [] { return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", true, EROFS)}; },
         "it was marked finished."},
        {"removal refused, the emptying landed but could not be flushed",
         [] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", false),
                           std::make_shared<iofaults::FailingFlush>("filegroup.cvdgroup")};
         },
         "the mark could not be written to the disk"},
        {"removal refused, the emptying carried out and told failed",
         [] {
             return Faults{std::make_shared<iofaults::UnremovableFiles>(".cvdgroup", false),
                           std::make_shared<iofaults::CutLandsButFails>("filegroup.cvdgroup")};
         },
         "it was marked finished."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutBack(before);
        QFile::remove(log);
        Faults armed;
        DbSetTestHook([&](const char* point) {
            if (std::strcmp(point, "group:done") == 0 && armed.empty())
                armed = c.arm();
        });
        QString why;
        const bool done = RestoreDataFilesFrom(backup, &why);
        DbSetTestHook(nullptr);
        ASSERT_FALSE(armed.empty());
        armed.clear();
        EXPECT_TRUE(done) << why.toStdString();
        EXPECT_TRUE(DataFilesIn(root) == after);
        const QByteArray logged = FileBytes(log);
        EXPECT_TRUE(logged.contains(journal.toUtf8())) << logged.constData();
        EXPECT_TRUE(logged.contains(c.logged)) << logged.constData();
        EXPECT_TRUE(logged.contains("the file is marked finished, and an opening removes it without following it "
                                    "again"))
            << logged.constData();
        // bsets.dbf replaced by a new file of the same bytes before the next start.
        const QByteArray sets = FileBytes(P("bsets.dbf"));
        WriteFile(P("bsets.dbf.new"), sets);
        ASSERT_EQ(::rename(QFile::encodeName(P("bsets.dbf.new")).constData(), QFile::encodeName(P("bsets.dbf")).constData()),
                  0);
        const StartSeen start = StartInChild();
        EXPECT_EQ(start.outcome, RestoreSettling::Nothing) << NameOf(start.outcome);
        EXPECT_EQ(start.told, 0);
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_TRUE(FilesOf(root) == after);
        EXPECT_EQ(StartInChild().outcome, RestoreSettling::Nothing);
    }
}

TEST_F(RestoreCrashTest, EveryFailingCallOfTheNextStartRefusesOrSettlesWhole)
{
    TESTSEAMS::SET(WarningUi()) = [this](const QString& title, const QString&) { warnings << title; };
    // A restore killed before its commit point, at it, and half-way through
    // its renames.
    const struct {
        const char* point;
        int hit;
        bool committed;
    } kills[] = {{"group:staged", 3, false}, {"group:journal", 1, true}, {"group:aside", 2, true},
                 {"group:renamed", 4, true}};
    for (const auto& k : kills) {
        const std::string at = std::string(k.point) + " #" + std::to_string(k.hit);
        auto kill = [&] {
            PutBack(before);
            ASSERT_TRUE(KilledAt(k.point, k.hit, [this] { RestoreDataFilesFrom(backup); })) << at;
        };
        const RestoreSettling expected = k.committed ? RestoreSettling::Restored : RestoreSettling::AsItWas;
        int calls = 0;
        kill();
        {
            const IOFAULTS count(root, 0, iofaults::MODE::ONCE);
            ASSERT_EQ(SettleRestore(), expected) << at;
            calls = count.calls();
        }
        ASSERT_GT(calls, 0) << at;
        // The n-th call of each run fails, until a run makes fewer than n
        // calls.
        for (const auto mode : {iofaults::MODE::ONCE, iofaults::MODE::FORGOOD}) {
            for (int n = 1;; ++n) {
                kill();
                warnings.clear();
                errors.clear();
                RestoreSettling s;
                std::string failing;
                {
                    const IOFAULTS faults(root, n, mode);
                    s = SettleRestore();
                    failing = faults.call(n);
                }
                if (failing.empty())
                    break;
                const std::string case_ = at + (mode == iofaults::MODE::ONCE ? ", once " : ", for good ") + failing;
                // A settling that says which way it went holds that way; a
                // refused one is told and kept. The start after, without
                // the failure, settles what is left the same way, or finds
                // nothing left.
                if (s == RestoreSettling::Refused) {
                    EXPECT_EQ(errors.size(), 1) << case_;
                    EXPECT_TRUE(warnings.isEmpty()) << case_;
                } else {
                    EXPECT_EQ(s, expected) << case_ << ": " << NameOf(s);
                    EXPECT_EQ(warnings.size(), 1) << case_;
                    EXPECT_TRUE(errors.isEmpty()) << case_;
                }
                const StartSeen start = StartInChild();
                EXPECT_TRUE(start.outcome == expected || start.outcome == RestoreSettling::Nothing)
                    << case_ << ": " << NameOf(start.outcome);
                EXPECT_TRUE(FilesOf(root) == (k.committed ? after : before)) << case_;
            }
        }
    }
}

TEST_F(RestoreCrashTest, EveryFailingCallOfTheBackupLeavesItWholeOrAsItWas)
{
    // The data folder holds the later tables; the backup folder the earlier
    // ones.
    const QMap<QString, QByteArray> earlier = FilesOf(backup);
    int calls = 0;
    {
        const IOFAULTS count(base, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
        ASSERT_TRUE(CopyDataFilesTo(backup));
        calls = count.calls();
    }
    const QMap<QString, QByteArray> full = FilesOf(backup);
    for (const char* name : {"formats.dbf", "layout.dbf", "layout.dbt", "bsets.dbf", "bsets.dbt"})
        ASSERT_EQ(full.value(QString::fromLatin1(name)), before.value(QString::fromLatin1(name))) << name;
    ASSERT_GT(calls, 0);
    // The n-th call of each run fails, until a run makes fewer than n calls.
    for (const auto mode : {iofaults::MODE::ONCE, iofaults::MODE::FORGOOD}) {
        for (int n = 1;; ++n) {
            QDir(backup).removeRecursively();
            for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
                WriteFile(backup + it.key(), it.value());
            QString why;
            bool unsettled = false;
            bool done = false;
            std::string failing;
            {
                const IOFAULTS faults(base, n, mode, "RTERROR.LOG");
                done = CopyDataFilesTo(backup, &why, &unsettled);
                failing = faults.call(n);
            }
            if (failing.empty())
                break;
            const std::string at = std::string(mode == iofaults::MODE::ONCE ? "once " : "for good ") + failing;
            // Done only with every file in it; not done: the earlier backup
            // whole (staged copies aside), or, past the commit point, the
            // new one once the folder is next settled.
            if (done) {
                EXPECT_TRUE(DataFilesIn(backup) == full) << at;
            } else {
                EXPECT_FALSE(why.isEmpty()) << at;
            }
            if (!done && !unsettled) {
                EXPECT_TRUE(DataFilesIn(backup) == earlier) << at << ": " << why.toStdString();
            }
            const FileGroupSettling next = FileGroupSettle(backup);
            EXPECT_NE(next.outcome, FileGroupSettling::Refused) << at << ": " << next.why.toStdString();
            if (!unsettled) {
                EXPECT_TRUE(next.outcome == FileGroupSettling::Nothing || next.outcome == FileGroupSettling::Discarded
                            || (done && next.outcome == FileGroupSettling::Finished))
                    << at;
            }
            const bool whole = done || next.outcome == FileGroupSettling::Finished;
            EXPECT_TRUE(FilesOf(backup) == (whole ? full : earlier)) << at << ": " << why.toStdString();
        }
    }
}

TEST_F(RestoreCrashTest, ARequiredFileThatCannotBeLookedAtIsNotTakenForOneThatIsMissing)
{
    int calls = 0;
    {
        const IOFAULTS count(root, 0, iofaults::MODE::ONCE);
        ASSERT_EQ(MissingRequiredFile(QString()), QString());
        calls = count.calls();
    }
    ASSERT_GE(calls, 3);
    int told = 0;
    // The n-th call of each run fails, until a run makes fewer than n calls.
    for (int n = 1;; ++n) {
        QString why;
        QString missing;
        std::string failing;
        {
            const IOFAULTS faults(root, n, iofaults::MODE::ONCE);
            missing = MissingRequiredFile(QString(), &why);
            failing = faults.call(n);
        }
        if (failing.empty()) {
            EXPECT_EQ(missing, QString()) << n << ": " << why.toStdString();
            break;
        }
        // Every required file is there: a failed look-up names its file and
        // says why, never "missing". (One the look asks again in another
        // way, as Qt does a stat after a statx, finds the file there.)
        if (!missing.isEmpty()) {
            ++told;
            EXPECT_TRUE(why.contains(missing)) << n << ": " << why.toStdString();
        }
    }
    EXPECT_GE(told, 3);
}

TEST_F(RestoreCrashTest, TheSameFolderWithALookUpFailingIsNeverTakenForAnotherOne)
{
    const QString link = base + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(root, link));
    int calls = 0;
    {
        const IOFAULTS count(base, 0, iofaults::MODE::ONCE);
        ASSERT_TRUE(SameFolder(link, DataFolder()).isYes());
        calls = count.calls();
    }
    ASSERT_GE(calls, 2);
    // The n-th call of each run fails, until a run makes fewer than n calls.
    for (int n = 1;; ++n) {
        DiskAnswer same;
        std::string failing;
        {
            const IOFAULTS faults(base, n, iofaults::MODE::ONCE);
            same = SameFolder(link, DataFolder());
            failing = faults.call(n);
        }
        if (failing.empty()) {
            EXPECT_TRUE(same.isYes()) << n;
            break;
        }
        EXPECT_FALSE(same.isNo()) << n;
        if (same.unknown()) {
            EXPECT_FALSE(same.why.isEmpty()) << n;
        }
        // Neither command goes on over it.
        {
            const IOFAULTS faults(base, n, iofaults::MODE::ONCE);
            EXPECT_FALSE(CopyDataFilesTo(link));
        }
    }
    EXPECT_EQ(FilesOf(root), before);
}

// A backup cut short while it staged its copies leaves them in its folder,
// and the next restore from that folder (or backup into it) removes them
// before it reads a file there. Where their removal cannot be made to last
// (the folder's flush fails), that is told and nothing is changed; the try
// after it goes through.
TEST_F(RestoreCrashTest, ABackupCutShortWhoseCopiesCannotBeRemovedForGoodIsToldAndNothingIsChanged)
{
    const QMap<QString, QByteArray> earlier = FilesOf(backup);
    PutBack(before);
    const QMap<QString, QByteArray> beforeData = DataFilesIn(root);
    // The first flush of the backup folder: the one after the removal.
    const iofaults::PICK folderFlush{"flush", QFile::encodeName(QDir(backup).canonicalPath()).toStdString(), 1};
    auto cutShort = [&] {
        PutBack(before);
        QDir(backup).removeRecursively();
        for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
            WriteFile(backup + it.key(), it.value());
        return KilledAt("group:staged", 1, [this] { CopyDataFilesTo(backup); });
    };
    for (const bool restoring : {true, false}) {
        SCOPED_TRACE(restoring ? "restore" : "backup");
        auto command = [&](QString* why) { return restoring ? RestoreDataFilesFrom(backup, why) : CopyDataFilesTo(backup, why); };
        ASSERT_TRUE(cutShort());
        {
            const IOFAULTS count(base, 0, iofaults::MODE::ONCE, "RTERROR.LOG");
            QString why;
            ASSERT_TRUE(command(&why)) << why.toStdString();
            ASSERT_GT(iofaults::Find(count.log(), folderFlush), 0)
                << "a clean run makes no " << iofaults::Describe(folderFlush);
        }
        ASSERT_TRUE(cutShort());
        QString why;
        bool done = true;
        {
            const iofaults::PICKEDFAULT faults(base, folderFlush, iofaults::MODE::ONCE, "RTERROR.LOG");
            done = command(&why);
            ASSERT_TRUE(faults.met()) << faults.told();
        }
        EXPECT_FALSE(done);
        EXPECT_TRUE(why.contains(QStringLiteral("Cannot flush the folder"))) << why.toStdString();
        EXPECT_TRUE(DataFilesIn(root) == beforeData) << "the data folder changed";
        EXPECT_TRUE(DataFilesIn(backup) == earlier) << "the earlier backup changed";
        why.clear();
        EXPECT_TRUE(command(&why)) << why.toStdString();
    }
}

namespace {

// A data folder whose layouts the start-up merge merges with delivered ones,
// holding the copies (.olf, .olt) of an earlier merge.
class MergeCutShortTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        const DBSTRUCTURE layouts{F("LODE", 'C', 40), F("FOID", 'C', 4), F("OT1", 'M', 10)};
        MakeTable(P("layout.dbf"), layouts,
                  {{{"LODE", QStringLiteral("Party")}, {"FOID", QStringLiteral("BI10")}, {"OT1", QStringLiteral("mine")}}});
        MakeTable(P("_layout.dbf"), layouts,
                  {{{"LODE", QStringLiteral("Alpha")}, {"FOID", QStringLiteral("BI10")}, {"OT1", QStringLiteral("new")}}});
        WriteFile(P("layout.olf"), "the copy of an earlier merge");
        WriteFile(P("layout.olt"), "its memo texts");
        before = FilesOf(root);
        ASSERT_TRUE(titles.isValid());
    }
    void PutBackFolder()
    {
        for (const QString& name : QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(P(name))) << name.toStdString();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            WriteFile(P(it.key()), it.value());
    }
    QMap<QString, QByteArray> before;
    QTemporaryDir titles;
};

} // namespace

// The start-up merge copies the user's layouts to .olf and .olt as one change
// with the journal a restore keeps. Killed at each of that change's points,
// the next start settles it as the merge's (its copies in place, or the
// earlier ones as they were), says so in the merge's words, never as a
// restore, and changes no table of the user's.
TEST_F(MergeCutShortTest, AMergeKilledWhileItCopiesTheUsersTablesIsToldAsTheMergesAtTheNextStart)
{
    static std::map<std::string, int> passes;
    passes.clear();
    DbSetTestHook([](const char* p) {
        if (std::strncmp(p, "group:", 6) == 0)
            ++passes[p];
    });
    ASSERT_TRUE(RunStartupMerge([] { return SetFilesAnswer::Yes; }));
    DbSetTestHook(nullptr);
    // Two copies staged, each replacing an earlier one.
    ASSERT_EQ(passes, (std::map<std::string, int>{{"group:staged", 2}, {"group:journal", 1}, {"group:aside", 2},
                                                  {"group:renamed", 2}, {"group:done", 1}}));
    for (const auto& [point, count] : passes) {
        const bool committed = point != "group:staged";
        for (int hit = 1; hit <= count; ++hit) {
            const std::string at = point + " #" + std::to_string(hit);
            PutBackFolder();
            ASSERT_TRUE(KilledAt(point, hit, [] { RunStartupMerge([] { return SetFilesAnswer::Yes; }); })) << at;
            const QString told = titles.path() + QStringLiteral("/told.txt");
            QFile::remove(told);
            const StartSeen start = StartInChild(told);
            EXPECT_EQ(start.outcome, committed ? RestoreSettling::ChangeFinished : RestoreSettling::MergeUndone)
                << at << ": " << NameOf(start.outcome);
            EXPECT_EQ(start.told, 1) << at;
            const QString title = QString::fromUtf8(FileBytes(told)).trimmed();
            EXPECT_EQ(title, committed ? QStringLiteral("Start-up merge's copies finished")
                                       : QStringLiteral("Start-up merge undone"))
                << at;
            EXPECT_FALSE(title.contains(QStringLiteral("Restore"), Qt::CaseInsensitive)) << at;
            const QMap<QString, QByteArray> now = FilesOf(root);
            for (const char* name : {"layout.dbf", "layout.dbt"})
                EXPECT_TRUE(now.value(QString::fromLatin1(name)) == before.value(QString::fromLatin1(name))) << at << name;
            EXPECT_TRUE(now.value("layout.olf") == before.value(committed ? "layout.dbf" : "layout.olf")) << at;
            EXPECT_TRUE(now.value("layout.olt") == before.value(committed ? "layout.dbt" : "layout.olt")) << at;
            for (const QString& name : now.keys())
                EXPECT_FALSE(name.endsWith(QLatin1String(".cvdstaged")) || name == FileGroupJournalName())
                    << at << ": " << name.toStdString();
            // Told once: the start after finds nothing more.
            const StartSeen again = StartInChild();
            EXPECT_EQ(again.outcome, RestoreSettling::Nothing) << at;
            EXPECT_EQ(again.told, 0) << at;
        }
    }
}

// A folder or a user's file that merely ends in ".cvdstaged" is no restore's
// left-over: a start neither removes it nor tells it.
TEST_F(MergeCutShortTest, ANameEndingInTheStagedSuffixThatNoRestoreWroteIsLeftAloneAndNotTold)
{
    ASSERT_TRUE(QDir().mkpath(P("formats.dbf.cvdstaged/inside")));
    WriteFile(P("notes.txt.cvdstaged"), "the user's own notes");
    const StartSeen start = StartInChild();
    EXPECT_EQ(start.outcome, RestoreSettling::Nothing) << NameOf(start.outcome);
    EXPECT_EQ(start.told, 0);
    EXPECT_EQ(FileBytes(P("notes.txt.cvdstaged")), "the user's own notes");
    EXPECT_TRUE(QDir(P("formats.dbf.cvdstaged")).exists());
    EXPECT_FALSE(QFile::exists(P(FileGroupJournalName())));
}
