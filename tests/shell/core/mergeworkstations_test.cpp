// The start-up merge beside another workstation: the merge holds the user's
// table from its read to its move, so that a write made elsewhere meanwhile
// is merged or waits and lands after it; two starts at once make one merge;
// and every refusal names its cause. The other workstation is a child
// process, poked through pipes at the named points of the merge (no clock).
#include "support/datafolder.h"
#include "support/dbhook.h"
#include "support/seams.h"
#include "platform/sys/sys.h"
#include "shell/core/merge.h"

#include <functional>
#include <initializer_list>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

DBSTRUCTURE MergedLayoutStructure(bool withExtra = false)
{
    DBSTRUCTURE s{F("LODE", 'C', 40), F("FOID", 'C', 4), F("XTRA", 'C', 25), F("OT1", 'M', 10)};
    if (withExtra)
        s.append(F("NEWFLD", 'C', 6));
    return s;
}
DBSTRUCTURE MergedSetStructure() { return {F("SETN", 'C', 25), F("SETC", 'C', 1), F("ITEMS", 'M', 10)}; }

Record WsLayout(const char* lode, const char* memo)
{
    return {{"LODE", QString::fromLatin1(lode)}, {"FOID", QStringLiteral("BI10")}, {"OT1", QString::fromLatin1(memo)}};
}
Record WsSet(const char* setn, const char* memo)
{
    return {{"SETN", QString::fromLatin1(setn)}, {"SETC", QStringLiteral("B")}, {"ITEMS", QString::fromLatin1(memo)}};
}

// A child process, the other workstation: it waits for a poke, runs `work`
// (which may tell the parent one letter at a time through tell()), and ends
// with the exit code work gives.
class Workstation {
public:
    explicit Workstation(const std::function<int(Workstation&)>& work)
    {
        if (::pipe(toChild_) != 0 || ::pipe(toParent_) != 0)
            return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild_[1]);
            ::close(toParent_[0]);
            char c = 0;
            if (::read(toChild_[0], &c, 1) != 1)
                ::_exit(3);
            ::_exit(work(*this));
        }
        ::close(toChild_[0]);
        ::close(toParent_[1]);
        toChild_[0] = toParent_[1] = -1;
    }
    ~Workstation() { (void)End(); }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    bool started() const { return pid_ > 0; }
    // In the child: one letter to the parent.
    void tell(char c) { (void)!::write(toParent_[1], &c, 1); }
    // In the parent: pokes the child to start, then the first letter it
    // tells ('\0' when it ended without telling one).
    char Poke()
    {
        const char go = 'g';
        if (::write(toChild_[1], &go, 1) != 1)
            return '\0';
        char c = 0;
        return ::read(toParent_[0], &c, 1) == 1 ? c : '\0';
    }
    // In the child: waits until the parent ends it (End).
    void waitForEnd()
    {
        char c = 0;
        while (::read(toChild_[0], &c, 1) > 0) {
        }
    }
    // In the parent: lets the child end (its pokes end) and waits for it;
    // its exit code (-1 when it did not exit).
    int End()
    {
        auto close = [](std::initializer_list<int*> fds) {
            for (int* fd : fds)
                if (*fd >= 0) {
                    ::close(*fd);
                    *fd = -1;
                }
        };
        // What it still tells lands in the pipe, read or not.
        close({&toChild_[0], &toChild_[1]});
        int status = -1;
        if (pid_ > 0)
            while (::waitpid(pid_, &status, 0) < 0) {
            }
        pid_ = -1;
        close({&toParent_[0], &toParent_[1]});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_[2] = {-1, -1};
    int toParent_[2] = {-1, -1};
};

