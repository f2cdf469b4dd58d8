// Backup and restore of the data files, on real tables in temporary folders.
#include "support/datafolder.h"

#include "shell/core/backup.h"

#include <QCryptographicHash>
#include <QDateTime>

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
    QStringList failed;
    ASSERT_TRUE(CopyDataFilesTo(backup, &failed)) << failed.join(',').toStdString();
    for (const QString& f : DataFiles())
        EXPECT_EQ(Bytes(backup + f), before[f]) << f.toStdString();
    // Only tables and memo files are saved.
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("last5.ntx")));
    EXPECT_FALSE(QFile::exists(backup + QStringLiteral("assets")));

    // The tables change, then come back from the backup.
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)}, {});
    Write(P("bsets.dbt"), "damaged");
    QString why;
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
    Write(backup + QStringLiteral("extra.dbf"), "extra table");
    Write(backup + QStringLiteral("LAYOUT.DBF"), Bytes(backup + QStringLiteral("layout.dbf")));
    QFile::remove(backup + QStringLiteral("layout.dbf"));
    // LAYOUT.DBF in capitals is still the required table, listed once.
    EXPECT_EQ(_GETFILES(backup), (QStringList{QStringLiteral("bsets.dbf"), QStringLiteral("extra.dbf"),
                                             QStringLiteral("bsets.dbt")}));
    ASSERT_TRUE(RestoreDataFilesFrom(backup));
    EXPECT_EQ(Bytes(P("extra.dbf")), QByteArray("extra table"));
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
        EXPECT_EQ(SameFolder(c.folder, DataFolder()), c.same) << c.folder.toStdString();
    // Neither command copies a file onto itself.
    const QByteArray layout = Bytes(P("layout.dbf"));
    QStringList failed;
    EXPECT_FALSE(CopyDataFilesTo(dir.path() + QStringLiteral("/link/"), &failed));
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
    Write(backup + QStringLiteral("zz.dbf"), "new table");
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 40), F("OT1", 'M', 10)}, {{{"LODE", QStringLiteral("Local")}}});
    QMap<QString, QByteArray> before;
    for (const QString& f : DataFiles())
        before[f] = Bytes(P(f));
    // zz.dbf cannot take its place: a folder of that name is in the way.
    ASSERT_TRUE(QDir().mkpath(P("zz.dbf")));
    EXPECT_FALSE(RestoreDataFilesFrom(backup));
    for (const QString& f : DataFiles())
        EXPECT_EQ(Bytes(P(f)), before[f]) << f.toStdString();
}

TEST_F(BackupTest, BackupCopyFailureIsReportedAndOthersStillCopied)
{
    // The backup folder holds a folder where layout.dbt should go.
    ASSERT_TRUE(QDir().mkpath(backup + QStringLiteral("layout.dbt")));
    QStringList failed;
    EXPECT_FALSE(CopyDataFilesTo(backup, &failed));
    EXPECT_EQ(failed, QStringList{QStringLiteral("layout.dbt")});
    EXPECT_EQ(Bytes(backup + QStringLiteral("bsets.dbt")), Bytes(P("bsets.dbt")));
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
        EXPECT_EQ(NEWERDATE(a, b), c.newer) << c.local.toString().toStdString();
    }
    EXPECT_FALSE(NEWERDATE(a, backup + QStringLiteral("nothere.dbf")));
    // The restore's question: any of the three design files, in order.
    Touch(a, noon);
    Touch(b, noon);
    Touch(P("layout.dbf"), noon);
    Touch(backup + QStringLiteral("layout.dbf"), noon);
    Touch(P("layout.dbt"), noon.addSecs(60));
    Touch(backup + QStringLiteral("layout.dbt"), noon);
    EXPECT_TRUE(LocalDesignFilesNewer(backup));
    Touch(P("layout.dbt"), noon);
    EXPECT_FALSE(LocalDesignFilesNewer(backup));
}

TEST(BackupNames, FolderTextsAndKeptNames)
{
    EXPECT_EQ(ChosenFolderText(QStringLiteral("  /x/backup  ")), QStringLiteral("/x/backup/"));
    EXPECT_EQ(ChosenFolderText(QStringLiteral("/x/backup/")), QStringLiteral("/x/backup/"));
    EXPECT_EQ(ChosenFolderText(QStringLiteral("   ")), QString());
    EXPECT_EQ(KeptFileName(QStringLiteral("bsets.dbf")), QStringLiteral("bsets.olf"));
    EXPECT_EQ(KeptFileName(QStringLiteral("LAYOUT.DBT")), QStringLiteral("LAYOUT.olt"));
}
