// Backup and restore of the data files, on real tables in temporary folders.
#include "support/datafolder.h"
#include "support/iofaults.h"

#include "shell/core/backup.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/resource.h>

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void Touch(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

class BackupTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        FreshFolder(QStringLiteral("data"));
        MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("BI10")}}});
        MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)},
                  {{{"LODE", QStringLiteral("Mine")}, {"OT1", QStringLiteral("memo text")}}});
        MakeTable(P("bsets.dbf"), {F("SETN", 'C', 25), F("TT1", 'M', 10)},
                  {{{"SETN", QStringLiteral("Numbers")}, {"TT1", QStringLiteral("x")}}});
        Write(P("last5.ntx"), "index");
        Write(P("assets/lion.bmp"), "BM");
        backup = dir.path() + QStringLiteral("/data/backup/");
    }
    QStringList DataFiles() const
    {
        return {QStringLiteral("formats.dbf"), QStringLiteral("layout.dbf"), QStringLiteral("layout.dbt"),
                QStringLiteral("bsets.dbf"), QStringLiteral("bsets.dbt")};
    }
    QString backup;
};

} // namespace

TEST_F(BackupTest, BackupThenRestoreGivesByteIdenticalTables)
{
    QMap<QString, QByteArray> before;
    for (const QString& f : DataFiles())
        before[f] = Bytes(P(f));
    QString why;
    ASSERT_TRUE(CopyDataFilesTo(backup, &why)) << why.toStdString();
    for (const QString& f : DataFiles())
        EXPECT_EQ(Bytes(backup + f), before[f]) << f.toStdString();
    // Only tables and memo files are saved.
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("last5.ntx")));
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("assets")));

    // The tables change, then come back from the backup.
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)}, {});
    Write(P("bsets.dbt"), "damaged");
    ASSERT_TRUE(RestoreDataFilesFrom(backup, &why)) << why.toStdString();
    for (const QString& f : DataFiles())
        EXPECT_EQ(Bytes(P(f)), before[f]) << f.toStdString();
    // The replaced files are kept beside them.
    EXPECT_EQ(Bytes(P("bsets.olt")), QByteArray("damaged"));
    EXPECT_TRUE(Has(QStringLiteral("layout.olf")));
    EXPECT_TRUE(Has(QStringLiteral("layout.olt")));
    EXPECT_FALSE(Has(QStringLiteral("layout.dbf.rst")));
}

TEST_F(BackupTest, ExtraTablesOfTheBackupAreRestoredToo)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    MakeTable(backup + QStringLiteral("extra.dbf"), {F("NAME", 'C', 10)}, {{{"NAME", QStringLiteral("extra")}}});
    const QByteArray extra = Bytes(backup + QStringLiteral("extra.dbf"));
    Write(backup + QStringLiteral("LAYOUT.DBF"), Bytes(backup + QStringLiteral("layout.dbf")));
    QFile::remove(backup + QStringLiteral("layout.dbf"));
    // LAYOUT.DBF in capitals is still the required table, listed once.
    EXPECT_EQ(_GETFILES(backup), (QStringList{QStringLiteral("bsets.dbf"), QStringLiteral("extra.dbf"),
                                             QStringLiteral("bsets.dbt")}));
    ASSERT_TRUE(RestoreDataFilesFrom(backup));
    EXPECT_EQ(Bytes(P("extra.dbf")), extra);
    // The data folder's own layout.dbf is replaced, not joined by a second one.
    EXPECT_FALSE(Has(QStringLiteral("LAYOUT.DBF")));
}