class MergeWorkstations : public DataFolderTest {
protected:
    void Layouts()
    {
        MakeTable(P("layout.dbf"), MergedLayoutStructure(), {WsLayout("Party", "user party"), WsLayout("Mine", "mine")});
        MakeTable(P("_layout.dbf"), MergedLayoutStructure(true), {WsLayout("Party", "delivered party"), WsLayout("Alpha", "alpha")});
    }
    void Sets()
    {
        MakeTable(P("bsets.dbf"), MergedSetStructure(), {WsSet("Numbers", "user B"), WsSet("Mine", "mine")});
        MakeTable(P("_bsets.dbf"), MergedSetStructure(), {WsSet("Numbers", "new B"), WsSet("Animals", "zoo")});
    }
    // Runs the merge; at the first time it passes `point` (its read made,
    // its move still to come) the other workstation is poked, and the merge
    // goes on once that one has told what it came to.
    StartupMergeResult MergePokingAt(const char* point, Workstation& other, char* told)
    {
        bool poked = false;
        DbSetTestHook([&](const char* p) {
            if (!poked && std::string(p) == point) {
                poked = true;
                *told = other.Poke();
            }
        });
        const StartupMergeResult result = RunStartupMerge([] { return SetFilesAnswer::Yes; });
        DbSetTestHook(nullptr);
        EXPECT_TRUE(poked);
        return result;
    }
};

