// A table named in other letter case than its file, opened while the data
// folder cannot be looked at: the name could not be followed, and the
// opening says so with the folder and the cause, never that the table is
// not there ("No such file or directory").
#include "fixture.h"

#include "support/iofaults.h"

#include <cstring>

using namespace dbftest;

class DbfFolderNames : public DbfTest {};

TEST_F(DbfFolderNames, ANameTheFolderCouldNotBeAskedAboutIsNotTakenForAMissingTable)
{
    const QString table = makeMixed(S("t.dbf"), 2);
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString folder = QDir(dir.path()).absolutePath();
    const QByteArray looks = QFile::encodeName(folder + S("/\n") + folder);
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared" : "exclusive");
        errors().clear();
        QString status;
        bool used = true;
        {
            const iofaults::FailingLookup failing(looks.constData(), iofaults::LOOK);
            DBSERVER t(S("T.DBF"), shared);
            used = t.USED();
            status = t.STATUS();
        }
        EXPECT_FALSE(used);
        EXPECT_FALSE(status.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << status.toStdString();
        EXPECT_TRUE(status.contains(folder) && status.contains(eio)) << status.toStdString();
        EXPECT_EQ(errors().size(), 1);
        EXPECT_EQ(errors().value(0).DESCRIPTION, status);
        // The folder answers again: the table opens by that name.
        DBSERVER again(S("T.DBF"), shared);
        EXPECT_TRUE(again.USED()) << again.STATUS().toStdString();
        EXPECT_EQ(again.FULLPATH(), table);
    }
}

// A look on the way that fails once, as the name is resolved: the opening
// tells that look's cause, never the "No such file or directory" of a look
// made after it, when the folder answered again and the table was there all
// along under another letter case.
TEST_F(DbfFolderNames, ALookThatFailedOnceAsTheNameWasResolvedIsToldNotANameMissing)
{
    const QString table = makeMixed(S("t.dbf"), 2);
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    const QString enoent = QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString folder = QDir(dir.path()).absolutePath();
    const QByteArray folderLooks = QFile::encodeName(folder + S("/\n") + folder);
    struct CASE {
        const char* WHAT;
        QByteArray LOOKED_AT;   // the look of it that fails: the first
    };
    const CASE cases[] = {
        {"the name as given", "T.DBF"},
        {"the data folder", folderLooks},
    };
    for (const CASE& c : cases) {
        for (const bool shared : {true, false}) {
            SCOPED_TRACE(std::string(c.WHAT) + (shared ? ", shared" : ", exclusive"));
            errors().clear();
            QString status;
            bool used = true;
            int failed = 0;
            {
                const iofaults::FailingLookup failing(c.LOOKED_AT.constData(), iofaults::LOOK, 1);
                DBSERVER t(S("T.DBF"), shared);
                used = t.USED();
                status = t.STATUS();
                failed = failing.failed();
            }
            EXPECT_EQ(failed, 1);
            EXPECT_FALSE(used);
            EXPECT_FALSE(status.contains(enoent)) << status.toStdString();
            EXPECT_TRUE(status.contains(folder) && status.contains(eio)) << status.toStdString();
            EXPECT_EQ(errors().size(), 1);
            EXPECT_EQ(errors().value(0).DESCRIPTION, status);
            DBSERVER again(S("T.DBF"), shared);
            EXPECT_TRUE(again.USED()) << again.STATUS().toStdString();
            EXPECT_EQ(again.FULLPATH(), table);
        }
    }
}
