// Add New and Copy to new set beside another workstation that writes and
// reads sets: their change waits for the table's locks as any writer does,
// and a lock tried and found busy on the way, then had, is no refusal. The
// other workstation is a child process holding bsets.dbf's locks on a
// descriptor of its own; it moves when the add waits (the engine's
// "lock:waiting" point) and answers through a pipe, so no outcome depends
// on how fast anything runs.
#include "fixture.h"
#include "otherworkstation.h"

#include "platform/dbf/dbfcore.h"
#include "platform/dbf/testhook_p.h"
#include "sets/core/setmanager.h"
#include "support/dbhook.h"

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

bool lockByte(int fd, off_t at, bool lock)
{
    struct flock fl = {};
    fl.l_type = lock ? F_WRLCK : F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The other workstation: it holds the writer lock of the table (a save
// under way), and at each poke takes its next step: '1' takes the append
// lock (a set being added there) and lets the writer lock go, '2' lets the
// append lock go. It answers each step with the step, and 'r' once it
// holds the writer lock; a step it could not take answers 'x'.
class LocksElsewhere {
public:
    ~LocksElsewhere()
    {
        int tell[2] = {toParent_[0], toParent_[1]};
        if (toChild_[1] >= 0)
            ::close(toChild_[1]);
        if (toChild_[0] >= 0)
            ::close(toChild_[0]);
        ReapChild(pid_, tell);
    }
    bool Start(const QString& table)
    {
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0)
            return false;
        fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild_[1]);
            ::close(toParent_[0]);
            const int fd = ::open(QFile::encodeName(table).constData(), O_RDWR | O_CLOEXEC);
            auto answer = [this](char c) { (void)!::write(toParent_[1], &c, 1); };
            answer(fd >= 0 && lockByte(fd, cvd::dbfcore::kWriterLockPos, true) ? 'r' : 'x');
            for (char step; ::read(toChild_[0], &step, 1) == 1;) {
                bool ok = false;
                if (step == '1')
                    ok = lockByte(fd, cvd::dbfcore::kLockBase, true)
                         && lockByte(fd, cvd::dbfcore::kWriterLockPos, false);
                else if (step == '2')
                    ok = lockByte(fd, cvd::dbfcore::kLockBase, false);
                answer(ok ? step : 'x');
            }
            ::_exit(0);
        }
        ::close(toChild_[0]);
        ::close(toParent_[1]);
        toChild_[0] = toParent_[1] = -1;
        return pid_ > 0 && Heard() == 'r';
    }
    // Pokes the next step and waits for its answer (bounded: a child that
    // died answers nothing, and the read ends).
    char Step(char step)
    {
        if (::write(toChild_[1], &step, 1) != 1)
            return 'x';
        return Heard();
    }

private:
    char Heard()
    {
        char c = 'x';
        return ::read(toParent_[0], &c, 1) == 1 ? c : 'x';
    }
    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
};

} // namespace

class AddBesideBusy : public SetsTest {};

// The add's change takes the append lock, finds the writer lock held
// elsewhere, lets go and waits; meanwhile the other workstation takes the
// append lock and lets the writer lock go; the add has the writer lock,
// tries the append lock once (busy), lets go and waits; the append lock let
// go, it has both. The set is added (copied), and nothing tells a refusal.
TEST_F(AddBesideBusy, AnAddOrACopyWhoseLocksWereBusyOnTheWayIsMade)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const SETCOLUMNS numbers = GETSET("Numbers").COLUMNS;
    struct CASE {
        const char* what;
        std::function<QString()> run;   // "" when made, else what was told
        const char* made;
    };
    const CASE cases[] = {
        {"Add New",
         [] {
             QString told;
             return ADDSET("Added", TEXTONLY, &told) ? QString() : "not added: " + told;
         },
         "Added"},
        {"Copy to new set",
         [&] {
             const COPYRESULT r = COPYSET("Copied", Marked(numbers, "copied "));
             return r.OK ? QString() : "not copied: " + warnings.join("\n");
         },
         "Copied"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        LocksElsewhere other;
        ASSERT_TRUE(other.Start(root + "bsets.dbf"));
        int stage = 0;
        DbSetTestHook([&](const char* p) {
            if (std::string(p) != "lock:waiting" || stage >= 2)
                return;
            ++stage;
            EXPECT_EQ(other.Step(char('0' + stage)), char('0' + stage));
        });
        const QString told = c.run();
        DbSetTestHook(nullptr);
        EXPECT_EQ(told.toStdString(), "");
        EXPECT_EQ(stage, 2);   // both waits were met
        EXPECT_EQ(GETSET(c.made).FOUND, 5);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
}