TEST_F(BackupTest, SameFolderIsFoundByIdentityNotByText)
{
    const QString data = dir.path() + QStringLiteral("/data");
    ASSERT_TRUE(QFile::link(data, dir.path() + QStringLiteral("/link")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/backup")));
    const struct {
        QString folder;
        bool same;
    } cases[] = {
        {data, true},
        {data + QStringLiteral("/"), true},
        {QStringLiteral("  ") + data + QStringLiteral("/  "), true},
        {data.toUpper() == data ? data : data.left(data.size() - 4) + QStringLiteral("DATA"), true},   // letter case
        {data + QStringLiteral("/backup/.."), true},
        {dir.path() + QStringLiteral("/link"), true},                                    // a symbolic link
        {data + QStringLiteral("/backup"), false},                                       // a folder inside
        {dir.path(), false},
        {dir.path() + QStringLiteral("/missing"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameFolder(c.folder, DataFolder()).value, c.same ? DiskAnswer::Yes : DiskAnswer::No)
            << c.folder.toStdString();
    // Neither command copies a file onto itself.
    const QByteArray layout = Bytes(P("layout.dbf"));
    EXPECT_FALSE(CopyDataFilesTo(dir.path() + QStringLiteral("/link/")));
    EXPECT_FALSE(RestoreDataFilesFrom(dir.path() + QStringLiteral("/link/")));
    EXPECT_EQ(Bytes(P("layout.dbf")), layout);
}

TEST_F(BackupTest, MissingRequiredFileIsNamedInOrder)
{
    EXPECT_EQ(MissingRequiredFile(QString()), QString());
    QFile::remove(P("layout.dbt"));
    EXPECT_EQ(MissingRequiredFile(QString()), QStringLiteral("layout.dbt"));
    QFile::remove(P("formats.dbf"));
    EXPECT_EQ(MissingRequiredFile(root), QStringLiteral("formats.dbf"));
}

TEST_F(BackupTest, FailedCopyHalfWayLeavesTheOldTablesWhole)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)},
              {{{"LODE", QStringLiteral("Newer work")}, {"OT1", QStringLiteral("newer memo")}}});
    QMap<QString, QByteArray> before;
    for (const QString& f : DataFiles())
        before[f] = Bytes(P(f));
    // A file of the backup that cannot be read: the copies of formats.dbf
    // and layout.dbf have succeeded when it fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), backup + QStringLiteral("broken.dbf")));
    QString why;
    EXPECT_FALSE(RestoreDataFilesFrom(backup, &why));
    EXPECT_FALSE(why.isEmpty());
    for (const QString& f : DataFiles())
        EXPECT_EQ(Bytes(P(f)), before[f]) << f.toStdString();
    EXPECT_EQ(ReadTable(P("layout.dbf"), {QStringLiteral("LODE"), QStringLiteral("OT1")}),
              (std::vector<std::vector<QString>>{{QStringLiteral("Newer work"), QStringLiteral("newer memo")}}));
    // Nothing of the attempt is left behind.
    for (const QString& name : QDir(root).entryList(QDir::Files))
        EXPECT_FALSE(name.endsWith(QLatin1String(".rst")) || name.endsWith(QLatin1String(".olf"))) << name.toStdString();
    EXPECT_FALSE(Has(QStringLiteral("broken.dbf")));
}

TEST_F(BackupTest, FailedRenameIntoPlaceIsUndone)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    MakeTable(backup + QStringLiteral("zz.dbf"), {F("NAME", 'C', 10)}, {{{"NAME", QStringLiteral("new")}}});
    MakeTable(P("zz.dbf"), {F("NAME", 'C', 10)}, {{{"NAME", QStringLiteral("local")}}});
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)}, {{{"LODE", QStringLiteral("Local")}}});
    QMap<QString, QByteArray> before;
    for (const QString& f : DataFiles() + QStringList{QStringLiteral("zz.dbf")})
        before[f] = Bytes(P(f));
    // The local zz.dbf cannot be moved aside: a folder holds its kept name.
    // formats.dbf, layout.dbf, layout.dbt and bsets.dbf are in place by then.
    ASSERT_TRUE(QDir().mkpath(P("zz.olf/inside")));
    QString why;
    EXPECT_FALSE(RestoreDataFilesFrom(backup, &why));
    EXPECT_TRUE(why.contains(QLatin1String("zz.dbf"))) << why.toStdString();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(Bytes(P(it.key())), it.value()) << it.key().toStdString();
    for (const QString& name : QDir(root).entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1String(".cvd")) || name.endsWith(QLatin1String(".olf"))) << name.toStdString();
}

namespace {

// Writes to files stop at `bytes`, as on a full disk (the write fails with
// EFBIG instead of ENOSPC); lifted again when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit l = saved_;
        l.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    struct rlimit saved_;
};

QMap<QString, QByteArray> FolderBytes(const QString& folder)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        out[name] = Bytes(folder + QLatin1Char('/') + name);
    return out;
}

} // namespace

