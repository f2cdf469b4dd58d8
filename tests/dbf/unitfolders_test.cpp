// A unit knows its tables' folders by what each folder is. A folder that
// cannot be looked at (a share that fails the call) is not known, and two
// that cannot be are not one folder: the unit is refused before anything is
// written, never made with one journal for tables of two folders.
//
// The failing look: every look-up of the folders named fails with EIO while
// a FailingLookup (tests/support/iofaults.h) lives.
#include "fixture.h"

#include "support/iofaults.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace dbftest;

class DbfUnitFolders : public DbfTest {};

// Tables of two folders, or of one, whose folder looks fail while the unit
// begins: refused, naming the folder, with no journal or pointer made and
// nothing written; once the folders can be looked at again the same unit
// is made and committed.
TEST_F(DbfUnitFolders, AUnitWhoseFoldersCannotBeLookedAtIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir network;
    ASSERT_TRUE(network.isValid());
    const QString sets = path(S("bsets.dbf")), other = path(S("usets.dbf")), layouts = network.filePath(S("layout.dbf"));
    for (const QString& t : {sets, other, layouts}) {
        ASSERT_TRUE(DBSERVER::CREATE(t, nameMemoStructure()));
        DBSERVER w(t, false);
        ASSERT_TRUE(w.APPEND() && w.FIELDPUT(S("NAME"), S("old")));
    }
    auto unitFiles = [&]() {
        return QDir(dir.path()).entryList({S("*.cvdunit*")}, QDir::Files) + QDir(network.path()).entryList({S("*.cvdunit*")}, QDir::Files);
    };
    struct CASE {
        const char* WHAT;
        bool TWO_FOLDERS;
        bool BOTH_FAIL;
    };
    const CASE cases[] = {{"two folders, neither can be looked at", true, true},
                          {"two folders, the shared one cannot be looked at", true, false},
                          {"one folder that cannot be looked at", false, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        const QString second = c.TWO_FOLDERS ? layouts : other;
        const QByteArray firstBefore = readBytes(sets), secondBefore = readBytes(second);
        DBSERVER a(sets, true), b(second, true);
        ASSERT_TRUE(a.USED() && b.USED());
        DBUNIT unit;
        {
            QStringList failing{QDir::cleanPath(c.TWO_FOLDERS ? network.path() : dir.path())};
            if (c.BOTH_FAIL && c.TWO_FOLDERS)
                failing << QDir::cleanPath(dir.path());
            const iofaults::FailingLookup looks(QFile::encodeName(failing.join(QLatin1Char('\n'))).constData(),
                                                    iofaults::LOOK);
            EXPECT_FALSE(unit.BEGIN({{&a, {1}}, {&b, {1}}}, c.TWO_FOLDERS ? &b : nullptr));
            EXPECT_GT(looks.failed(), 0) << "the folder was never looked at: the test proves nothing";
        }
        EXPECT_TRUE(unit.LASTERROR().contains(S("cannot be looked at"))) << unit.LASTERROR().toStdString();
        EXPECT_TRUE(unitFiles().isEmpty()) << unitFiles().join(S(" ")).toStdString();
        EXPECT_EQ(readBytes(sets), firstBefore);
        EXPECT_EQ(readBytes(second), secondBefore);
        // The folders looked at again: the unit is made and holds.
        DBUNIT again;
        ASSERT_TRUE(again.BEGIN({{&a, {1}}, {&b, {1}}}, c.TWO_FOLDERS ? &b : nullptr)) << again.LASTERROR().toStdString();
        EXPECT_TRUE(a.PUTRECORDS({{1, {{S("NAME"), S("new")}}}}) && b.PUTRECORDS({{1, {{S("NAME"), S("new")}}}}));
        EXPECT_TRUE(again.COMMIT()) << again.LASTERROR().toStdString();
        EXPECT_TRUE(unitFiles().isEmpty()) << unitFiles().join(S(" ")).toStdString();
    }
}
