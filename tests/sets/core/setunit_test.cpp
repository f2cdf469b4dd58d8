// A set's save, add, copy, rename and delete are each one unit on disk: a
// writer killed (SIGKILL) at any point of its writes leaves the set wholly as
// it was or wholly changed, across bsets.dbf, bsets.dbt and layout.dbf; and a
// reader waits for a save, an add or a copy in progress and reads the set
// whole, or finds no new set.
#include "fixture.h"
#include "support/dbhook.h"

#include "platform/dbf/journal.h"
#include "sets/core/setmanager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs fn in a child whose writes stop at the hit-th pass of the point: it
// tells the parent through tellFd, waits a while and then goes on, or dies
// (SIGKILL) when `dies`.
pid_t StoppedAt(const std::string& point, int hit, bool dies, int tellFd, const std::function<void()>& fn)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        static std::string wanted;
        static int left = 0;
        static bool die = false;
        static int tell = -1;
        wanted = point;
        left = hit;
        die = dies;
        tell = tellFd;
        DbSetTestHook([](const char* p) {
            if (wanted != p || --left != 0)
                return;
            (void)!write(tell, "x", 1);
            usleep(150000);
            if (die)
                ::kill(::getpid(), SIGKILL);
        });
        fn();
        _exit(0);
    }
    return pid;
}

// The layout window's read of its set (BINGO::readSet): the set held, then
// each column looked up as stored. The number of columns found.
int ColumnsTheLayoutWindowFinds(const QString& name)
{
    BSETS bsets(std::nullopt, true, true);
    if (!bsets.USED())
        return -1;
    if (!HoldSetForReading(bsets, name, NameCase::Significant))
        return -1;
    int found = 0;
    for (int c = 1; c <= 5; ++c) {
        bsets.GOTOP();
        found += LocateSetColumn(bsets, name, QString::number(c), NameCase::Significant) ? 1 : 0;
    }
    bsets.CLOSE();
    return found;
}

SETCOLUMNS Changed(SETCOLUMNS cols, const QString& mark)
{
    for (SETCOLUMN& column : cols)
        for (SETBOX& box : column)
            box.TEXT = mark + box.TEXT.trimmed();
    return cols;
}

} // namespace

class SetUnit : public SetsTest {
protected:
    QStringList UnitFiles() const
    {
        return QDir(root).entryList({"*.cvdunit", "*.cvdunitref"}, QDir::Files | QDir::Hidden);
    }
};

TEST_F(SetUnit, ASaveKilledAtAnyPointLeavesTheSetWhollyOldOrWhollyNew)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const SETCOLUMNS old = GETSET("Numbers").COLUMNS;
    const SETCOLUMNS changed = Changed(old, "new ");
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    std::vector<std::pair<std::string, int>> points = {{"unit:journal-written", 1}};
    for (int hit = 1; hit <= 5; ++hit) {
        points.push_back({"putrecord:memo-written", hit});
        points.push_back({"putrecord:record-written", hit});
    }
    points.push_back({"unit:data-synced", 1});
    points.push_back({"unit:committed", 1});
    for (const auto& [point, hit] : points) {
        SCOPED_TRACE(point + " #" + std::to_string(hit));
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        EXPECT_TRUE(KilledAt(point, hit, [&] { SaveSetAsItStands("Numbers", changed); }));
        const LOADEDSET now = GETSET("Numbers");
        EXPECT_EQ(now.FOUND, 5);
        EXPECT_TRUE(now.COLUMNS == (point == "unit:committed" ? changed : old));
        EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(";").toStdString();
}