TEST_F(BackupTest, ABackupThatFailsLeavesTheEarlierBackupByteIdentical)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    const QMap<QString, QByteArray> earlier = FolderBytes(backup);
    ASSERT_TRUE(earlier.contains(BackupListName()));
    // The sets grow: their memo file is the last and largest copy.
    std::vector<Record> sets;
    for (int i = 0; i < 200; ++i)
        sets.push_back({{"SETN", QStringLiteral("Set %1").arg(i)}, {"TT1", QString(600, QLatin1Char('a' + i % 26))}});
    MakeTable(P("bsets.dbf"), {F("SETN", 'C', 25), F("TT1", 'M', 10)}, sets);
    ASSERT_GT(QFileInfo(P("bsets.dbt")).size(), 100000);
    const struct {
        const char* what;
        std::function<void()> arrange;
        rlim_t limit;
    } cases[] = {
        {"the disk fills up at bsets.dbt", [] {}, 60000},
        {"a table that cannot be read",
         [this] { ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), P("broken.dbf"))); }, RLIM_INFINITY},
        {"a folder in the way of a copy", [this] {
             QFile::remove(P("broken.dbf"));
             ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("sets2.dbf")));
             MakeTable(P("sets2.dbf"), {F("NAME", 'C', 10)}, {});
         }, RLIM_INFINITY},
    };
    for (const auto& c : cases) {
        c.arrange();
        QString why;
        {
            const FileSizeLimit limit(c.limit);
            EXPECT_FALSE(CopyDataFilesTo(backup, &why)) << c.what;
        }
        EXPECT_FALSE(why.isEmpty()) << c.what;
        const QMap<QString, QByteArray> now = FolderBytes(backup);
        EXPECT_EQ(now.keys(), earlier.keys()) << c.what;
        EXPECT_TRUE(now == earlier) << c.what;
    }
    // The full disk is named.
    QFile::remove(P("sets2.dbf"));
    QString why;
    {
        const FileSizeLimit limit(60000);
        EXPECT_FALSE(CopyDataFilesTo(backup, &why));
    }
    EXPECT_TRUE(why.contains(QLatin1String("bsets.dbt")) && why.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << why.toStdString();
    // A backup that succeeds then holds the new sets, and restores.
    QDir(backup + QStringLiteral("sets2.dbf")).removeRecursively();
    ASSERT_TRUE(CopyDataFilesTo(backup, &why)) << why.toStdString();
    EXPECT_EQ(Bytes(backup + QStringLiteral("bsets.dbt")), Bytes(P("bsets.dbt")));
    ASSERT_TRUE(RestoreDataFilesFrom(backup, &why)) << why.toStdString();
}

TEST_F(BackupTest, RestoreRefusesAFolderWhoseTablesAndMemoFilesAreNotOfOneBackup)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    const QByteArray olderMemo = Bytes(backup + QStringLiteral("bsets.dbt"));
    MakeTable(P("bsets.dbf"), {F("SETN", 'C', 25), F("TT1", 'M', 10)},
              {{{"SETN", QStringLiteral("One")}, {"TT1", QStringLiteral("first")}},
               {{"SETN", QStringLiteral("Two")}, {"TT1", QStringLiteral("second")}},
               {{"SETN", QStringLiteral("Three")}, {"TT1", QStringLiteral("third")}}});
    ASSERT_TRUE(CopyDataFilesTo(backup));
    const QString list = backup + BackupListName();
    MakeTable(P("bsets.dbf"), {F("SETN", 'C', 25), F("TT1", 'M', 10)}, {{{"SETN", QStringLiteral("Local")}}});
    const QMap<QString, QByteArray> data = FolderBytes(root);

    const struct {
        const char* what;
        std::function<void()> arrange;
        const char* named;   // a file the reason names
    } cases[] = {
        // What a backup that broke off half-way used to leave.
        {"a memo file of an older backup", [&] { Write(backup + "bsets.dbt", olderMemo); }, "bsets.dbt"},
        {"the same without the backup's list",
         [&] { Write(backup + "bsets.dbt", olderMemo); QFile::remove(list); }, "bsets.dbt"},
        {"a memo file missing", [&] { QFile::remove(backup + "bsets.dbt"); }, "bsets.dbt"},
        {"a memo file missing, no list", [&] { QFile::remove(backup + "bsets.dbt"); QFile::remove(list); }, "bsets.dbt"},
        {"a memo file without its table", [&] { Write(backup + "old.dbt", olderMemo); }, "old.dbt"},
        {"a table changed since", [&] {
             MakeTable(backup + "bsets.dbf", {F("SETN", 'C', 25), F("TT1", 'M', 10)}, {{{"SETN", QStringLiteral("X")}}});
         }, "bsets.dbf"},
        {"a table that is not one", [&] { Write(backup + "extra.dbf", "not a table"); }, "extra.dbf"},
        {"a list that cannot be read", [&] { Write(list, "garbage"); }, "backupfiles.txt"},
    };
    const QMap<QString, QByteArray> good = FolderBytes(backup);
    auto putBack = [&] {
        QDir(backup).removeRecursively();
        for (auto it = good.cbegin(); it != good.cend(); ++it)
            Write(backup + it.key(), it.value());
    };
    for (const auto& c : cases) {
        putBack();
        c.arrange();
        QString why;
        EXPECT_FALSE(RestoreDataFilesFrom(backup, &why)) << c.what;
        EXPECT_TRUE(why.contains(QLatin1String(c.named))) << c.what << ": " << why.toStdString();
        EXPECT_TRUE(FolderBytes(root) == data) << c.what;
    }
    // A backup made before backups had a list, whole: restored.
    putBack();
    QFile::remove(list);
    QString why;
    EXPECT_TRUE(RestoreDataFilesFrom(backup, &why)) << why.toStdString();
    const auto sets = ReadTable(P("bsets.dbf"), {QStringLiteral("SETN"), QStringLiteral("TT1")});
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[2][1], QStringLiteral("third"));
}