// A layout saved and a set added at another workstation while the merge has
// read the user's table and not yet moved the merged one into its place: the
// write waits for the merge (its opening refused for sharing, tried again,
// as the program's writers try it) and lands in the merged table after it,
// never written into the table the merge then replaces.
TEST_F(MergeWorkstations, AWriteElsewhereDuringTheMergeWaitsAndLandsInTheMergedTable)
{
    struct Case {
        const char* table;
        std::function<void()> make;
        DBSERVER::FIELDVALUES record;
        QStringList fields;
        std::vector<QString> written;
        size_t mergedRows;   // the merged records, the one written elsewhere not counted
    };
    const Case cases[] = {
        {"layout.dbf", [this] { Layouts(); },
         {{"LODE", "Saved elsewhere"}, {"FOID", "BI20"}, {"OT1", "written elsewhere"}}, {"LODE", "OT1"},
         {"Saved elsewhere", "written elsewhere"}, 3},
        {"bsets.dbf", [this] { Sets(); }, {{"SETN", "Added elsewhere"}, {"SETC", "1"}, {"ITEMS", "new items"}},
         {"SETN", "ITEMS"}, {"Added elsewhere", "new items"}, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        FreshFolder(QStringLiteral("case%1").arg(n++));
        c.make();
        const QString table = P(QString::fromLatin1(c.table));
        Workstation other([&](Workstation& self) {
            bool toldWaiting = false;
            for (;;) {
                NETERR(false);
                DBSERVER t(table, true);
                if (t.USED()) {
                    const bool written = t.APPEND() && t.PUTRECORD(c.record) && t.COMMIT();
                    self.tell('d');
                    return written ? 0 : 1;
                }
                if (!t.SHARINGREFUSED())
                    return 2;
                if (!toldWaiting)
                    self.tell('w');
                toldWaiting = true;
                ::usleep(1000);
            }
        });
        ASSERT_TRUE(other.started());
        char told = 0;
        const StartupMergeResult result = MergePokingAt("group:staged", other, &told);
        EXPECT_EQ(told, 'w') << "the write elsewhere was not kept waiting while the merge held the table";
        EXPECT_EQ(other.End(), 0);
        EXPECT_TRUE(result.done()) << result.failures.join(QLatin1Char('\n')).toStdString();
        const auto rows = ReadTable(table, c.fields);
        EXPECT_EQ(rows.size(), c.mergedRows + 1);
        EXPECT_NE(std::find(rows.begin(), rows.end(), c.written), rows.end()) << "the write elsewhere was lost";
        EXPECT_FALSE(Has(QStringLiteral("_") + QString::fromLatin1(c.table)));
    }
}

// Two workstations starting at once on one data folder make one merge: the
// second waits for the first's hold of the user's table, then finds the
// delivery merged and does nothing, telling nothing. The user's copies
// (.olf/.olt) hold the user's own records, not the merged ones a second
// merge would have copied, and no work file is left.
TEST_F(MergeWorkstations, TwoStartsAtOnceMakeOneMergeAndTheSecondFindsItMade)
{
    Layouts();
    Sets();
    const QStringList layoutFields{"LODE", "OT1"}, setFields{"SETN", "ITEMS"};
    const auto userLayouts = ReadTable(P("layout.dbf"), layoutFields);
    const auto userSets = ReadTable(P("bsets.dbf"), setFields);
    Workstation other([this](Workstation& self) {
        // Its wait for the first start's hold, told in the status bar, is
        // told to the parent.
        TESTSEAMS::SET(BusyWaitUi()) = [&self](const QString& text) {
            if (!text.isEmpty())
                self.tell('w');
        };
        errors.clear();
        const StartupMergeResult result = RunStartupMerge([] { return SetFilesAnswer::Yes; });
        for (const QString& e : errors)
            std::fprintf(stderr, "second start told: %s\n", e.toUtf8().constData());
        self.tell('d');
        return result.done() && errors.isEmpty() ? 0 : 1;
    });
    ASSERT_TRUE(other.started());
    char told = 0;
    const StartupMergeResult result = MergePokingAt("group:staged", other, &told);
    EXPECT_EQ(told, 'w') << "the second start did not wait for the first's merge";
    EXPECT_EQ(other.End(), 0) << "the second start told a failure (its text is above)";
    EXPECT_TRUE(result.done()) << result.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(ReadTable(P("layout.dbf"), layoutFields),
              (std::vector<std::vector<QString>>{{"Alpha", "alpha"}, {"Mine", "mine"}, {"Party", "user party"}}));
    EXPECT_EQ(ReadTable(P("bsets.dbf"), setFields),
              (std::vector<std::vector<QString>>{{"Animals", "zoo"}, {"Mine", "mine"}, {"Numbers", "user B"}}));
    EXPECT_EQ(ReadTable(P("layout.olf"), {"LODE"}).size(), userLayouts.size());
    EXPECT_EQ(ReadTable(P("bsets.olf"), {"SETN"}).size(), userSets.size());
    for (const char* gone : {"_layout.dbf", "_layout.dbt", "_bsets.dbf", "_bsets.dbt", "nulayout.dbf", "nubsets.dbf",
                             "nulayout.ntx", "nubsets.ntx", "filegroup.cvdgroup"})
        EXPECT_FALSE(Has(QString::fromLatin1(gone))) << gone;
}

// A table of the merge held open at another workstation past the wait keeps
// the merge off, and the refusal names the table and why (never "…: . …"):
// the user's table in use there (the merge's hold of it waits, then gives
// up), or the delivered one (its opening refused for sharing).
TEST_F(MergeWorkstations, ARefusalNamesItsCause)
{
    struct Case {
        const char* held;
        QString said;
    };
    const Case cases[] = {
        {"layout.dbf", QStringLiteral("stayed in use at another workstation")},
        {"_layout.dbf", QStringLiteral("_layout.dbf")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        FreshFolder(QStringLiteral("case%1").arg(n++));
        Layouts();
        const QByteArray user = FileBytes(P("layout.dbf"));
        const QString held = P(QString::fromLatin1(c.held));
        Workstation other([&](Workstation& self) {
            DBSERVER t(held, true, true);
            self.tell(t.USED() ? 'h' : 'x');
            // Held until the parent ends it.
            self.waitForEnd();
            return 0;
        });
        ASSERT_TRUE(other.started());
        ASSERT_EQ(other.Poke(), 'h');
        // The hold's wait is cut short: the holder never lets go.
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 100;
        errors.clear();
        const StartupMergeResult result = RunStartupMerge([] { return SetFilesAnswer::Yes; });
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        ASSERT_EQ(result.failures.size(), 1) << result.failures.join(QLatin1Char('\n')).toStdString();
        const QString text = result.failures.first();
        EXPECT_TRUE(text.contains(c.said)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(": . "))) << text.toStdString();
        EXPECT_EQ(FileBytes(P("layout.dbf")), user);
        EXPECT_TRUE(Has("_layout.dbf"));
        EXPECT_FALSE(Has("nulayout.dbf"));
        EXPECT_FALSE(Has("layout.olf"));
        EXPECT_EQ(other.End(), 0);
    }
}

} // namespace
