// A set added or copied while other workstations fill the set list one
// after another, each taking its hold of bsets.dbf before the one before
// lets go, so that some list holds the table at every moment: once the add
// waits, no list that asks after it is let in first, and the add is
// written. Every step waits for the one before through a pipe.
#include "fixture.h"
#include "support/dbhook.h"

#include "sets/core/setmanager.h"

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace setturns {

// A child process and the two pipes the test talks to it through.
struct Child {
    pid_t pid = -1;
    int toChild[2] = {-1, -1};
    int toParent[2] = {-1, -1};

    // Runs fn in the child, its result the exit code; `tell` there sends
    // the parent a character.
    bool Start(const std::function<int(Child&)>& fn)
    {
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
            return false;
        fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            ::close(toChild[1]);
            ::close(toParent[0]);
            _exit(fn(*this));
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        toChild[0] = toParent[1] = -1;
        return pid > 0;
    }
    void tell(char c) { (void)!write(toParent[1], &c, 1); }
    char heard()
    {
        char c = 0;
        return read(toChild[0], &c, 1) == 1 ? c : 0;
    }
    void send(char c) { (void)!write(toChild[1], &c, 1); }
    char answer()
    {
        char c = 0;
        return read(toParent[0], &c, 1) == 1 ? c : 0;
    }
    // Whether the child has ended, without waiting for it.
    bool Ended()
    {
        if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid)
            pid = -1;
        return pid <= 0;
    }
    // Ends the talk and waits for the child: its exit code.
    int Finish()
    {
        for (int* fd : {&toChild[1], &toParent[0]})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
        if (pid > 0)
            while (waitpid(pid, &status, 0) < 0) {
            }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    int status = 0;
    ~Child() { Finish(); }
};

// In a child: tells the parent 'w' the first time the engine waits for a
// lock held elsewhere after `arm` is set.
void TellFirstWait(Child& c, bool* arm)
{
    static Child* child = nullptr;
    static bool* armed = nullptr;
    child = &c;
    armed = arm;
    DbSetTestHook([](const char* p) {
        if (*armed && std::string(p) == "lock:waiting") {
            *armed = false;
            child->tell('w');
        }
    });
}

// A workstation filling the set list, as FillSetList holds bsets.dbf: at
// 'h' it holds off the appends and the writers, answering 'y' once it holds
// them ('w' first when it waits for them, 'n' when it gave up); at 'u' it
// lets go, answering 'u'; at 'q' it ends.
int Lister(Child& c, const QString& table)
{
    DBSERVER t(table, true, true);
    bool arm = false;
    TellFirstWait(c, &arm);
    for (char cmd; (cmd = c.heard()) != 0;) {
        if (cmd == 'h') {
            arm = true;
            const bool held = t.HOLDAPPENDS() && t.HOLDWRITERS();
            arm = false;
            if (!held)
                t.UNLOCK();
            c.tell(held ? 'y' : 'n');
        } else if (cmd == 'u') {
            t.UNLOCK();
            c.tell('u');
        } else {
            break;
        }
    }
    return 0;
}

} // namespace setturns

using namespace setturns;

class SetListTurns : public SetsTest {};

TEST_F(SetListTurns, ASetAddedOrCopiedUnderAStreamOfSetListsIsWritten)
{
    const struct {
        const char* NAME;
        bool (*WRITE)(const SETCOLUMNS& animals);
    } cases[] = {
        {"a new set", [](const SETCOLUMNS&) { return ADDSET("Added", TEXTONLY); }},
        {"a copy", [](const SETCOLUMNS& animals) { return COPYSET("Copied", animals).OK; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        const QString table = root + "bsets.dbf";
        const SETCOLUMNS animals = GETSET("Animals").COLUMNS;
        Child listers[2];
        for (Child& l : listers)
            ASSERT_TRUE(l.Start([&](Child& self) { return Lister(self, table); }));
        listers[0].send('h');
        ASSERT_EQ(listers[0].answer(), 'y');
        Child adder;
        ASSERT_TRUE(adder.Start([&](Child& self) {
            TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
            bool arm = true;
            TellFirstWait(self, &arm);
            return c.WRITE(animals) ? 0 : 1;
        }));
        ASSERT_EQ(adder.answer(), 'w');
        // The lists take turns holding the table while the add waits: each
        // asks before the other lets go. A list that waits for the add ends
        // the stream.
        int holding = 0;
        int letIn = 0;
        Child* waiting = nullptr;
        for (;;) {
            Child& next = listers[1 - holding];
            next.send('h');
            const char a = next.answer();
            ASSERT_TRUE(a == 'w' || a == 'y') << a;
            listers[holding].send('u');
            ASSERT_EQ(listers[holding].answer(), 'u');
            if (a == 'w') {
                waiting = &next;
                break;
            }
            ++letIn;
            holding = 1 - holding;
            if (adder.Ended())
                break;
        }
        EXPECT_EQ(letIn, 0) << "lists were let in before the add that waited";
        EXPECT_EQ(adder.Finish(), 0);
        // The list that waited comes in after the add.
        if (waiting) {
            EXPECT_EQ(waiting->answer(), 'y');
        }
        // (Each child holds the other's pipes too: each is told to end.)
        for (Child& l : listers) {
            l.send('q');
            EXPECT_EQ(l.Finish(), 0);
        }
        const QStringList list = FillSetList();
        EXPECT_EQ(list.size(), 3) << list.join(",").toStdString();
        QFile::remove(table);
        QFile::remove(root + "bsets.dbt");
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// An add or a copy kept out past its wait by set lists alone says that
// bsets.dbf is being read, once: the lists hold off appends while they read;
// that nothing was written is said once too.
TEST_F(SetListTurns, AnAddKeptOutByListsAloneSaysTheSetsAreBeingRead)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    const SETCOLUMNS animals = GETSET("Animals").COLUMNS;
    DBSERVER list(root + "bsets.dbf", true, true);
    ASSERT_TRUE(list.HOLDAPPENDS() && list.HOLDWRITERS()) << list.LASTERROR().toStdString();
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    const QString cause = "bsets.dbf is being read at another workstation, which holds off its appends while it "
                          "reads; it stayed so past the wait, and nothing was written";
    QString told;
    EXPECT_FALSE(ADDSET("Added", TEXTONLY, &told));
    EXPECT_EQ(told.toStdString(),
              ("The new set could not be added to bsets.dbf.\n" + cause + ".").toStdString());
    warnings.clear();
    EXPECT_FALSE(COPYSET("Copied", animals).OK);
    ASSERT_EQ(warnings.size(), 1) << warnings.join("\n").toStdString();
    EXPECT_EQ(warnings[0].count(cause), 1) << warnings[0].toStdString();
    EXPECT_EQ(warnings[0].count(QStringLiteral("nothing was written")), 1) << warnings[0].toStdString();
    TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
    list.UNLOCK();
    list.CLOSE();
    EXPECT_EQ(FillSetList().size(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}