// A table of a backup made before backups had a list, whose bytes cannot be
// read: told as unreadable, never as no table (nor taken for one without
// memo fields), and nothing restored.
TEST_F(BackupTest, ABackupTableThatCannotBeReadIsToldUnreadable)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    ASSERT_TRUE(QFile::remove(backup + BackupListName()));
    const QMap<QString, QByteArray> data = FolderBytes(root);
    QString why;
    bool restored = true;
    int failed = 0;
    {
        const iofaults::FailingRead fault("bsets.dbf");
        restored = RestoreDataFilesFrom(backup, &why);
        failed = fault.failed();
    }
    EXPECT_GT(failed, 0);
    EXPECT_FALSE(restored);
    EXPECT_TRUE(why.contains(QLatin1String("bsets.dbf in the backup folder cannot be read"))) << why.toStdString();
    EXPECT_TRUE(FolderBytes(root) == data);
}

TEST_F(BackupTest, NewerDateComparesDateThenTimeText)
{
    const QString a = P("formats.dbf"), b = backup + QStringLiteral("formats.dbf");
    ASSERT_TRUE(CopyDataFilesTo(backup));
    const QDateTime noon(QDate(2024, 5, 1), QTime(12, 0, 0));
    const struct {
        QDateTime local, saved;
        bool newer;
    } cases[] = {
        {noon, noon, false},
        {noon.addSecs(1), noon, true},        // same date, later time text
        {noon, noon.addSecs(1), false},
        {noon.addDays(1).addSecs(-7200), noon, true},   // later date, earlier time
        {noon.addDays(-1).addSecs(7200), noon, false},
    };
    for (const auto& c : cases) {
        Touch(a, c.local);
        Touch(b, c.saved);
        EXPECT_EQ(NEWERDATE(a, b).value, c.newer ? DiskAnswer::Yes : DiskAnswer::No) << c.local.toString().toStdString();
    }
    EXPECT_TRUE(NEWERDATE(a, backup + QStringLiteral("nothere.dbf")).isNo());
    // The restore's question: any of the three design files, in order.
    Touch(a, noon);
    Touch(b, noon);
    Touch(P("layout.dbf"), noon);
    Touch(backup + QStringLiteral("layout.dbf"), noon);
    Touch(P("layout.dbt"), noon.addSecs(60));
    Touch(backup + QStringLiteral("layout.dbt"), noon);
    EXPECT_TRUE(LocalDesignFilesNewer(backup).isYes());
    Touch(P("layout.dbt"), noon);
    EXPECT_TRUE(LocalDesignFilesNewer(backup).isNo());
}

TEST(BackupNames, FolderTextsAndKeptNames)
{
    EXPECT_EQ(ChosenFolderText(QStringLiteral("  /x/backup  ")), QStringLiteral("/x/backup/"));
    EXPECT_EQ(ChosenFolderText(QStringLiteral("/x/backup/")), QStringLiteral("/x/backup/"));
    EXPECT_EQ(ChosenFolderText(QStringLiteral("   ")), QString());
    EXPECT_EQ(KeptFileName(QStringLiteral("bsets.dbf")), QStringLiteral("bsets.olf"));
    EXPECT_EQ(KeptFileName(QStringLiteral("LAYOUT.DBT")), QStringLiteral("LAYOUT.olt"));
}

