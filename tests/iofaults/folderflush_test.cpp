// A data folder on a filesystem that cannot flush folders: every flush of a
// folder answers EINVAL (a share whose filesystem has no flush for folders),
// ENOTSUP or EOPNOTSUPP (FUSE folders). That is no failure of a change: each
// change goes through as on a sound disk, told done and nothing else, and
// leaves the folder as a clean run leaves it, with no journal behind. A
// flush of a folder that fails with EIO is still told.
#include "iofaults/loop.h"

#include "library/core/pictures.h"

#include <QRegularExpression>

namespace iofaultloop {
namespace {

class FolderFlushTest : public IoFaultLoop, public ::testing::WithParamInterface<const char*> {
protected:
    // The changes of the loop, and a set's add and a table's copy.
    std::vector<OPERATION> AllChanges()
    {
        std::vector<OPERATION> ops = Operations();
        OPERATION add{"set add",
                      [] {
                          TOLD t;
                          t.DONE = ADDSET(QStringLiteral("Birds"), TEXTONLY, &t.ANSWER);
                          return t;
                      },
                      [] { return TOLD::done(); }};
        add.STATE = [](QString* seen) {
            const int found = GETSET(QStringLiteral("Birds")).FOUND;
            *seen = QStringLiteral("Birds: %1 columns").arg(found);
            return found == 5 ? 1 : found == 0 ? 0 : -1;
        };
        ops.push_back(add);
        OPERATION copy{"table copy",
                       [this] {
                           TOLD t;
                           ERRORCAPTURE copying;
                           DBSERVER b(folder + QStringLiteral("bsets.dbf"), true, true);
                           t.DONE = b.COPYTO(folder + QStringLiteral("bcopy.dbf"));
                           t.ANSWER = copying.CAUSE();
                           b.CLOSE();
                           return t;
                       },
                       [] { return TOLD::done(); }};
        ops.push_back(copy);
        return ops;
    }
    OPERATION Op()
    {
        for (const OPERATION& op : AllChanges())
            if (std::string(op.NAME) == GetParam())
                return op;
        ADD_FAILURE() << "no operation " << GetParam();
        return {};
    }
    // The flushes of a folder among the calls.
    static int FolderFlushes(const std::vector<iofaults::CALL>& calls)
    {
        int n = 0;
        for (const iofaults::CALL& c : calls)
            if (c.KIND == "flush" && QFileInfo(QString::fromStdString(c.PATH)).isDir())
                ++n;
        return n;
    }
};

std::string FolderFlushCaseName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name;
    for (const char* c = info.param; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

TEST_P(FolderFlushTest, AChangeGoesThroughWhereFoldersCannotBeFlushed)
{
    const OPERATION op = Op();
    ASSERT_TRUE(op.RUN);
    PrepareChange(op);
    Use(QStringLiteral("clean%1").arg(++cases), templateFiles);
    HOW clean;
    clean.BEFORE = op.BEFORE;
    const FAULTED sound = Faulted(op.RUN, 0, MODE::ONCE, clean);
    ASSERT_TRUE(sound.TOLD_.DONE) << sound.TOLD_.text().toStdString();
    if (!op.STATE)
        newSnap = SnapshotOf(folder);
    ASSERT_GT(FolderFlushes(sound.CALLS), 0) << op.NAME << " flushes no folder";
    for (const int error : {EINVAL, ENOTSUP, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(error));
        Use(QStringLiteral("case%1").arg(++cases), templateFiles);
        HOW how;
        how.BEFORE = op.BEFORE;
        how.FOLDERFLUSH = error;
        const FAULTED run = Faulted(op.RUN, 0, MODE::ONCE, how);
        // Done, told nothing else (no box, no warning, nothing logged).
        EXPECT_TRUE(run.TOLD_.DONE) << run.TOLD_.text().toStdString();
        EXPECT_TRUE(run.TOLD_.ANSWER.isEmpty()) << run.TOLD_.text().toStdString();
        EXPECT_TRUE(run.TOLD_.SHOWN.isEmpty()) << run.TOLD_.text().toStdString();
        EXPECT_EQ(FolderFlushes(run.CALLS), FolderFlushes(sound.CALLS));
        QString seen;
        EXPECT_EQ(Judged(op, &seen), 1) << seen.toStdString();
        EXPECT_TRUE(HoldingJournals().isEmpty()) << HoldingJournals().join(' ').toStdString();
        DBCLOSEALL();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderFlushTest,
                         ::testing::Values("set save", "set add", "set rename", "set delete", "layout save",
                                           "layout save under a new name", "layout rename", "layout delete, exclusive",
                                           "caller refill", "table copy", "picture import", "start-up install",
                                           "start-up merge", "backup", "restore", "board queue fill"),
                         FolderFlushCaseName);

} // namespace
} // namespace iofaultloop