TEST_F(SetUnit, AddCopyRenameAndDeleteKilledAtAnyPointAreWhollyDoneOrNotDone)
{
    struct CASE {
        const char* NAME;
        std::vector<std::pair<std::string, int>> POINTS;
        std::function<void()> RUN;
        // 1 when done, 0 when not done, -1 for anything else
        std::function<int()> STATE;
    };
    const SETCOLUMNS animals = [&] {
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        return GETSET("Animals").COLUMNS;
    }();
    MakeLayouts({"Animals", "Numbers (default)", "animals"});
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf");
    auto found = [](const QString& name) { return GETSET(name).FOUND; };
    const bool python = HavePythonDbf();
    auto xtras = [&]() {
        QStringList out;
        for (const auto& row : Read("layout.dbf", {"XTRA"}))
            out << row[0].trimmed();
        return out.join(",");
    };
    const CASE cases[] = {
        {"add",
         {{"unit:journal-written", 1}, {"append:record-written", 1}, {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { ADDSET("Added", TEXTANDIMAGES); },
         [&] {
             const LOADEDSET added = GETSET("Added");
             if (found("Animals") != 5 || GETSET("Animals").COLUMNS != animals)
                 return -1;
             if (added.FOUND == 0)
                 return 0;
             return added.FOUND == 5 && added.COLUMNS[2][1].IMAGESPEC.trimmed() == UpperImageSpec().trimmed() ? 1 : -1;
         }},
        {"copy",
         {{"unit:journal-written", 1}, {"append:record-written", 1}, {"unit:data-synced", 1}, {"unit:committed", 1}},
         [&] { COPYSET("Copy", Changed(animals, "c ")); },
         [&] {
             const int copy = found("Copy");
             return found("Animals") != 5 ? -1 : copy == 5 ? 1 : copy == 0 ? 0 : -1;
         }},
        {"rename",
         {{"unit:journal-written", 1},
          {"putrecord:record-written", 1},
          {"putrecord:record-written", 3},
          {"putrecord:record-written", 5},
          {"putrecord:record-written", 6},
          {"putrecord:record-written", 7},
          {"unit:data-synced", 1},
          {"unit:committed", 1}},
         [&] { RENAMESET("Animals", "Beasts"); },
         [&] {
             const int a = found("Animals"), b = found("Beasts");
             const QString x = xtras();
             if (a == 5 && b == 0 && x == "Animals,Numbers (default),animals")
                 return 0;
             if (a == 0 && b == 5 && x == "Beasts,Numbers (default),Beasts")
                 return 1;
             return -1;
         }},
        {"delete",
         {{"unit:journal-written", 1}, {"unit:data-synced", 1}, {"unit:committed", 1}, {"pack:records-written", 1},
          {"replace:journal", 1}},
         [&] { DELETESET("Animals"); },
         [&] {
             const int a = found("Animals");
             return found("Numbers (default)") != 5 ? -1 : a == 5 ? 0 : a == 0 ? 1 : -1;
         }},
    };
    for (const CASE& c : cases) {
        for (const auto& [point, hit] : c.POINTS) {
            SCOPED_TRACE(std::string(c.NAME) + " at " + point + " #" + std::to_string(hit));
            WriteFile(root + "bsets.dbf", dbf);
            WriteFile(root + "bsets.dbt", dbt);
            WriteFile(root + "layout.dbf", lay);
            EXPECT_TRUE(KilledAt(point, hit, c.RUN));
            const int state = c.STATE();
            EXPECT_NE(state, -1) << xtras().toStdString();
            const bool committed = point == "unit:committed" || point.rfind("pack:", 0) == 0 || point.rfind("replace:", 0) == 0;
            EXPECT_EQ(state, committed ? 1 : 0);
            // Not done, the table has its old bytes (the memo file may keep texts no record names).
            if (!committed) {
                EXPECT_TRUE(Bytes("bsets.dbf") == dbf);
            }
            // python3-dbf reads the records the engine reads, memo texts included.
            if (c.NAME == std::string("add") || c.NAME == std::string("copy"))
                if (python) {
                    QStringList ours;
                    for (const auto& row : Read("bsets.dbf", {"SETN", "SETC", "TTH", "TT1"}))
                        ours << QStringList{row[0].trimmed(), row[1], row[2], row[3]}.join("|");
                    EXPECT_EQ(Python(R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1] + 'bsets.dbf'); t.open(dbf.READ_ONLY)
for r in t:
    print('|'.join([r.setn.strip(), r.setc, r.tth, r.tt1]))
)PY"),
                              ours.join("\n") + "\n");
                }
            EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
        }
        // Not killed, it is done.
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        WriteFile(root + "layout.dbf", lay);
        c.RUN();
        EXPECT_EQ(c.STATE(), 1) << c.NAME;
    }
}

