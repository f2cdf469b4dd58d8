// The recovery's first look at a replacement's new files (<table>.cvdnew,
// <memo>.cvdnew) beside a journal that is due: a look that fails once, and
// answers again at once, is never taken for a file that is not there. The
// opening is refused and told, nothing is renamed, and once the looks answer
// an opening finishes the replacement.
#include "dbf/fixture.h"
#include "support/iofaults.h"

#include <QDir>
#include <QFileInfo>

using namespace dbftest;

class DbfPairFirstLook : public DbfTest {
protected:
    // <sub>layout.dbf: five records named lay<i>, each with its memo text,
    // the first marked deleted, then packed by a child killed at `point`.
    QString layoutPackedUntil(const QString& sub, const char* point)
    {
        EXPECT_TRUE(QDir(dir.path()).mkdir(sub));
        const QString layout = path(sub + S("/layout.dbf"));
        EXPECT_TRUE(DBSERVER::CREATE(layout, mixedStructure()));
        {
            DBSERVER t(layout, false);
            for (int i = 1; i <= 5; ++i) {
                EXPECT_TRUE(t.APPEND());
                t.FIELDPUT(S("NAME"), S("lay%1").arg(i));
                t.FIELDPUT(S("M"), memoText(S("lay%1").arg(i)));
            }
            EXPECT_TRUE(t.GOTO(1));
            EXPECT_TRUE(t.DELETE());
        }
        const pid_t pid = startChild([&]() {
            killAt(point);
            DBSERVER t(layout, false);
            return t.PACK() ? 0 : 1;
        });
        bool killed = false;
        waitChild(pid, &killed);
        EXPECT_TRUE(killed);
        EXPECT_TRUE(QFileInfo::exists(layout + S(".cvdjournal")));
        return layout;
    }
};

TEST_F(DbfPairFirstLook, ANewFileWhoseFirstLookFailsIsNeverTakenForAbsent)
{
    struct CASE {
        const char* POINT;    // where the pack was killed, its journal on the disk
        const char* LOOKED;   // the new file whose first look fails
    };
    const CASE cases[] = {{"replace:journal", "layout.dbf.cvdnew"},
                          {"replace:memo-renamed", "layout.dbf.cvdnew"},
                          {"replace:journal", "layout.dbt.cvdnew"}};
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.POINT) + ", the first look at " + c.LOOKED + " fails");
        const QString sub = S("case%1").arg(++n);
        const QString layout = layoutPackedUntil(sub, c.POINT);
        const QString journal = layout + S(".cvdjournal");
        const QByteArray journalBytes = readBytes(journal);
        const QStringList left = leftovers(path(sub));
        ASSERT_TRUE(left.contains(QString::fromUtf8(c.LOOKED))) << left.join(S(" ")).toStdString();
        errors().clear();
        {
            const iofaults::FailingLook failing(c.LOOKED, iofaults::STAT | iofaults::LSTAT, 1,
                                                  iofaults::MODE::ONCE);
            DBSERVER t(layout, true);
            EXPECT_EQ(failing.failed(), 1);
            EXPECT_FALSE(t.USED()) << "opened while a replacement was due";
            EXPECT_TRUE(t.STATUS().contains(journal) && t.STATUS().contains(path(sub + S("/") + S(c.LOOKED))))
                << t.STATUS().toStdString();
        }
        // Nothing was renamed; the refusal was told once.
        EXPECT_EQ(readBytes(journal), journalBytes);
        EXPECT_EQ(leftovers(path(sub)), left);
        EXPECT_EQ(errors().size(), 1);
        // Once the looks answer, the replacement is finished.
        EXPECT_EQ(memoCheckedRecords(layout),
                  (QStringList{S("lay2|right"), S("lay3|right"), S("lay4|right"), S("lay5|right")}));
        EXPECT_TRUE(leftovers(path(sub)).isEmpty()) << leftovers(path(sub)).join(S(" ")).toStdString();
        errors().clear();
    }
}
