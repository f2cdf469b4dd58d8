// The start's settling of the data folder's group journal tells what keeps
// it from settling as it is: a change under way at another workstation (a
// restore or the start-up merge, holding the journal) is no change cut
// short, and a folder that cannot be read tells its cause. Neither advises
// removing the journal, which a user who follows it would take from a live
// change.
#include "support/datafolder.h"
#include "support/iofaults.h"
#include "platform/sys/sys.h"
#include "shell/core/backup.h"

#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

class RestoreLiveTest : public DataFolderTest {};

TEST_F(RestoreLiveTest, AJournalHeldByALiveChangeOrAFolderThatCannotBeReadIsToldAsItIs)
{
    struct Case {
        const char* name;
        bool live;            // a live change in another process holds the journal
        QString said;         // what the refusal says
    };
    const Case cases[] = {
        {"held by a live change elsewhere", true, QStringLiteral("under way at another workstation")},
        {"a journal that cannot be looked at", false, QStringLiteral("cannot be told")},
    };
    MakeTable(P("layout.dbf"), {F("LODE", 'C', 10)}, {{{"LODE", QStringLiteral("Party")}}});
    TESTSEAMS::SET(ErrorQuitAction()) = [](int) {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tell[2] = {-1, -1}, end[2] = {-1, -1};
        ASSERT_EQ(::pipe(tell), 0);
        ASSERT_EQ(::pipe(end), 0);
        pid_t pid = -1;
        std::optional<iofaults::FailingLookup> fault;
        if (c.live) {
            std::fflush(nullptr);
            pid = ::fork();
            if (pid == 0) {
                ::close(tell[0]);
                ::close(end[1]);
                // The merge's copying of the user's table, staged: its
                // journal is made and locked until the change ends.
                FILEGROUP group;
                group.WHOSE(MergeChangeName());
                const char held = group.STAGECOPY(P("layout.dbf"), P("layout.olf")) ? 'h' : 'x';
                (void)!::write(tell[1], &held, 1);
                char c2 = 0;
                while (::read(end[0], &c2, 1) > 0) {
                }
                ::_exit(0);
            }
            char held = 0;
            ASSERT_EQ(::read(tell[0], &held, 1), 1);
            ASSERT_EQ(held, 'h');
        } else {
            // A journal is there, as a change cut short leaves it; the look
            // at it fails.
            WriteFile(P(FileGroupJournalName()), QByteArray());
            fault.emplace("filegroup.cvdgroup", iofaults::LOOK);
        }
        errors.clear();
        const RestoreSettling settled = SettleRestore();
        fault.reset();
        EXPECT_EQ(settled, RestoreSettling::Refused);
        ASSERT_EQ(errors.size(), 1);
        const QString text = errors.first();
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("remove the journal"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("was cut short, and"))) << text.toStdString();
        if (!c.live) {
            EXPECT_TRUE(text.contains(QStringLiteral("filegroup.cvdgroup"))) << text.toStdString();
        }
        for (int fd : {tell[0], tell[1], end[0], end[1]})
            if (fd >= 0)
                ::close(fd);
        if (pid > 0) {
            int status = -1;
            while (::waitpid(pid, &status, 0) < 0) {
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QFile::remove(P(FileGroupJournalName()));
        QFile::remove(P("layout.olf"));
    }
}

} // namespace
