// Two workstations on one data folder. A set's save, add, copy, rename and
// delete, and a layout's save, each killed at any point of its writes while
// another workstation saves sets and layouts: after the next opening every
// save the other workstation was told of is there, whole, and the killed
// change is wholly done or not done. Two workstations saving different sets
// at once both succeed, every time.
#include "fixture.h"
#include "support/dbhook.h"

#include "sets/core/setmanager.h"

#include <QDir>
#include <QElapsedTimer>

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace setws {

SETCOLUMNS RoundMarked(SETCOLUMNS cols, const QString& mark)
{
    for (SETCOLUMN& column : cols)
        for (SETBOX& box : column)
            box.TEXT = mark + " " + QString::number(box.TEXT.trimmed().section(' ', -1).toInt());
    return cols;
}

// Runs fn in a child whose writes stop at the hit-th pass of the point: it
// tells the parent through tellFd, holds a while, and dies there.
pid_t DiesAt(const std::string& point, int hit, int tellFd, const std::function<void()>& fn)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        static std::string wanted;
        static int left = 0;
        static int tell = -1;
        wanted = point;
        left = hit;
        tell = tellFd;
        DbSetTestHook([](const char* p) {
            if (wanted != p || --left != 0)
                return;
            (void)!write(tell, "x", 1);
            usleep(200000);
            ::kill(::getpid(), SIGKILL);
        });
        fn();
        _exit(0);
    }
    return pid;
}

// Tries a save for a while: the other workstation's change may hold the
// table in exclusive use (a delete's pack) until it dies.
bool Retried(const std::function<bool()>& save)
{
    QElapsedTimer t;
    t.start();
    while (!save()) {
        if (t.elapsed() > 8000)
            return false;
        usleep(50000);
    }
    return true;
}

// A layout saved as the layout window saves one: a record appended and
// written whole as one change, its slot text in the memo file.
bool SaveNewLayout(const QString& name, const QString& text)
{
    LAYOUTS lsv(std::nullopt, true, false);
    return lsv.USED() && lsv.APPEND()
           && lsv.PUTRECORD({{"FOID", "BI11"}, {"LODE", name}, {"XTRA", "Other"}, {"OB1", "T 1"}, {"OT1", text}});
}

// A layout saved over: its record rewritten under its lock.
bool SaveOverLayout(int recno, const QString& text)
{
    LAYOUTS lsv(std::nullopt, true, false);
    const bool ok = lsv.USED() && lsv.GOTO(recno) && lsv.RLOCK() && lsv.PUTRECORD({{"OT1", text}});
    lsv.UNLOCK();
    return ok;
}

// The other workstation: round after round, a layout saved anew and one
// saved over, a set saved, a set added; each round told once it all held.
int OtherWorkstation(int rounds, int tellFd, const SETCOLUMNS& other)
{
    for (int i = 1; i <= rounds; ++i) {
        const QString w = QString("w%1").arg(i);
        if (!Retried([&] { return SaveNewLayout("Layout " + w, "text " + w); }))
            return 30 + i;
        if (!Retried([&] { return SaveOverLayout(2, "over " + w); }))
            return 40 + i;
        if (!Retried([&] { return SaveSetAsItStands("Other", RoundMarked(other, w)); }))
            return 10 + i;
        if (!Retried([&] { return ADDSET("Added " + w, TEXTONLY); }))
            return 20 + i;
        const char c = char(i);
        if (write(tellFd, &c, 1) != 1)
            return 9;
    }
    return 0;
}

} // namespace setws

using namespace setws;

class SetWorkstations : public SetsTest {
protected:
    QStringList UnitFiles() const
    {
        return QDir(root).entryList({"*.cvdunit", "*.cvdunitref"}, QDir::Files | QDir::Hidden);
    }
    // The layouts' slot texts by name, as the next opening reads them.
    std::map<QString, QString> Layouts()
    {
        std::map<QString, QString> out;
        for (const auto& row : Read("layout.dbf", {"LODE", "OT1", "XTRA"}))
            out[row[0].trimmed()] = row[1] + "|" + row[2].trimmed();
        return out;
    }
};

