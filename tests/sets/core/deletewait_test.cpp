// A delete of a set holds bsets.dbf for its exclusive use from its opening to
// the end of its pack. Every writer and reader of sets that comes meanwhile
// waits for it as it waits for a lock (the usual wait, told in the status
// bar): a hold shorter than the wait is waited out and the change is made;
// one longer than the wait ends the writer's wait with a message that says
// another workstation is deleting a set, and nothing is written.
#include "fixture.h"
#include "otherworkstation.h"
#include "support/iofaults.h"

#include "sets/core/setmanager.h"

#include <QElapsedTimer>

#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kWaitText = QStringLiteral("Waiting for bsets.dbf, locked by another workstation …");

} // namespace

class DeleteWait : public SetsTest {};

TEST_F(DeleteWait, WritersAndReadersWaitForADeleteAndTellWhenItOutlastsTheWait)
{
    struct OUTCOME {
        bool DONE = false;
        QString TOLD;   // what the user is told when it is not done
    };
    struct CASE {
        const char* NAME;
        std::function<OUTCOME()> RUN;
        std::function<bool()> DONEWHOLE;   // the change (or the read) is there, whole
        QString TOLD;                      // past the wait
        bool WARNS;                        // told in a warning box of its own (else by its window)
    };
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers"), SetRecords("Animals")});
    MakeLayouts({"Animals", "Numbers"});
    const LOADEDSET numbersRead = GETSET("Numbers");
    const SETCOLUMNS numbers = numbersRead.COLUMNS;
    const SETCOLUMNS saved = Marked(numbers, "saved ");
    auto lastWarning = [this] { return warnings.isEmpty() ? QString() : warnings.last(); };
    LOADEDSET read;
    QStringList listed;
    const CASE cases[] = {
        {"save",
         [&] { return OUTCOME{bool(SAVESET(numbersRead.SETN, numbersRead.RECORDS, saved, numbersRead.COLUMNS)), lastWarning()}; },
         [&] { return GETSET("Numbers").COLUMNS == saved; },
         "Set not saved|Another workstation is deleting a set from bsets.dbf: the table stayed in its exclusive use "
         "past the wait, so nothing was written. Save again once the delete is done.",
         true},
        {"add",
         [&] {
             QString told;
             const bool done = ADDSET("Added", TEXTONLY, &told);
             return OUTCOME{done, told};
         },
         [&] { return GETSET("Added").FOUND == 5; },
         "Another workstation is deleting a set from bsets.dbf: the table stayed in its exclusive use past the wait, "
         "so no set was added and nothing was written. Add it again once the delete is done.",
         false},
        {"copy",
         [&] { return OUTCOME{COPYSET("Copy", saved).OK, lastWarning()}; },
         [&] { return GETSET("Copy").COLUMNS == saved; },
         "Set not copied|Another workstation is deleting a set from bsets.dbf: the table stayed in its exclusive use "
         "past the wait, so the new set was not copied and nothing was written. Copy again once the delete is done.",
         true},
        {"rename",
         [&] {
             QString what;
             const RENAMERESULT r = RENAMESET("Animals", "Beasts", &what);
             const SETMESSAGE m = RenameFailureMessage(r, what);
             return OUTCOME{r == RENAMERESULT::RENAMED, m.TITLE + "|" + m.TEXT};
         },
         [&] {
             const auto layouts = Read("layout.dbf", {"XTRA"});
             return GETSET("Beasts").FOUND == 5 && GETSET("Animals").FOUND == 0
                    && layouts[0][0].trimmed() == "Beasts";
         },
         "Set not renamed|Another workstation is deleting a set from bsets.dbf: the table stayed in its exclusive use "
         "past the wait, so the set keeps its name. Rename it again once the delete is done.",
         false},
        {"read of a set",
         [&] {
             read = GETSET("Numbers");
             return OUTCOME{read.STATE != SETREADSTATE::BUSY, SetBusyTitle(read.HOLD) + "|" + SetBusyText("Numbers", read.HOLD)};
         },
         [&] { return read.FOUND == 5 && read.COLUMNS == numbers; },
         "Set in use at another workstation|Another workstation is deleting a set from bsets.dbf: the table stayed "
         "in its exclusive use past the wait, so nothing of the set \"Numbers\" was read. Try again once the delete "
         "is done.",
         false},
        {"list of sets",
         [&] {
             QString fault;
             listed = FillSetList(&fault);
             const SETMESSAGE m = SetsTableFaultMessage(fault);
             return OUTCOME{fault.isEmpty(), m.TITLE + "|" + m.TEXT};
         },
         [&] { return listed.size() == 3; },
         "Select bingo set|bsets.dbf: another workstation is deleting a set (the table stayed in its exclusive use "
         "past the wait), so no set is listed; open the list again once the delete is done.",
         false},
    };
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf");
    for (const CASE& c : cases) {
        for (const bool outlasts : {false, true}) {
            SCOPED_TRACE(std::string(c.NAME) + (outlasts ? ": the delete outlasts the wait" : ": within the wait"));
            WriteFile(root + "bsets.dbf", dbf);
            WriteFile(root + "bsets.dbt", dbt);
            WriteFile(root + "layout.dbf", lay);
            warnings.clear();
            errors.clear();
            HeldElsewhere other;
            ASSERT_TRUE(StartDeleting(other, root + "bsets.dbf"));
            // Within the wait, the delete ends a moment after the wait is told;
            // past it, it never ends while the writer waits (the 10 s are bounded).
            DeleteWaitWatch wait(other, outlasts);
            const OUTCOME out = c.RUN();
            wait.end();
            EXPECT_TRUE(other.Finish());
            // The wait is told in the status bar, and its end too.
            EXPECT_EQ(wait.told, QStringList({kWaitText, QString()})) << wait.told.join(" / ").toStdString();
            if (outlasts) {
                EXPECT_FALSE(out.DONE);
                EXPECT_EQ(out.TOLD.toStdString(), c.TOLD.toStdString());
                EXPECT_EQ(Bytes("bsets.dbf"), dbf);
                EXPECT_EQ(Bytes("bsets.dbt"), dbt);
                EXPECT_EQ(Bytes("layout.dbf"), lay);
            } else {
                EXPECT_TRUE(out.DONE) << out.TOLD.toStdString();
                EXPECT_TRUE(c.DONEWHOLE());
            }
            EXPECT_EQ(warnings.size(), !out.DONE && c.WARNS ? 1 : 0) << warnings.join(" | ").toStdString();
            EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
        }
    }
}