// A data file (or its copy in the backup) that cannot be looked at cannot be
// told older or newer than the backup's, whichever of its looks fails: the
// answer is that, with the file and the cause, and the restore is not made.
TEST_F(BackupTest, AFileThatCannotBeLookedAtIsNeverTakenForAnOlderOne)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    ASSERT_TRUE(LocalDesignFilesNewer(backup).isNo()) << "the backup was just taken: nothing is newer";
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const char* name : {"formats.dbf", "layout.dbt"}) {
        int looks = 0;
        {
            const iofaults::FailingLookup count(name, iofaults::LOOK, -1);
            ASSERT_TRUE(LocalDesignFilesNewer(backup).isNo());
            looks = count.counted();
        }
        ASSERT_GT(looks, 0) << name << " was never looked at: the test proves nothing";
        int told = 0;
        for (int nth = 1; nth <= looks; ++nth) {
            SCOPED_TRACE(std::string(name) + " look #" + std::to_string(nth));
            const iofaults::FailingLookup fault(name, iofaults::LOOK, nth);
            const DiskAnswer newer = LocalDesignFilesNewer(backup);
            ASSERT_EQ(fault.failed(), 1);
            // A look the file layer asks again in another way (the name's
            // resolution, then the file itself) may find the file and answer
            // truly: nothing is newer. Any other failed look cannot tell.
            if (newer.isNo())
                continue;
            ++told;
            EXPECT_TRUE(newer.unknown());
            EXPECT_TRUE(newer.why.contains(QLatin1String(name)) && newer.why.contains(eio)) << newer.why.toStdString();
        }
        EXPECT_GT(told, 0) << name;
    }
}