// A rename (a unit of bsets.dbf and layout.dbf) killed once it has written
// the pointer beside layout.dbf and made its journal beside bsets.dbf, but
// before writing the journal: nothing of the rename is on the disk, and the
// empty journal and its pointer are nothing. The next opening of the
// layouts removes both, whichever table is opened first, and a rename and a
// save after it are done and leave nothing behind.
TEST_F(SetUnit, ARenameKilledBeforeItsJournalIsWrittenLeavesNothingAfterTheNextOpening)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    MakeLayouts({"Animals", "Numbers (default)"});
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf");
    auto xtras = [&]() {
        QStringList out;
        for (const auto& row : Read("layout.dbf", {"XTRA"}))
            out << row[0].trimmed();
        return out.join(",");
    };
    for (const bool layoutsFirst : {true, false}) {
        SCOPED_TRACE(layoutsFirst ? "the layouts opened first" : "the sets opened first");
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        WriteFile(root + "layout.dbf", lay);
        ASSERT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
        EXPECT_TRUE(KilledAt("unit:journal-made", 1, [] { RENAMESET("Animals", "Beasts"); }));
        // What the kill left: the pointer written, the journal empty.
        ASSERT_EQ(UnitFiles(), QStringList({"bsets.dbf.cvdunit", "layout.dbf.cvdunitref"}));
        EXPECT_EQ(QFileInfo(root + "bsets.dbf.cvdunit").size(), 0);
        EXPECT_GT(QFileInfo(root + "layout.dbf.cvdunitref").size(), 0);
        EXPECT_EQ(Bytes("bsets.dbf"), dbf);
        EXPECT_EQ(Bytes("layout.dbf"), lay);
        if (layoutsFirst) {
            EXPECT_EQ(xtras(), "Animals,Numbers (default)");
        }
        EXPECT_EQ(GETSET("Animals").FOUND, 5);
        EXPECT_EQ(GETSET("Beasts").FOUND, 0);
        EXPECT_EQ(xtras(), "Animals,Numbers (default)");
        EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
        // A rename and a save go through, and leave nothing behind.
        EXPECT_EQ(RENAMESET("Animals", "Beasts"), RENAMERESULT::RENAMED);
        EXPECT_EQ(GETSET("Beasts").FOUND, 5);
        EXPECT_EQ(xtras(), "Beasts,Numbers (default)");
        const SETCOLUMNS saved = Changed(GETSET("Beasts").COLUMNS, "saved ");
        EXPECT_TRUE(SaveSetAsItStands("Beasts", saved));
        EXPECT_TRUE(GETSET("Beasts").COLUMNS == saved);
        EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(";").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(";").toStdString();
}

TEST_F(SetUnit, AReaderWaitsForASaveInProgressAndReadsTheSetWhole)
{
    MakeSets({SetRecords("Numbers")});
    const SETCOLUMNS changed = Changed(GETSET("Numbers").COLUMNS, "new ");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The save stops after its second column for a while, its records locked.
        static int tellFd = -1;
        static int count = 0;
        tellFd = pipeFds[1];
        DbSetTestHook([](const char* p) {
            if (std::string(p) == "putrecord:record-written" && ++count == 2) {
                (void)!write(tellFd, "x", 1);
                usleep(800000);
            }
        });
        _exit(SaveSetAsItStands("Numbers", changed) ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    // The save is half-way: the read waits for it and sees all five new.
    const LOADEDSET read = GETSET("Numbers");
    int status = 0;
    waitpid(pid, &status, 0);
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read.FOUND, 5);
    EXPECT_TRUE(read.COLUMNS == changed);
}