// Another workstation deletes sets one after another while this one saves a
// set and adds sets: every save and every add waits for the delete under
// way and is written, and every delete is done.
TEST_F(DeleteWait, SavesAndAddsDuringALoopOfDeletesAreAllWritten)
{
    constexpr int kDoomed = 20;
    std::vector<std::vector<Fields>> sets{SetRecords("Numbers (default)"), SetRecords("Numbers")};
    for (int k = 1; k <= kDoomed; ++k)
        sets.push_back(SetRecords(QString("Doomed %1").arg(k)));
    MakeSets(sets);
    const LOADEDSET numbersRead = GETSET("Numbers");
    const SETCOLUMNS numbers = numbersRead.COLUMNS;
    // The set as the set editor holds it: its records and what they hold.
    QList<int> records = numbersRead.RECORDS;
    SETCOLUMNS asRead = numbers;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // A delete is refused while this workstation has the table open: it
        // is tried again, as the user would, for a while.
        int undone = 0;
        for (int k = 1; k <= kDoomed; ++k) {
            QElapsedTimer tried;
            tried.start();
            while (DELETESET(QString("Doomed %1").arg(k)) != 5 && tried.elapsed() < 10000)
                usleep(1000);
            undone += tried.elapsed() >= 10000 ? 1 : 0;
        }
        _exit(undone);
    }
    QStringList failed;
    int round = 0;
    int status = 0;
    QElapsedTimer running;
    running.start();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        ASSERT_LT(running.elapsed(), 120000) << "the deletes never ended";
        ++round;
        const SETCOLUMNS marked = Marked(numbers, QString("r%1 ").arg(round));
        if (const SETSAVE saved = SAVESET(numbersRead.SETN, records, marked, asRead); !saved) {
            failed << QString("save %1: %2").arg(round).arg(warnings.value(warnings.size() - 1));
        } else {
            asRead = marked;
            records = saved.RECORDS;
        }
        QString told;
        if (!ADDSET(QString("Added %1").arg(round), TEXTONLY, &told))
            failed << QString("add %1: %2").arg(round).arg(told);
        usleep(500);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "deletes not done: " << WEXITSTATUS(status);
    EXPECT_TRUE(failed.isEmpty()) << failed.size() << " of " << 2 * round << " failed: "
                                  << failed.join(" | ").toStdString();
    EXPECT_TRUE(GETSET("Numbers").COLUMNS == Marked(numbers, QString("r%1 ").arg(round)));
    for (int r = 1; r <= round; ++r)
        EXPECT_EQ(GETSET(QString("Added %1").arg(r)).FOUND, 5) << r;
    for (int k = 1; k <= kDoomed; ++k)
        EXPECT_EQ(GETSET(QString("Doomed %1").arg(k)).FOUND, 0) << k;
    EXPECT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
}
