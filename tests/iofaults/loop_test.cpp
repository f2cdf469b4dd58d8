// The I/O-fault loop over every change the program makes (loop.h): each
// change with each of its file calls failed in turn, and each change killed
// at each of its write points and then opened with each call of the opening
// failed in turn.
#include "iofaults/loop.h"

#include <algorithm>
#include <cstdio>

namespace iofaultloop {
namespace {

// A change's cases, or one of the parts they are dealt into (so that a long
// change's cases run as several tests side by side): the part takes the
// cases of the calls numbered PART, PART + PARTS, PART + 2 PARTS, ... of the
// run it fails (the change's, or each opening's after a kill); the parts of
// a change together take every case.
struct PART {
    const char* NAME;
    int PART_ = 1;
    int PARTS = 1;
};

// As the test's name tells it (GoogleTest prints the parameter).
void PrintTo(const PART& part, std::ostream* out)
{
    *out << '"' << part.NAME << "\" part " << part.PART_ << " of " << part.PARTS;
}

// Each change, dealt into the number of parts given (1: whole).
std::vector<PART> Parts(std::initializer_list<std::pair<const char*, int>> changes)
{
    std::vector<PART> out;
    for (const auto& [name, parts] : changes)
        for (int part = 1; part <= parts; ++part)
            out.push_back({name, part, parts});
    return out;
}

// The operation of the name, from Operations().
class IoFaultChange : public IoFaultLoop, public ::testing::WithParamInterface<PART> {
protected:
    OPERATION Op()
    {
        for (const OPERATION& op : Operations())
            if (std::string(op.NAME) == GetParam().NAME)
                return op;
        ADD_FAILURE() << "no operation " << GetParam().NAME;
        return {};
    }
    // Whether the cases of the n-th call are this part's.
    static bool Ours(int n) { return (n - 1) % GetParam().PARTS == GetParam().PART_ - 1; }

    // A clean run of the change: done, and (for a change judged by its
    // folder) the folder after it taken as the new one.
    FAULTED Clean(const OPERATION& op)
    {
        cleanCase = ++cases;
        Use(QStringLiteral("clean%1").arg(cleanCase), templateFiles);
        HOW how;
        how.BEFORE = op.BEFORE;
        how.LATER = op.LATER;
        const FAULTED clean = Faulted(op.RUN, 0, MODE::ONCE, how);
        cleanFiles = FilesOf(folder);
        if (!op.STATE)
            newSnap = SnapshotOf(folder);
        if (qEnvironmentVariableIsSet("IOFAULTS_LOG"))
            for (size_t i = 0; i < clean.CALLS.size(); ++i)
                std::printf("  #%d %s %s\n", int(i + 1), clean.CALLS[i].KIND.c_str(), clean.CALLS[i].PATH.c_str());
        return clean;
    }
    int cleanCase = 0;
    FILES cleanFiles;

    // Every case of the n-th call: once and for good, with each error its
    // kind meets.
    template <class RUN>
    static void EachCase(const std::string& kind, const RUN& run)
    {
        for (const MODE mode : {MODE::ONCE, MODE::FORGOOD})
            for (const int error : iofaults::ErrorsOf(kind))
                run(mode, error);
    }