TEST_F(SetUnit, AReaderOfANewSetWaitsForItsAddOrCopyAndFindsItWholeOrNotAtAll)
{
    // The writer stops at a point of its writes for a while and then goes on
    // or dies; a reader in this process asks for the new set meanwhile:
    // through GETSET or as the layout window reads its set. Before the first
    // record is appended there is no set yet; from then on the reader waits
    // for the unit's end and finds all five columns once it is committed,
    // none once its writer died.
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    const SETCOLUMNS copied = Changed(GETSET("Animals").COLUMNS, "c ");
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    struct OPERATION {
        const char* NAME;
        QString SETNAME;
        std::function<void()> RUN;
    };
    const OPERATION operations[] = {
        {"add", "Added", [] { ADDSET("Added", TEXTONLY); }},
        {"copy", "Copy", [&] { COPYSET("Copy", copied); }},
    };
    for (const OPERATION& op : operations) {
        for (const char* point : {"unit:journal-written", "append:record-written", "unit:data-synced"}) {
            for (const bool dies : {false, true}) {
                for (const bool asTheWindow : {false, true}) {
                    SCOPED_TRACE(std::string(op.NAME) + " stopped at " + point + (dies ? ", dies" : ", goes on")
                                 + (asTheWindow ? ", read as the layout window reads" : ", GETSET"));
                    WriteFile(root + "bsets.dbf", dbf);
                    WriteFile(root + "bsets.dbt", dbt);
                    int fds[2];
                    ASSERT_EQ(pipe(fds), 0);
                    const pid_t pid = StoppedAt(point, 1, dies, fds[1], op.RUN);
                    char c = 0;
                    ASSERT_EQ(read(fds[0], &c, 1), 1);
                    const LOADEDSET set = asTheWindow ? LOADEDSET{} : GETSET(op.SETNAME);
                    const int found = asTheWindow ? ColumnsTheLayoutWindowFinds(op.SETNAME) : set.FOUND;
                    int status = 0;
                    waitpid(pid, &status, 0);
                    close(fds[0]);
                    close(fds[1]);
                    EXPECT_EQ(WIFSIGNALED(status), dies);
                    // Stopped before its first append, the writer holds nothing yet: the
                    // reader finds no set (or, when it comes late, the whole set).
                    const bool appending = std::string(point) != "unit:journal-written";
                    if (dies)
                        EXPECT_EQ(found, 0);
                    else if (appending)
                        EXPECT_EQ(found, 5);
                    else
                        EXPECT_TRUE(found == 0 || found == 5) << found;
                    if (!asTheWindow && found == 5 && std::string(op.NAME) == "copy") {
                        EXPECT_TRUE(set.COLUMNS == copied);
                    }
                    // Afterwards the set is there unless its writer died.
                    EXPECT_EQ(GETSET(op.SETNAME).FOUND, dies ? 0 : 5);
                    EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
                }
            }
        }
    }
}