TEST_F(SetWorkstations, AChangeKilledAtAnyPointKeepsWhatAnotherWorkstationSavedMeanwhile)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers"), SetRecords("Animals"), SetRecords("Other")});
    MakeLayouts({"Animals", "Numbers (default)", "Animals"});
    const SETCOLUMNS numbers = GETSET("Numbers").COLUMNS, animals = GETSET("Animals").COLUMNS,
                     other = GETSET("Other").COLUMNS;
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf"),
                     layt = Bytes("layout.dbt");
    auto found = [](const QString& name) { return GETSET(name).FOUND; };
    struct CASE {
        const char* NAME;
        std::vector<std::pair<std::string, int>> POINTS;
        std::function<void()> RUN;
        std::function<int()> STATE;   // 1 done, 0 not done, -1 half
    };
    const CASE cases[] = {
        {"save",
         {{"unit:journal-written", 1}, {"putrecord:memo-written", 2}, {"putrecord:record-written", 3},
          {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { SaveSetAsItStands("Numbers", RoundMarked(numbers, "saved")); },
         [&] {
             const SETCOLUMNS now = GETSET("Numbers").COLUMNS;
             return now == RoundMarked(numbers, "saved") ? 1 : now == numbers ? 0 : -1;
         }},
        {"add",
         {{"unit:journal-written", 1}, {"append:record-written", 1}, {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { ADDSET("Added", TEXTONLY); },
         [&] {
             const int n = found("Added");
             return n == 5 ? 1 : n == 0 ? 0 : -1;
         }},
        {"copy",
         {{"unit:journal-written", 1}, {"append:record-written", 1}, {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { COPYSET("Copy", RoundMarked(animals, "c")); },
         [&] {
             const int n = found("Copy");
             return n == 5 ? 1 : n == 0 ? 0 : -1;
         }},
        {"rename",
         {{"unit:journal-written", 1}, {"putrecord:record-written", 3}, {"putrecord:record-written", 6},
          {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { RENAMESET("Animals", "Beasts"); },
         [&] {
             const int a = found("Animals"), b = found("Beasts");
             auto l = Layouts();
             const QString x1 = l["Layout 1"].section('|', 1), x3 = l["Layout 3"].section('|', 1);
             if (a == 5 && b == 0 && x1 == "Animals" && x3 == "Animals")
                 return 0;
             if (a == 0 && b == 5 && x1 == "Beasts" && x3 == "Beasts")
                 return 1;
             return -1;
         }},
        {"delete",
         {{"unit:journal-written", 1}, {"unit:data-synced", 1}, {"unit:committed", 1}, {"pack:records-written", 1}},
         [&] { DELETESET("Animals"); },
         [&] {
             const int a = found("Animals");
             return a == 0 ? 1 : a == 5 ? 0 : -1;
         }},
        {"layout save",
         {{"unit:journal-written", 1}, {"putrecord:memo-written", 1}, {"putrecord:record-written", 1},
          {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { SaveNewLayout("Killed", "killed text"); },
         [&] {
             const auto l = Layouts();
             return l.count("Killed") ? (l.at("Killed").startsWith("killed text|") ? 1 : -1) : 0;
         }},
    };
    for (const CASE& c : cases) {
        for (const auto& [point, hit] : c.POINTS) {
            SCOPED_TRACE(std::string(c.NAME) + " killed at " + point + " #" + std::to_string(hit));
            WriteFile(root + "bsets.dbf", dbf);
            WriteFile(root + "bsets.dbt", dbt);
            WriteFile(root + "layout.dbf", lay);
            WriteFile(root + "layout.dbt", layt);
            int stop[2], told[2];
            ASSERT_EQ(pipe(stop), 0);
            ASSERT_EQ(pipe(told), 0);
            const pid_t unitPid = DiesAt(point, hit, stop[1], c.RUN);
            char x = 0;
            ASSERT_EQ(read(stop[0], &x, 1), 1);
            fflush(nullptr);
            const pid_t otherPid = fork();
            if (otherPid == 0) {
                close(told[0]);
                _exit(OtherWorkstation(2, told[1], other));
            }
            close(told[1]);
            int status = 0;
            waitpid(unitPid, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status));
            waitpid(otherPid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
            int rounds = 0;
            while (read(told[0], &x, 1) == 1)
                rounds = x;
            for (int fd : {stop[0], stop[1], told[0]})
                close(fd);
            EXPECT_EQ(rounds, 2);
            // Every round the other workstation was told of is there, whole.
            EXPECT_TRUE(GETSET("Other").COLUMNS == RoundMarked(other, QString("w%1").arg(rounds)));
            const auto layouts = Layouts();
            for (int i = 1; i <= rounds; ++i) {
                EXPECT_EQ(found(QString("Added w%1").arg(i)), 5) << i;
                const QString name = QString("Layout w%1").arg(i);
                EXPECT_TRUE(layouts.count(name) && layouts.at(name) == QString("text w%1|Other").arg(i)) << i;
            }
            EXPECT_TRUE(layouts.at("Layout 2").startsWith(QString("over w%1|").arg(rounds)))
                << layouts.at("Layout 2").toStdString();
            // And the killed change is wholly done or not done.
            const bool committed = point == "unit:committed" || point.rfind("pack:", 0) == 0;
            EXPECT_EQ(c.STATE(), committed ? 1 : 0);
            EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
        }
    }
}

TEST_F(SetWorkstations, TwoWorkstationsSavingDifferentSetsBothSucceedEveryTime)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers"), SetRecords("Animals")});
    const SETCOLUMNS numbers = GETSET("Numbers").COLUMNS, animals = GETSET("Animals").COLUMNS;
    auto saver = [](const QString& name, const SETCOLUMNS& cols) {
        int failed = 0;
        for (int i = 1; i <= 100; ++i)
            failed += SaveSetAsItStands(name, RoundMarked(cols, QString("s%1").arg(i))) ? 0 : 1;
        return failed;
    };
    fflush(nullptr);
    const pid_t one = fork();
    if (one == 0)
        _exit(saver("Numbers", numbers));
    const pid_t two = fork();
    if (two == 0)
        _exit(saver("Animals", animals));
    int status = 0;
    waitpid(one, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of Numbers that failed";
    waitpid(two, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of Animals that failed";
    EXPECT_TRUE(GETSET("Numbers").COLUMNS == RoundMarked(numbers, "s100"));
    EXPECT_TRUE(GETSET("Animals").COLUMNS == RoundMarked(animals, "s100"));
    EXPECT_EQ(GETSET("Numbers (default)").FOUND, 5);
    EXPECT_TRUE(UnitFiles().isEmpty());
}
