// The changes of the loop beyond the set and layout changes (loop.h): the
// start-up's install, merge and settings step, the layout chooser's rename
// and delete, the caller's refill and pick, the settings write, the picture
// rename and import, the backup and the restore, and the board queue's
// fill, deal and put-back. Each is judged by the whole data folder (its
// subfolders included) before and after a clean run: the folder ends as
// one or the other.
#include "iofaults/loop.h"

#include "caller/core/session.h"
#include "library/core/pictures.h"
#include "printing/core/boardqueue.h"
#include "printing/core/fixture.h"
#include "shell/core/backup.h"
#include "shell/core/merge.h"
#include "shell/core/settings.h"

#include <memory>

namespace iofaultloop {
namespace {

// A flat picture of a few bytes, as the pictures folder holds them.
QByteArray PictureBytes(char mark)
{
    QByteArray bytes("BM");
    bytes += QByteArray(62, mark);
    return bytes;
}

DBSTRUCTURE SettingsStructure()
{
    return {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("LPSETSIZ", 'L', 1), F("NETPATH", 'C', 80),
            F("LPJSPOOL", 'L', 1)};
}

Record SettingsValues(bool on)
{
    return {{"LPMFEDGE", on}, {"LRITEDGE", on}, {"LPSETSIZ", on}, {"LPJSPOOL", on}, {"NETPATH", QStringLiteral("")}};
}

// A change told by its own answer and what the engine raised meanwhile.
TOLD Told(bool done, const ERRORCAPTURE& raised, const QString& text)
{
    TOLD t;
    t.DONE = done;
    if (!done || !raised.ERRORS().isEmpty())
        t.ANSWER = raised.WITHCAUSE(text);
    return t;
}

// The layout chooser's write of its selected layout "Layout 1": as the
// chooser does, the record found under its lock, renamed or deleted as one
// change (PUTRECORD), and packed when the table is held for exclusive use.
TOLD ChooserWrite(bool deleting)
{
    LAYOUTS l(std::nullopt, std::nullopt, false);
    if (!l.USED())
        return Told(false, ERRORCAPTURE(), QStringLiteral("layout.dbf not opened"));
    if (!LocateLayout(l, QStringLiteral("BI11"), QStringLiteral("Layout 1")) || !l.RLOCK(l.RECNO())) {
        l.CLOSE();
        return Told(false, ERRORCAPTURE(), QStringLiteral("Layout 1 not reached"));
    }
    TOLD t;
    {
        ERRORCAPTURE writing;
        const bool done = deleting ? l.DELETE() && l.PUTRECORD({})
                                   : l.PUTRECORD({{QStringLiteral("LODE"), QStringLiteral("Renamed")}});
        t = Told(done, writing,
                 deleting ? QStringLiteral("The layout could not be deleted.") : QStringLiteral("The layout could not be renamed."));
        if (done && !writing.ERRORS().isEmpty())
            t.ANSWER += QLatin1Char('\n') + l.LASTERROR();
        if (done && deleting && !l.SHARED()) {
            l.PACK();
            l.COMMIT();
        }
    }
    l.CLOSE();
    return t;
}

TOLD OpenTable(const QString& name)
{
    TOLD t;
    DBSERVER table(name, true, true);
    t.DONE = table.USED();
    if (!t.DONE)
        t.ANSWER = name + QStringLiteral(" not opened: ") + table.STATUS();
    table.CLOSE();
    return t;
}

TOLD OpenEvery(const QStringList& names)
{
    TOLD t = TOLD::done();
    for (const QString& name : names) {
        const TOLD one = OpenTable(name);
        t.DONE = t.DONE && one.DONE;
        t.ANSWER += one.ANSWER;
    }
    return t;
}

const COLUMNCOUNTS kFullSet{15, 15, 15, 15, 15};

// The print run's queue between the deal and the put-back (one process).
std::unique_ptr<BOARDQUEUE>& RunQueue()
{
    static std::unique_ptr<BOARDQUEUE> queue;
    return queue;
}

TOLD CountQueue()
{
    const QUEUEFILL f = CountBoardQueue();
    TOLD t;
    t.DONE = f.OK;
    t.ANSWER = f.TEXT;
    return t;
}

} // namespace

std::vector<OPERATION> IoFaultLoop::MoreChanges()
{
    const QString data = QStringLiteral("Numbers (default)");
    const SETCOLUMNS numbersNow = numbers, animalsNow = animals;
    auto the = [this](const QString& name) { return folder + name; };
    // The start-up merges or installs each kind on its own: the change of a
    // case is its kind's (the delivered file it names), and a failure of
    // another kind is told apart.
    auto startUpOf = [](const char* delivered) {
        return [delivered] {
            TOLD t;
            const StartupMergeResult r = RunStartupMerge([] { return SetFilesAnswer::Yes; });
            t.DONE = !r.closed;
            for (const QString& failure : r.failures)
                if (failure.contains(QLatin1String(delivered)))
                    t.DONE = false;
            return t;
        };
    };
    // The next start after a kill: the tables opened (the engine settles
    // what the kill left), then the merge once more.
    auto tablesOpened = [] {
        QStringList names;
        for (const QString& name : QDir(DataFolder()).entryList({QStringLiteral("*.dbf")}, QDir::Files))
            names << name;
        return OpenEvery(names);
    };
    // The settings step goes on whatever it meets (the defaults taken when
    // sysset.dbf cannot be read); its change is what became of the delivered
    // syssetnu.dbf, told with what it showed.
    auto settingsStep = [] {
        SettingsStepOutcome outcome;
        RunSettingsStep(&outcome);
        TOLD t;
        t.DONE = outcome.DELIVERED == SettingsDelivered::Done || outcome.DELIVERED == SettingsDelivered::Nothing;
        t.EITHER = outcome.DELIVERED == SettingsDelivered::CannotTell;
        t.ANSWER = outcome.TOLD;
        return t;
    };
    auto listPictures = [] {
        TOLD t;
        t.DONE = !PictureList().isEmpty();
        return t;
    };
    const QStringList dataTables{QStringLiteral("formats.dbf"), QStringLiteral("layout.dbf"), QStringLiteral("bsets.dbf")};
    auto formats = [the] { MakeTable(the(QStringLiteral("formats.dbf")), FormatsStructure(), {{{"FOID", "BI11"}}}); };

    std::vector<OPERATION> ops;
    auto add = [&ops](OPERATION op) { ops.push_back(std::move(op)); };
    {
        const auto startUp = startUpOf("_layout.dbf");
        OPERATION op{"start-up merge", startUp, [] { return OpenTable(QStringLiteral("layout.dbf")); }};
        op.SETTLE = startUp;
        op.CONVERGES = true;
        op.INPLACE = true;
        op.PREPARE = [the] {
            MakeTable(the(QStringLiteral("_layout.dbf")), LayoutsStructure(),
                      {{{"LODE", "Delivered"}, {"FOID", "BI11"}, {"XTRA", "Numbers (default)"}, {"OB1", "delivered"}},
                       {{"LODE", "Layout 2"}, {"FOID", "BI11"}, {"XTRA", "Animals"}, {"OB1", "delivered"}}});
        };
        add(op);
    }
    {
        const auto startUp = startUpOf("_formats.dbf");
        OPERATION op{"start-up install", startUp, tablesOpened};
        op.SETTLE = startUp;
        op.CONVERGES = true;
        op.PREPARE = [the] {
            MakeTable(the(QStringLiteral("_formats.dbf")), FormatsStructure(), {{{"FOID", "BI11"}}, {{"FOID", "BI12"}}});
        };
        add(op);
    }
    {
        OPERATION op{"settings step", settingsStep, settingsStep};
        // The next start's settings step takes up what this one left.
        op.SETTLE = settingsStep;
        op.PREPARE = [the] {
            MakeTable(the(QStringLiteral("sysset.dbf")), SettingsStructure(), {SettingsValues(false)});
            MakeTable(the(QStringLiteral("syssetnu.dbf")), SettingsStructure(), {SettingsValues(true)});
        };
        add(op);
    }
    {
        OPERATION op{"settings write",
                     [] {
                         ERRORCAPTURE writing;
                         const SettingsWrite w = WriteSysSettings();
                         TOLD t = Told(w == SettingsWrite::Stored || w == SettingsWrite::Appended, writing,
                                       QStringLiteral("The settings could not be written."));
                         t.EITHER = w == SettingsWrite::NotProven;
                         return t;
                     },
                     settingsStep};
        op.PREPARE = [the] { MakeTable(the(QStringLiteral("sysset.dbf")), SettingsStructure(), {SettingsValues(false)}); };
        op.BEFORE = [] { LPMFEDGE = LRITEDGE = LPSETSIZ = LPJSPOOL = true; };
        add(op);
    }
    add({"layout rename", [] { return ChooserWrite(false); }, OpenLayouts});
    add({"layout delete", [] { return ChooserWrite(true); }, OpenLayouts});
    {
        // The chooser of a program that opens its tables for exclusive use:
        // the deleted record packed away.
        OPERATION op{"layout delete, exclusive", [] { return ChooserWrite(true); }, OpenLayouts};
        op.BEFORE = [] { SETEXCLUSIVE(true); };
        add(op);
    }
    {
        OPERATION op{"caller refill",
                     [animalsNow] {
                         const SESSIONRESULT r = RefillSession(QStringLiteral("Animals"), animalsNow);
                         TOLD t;
                         t.DONE = r.OK;
                         t.ANSWER = r.ERROR;
                         return t;
                     },
                     [] { return OpenTable(SessionTableName()); }};
        op.PREPARE = [numbersNow, data] { RefillSession(data, numbersNow); };
        op.REMADE = true;
        add(op);
    }
    {
        OPERATION op{"caller pick",
                     [] {
                         const SESSIONRESULT r = WritePick(3, 1, QDateTime(QDate(2026, 1, 2), QTime(20, 15, 30)));
                         TOLD t;
                         t.DONE = r.OK;
                         t.ANSWER = r.ERROR;
                         return t;
                     },
                     [] { return OpenTable(SessionTableName()); }};
        op.PREPARE = [numbersNow, data] { RefillSession(data, numbersNow); };
        add(op);
    }
    auto pictures = [the] {
        WriteFile(the(QStringLiteral("assets/lion.bmp")), PictureBytes('l'));
        WriteFile(the(QStringLiteral("assets/tiger.bmp")), PictureBytes('t'));
    };
    {
        OPERATION op{"picture rename",
                     [] {
                         TOLD t;
                         const PICRENAME r = RenamePicture(QStringLiteral("lion.bmp"), QStringLiteral("leo.bmp"));
                         t.DONE = r == PICRENAME::RENAMED;
                         if (!t.DONE)
                             t.ANSWER = RenameErrorText();
                         return t;
                     },
                     listPictures};
        op.PREPARE = pictures;
        op.HOOKS = false;
        add(op);
    }
    {
        OPERATION op{"picture rename by letter case",
                     [] {
                         TOLD t;
                         const PICRENAME r = RenamePicture(QStringLiteral("lion.bmp"), QStringLiteral("Lion.bmp"));
                         t.DONE = r == PICRENAME::RENAMED;
                         if (!t.DONE)
                             t.ANSWER = RenameErrorText();
                         return t;
                     },
                     listPictures};
        op.PREPARE = pictures;
        op.HOOKS = false;
        add(op);
    }
    {
        OPERATION op{"picture import",
                     [the] {
                         TOLD t;
                         QString unproven;
                         t.DONE = !ImportPicture(the(QStringLiteral("incoming/zebra.bmp")), &unproven).isEmpty();
                         t.ANSWER = t.DONE ? unproven : QStringLiteral("not imported");
                         return t;
                     },
                     listPictures};
        op.PREPARE = [the, pictures] {
            pictures();
            WriteFile(the(QStringLiteral("incoming/zebra.bmp")), PictureBytes('z'));
        };
        op.HOOKS = false;
        add(op);
    }
    {
        // Over an earlier backup in the folder's "backup/", taken before a
        // set was saved.
        OPERATION op{"backup",
                     [the] {
                         TOLD t;
                         bool unsettled = false;
                         t.DONE = CopyDataFilesTo(the(QStringLiteral("backup/")), &t.ANSWER, &unsettled);
                         t.EITHER = unsettled;
                         return t;
                     },
                     // The next use of the backup folder: a restore from it
                     // (or a backup into it) settles a backup cut short there
                     // before it reads a file of it, then checks the folder.
                     [the] {
                         TOLD t;
                         t.ANSWER = SettleBackupFolder(the(QStringLiteral("backup/")));
                         if (t.ANSWER.isEmpty())
                             t.ANSWER = BackupFolderProblem(the(QStringLiteral("backup/")),
                                                            RequiredDataFiles() + _GETFILES(the(QStringLiteral("backup/"))));
                         t.DONE = t.ANSWER.isEmpty();
                         return t;
                     }};
        op.PREPARE = [the, formats, animalsNow] {
            formats();
            CopyDataFilesTo(the(QStringLiteral("backup/")));
            SaveSetAsItStands(QStringLiteral("Animals"), Changed(animalsNow, QStringLiteral("later ")));
        };
        // The next backup (or restore) settles the backup folder first.
        op.SETTLE = [the] {
            TOLD t;
            t.DONE = FileGroupSettle(the(QStringLiteral("backup/"))).outcome != FileGroupSettling::Refused;
            return t;
        };
        op.HOOKS = false;
        op.INPLACE = true;
        add(op);
    }
    {
        // From the folder's "backup/", taken before a set and a layout were
        // saved.
        OPERATION op{"restore",
                     [the] {
                         TOLD t;
                         bool unsettled = false;
                         t.DONE = RestoreDataFilesFrom(the(QStringLiteral("backup/")), &t.ANSWER, &unsettled);
                         t.EITHER = unsettled;
                         return t;
                     },
                     // The next start: the restore settled before any table
                     // is opened, as the program starts.
                     [dataTables] {
                         if (SettleRestore() == RestoreSettling::Refused) {
                             TOLD t;
                             t.ANSWER = QStringLiteral("the restore was not settled");
                             return t;
                         }
                         return OpenEvery(dataTables);
                     }};
        // The next start settles a restore whose journal stayed.
        op.SETTLE = [] {
            TOLD t;
            t.DONE = SettleRestore() != RestoreSettling::Refused;
            return t;
        };
        op.PREPARE = [the, formats, animalsNow] {
            formats();
            CopyDataFilesTo(the(QStringLiteral("backup/")));
            SaveSetAsItStands(QStringLiteral("Animals"), Changed(animalsNow, QStringLiteral("later ")));
            SaveLayout(QStringLiteral("Layout 1"));
        };
        op.HOOKS = false;
        op.INPLACE = true;
        add(op);
    }
    auto boards = [the](const QString& name, int count, int first) {
        std::vector<BOARD> list;
        for (int i = 0; i < count; ++i)
            list.push_back(ColumnBoard({first + i, first + i, first + i, first + i, first + i}));
        WriteBoards(the(name), list);
    };
    {
        OPERATION op{"board queue fill",
                     [] {
                         const QUEUEFILL f = FillBoardQueue(BOARDSOURCE::BBOARDS, kFullSet);
                         TOLD t;
                         // "...cannot be read after it was written" tells a
                         // queue written whose count is not known.
                         t.DONE = f.OK || f.TEXT.contains(QStringLiteral("after it was written"));
                         t.ANSWER = f.TEXT;
                         return t;
                     },
                     CountQueue};
        op.PREPARE = [boards] {
            boards(QStringLiteral("bboards.dbf"), 4, 1);
            boards(QStringLiteral("boards.dbf"), 1, 9);   // an older queue
        };
        add(op);
    }
    {
        OPERATION op{"board deal",
                     [] {
                         TOLD t;
                         BOARDQUEUE queue;
                         if (queue.OPEN(&t.ANSWER)) {
                             queue.MARK();
                             t.DONE = queue.DEAL(kFullSet, false, &t.ANSWER).has_value();
                         }
                         QString closed;
                         if (!queue.CLOSE(&closed))
                             t.ANSWER += closed;
                         return t;
                     },
                     CountQueue};
        op.PREPARE = [boards] { boards(QStringLiteral("boards.dbf"), 3, 1); };
        op.HOOKS = false;
        add(op);
    }
    {
        // Two boards dealt for a form that was not printed, put back.
        OPERATION op{"board put-back",
                     [] {
                         TOLD t;
                         t.DONE = RunQueue() && RunQueue()->PUTBACK(&t.ANSWER);
                         if (!t.DONE && t.ANSWER.isEmpty())
                             t.ANSWER = QStringLiteral("<not put back, no reason given>");
                         if (RunQueue())
                             RunQueue()->CLOSE();
                         RunQueue().reset();
                         return t;
                     },
                     CountQueue};
        op.PREPARE = [boards] { boards(QStringLiteral("boards.dbf"), 3, 1); };
        op.BEFORE = [] {
            RunQueue() = std::make_unique<BOARDQUEUE>();
            if (RunQueue()->OPEN()) {
                RunQueue()->MARK();
                RunQueue()->DEAL(kFullSet);
                RunQueue()->DEAL(kFullSet);
            }
        };
        op.HOOKS = false;
        add(op);
    }
    return ops;
}

} // namespace iofaultloop