    // The faults found: each one a failure of the test.
    static void Report(const QStringList& faults)
    {
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " cases failed:\n" << faults.join("\n").toStdString();
    }
};
class IoFaultRecovery : public IoFaultChange {};

std::string CaseName(const ::testing::TestParamInfo<PART>& info)
{
    std::string name;
    for (const char* c = info.param.NAME; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    if (info.param.PARTS > 1)
        name += "_part" + std::to_string(info.param.PART_) + "of" + std::to_string(info.param.PARTS);
    return name;
}

} // namespace

// Each change, with each of its file calls failing in turn.
TEST_P(IoFaultChange, EveryFileCallFailedInTurn)
{
    QStringList faults;
    {
        const OPERATION op = Op();
        ASSERT_TRUE(op.RUN);
        PrepareChange(op);
        const FAULTED clean = Clean(op);
        const int calls = int(clean.CALLS.size());
        QString seen;
        ASSERT_TRUE(clean.TOLD_.DONE) << op.NAME << ": " << clean.TOLD_.text().toStdString();
        if (op.STATE)
            ASSERT_EQ(op.STATE(&seen), 1) << op.NAME << ": " << seen.toStdString();
        else
            ASSERT_NE(newSnap, oldSnap) << op.NAME << ": the clean run changed nothing";
        ASSERT_GT(calls, 0) << op.NAME;
        std::printf("[ iofaults ] %s: %d file calls\n", op.NAME, calls);
        for (int n = 1; n <= calls; ++n)
            if (Ours(n))
                EachCase(clean.CALLS[size_t(n) - 1].KIND,
                     [&](MODE mode, int error) { RunCase(op, clean, n, mode, error, &faults); });
    }
    Report(faults);
}

// Each change killed at each of its write points, then opened with each file
// call of the opening (its recovery) failing in turn.
TEST_P(IoFaultRecovery, EveryFileCallOfTheOpeningAfterAKillFailedInTurn)
{
    QStringList faults;
    {
        const OPERATION op = Op();
        ASSERT_TRUE(op.RUN);
        PrepareChange(op);
        const FAULTED clean = Clean(op);
        ASSERT_TRUE(clean.TOLD_.DONE) << op.NAME << ": " << clean.TOLD_.text().toStdString();
        // The write points of a clean run: the engine's, each with its
        // number of passes, or each call that changes the disk.
        static std::vector<std::pair<std::string, int>> points;
        static std::map<std::string, int> passes;
        points.clear();
        passes.clear();
        if (op.HOOKS) {
            Use(QStringLiteral("points%1").arg(++cases), templateFiles);
            DbSetTestHook([](const char* p) { points.push_back({p, ++passes[p]}); });
            const TOLD done = Capture(op.RUN);
            DbSetTestHook(nullptr);
            DBCLOSEALL();
            ASSERT_TRUE(done.DONE) << op.NAME;
            // A table made anew: a kill between the first and the last pass
            // of a point leaves what those leave, a table partly made.
            if (op.REMADE)
                points.erase(std::remove_if(points.begin(), points.end(),
                                            [](const std::pair<std::string, int>& p) {
                                                return p.second > 1 && p.second < passes[p.first];
                                            }),
                             points.end());
        }
        // Without them, the calls that change the disk, each numbered by its
        // place in the clean run: the kill comes before that call, named by
        // what it is (its kind, its file, which of those).
        const bool byCalls = points.empty();
        if (byCalls) {
            std::set<std::string> lasting;
            for (const FILES* files : {&templateFiles, &cleanFiles})
                for (const auto& [name, bytes] : *files)
                    lasting.insert(name.toStdString());
            const std::string root = QFile::encodeName(QDir(dir.path()).canonicalPath() + QStringLiteral("/clean%1/").arg(cleanCase)).toStdString();
            const std::vector<std::string> calls = KillPoints(clean.CALLS, root, lasting);
            std::vector<int> changing;
            for (size_t j = 0; j < clean.CALLS.size(); ++j)
                if (iofaults::ChangesTheDisk(clean.CALLS[j].KIND.c_str()))
                    changing.push_back(int(j) + 1);
            ASSERT_EQ(changing.size(), calls.size()) << op.NAME;
            for (size_t i = 0; i < calls.size(); ++i)
                if (!calls[i].empty())
                    points.push_back({"call " + calls[i], changing[i]});
        }
        ASSERT_FALSE(points.empty()) << op.NAME;
        std::printf("[ iofaults ] %s: %d write points\n", op.NAME, int(points.size()));
        // The change killed at a write point in the folder in use (made
        // from the template): whether it was killed there.
        auto killHere = [&](const std::string& point, int hit) {
            if (!byCalls)
                return KilledAt(point, hit, [&] { op.RUN(); });
            HOW how;
            how.BEFORE = op.BEFORE;
            const HOW which = ByWhatItIs(clean, hit);
            how.KILLWHICH = which.WHICH;
            how.KILLNTH = which.NTH;
            return !Faulted(op.RUN, 0, MODE::ONCE, how).TOLD_.DIED.isEmpty();
        };
        for (const auto& [point, hit] : std::vector(points)) {
            const std::string at = std::string(op.NAME) + " killed at " + point + " #" + std::to_string(hit);

            Use(QStringLiteral("killed%1").arg(++cases), templateFiles);
            EXPECT_TRUE(killHere(point, hit)) << at;
            const FILES killed = FilesOf(folder);
            const PRINTS killedPrints = PrintsOf(folder, true);
            // A sound opening: what the kill left, settled (in that folder
            // itself where a copy would not be taken for it).
            const bool inPlace = op.INPLACE && HoldsNumberedJournal(killed);
            if (!inPlace)
                Use(QStringLiteral("sound%1").arg(++cases), killed);
            HOW soundly;
            soundly.LATER = op.LATER;
            const FAULTED sound = Faulted(op.OPEN, 0, MODE::ONCE, soundly);
            if (op.SETTLE)
                Faulted(op.SETTLE, 0, MODE::ONCE);
            const TOLD& opened = sound.TOLD_;
            const int calls = int(sound.CALLS.size());
            if (qEnvironmentVariableIsSet("IOFAULTS_LOG")) {
                std::printf(" %s: %d calls\n", at.c_str(), calls);
                for (size_t i = 0; i < sound.CALLS.size(); ++i)
                    std::printf("  #%d %s %s\n", int(i + 1), sound.CALLS[i].KIND.c_str(), sound.CALLS[i].PATH.c_str());
            }
            QString seen;
            const int settled = Judged(op, &seen);
            if (settled < 0 || !HoldingJournals().isEmpty() || !opened.DONE) {
                faults << QString::fromStdString(at) + ": after a sound opening, " + seen + " journals: "
                              + HoldingJournals().join(' ') + " | told: " + opened.text();
                DBCLOSEALL();
                continue;
            }
            DBCLOSEALL();
            // The opening's calls fail with EIO (the other errors are the
            // change's cases): the journals' rules are what is tried here.
            for (int n = 1; n <= calls; ++n) {
                if (!Ours(n))
                    continue;
                EachCase("", [&](MODE mode, int error) {
                    const std::string name = at + ", opening with" + ModeText(mode, error) + " #" + std::to_string(n);
                    if (!inPlace) {
                        Use(QStringLiteral("case%1").arg(++cases), killed);
                    } else {
                        // Killed afresh: the case's calls are the sound
                        // opening's only where the kill left the same.
                        Use(QStringLiteral("case%1").arg(++cases), templateFiles);
                        QStringList differ;
                        const bool killedAgain = killHere(point, hit);
                        if (!killedAgain || !SameKill(PrintsOf(folder, true), killedPrints, &differ)) {
                            faults << QString::fromStdString(name) + ": the kill did not leave the same folder again: "
                                          + (killedAgain ? differ.join(' ') : QStringLiteral("not killed"));
                            return;
                        }
                    }
                    HOW how;
                    how.ERROR = error;
                    how.LATER = op.LATER;
                    Target(sound, n, &how.WHICH, &how.NTH);
                    const FAULTED run = Faulted(op.OPEN, n, mode, how);
                    const std::string named = name + " (" + CallText(sound, n) + ")";
                    const QString unlike = Unlike(run, sound, n);
                    if (!unlike.isEmpty()) {
                        faults << QString::fromStdString(named) + ": not the sound opening's calls: " + unlike;
                        return;
                    }
                    Check(op, named, run, n, settled, &faults);
                });
            }
        }
    }
    Report(faults);
}

// The changes whose cases take long are dealt into parts, each a test of
// its own, so that no test runs long and the tests share the cores evenly.
INSTANTIATE_TEST_SUITE_P(Loop, IoFaultChange,
                         ::testing::ValuesIn(Parts({{"set save", 3}, {"set rename", 3}, {"set delete", 3},
                                                    {"layout save", 3}, {"layout save under a new name", 3},
                                                    {"start-up merge", 3}, {"start-up install", 3},
                                                    {"settings step", 1}, {"settings write", 1},
                                                    {"layout rename", 2}, {"layout delete", 2},
                                                    {"layout delete, exclusive", 2}, {"caller refill", 2},
                                                    {"caller pick", 2}, {"picture rename", 1},
                                                    {"picture rename by letter case", 1}, {"picture import", 1},
                                                    {"backup", 3}, {"restore", 3}, {"board queue fill", 1},
                                                    {"board deal", 1}, {"board put-back", 1}})),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Loop, IoFaultRecovery,
                         ::testing::ValuesIn(Parts({{"set save", 4}, {"set rename", 6},
                                                    {"set rename, layouts opened first", 6}, {"set delete", 4},
                                                    {"layout save", 2}, {"layout save under a new name", 2},
                                                    {"start-up merge", 10}, {"start-up install", 2},
                                                    {"settings step", 1}, {"settings write", 1}, {"layout rename", 1},
                                                    {"layout delete", 1}, {"layout delete, exclusive", 1},
                                                    {"caller refill", 1}, {"caller pick", 1}, {"picture rename", 1},
                                                    {"picture rename by letter case", 1}, {"picture import", 1},
                                                    {"backup", 24}, {"restore", 24}, {"board queue fill", 1},
                                                    {"board deal", 1}, {"board put-back", 2}})),
                         CaseName);

} // namespace iofaultloop
