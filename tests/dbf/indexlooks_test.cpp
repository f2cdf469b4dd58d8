// An index file asked of a disk that fails the look: it is neither replaced
// by a new index nor called missing; the refusal names the file and the
// cause, once, and the order in use stays.
#include "fixture.h"

#include "platform/dbf/ntx.h"

#include "support/iofaults.h"

#include <cerrno>
#include <cstring>

using namespace dbftest;

class DbfIndexLooks : public DbfTest {};

TEST_F(DbfIndexLooks, AnIndexThatCannotBeLookedAtIsNotReplaced)
{
    const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
    const QString index = path(S("byname.ntx"));
    DBSERVER t(makeMixed(S("t.dbf"), 4), true, false);
    ASSERT_TRUE(t.USED());
    ASSERT_TRUE(t.CREATEINDEX(S("byname"), S("NAME"))) << t.LASTERROR().toStdString();
    ASSERT_TRUE(QFile::setPermissions(index, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QByteArray bytes = readBytes(index);
    for (const bool rebuildable : {false, true}) {
        SCOPED_TRACE(rebuildable ? "rebuildable" : "kept");
        errors().clear();
        bool made = true;
        {
            const iofaults::FailingLookup fault("byname.ntx", iofaults::LOOK);
            made = t.CREATEINDEX(S("byname"), S("N"), false, rebuildable);
        }
        EXPECT_FALSE(made);
        EXPECT_EQ(readBytes(index), bytes);
        EXPECT_EQ(QFile::permissions(index) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        EXPECT_EQ(t.INDEXKEY(), S("NAME"));
        ASSERT_EQ(errors().size(), 1);
        EXPECT_TRUE(errors().first().DESCRIPTION.contains(S("byname.ntx"))) << errors().first().DESCRIPTION.toStdString();
        EXPECT_TRUE(errors().first().DESCRIPTION.contains(cause)) << errors().first().DESCRIPTION.toStdString();
    }
}

TEST_F(DbfIndexLooks, AnIndexThatCannotBeLookedAtIsNotCalledMissing)
{
    const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
    const QString index = path(S("byname.ntx"));
    DBSERVER t(makeMixed(S("t.dbf"), 4), true, false);
    ASSERT_TRUE(t.USED());
    ASSERT_TRUE(t.CREATEINDEX(S("byname"), S("NAME"))) << t.LASTERROR().toStdString();
    const QByteArray bytes = readBytes(index);
    ASSERT_TRUE(t.CLEARINDEX());
    errors().clear();
    bool set = true;
    QString why;
    {
        const iofaults::FailingLookup fault("byname.ntx", iofaults::LOOK);
        set = t.SETINDEX(S("byname"));
        EXPECT_FALSE(cvd::ntx::read(index, &why).has_value());
    }
    EXPECT_FALSE(set);
    EXPECT_TRUE(t.INDEXKEY().isEmpty());
    ASSERT_EQ(errors().size(), 1);
    const QString told = errors().first().DESCRIPTION;
    EXPECT_FALSE(told.contains(S("not found"))) << told.toStdString();
    EXPECT_TRUE(told.contains(S("byname.ntx"))) << told.toStdString();
    EXPECT_TRUE(told.contains(cause)) << told.toStdString();
    EXPECT_TRUE(why.contains(S("byname.ntx")) && why.contains(cause)) << why.toStdString();
    EXPECT_EQ(readBytes(index), bytes);
}

// An order in use with changes not yet written, when another order takes its
// place and the look at its own file fails: whether its changes belong in
// the file taking its place cannot be told, so the change of order is
// refused, told once, and the order keeps its changes for its own file.
TEST_F(DbfIndexLooks, AChangedOrderWhoseFileCannotBeLookedAtIsNotLeftUnwritten)
{
    const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
    DBSERVER t(makeMixed(S("t.dbf"), 4), true, false);
    ASSERT_TRUE(t.USED());
    ASSERT_TRUE(t.CREATEINDEX(S("bynum"), S("N"))) << t.LASTERROR().toStdString();
    ASSERT_TRUE(t.CREATEINDEX(S("byname"), S("NAME"))) << t.LASTERROR().toStdString();
    const QByteArray before = readBytes(path(S("byname.ntx")));
    ASSERT_TRUE(t.APPEND());
    t.FIELDPUT(S("NAME"), S("zebra"));
    errors().clear();
    bool set = true;
    {
        const iofaults::FailingLookup fault("byname.ntx", iofaults::LOOK);
        set = t.SETINDEX(S("bynum"));
    }
    EXPECT_FALSE(set);
    EXPECT_EQ(t.INDEXKEY(), S("NAME"));
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors().first().DESCRIPTION.contains(S("byname.ntx"))) << errors().first().DESCRIPTION.toStdString();
    EXPECT_TRUE(errors().first().DESCRIPTION.contains(cause)) << errors().first().DESCRIPTION.toStdString();
    // Once the disk answers, the order's changes reach its own file.
    ASSERT_TRUE(t.COMMIT());
    EXPECT_NE(readBytes(path(S("byname.ntx"))), before);
    QString why;
    const auto saved = cvd::ntx::read(path(S("byname.ntx")), &why);
    ASSERT_TRUE(saved.has_value()) << why.toStdString();
    EXPECT_EQ(saved->entries.size(), 5);
}