TEST_F(SetUnit, ReadersInAnotherProcessNeverFindPartOfANewSet)
{
    // A writer adds and copies sets one after another; for each, this
    // process reads the new set over and over (GETSET, and as the layout
    // window reads) until it is there: every read finds none or all five
    // columns.
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    const SETCOLUMNS animals = GETSET("Animals").COLUMNS;
    constexpr int kSets = 60;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        bool ok = true;
        for (int i = 1; i <= kSets && ok; ++i) {
            const char n = char(i);
            ok = write(fds[1], &n, 1) == 1;
            usleep(500 * (i % 5));
            const QString name = QString("New %1").arg(i);
            ok = ok && (i % 2 ? ADDSET(name, TEXTONLY) : COPYSET(name, Changed(animals, name)).OK);
        }
        _exit(ok ? 0 : 1);
    }
    QStringList partial;
    int reads = 0;
    for (int i = 1; i <= kSets; ++i) {
        char n = 0;
        ASSERT_EQ(read(fds[0], &n, 1), 1);
        ASSERT_EQ(int(n), i);
        const QString name = QString("New %1").arg(i);
        QElapsedTimer waited;
        waited.start();
        for (int k = 0;; ++k) {
            const int found = k % 2 ? ColumnsTheLayoutWindowFinds(name) : GETSET(name).FOUND;
            ++reads;
            if (found != 0 && found != 5)
                partial << QString("%1: %2 columns").arg(name).arg(found);
            if (found == 5)
                break;
            ASSERT_LT(waited.elapsed(), 20000) << name.toStdString() << " never appeared";
            usleep(200);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    close(fds[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(partial.isEmpty()) << partial.join("; ").toStdString() << " in " << reads << " reads";
}

TEST_F(SetUnit, TheSetListDuringARenameShowsEachSetOnceAsBeforeOrAfterIt)
{
    // Another workstation renames a set and stops part way through its
    // writes (after the first or third of the set's records, after all five
    // of them, after its layout's record, once every file is flushed: each
    // before the commit), then goes on or dies: a list read meanwhile waits
    // for the rename and shows the set once, under its new name once the
    // rename is committed, under its old one once its writer died (the next
    // opener rolls the rename back), never under a name written but not yet
    // committed.
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals"), SetRecords("Fruit")});
    MakeLayouts({"Animals"});
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("layout.dbf");
    const std::pair<std::string, int> points[] = {{"putrecord:record-written", 1}, {"putrecord:record-written", 3},
                                                  {"putrecord:record-written", 5}, {"putrecord:record-written", 6},
                                                  {"unit:data-synced", 1}};
    for (const auto& [point, hit] : points) {
        for (const bool dies : {false, true}) {
            SCOPED_TRACE("rename stopped at " + point + " #" + std::to_string(hit) + (dies ? ", dies" : ", goes on"));
            WriteFile(root + "bsets.dbf", dbf);
            WriteFile(root + "bsets.dbt", dbt);
            WriteFile(root + "layout.dbf", lay);
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const pid_t pid = StoppedAt(point, hit, dies, fds[1],
                                        [] { RENAMESET("Animals", "Beasts"); });
            char c = 0;
            ASSERT_EQ(read(fds[0], &c, 1), 1);
            QString fault;
            const QStringList listed = SortedSetList(FillSetList(&fault));
            int status = 0;
            waitpid(pid, &status, 0);
            close(fds[0]);
            close(fds[1]);
            EXPECT_EQ(WIFSIGNALED(status), dies);
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            QStringList names;
            for (const QString& n : listed)
                names << n.trimmed();
            const QStringList expected = dies ? QStringList{"Animals", "Fruit", "Numbers (default)"}
                                              : QStringList{"Beasts", "Fruit", "Numbers (default)"};
            EXPECT_EQ(names, expected) << names.join(", ").toStdString();
            EXPECT_TRUE(UnitFiles().isEmpty()) << UnitFiles().join(" ").toStdString();
        }
    }
}

// A rename with the layouts in the network folder (NETPATH) is one unit over
// two folders, decided in the network folder that every workstation shares:
// killed at any point, with either folder's table opened first, the set and
// its layouts agree, and nothing of the unit is left in either folder but
// the note of its roll-back (which stays).
TEST_F(SetUnit, ARenameWithTheLayoutsInTheNetworkFolderIsDecidedThere)
{
    ASSERT_TRUE(QDir().mkpath(root + "net"));
    SetNetPath(root + "net/");
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    MakeTable("net/layout.dbf", LayoutsStructure(),
              {{{"LODE", "Layout 1"}, {"FOID", "BI11"}, {"XTRA", "Numbers"}},
               {{"LODE", "Layout 2"}, {"FOID", "BI11"}, {"XTRA", "Numbers (default)"}}});
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt"), lay = Bytes("net/layout.dbf");
    auto xtras = [&]() {
        QStringList out;
        for (const auto& row : Read("net/layout.dbf", {"XTRA"}))
            out << row[0].trimmed();
        return out.join(",");
    };
    auto left = [&]() {
        QStringList out;
        for (const QString& folder : {root, root + "net"})
            out << QDir(folder).entryList({"*.cvdunit", "*.cvdunitref"}, QDir::Files | QDir::Hidden);
        return out;
    };
    auto notes = [&]() { return QDir(root + "net").entryList({"*.cvdrolledback"}, QDir::Files | QDir::Hidden); };
    const std::pair<std::string, int> points[] = {{"unit:journal-written", 1}, {"putrecord:record-written", 1},
                                                  {"putrecord:record-written", 6}, {"unit:data-synced", 1},
                                                  {"unit:committed", 1}};
    for (const auto& [point, hit] : points) {
        for (const bool layoutsFirst : {true, false}) {
            SCOPED_TRACE(point + " #" + std::to_string(hit) + (layoutsFirst ? ", the layouts read first" : ""));
            WriteFile(root + "bsets.dbf", dbf);
            WriteFile(root + "bsets.dbt", dbt);
            WriteFile(root + "net/layout.dbf", lay);
            for (const QString& n : notes())
                QFile::remove(root + "net/" + n);
            EXPECT_TRUE(KilledAt(point, hit, [&] { RENAMESET("Numbers", "N1000"); }));
            const bool done = point == "unit:committed";
            if (!done) {
                const std::optional<cvd::dbfcore::journal::Unit> decider =
                    cvd::dbfcore::journal::parseUnit(Bytes("net/layout.dbf.cvdunit"), nullptr);
                ASSERT_TRUE(decider.has_value());
                EXPECT_TRUE(decider->part == 0 && decider->sharedDecider) << "the network folder decides";
            }
            const QString oldXtras = "Numbers,Numbers (default)", newXtras = "N1000,Numbers (default)";
            if (layoutsFirst) {
                EXPECT_EQ(xtras(), done ? newXtras : oldXtras);
            }
            EXPECT_EQ(GETSET("N1000").FOUND, done ? 5 : 0);
            EXPECT_EQ(GETSET("Numbers").FOUND, done ? 0 : 5);
            EXPECT_EQ(xtras(), done ? newXtras : oldXtras);
            EXPECT_TRUE(left().isEmpty()) << left().join(" ").toStdString();
            EXPECT_EQ(notes().size(), done ? 0 : 1) << notes().join(" ").toStdString();
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(";").toStdString();
    SetNetPath(QString());
}

// A rename with the layouts in the network folder, killed before its
// commit; then the network folder is found at another path (mounted
// elsewhere, NETPATH set to it). The data folder's journal names the path
// the writer reached it by: with no folder at that path, the opening of the
// sets says so, names that path and what settles the change (the folder
// reachable there again), and the link it names settles it: the set is put
// back and nothing of the unit is left. A folder at that path that is
// another one keeps the message as it was.
TEST_F(SetUnit, ARenameWhoseNetworkFolderMovedSaysWhatSettlesIt)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Numbers")});
    const QByteArray dbf = Bytes("bsets.dbf"), dbt = Bytes("bsets.dbt");
    const char* const settles = "is settled once the folder the change wrote can be reached at";
    const char* const elsewhere = "(it is settled where both folders can be reached)";
    const struct {
        const char* WHAT;
        const char* NET;   // the network folder's name, one per case (a refusal is told once per text)
        std::function<void(const QString& recorded, const QString& now)> THEN;
        const char* TOLD;     // "" for none told: settled
        const char* UNTRUE;   // what it must not say ("" none)
    } cases[] = {
        {"nothing at the recorded path", "net1", [](const QString&, const QString&) {}, settles, elsewhere},
        {"another folder at the recorded path", "net2",
         [](const QString& recorded, const QString&) { ASSERT_TRUE(QDir().mkpath(recorded)); }, elsewhere, settles},
        {"the recorded path linked to where the folder lies now", "net3",
         [](const QString& recorded, const QString& now) { ASSERT_TRUE(QFile::link(now, recorded)); }, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.WHAT);
        const QString recorded = root + c.NET, now = root + c.NET + "-moved";
        ASSERT_TRUE(QDir().mkpath(recorded));
        SetNetPath(recorded + "/");
        // The sets as they were, without the journal an earlier case left.
        QFile::remove(root + "bsets.dbf.cvdunit");
        WriteFile(root + "bsets.dbf", dbf);
        WriteFile(root + "bsets.dbt", dbt);
        MakeTable(QString(c.NET) + "/layout.dbf", LayoutsStructure(),
                  {{{"LODE", "Layout 1"}, {"FOID", "BI11"}, {"XTRA", "Numbers"}}});
        EXPECT_TRUE(KilledAt("unit:data-synced", 1, [] { RENAMESET("Numbers", "N1000"); }));
        ASSERT_TRUE(QFile::exists(root + "bsets.dbf.cvdunit"));
        ASSERT_TRUE(QDir().rename(recorded, now));
        SetNetPath(now + "/");
        c.THEN(recorded, now);
        errors.clear();
        const int found = GETSET("Numbers").FOUND;
        if (!*c.TOLD) {
            EXPECT_EQ(found, 5);
            EXPECT_EQ(GETSET("N1000").FOUND, 0);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(";").toStdString();
            EXPECT_FALSE(QFile::exists(root + "bsets.dbf.cvdunit"));
            EXPECT_FALSE(QFile::exists(now + "/layout.dbf.cvdunit"));
            continue;
        }
        // Refused: the sets are not read while the change may be undone.
        EXPECT_EQ(found, 0);
        ASSERT_EQ(errors.size(), 1) << errors.join(";").toStdString();
        const QString told = errors.first();
        EXPECT_TRUE(told.contains(QLatin1String(c.TOLD))) << told.toStdString();
        EXPECT_TRUE(told.contains(recorded)) << told.toStdString();
        EXPECT_FALSE(told.contains(QLatin1String(c.UNTRUE))) << told.toStdString();
        EXPECT_TRUE(QFile::exists(root + "bsets.dbf.cvdunit"));
    }
    SetNetPath(QString());
}