// The backup folder is made only when a look shows nothing there; a look at
// it that fails refuses the backup, tells the folder and the cause, and
// leaves the folder as it was: an earlier backup byte for byte, whichever
// look fails, and a missing folder missing.
TEST_F(BackupTest, ABackupFolderThatCannotBeLookedAtIsNeitherMadeNorWrittenInto)
{
    const QString folder = backup.chopped(1);   // the whole path, as looked at
    const QByteArray looked = folder.toLocal8Bit();
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    auto refusedAndTold = [&](const QString& why) {
        EXPECT_TRUE(why.contains(folder) && why.contains(eio)) << why.toStdString();
    };
    {
        const iofaults::FailingLookup fault(looked.constData(), iofaults::LOOK);
        QString why;
        EXPECT_FALSE(CopyDataFilesTo(backup, &why));
        refusedAndTold(why);
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
    ASSERT_TRUE(CopyDataFilesTo(backup));
    const QMap<QString, QByteArray> earlier = FolderBytes(folder);
    int looks = 0;
    {
        const iofaults::FailingLookup count(looked.constData(), iofaults::LOOK, -1);
        ASSERT_TRUE(CopyDataFilesTo(backup));
        looks = count.counted();
    }
    // The backup's own looks come first: those of its comparison with the
    // data folder, then the one that decides whether the folder is made.
    // The copies' looks after them are the file group's.
    int own = 1;
    {
        const iofaults::FailingLookup count(looked.constData(), iofaults::LOOK, -1);
        ASSERT_TRUE(SameFolder(backup, DataFolder()).isNo());
        own += count.counted();
    }
    ASSERT_GT(looks, own) << "the folder was never looked at: the test proves nothing";
    MakeTable(P("formats.dbf"), {F("FOID", 'C', 4)}, {{{"FOID", QStringLiteral("BI20")}}});
    const QByteArray newer = Bytes(P("formats.dbf"));
    QMap<QString, QByteArray> before = earlier;
    for (int nth = 1; nth <= looks; ++nth) {
        SCOPED_TRACE("look #" + std::to_string(nth));
        QString why;
        bool done = false;
        {
            const iofaults::FailingLookup fault(looked.constData(), iofaults::LOOK, nth);
            done = CopyDataFilesTo(backup, &why);
            ASSERT_EQ(fault.failed(), 1);
        }
        if (nth <= own) {
            EXPECT_FALSE(done);
            refusedAndTold(why);
        }
        // Refused, the backup there stays whole; done, the new one is there.
        if (!done) {
            EXPECT_TRUE(FolderBytes(folder) == before);
        } else {
            EXPECT_EQ(Bytes(backup + QStringLiteral("formats.dbf")), newer);
            before = FolderBytes(folder);
        }
    }
}

// A file of the backup's list that cannot be looked at is told as that, with
// the cause, and never as missing; the restore is refused either way.
TEST_F(BackupTest, AListedFileThatCannotBeLookedAtIsNotToldMissing)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    ASSERT_TRUE(QFile::remove(backup + QStringLiteral("bsets.dbt")));
    const QMap<QString, QByteArray> data = FolderBytes(root);
    QString why;
    {
        const iofaults::FailingLookup fault("bsets.dbt", iofaults::LOOK);
        EXPECT_FALSE(RestoreDataFilesFrom(backup, &why));
        ASSERT_GT(fault.failed(), 0) << "bsets.dbt was never looked at: the test proves nothing";
    }
    EXPECT_TRUE(why.contains(QLatin1String("bsets.dbt")) && why.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << why.toStdString();
    EXPECT_FALSE(why.contains(QLatin1String("missing"))) << why.toStdString();
    EXPECT_TRUE(FolderBytes(root) == data);
    // Without the fault it is missing, and told so.
    EXPECT_FALSE(RestoreDataFilesFrom(backup, &why));
    EXPECT_TRUE(why.contains(QLatin1String("missing"))) << why.toStdString();
}

// The folder chooser's start: the folder "backup" is made for a backup only
// when a look shows nothing there, and started in only when it is a folder.
TEST_F(BackupTest, TheChoosersStartFolderIsMadeOnlyWhenNothingIsThere)
{
    const QString start = DataFolder() + QStringLiteral("backup");
    const struct {
        const char* what;
        bool present, make, fails;
        QString startsIn;
        bool there;   // afterwards
    } cases[] = {
        {"a backup, no folder", false, true, false, start, true},
        {"a restore, no folder", false, false, false, DataFolder(), false},
        {"a restore, the folder there", true, false, false, start, true},
        {"a backup, the look fails", false, true, true, DataFolder(), false},
        {"a backup, the folder there, the look fails", true, true, true, DataFolder(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(start).removeRecursively();
        if (c.present) {
            ASSERT_TRUE(QDir().mkpath(start));
        }
        QString startsIn;
        {
            const iofaults::FailingLookup fault(c.fails ? start.toLocal8Bit().constData() : "-", iofaults::LOOK);
            startsIn = BackupStartFolder(c.make);
            EXPECT_EQ(fault.failed() > 0, c.fails);
        }
        EXPECT_EQ(startsIn, c.startsIn);
        EXPECT_EQ(QFileInfo(start).isDir(), c.there);
    }
}

// A journal of an earlier change that the restore settles as it starts, and
// cannot retire for good, goes to the error log though the restore then
// fails (a full disk): what the folder holds is told whichever way the
// restore ends.
TEST_F(BackupTest, AnEarlierJournalTheRestoreCannotRetireIsLoggedThoughTheRestoreFails)
{
    ASSERT_TRUE(CopyDataFilesTo(backup));
    // A finished change whose journal the share let be neither removed nor
    // emptied: marked finished, it stays in the data folder.
    {
        std::optional<iofaults::UnremovableFiles> unremovable;
        FILEGROUP group;
        group.WRITEPOINTS([&](const char* point) {
            if (std::strcmp(point, "group:done") == 0 && !unremovable)
                unremovable.emplace(".cvdgroup", true);
        });
        group.WHOSE(RestoreChangeName());
        QString why;
        ASSERT_TRUE(group.STAGEBYTES(P("formats.dbf"), Bytes(P("formats.dbf")), &why)) << why.toStdString();
        ASSERT_TRUE(group.COMMIT(&why)) << why.toStdString();
    }
    ASSERT_TRUE(Has(FileGroupJournalName()));
    QMap<QString, QByteArray> before;
    for (const QString& f : DataFiles())
        before[f] = Bytes(P(f));
    QFile::remove(ErrorLogPath());
    QString why;
    {
        // The data folder's disk is full besides: the restore writes nothing.
        const iofaults::UnremovableFiles unremovable(".cvdgroup", false);
        const iofaults::FailingFlush flush("filegroup.cvdgroup");
        const iofaults::FullFolder full(root);
        EXPECT_FALSE(RestoreDataFilesFrom(backup, &why));
    }
    EXPECT_FALSE(why.isEmpty());
    for (const QString& f : DataFiles())
        EXPECT_EQ(Bytes(P(f)), before[f]) << f.toStdString();
    const QString logged = QString::fromUtf8(Bytes(ErrorLogPath()));
    EXPECT_TRUE(logged.contains(P(FileGroupJournalName())
                                + " could not be removed (Read-only file system), and it was emptied in the file, "
                                  "but the emptying is not proven on the disk (Input/output error)"))
        << logged.toStdString();
}
