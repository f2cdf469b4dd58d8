// The I/O-fault loop: every file call of a change, and of the opening after
// the change was killed, failed in turn. The n-th file call a change makes
// under the data folder (open, read, stat, write, flush, lock, close,
// rename, removal, cut, mkdir: tests/support/iofaults.h) fails, for every n
// of a clean run, once and for good, with each error that kind of call
// meets (EIO always; ENOSPC for writes, EACCES and EMFILE for opens, ENOLCK
// for locks); and a change killed at each of its write points is followed
// by an opening whose n-th call fails likewise. The call failed is named by
// what it is (its kind, its file, which of those it is: iofaults::Identity),
// and a faulted run whose calls before it are not the clean run's (each the
// same kind on the same file) is a failure of its case, never a case of
// another call. The runs make the same calls however fast the machine: no
// folder listing is kept from one look-up to the next (UnsettledUnder). The faulted run takes place
// in a child process, and its end is judged in this one, which never met a
// failure: after the next sound opening the change is wholly old or wholly
// new, a change told done is new, one told not done is old, no journal is
// left, and every failure was told (one that did no harm needs no telling:
// Absorbed). For the set and layout changes a write made in between (to
// other records of the same tables) is there when it was told done and not
// there when it was not.
// With IOFAULTS_LOG set in the environment, the calls of each clean run are
// printed, numbered as the cases number them.
#pragma once

#include "support/iofaults.h"
#include "support/fieldvalue.h"

#include "sets/core/fixture.h"
#include "support/datafolder.h"
#include "support/dbhook.h"
#include "support/seams.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "editor/core/layoutsave.h"
#include "sets/core/setmanager.h"
#include "sets/core/setscore.h"
#include "tables/lookups.h"
#include "tables/structures.h"
#include "tables/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDirIterator>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <execinfo.h>
#include <functional>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace iofaultloop {


using iofaults::IOFAULTS;
using iofaults::MODE;

// The files of a folder, by name.
using FILES = std::map<QString, QByteArray>;

// Each plain file under a folder and its folders, with its path in it and
// its status. (Walked with the system's calls alone: it runs several times
// a case.)
inline void EachFileUnder(const std::string& dir, const QString& prefix,
                          const std::function<void(const std::string& path, const QString& relative, const struct stat&)>& fn)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + '/' + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            continue;
        const QString relative = prefix + QFile::decodeName(QByteArray::fromStdString(name));
        if (S_ISDIR(st.st_mode))
            EachFileUnder(path, relative + QLatin1Char('/'), fn);
        else if (S_ISREG(st.st_mode))
            fn(path, relative, st);
    }
    ::closedir(d);
}

// The files of a folder and of its folders, by their path in it.
inline void FilesUnder(const std::string& dir, const QString& prefix, FILES* files)
{
    EachFileUnder(dir, prefix, [files](const std::string& path, const QString& relative, const struct stat& st) {
        QByteArray bytes;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            bytes.resize(qsizetype(st.st_size));
            qsizetype at = 0;
            for (;;) {
                if (at == bytes.size())
                    bytes.resize(at + 65536);
                const ssize_t got = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                at += got;
            }
            bytes.resize(at);
            ::close(fd);
        }
        (*files)[relative] = bytes;
    });
}

inline FILES FilesOf(const QString& folder)
{
    FILES files;
    QByteArray root = QFile::encodeName(folder);
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    FilesUnder(root.toStdString(), QString(), &files);
    return files;
}

// What a file holds, in brief: its size and a 64-bit sum of its bytes. A
// folder judged or compared after every case is read through one small
// buffer, never into a copy of each file: the cases fork, and every page
// this process writes after a fork is a page fault paid again.
struct PRINT {
    qint64 SIZE = 0;
    quint64 SUM = 0;
    bool operator==(const PRINT& o) const { return SIZE == o.SIZE && SUM == o.SUM; }
    bool operator!=(const PRINT& o) const { return !(*this == o); }
    bool operator<(const PRINT& o) const { return SIZE != o.SIZE ? SIZE < o.SIZE : SUM < o.SUM; }
};
// The prints of a folder's files and of its folders', by their path in it.
using PRINTS = std::map<QString, PRINT>;

// The sum of bytes, carried on from `sum`: each 8 bytes mixed in and
// multiplied through (a mix of the kind hash tables use; two folders that
// differ meet the same sum once in 2^64).
inline quint64 SumOf(const unsigned char* bytes, size_t n, quint64 sum)
{
    constexpr quint64 k1 = 0x9E3779B97F4A7C15ULL, k2 = 0xC2B2AE3D27D4EB4FULL;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, bytes + i, 8);
        sum ^= w * k2;
        sum = ((sum << 31) | (sum >> 33)) * k1;
    }
    for (; i < n; ++i) {
        sum ^= bytes[i] * k2;
        sum = ((sum << 31) | (sum >> 33)) * k1;
    }
    return sum;
}

// The prints of the files under a folder. With `dayless`, the day of the
// last write a table's header holds (bytes 1 to 3 of a name with ".dbf" in
// it) is left out of its sum.
inline void PrintsUnder(const std::string& dir, const QString& prefix, bool dayless, PRINTS* prints)
{
    static std::array<unsigned char, 65536> buffer;
    EachFileUnder(dir, prefix, [&](const std::string& path, const QString& relative, const struct stat& st) {
        PRINT print;
        print.SUM = 0x243F6A8885A308D3ULL;
        const bool table = dayless && st.st_size >= 4 && relative.toLower().contains(QStringLiteral(".dbf"));
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            for (;;) {
                const ssize_t got = ::read(fd, buffer.data(), buffer.size());
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                if (table && print.SIZE < 4)
                    for (qint64 at = std::max<qint64>(print.SIZE, 1); at < std::min<qint64>(print.SIZE + got, 4); ++at)
                        buffer[size_t(at - print.SIZE)] = 0;
                print.SUM = SumOf(buffer.data(), size_t(got), print.SUM);
                print.SIZE += got;
            }
            ::close(fd);
        }
        (*prints)[relative] = print;
    });
}

inline PRINTS PrintsOf(const QString& folder, bool dayless = false)
{
    PRINTS prints;
    QByteArray root = QFile::encodeName(folder);
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    PrintsUnder(root.toStdString(), QString(), dayless, &prints);
    return prints;
}

// What an operation or an opening told: its own answer, the warnings shown
// and the errors that reached the central handler.
struct TOLD {
    bool DONE = false;
    QString DIED;     // how the process of the change ended, when it did not end itself
    QString ANSWER;   // the operation's own message of a failure
    QStringList SHOWN;
    bool EITHER = false;   // told that it cannot be told whether it was done
    static TOLD done(bool v = true)
    {
        TOLD t;
        t.DONE = v;
        return t;
    }
    bool any() const { return !DONE || !ANSWER.isEmpty() || !SHOWN.isEmpty(); }
    QString text() const
    {
        return QStringLiteral("%1 %2 %3%4").arg(DONE ? "done" : "not done", ANSWER, SHOWN.join(" / "), DIED);
    }
};

inline SETCOLUMNS Changed(SETCOLUMNS cols, const QString& mark)
{
    for (SETCOLUMN& column : cols)
        for (SETBOX& box : column)
            box.TEXT = mark + box.TEXT.trimmed();
    return cols;
}

// A layout record's fields that a save writes, as read.
inline QStringList LayoutFields(const QString& lode)
{
    LAYOUTS l(std::nullopt, true, true);
    if (!l.USED())
        return {QStringLiteral("<layout.dbf not opened>")};
    QStringList out;
    if (LocateLayout(l, QStringLiteral("BI11"), lode)) {
        out << FieldValue(l.FIELDGET(QStringLiteral("XTRA"))).toString().trimmed();
        for (int n = 1; n <= 3; ++n)
            out << FieldValue(l.FIELDGET(QStringLiteral("OB%1").arg(n))).toString().trimmed()
                << FieldValue(l.FIELDGET(QStringLiteral("OT%1").arg(n))).toString();
    }
    l.CLOSE();
    return out;
}

inline DBSERVER::FIELDVALUES LayoutValues(const QString& mark)
{
    DBSERVER::FIELDVALUES values;
    values.append({QStringLiteral("XTRA"), mark == QStringLiteral("old") ? QStringLiteral("Animals") : QStringLiteral("Numbers (default)")});
    for (int n = 1; n <= 3; ++n) {
        values.append({QStringLiteral("OB%1").arg(n), QStringLiteral("%1 object %2").arg(mark).arg(n)});
        values.append({QStringLiteral("OT%1").arg(n), QStringLiteral("%1 text %2 ").arg(mark).arg(n).repeated(40 * n)});
    }
    return values;
}

// What a folder holds, as a sound opening reads it: each table (.dbf) by
// its records (every field, deleted ones marked) read through the engine,
// which settles what a killed change left; a memo file (.dbt) through its
// table; every other file by its bytes. Journals, pointers, indexes (made
// again from their table) and the error log are left out: Check looks at
// the journals itself.
using SNAPSHOT = std::map<QString, QString>;

inline QString TableText(const QString& path)
{
    const bool hidden = SETDELETED();
    SETDELETED(false);
    QString text;
    {
        DBSERVER t(path, true, true);
        if (!t.USED()) {
            text = QStringLiteral("<not opened: %1>").arg(t.STATUS());
        } else {
            for (int r = 1; r <= t.RECCOUNT(); ++r) {
                t.GOTO(r);
                text += t.DELETED() ? QStringLiteral("*") : QStringLiteral(" ");
                for (int f = 1; f <= t.FCOUNT(); ++f)
                    text += FieldValue(t.FIELDGET(f)).toString() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
            if (!t.LASTERROR().isEmpty())
                text += QStringLiteral("<read failed: %1>").arg(t.LASTERROR());
        }
        t.CLOSE();
    }
    SETDELETED(hidden);
    return text;
}

inline SNAPSHOT SnapshotOf(const QString& folder)
{
    SNAPSHOT snap;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& path : paths) {
        const QString name = root.relativeFilePath(path);
        const QString lower = name.toLower();
        // (The start-up merge's work tables, one for each kind, are its own
        // scratch, erased at every merge.)
        if (lower.contains(QStringLiteral(".cvd")) || lower.endsWith(QStringLiteral(".ntx"))
            || lower == QStringLiteral("rterror.log") || lower.startsWith(QStringLiteral("nulayout."))
            || lower.startsWith(QStringLiteral("nuformats.")) || lower.startsWith(QStringLiteral("nubsets.")))
            continue;
        if (lower.endsWith(QStringLiteral(".dbt")) && !name.contains(QLatin1Char('/')) && QFileInfo::exists(path.left(path.size() - 1) + QLatin1Char('f')))
            continue;
        // The tables of the data folder are read as an opening reads
        // them; the files of its folders (pictures, a backup) are copies,
        // compared by their bytes (each byte a character).
        snap[name] = lower.endsWith(QStringLiteral(".dbf")) && !name.contains(QLatin1Char('/'))
                         ? TableText(path)
                         : QString::fromLatin1(FileBytes(path));
    }
    DBCLOSEALL();
    return snap;
}

// The copies a merge keeps of a user's table (<name>.olf, <name>.olt): a
// pair of its own, made before the table is replaced, so that it may be new
// beside a table that is still old (a merge that failed after it).
inline QString KeptPairOf(const QString& name)
{
    const QString lower = name.toLower();
    if (name.contains(QLatin1Char('/')) || !(lower.endsWith(QStringLiteral(".olf")) || lower.endsWith(QStringLiteral(".olt"))))
        return QString();
    return lower.left(lower.size() - 4);
}

inline int StateOfWhole(const SNAPSHOT& now, const SNAPSHOT& old, const SNAPSHOT& fresh, QString* seen);

// 1 when the folder holds what `now` says as `fresh` has it, 0 as `old` has
// it, -1 when neither (*seen: the files that differ from each). Each pair of
// kept copies is judged on its own: wholly old or wholly new.
inline int StateOf(const SNAPSHOT& now, const SNAPSHOT& old, const SNAPSHOT& fresh, QString* seen)
{
    std::map<QString, std::array<SNAPSHOT, 3>> pairs;
    std::array<SNAPSHOT, 3> rest;
    const SNAPSHOT* all[3] = {&now, &old, &fresh};
    for (int i = 0; i < 3; ++i)
        for (const auto& [name, text] : *all[i]) {
            const QString pair = KeptPairOf(name);
            (pair.isEmpty() ? rest[size_t(i)] : pairs[pair][size_t(i)])[name] = text;
        }
    for (const auto& [pair, snaps] : pairs) {
        QString pairSeen;
        if (StateOfWhole(snaps[0], snaps[1], snaps[2], &pairSeen) < 0) {
            *seen = QStringLiteral("the kept copies %1: %2").arg(pair, pairSeen);
            return -1;
        }
    }
    return StateOfWhole(rest[0], rest[1], rest[2], seen);
}

inline int StateOfWhole(const SNAPSHOT& now, const SNAPSHOT& old, const SNAPSHOT& fresh, QString* seen)
{
    // (Told whole first: what differs is only written out for a folder
    // that is neither.)
    if (now == fresh) {
        *seen = QStringLiteral("new");
        return 1;
    }
    if (now == old) {
        *seen = QStringLiteral("old");
        return 0;
    }
    auto differ = [&](const SNAPSHOT& other) {
        QStringList names;
        for (const auto& [name, text] : now) {
            if (!other.count(name)) {
                names << name;
            } else if (other.at(name) != text) {
                // A table: the first record that differs, as found.
                const QStringList a = text.split(QLatin1Char('\n')), b = other.at(name).split(QLatin1Char('\n'));
                int r = 0;
                while (r < a.size() && r < b.size() && a[r] == b[r])
                    ++r;
                names << (name.endsWith(QStringLiteral(".dbf"), Qt::CaseInsensitive) && !name.contains(QLatin1Char('/'))
                              ? QStringLiteral("%1 (record %2: %3)").arg(name).arg(r + 1).arg(a.value(r).left(60))
                              : name);
            }
        }
        for (const auto& [name, text] : other)
            if (!now.count(name))
                names << name + QStringLiteral(" (gone)");
        return names;
    };
    const QStringList fromOld = differ(old), fromNew = differ(fresh);
    if (fromNew.isEmpty()) {
        *seen = QStringLiteral("new");
        return 1;
    }
    if (fromOld.isEmpty()) {
        *seen = QStringLiteral("old");
        return 0;
    }
    *seen = QStringLiteral("mixed: unlike the old %1; unlike the new %2").arg(fromOld.join(','), fromNew.join(','));
    return -1;
}

struct OPERATION {
    const char* NAME;
    std::function<TOLD()> RUN;
    // The tables' opening after a kill: each table of the change opened
    // (for a change of the start-up, the next start).
    std::function<TOLD()> OPEN;
    // 1: wholly new, 0: wholly old, -1: anything else (*seen: what was
    // found). None: the folder's SnapshotOf, against the old one (before
    // the change) and the new one (after a clean run, settled).
    std::function<int(QString* seen)> STATE = nullptr;
    // The folder made ready for the change (once, before any case), and
    // what is done in the change's process before its calls are counted.
    std::function<void()> PREPARE = nullptr;
    std::function<void()> BEFORE = nullptr;
    // The later writes to bsets.dbf and layout.dbf are made and checked.
    bool LATER = false;
    // Its write points: the engine's named points (a change that writes
    // through the table engine), or else each call that changes the disk
    // (KillPoints).
    bool HOOKS = true;
    // After a kill, what the program does soundly once the tables are open
    // (the start-up's next merge), before the folder is judged.
    std::function<TOLD()> SETTLE = nullptr;
    // A change whose failure this run may leave half way for its next run
    // to finish (the start-up merge: its copies, the merged delivery and
    // the move are each whole, and the next start merges again to the same
    // records): after a failure it is judged once SETTLE ran, as the next
    // start finds it; one told done must be new before that.
    bool CONVERGES = false;
    // A table made anew at every use, read only when it was made whole (the
    // caller's session table): any folder but the new one counts as old.
    bool REMADE = false;
    // Its journals name their files by file number as well as by name (the
    // group journal of the backup and the restore, the start-up's move), so
    // that a copy of a folder is never taken for the folder itself: a copy
    // of what a kill left would be refused. The sound opening after a kill
    // runs in the folder the kill left, and each faulted opening in a
    // folder killed afresh at the same point.
    bool INPLACE = false;
};

// Whether a killed folder holds a journal with bytes (a group journal, a
// table's or a unit's): only such a journal names files by number, so only
// such a folder must be opened where the kill left it. (A journal without
// bytes, or none, makes a copy open as the folder itself would.)
inline bool HoldsNumberedJournal(const FILES& files)
{
    for (const auto& [name, bytes] : files) {
        const QString lower = name.toLower();
        if (!bytes.isEmpty()
            && (lower.endsWith(QStringLiteral(".cvdgroup")) || lower.endsWith(QStringLiteral(".cvdjournal"))
                || lower.endsWith(QStringLiteral(".cvdunit"))))
            return true;
    }
    return false;
}

// Whether a folder killed afresh holds what the first kill left: the same
// files with the same bytes, but for the journals (they hold the file
// numbers of the folder they were written in) and the error log (its lines
// name the folder), which must only be there alike. *differ: the names that
// differ.
inline bool SameKill(const PRINTS& again, const PRINTS& first, QStringList* differ)
{
    auto numbered = [](const QString& name) {
        const QString lower = name.toLower();
        return lower.endsWith(QStringLiteral(".cvdgroup")) || lower.endsWith(QStringLiteral(".cvdjournal"))
               || lower.endsWith(QStringLiteral(".cvdunit")) || lower.endsWith(QStringLiteral(".cvdunitref"))
               || lower.endsWith(QStringLiteral("rterror.log"));
    };
    // A temporary file's name ends in letters drawn at random: it is
    // compared by the rest of its name. (A table's header holds the day of
    // its last write, which a kill on the next day writes anew: the prints
    // are taken without it, PrintsOf(folder, true).)
    auto drawn = [](const PRINTS& prints) {
        PRINTS out;
        for (const auto& [name, print] : prints) {
            QString kept = name;
            const qsizetype temporary = kept.lastIndexOf(QStringLiteral(".cvdtmp-"));
            if (temporary >= 0 && kept.indexOf(QLatin1Char('/'), temporary) < 0)
                kept.truncate(temporary + 8);
            out[kept] = print;
        }
        return out;
    };
    const PRINTS a = drawn(again), b = drawn(first);
    differ->clear();
    for (const auto& [name, print] : a)
        if (!b.count(name) || (!numbered(name) && b.at(name) != print))
            *differ << name;
    for (const auto& [name, print] : b)
        if (!a.count(name))
            *differ << name + QStringLiteral(" (gone)");
    return differ->isEmpty() && again.size() == first.size();
}

// The calls of a run before which a kill leaves a folder unlike a kill
// before the call before: every rename, removal, cut and mkdir, and the
// first write and the first flush of each file, of a file that lasts (one
// the folder holds before or after the change: `lasting`, paths in the
// folder). Of the calls on temporary files alone (named in neither), only
// the first of each kind: a kill before a later one leaves only other
// temporary files for the next opening to meet. "" for the calls that are
// no such point.
inline std::vector<std::string> KillPoints(const std::vector<iofaults::CALL>& calls, const std::string& folder,
                                           const std::set<std::string>& lasting)
{
    auto named = [&](const std::string& path) {
        const std::string name = path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : path;
        return name == "RTERROR.LOG" || lasting.count(name) > 0;
    };
    std::vector<std::string> points;
    std::set<std::string> seen;
    for (const iofaults::CALL& c : calls) {
        if (!iofaults::ChangesTheDisk(c.KIND.c_str()))
            continue;
        const size_t arrow = c.PATH.find(" -> ");
        const bool lasts = arrow == std::string::npos
                               ? named(c.PATH)
                               : named(c.PATH.substr(0, arrow)) || named(c.PATH.substr(arrow + 4));
        bool point = true;
        if (!lasts)
            point = seen.insert("temporary " + c.KIND).second;
        else if (c.KIND == "write" || c.KIND == "flush")
            point = seen.insert(c.KIND + c.PATH).second;
        const std::string shown = arrow == std::string::npos ? c.PATH : c.PATH.substr(arrow + 4);
        points.push_back(point ? c.KIND + " " + QFileInfo(QString::fromStdString(shown)).fileName().toStdString()
                               : std::string());
    }
    return points;
}

class IoFaultLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetNetPath(QString());
        SETEXCLUSIVE(false);
        SETDELETED(true);
        TESTSEAMS::SET(ErrorUi()) = [this](const ERRORINFO& e) {
            shown << QStringLiteral("error: ") + e.DESCRIPTION;
            return e.CANDEFAULT ? ErrorChoice::Ignore : ErrorChoice::Quit;
        };
        TESTSEAMS::SET(ErrorQuitAction()) = [](int) {};
        TESTSEAMS::SET(WarningUi()) = [this](const QString& t, const QString& x) {
            shown << QStringLiteral("warning: ") + t + QLatin1Char('|') + x;
        };
        TESTSEAMS::SET(BusyWaitUi()) = [](const QString&) {};
        // A lock a failed change left behind is met at once, not after 10 s.
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 300;
        // Every run of a change makes the same calls however fast the
        // machine: no folder listing is kept from one look-up to the next
        // (one is kept only when made long enough after the folder's last
        // change, and never on a network file system).
        iofaults::UnsettledUnder(dir.path());

        // The data folder every case starts from.
        Use(QStringLiteral("template"));
        std::vector<Record> sets = SetRecords(QStringLiteral("Numbers (default)"));
        for (const QString& name : {QStringLiteral("Animals"), QStringLiteral("Spare")})
            for (const Record& r : SetRecords(name))
                sets.push_back(r);
        MakeTable(folder + QStringLiteral("bsets.dbf"), BsetsStructure(), sets);
        std::vector<Record> layouts;
        int n = 0;
        for (const char* x : {"Animals", "Numbers (default)", "animals"})
            layouts.push_back({{"LODE", QStringLiteral("Layout %1").arg(++n)}, {"FOID", "BI11"}, {"XTRA", x}});
        MakeTable(folder + QStringLiteral("layout.dbf"), LayoutsStructure(), layouts);
        {
            LAYOUTS l(std::nullopt, false, false);
            ASSERT_TRUE(l.USED());
            ASSERT_TRUE(LocateLayout(l, QStringLiteral("BI11"), QStringLiteral("Layout 1")));
            ASSERT_TRUE(l.PUTRECORD(LayoutValues(QStringLiteral("old"))));
            l.COMMIT();
            l.CLOSE();
        }
        const LOADEDSET animalsRead = GETSET(QStringLiteral("Animals"));
        animals = animalsRead.COLUMNS;
        animalsRecords = animalsRead.RECORDS;
        numbers = GETSET(QStringLiteral("Numbers (default)")).COLUMNS;
        oldLayout = LayoutFields(QStringLiteral("Layout 1"));
        DBCLOSEALL();
        commonFiles = templateFiles = FilesOf(dir.path() + QStringLiteral("/template"));
        ASSERT_TRUE(shown.isEmpty()) << shown.join("\n").toStdString();
    }
    void TearDown() override { DBCLOSEALL(); }

    // A fresh data folder of that name (a new one for every case, so that
    // nothing of one case is met in another), with the files given.
    void Use(const QString& name, const FILES& files = {})
    {
        folder = dir.path() + QLatin1Char('/') + name + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto& [file, bytes] : files)
            WriteFile(folder + file, bytes);
        SetDataFolder(folder);
        TESTSEAMS::SET(ErrorLogFolder()) = folder;
        canonical = iofaults::IOFAULTS::CanonicalFolder(folder);
    }

    QStringList Journals() const
    {
        return QDir(folder).entryList({"*.cvdunit", "*.cvdunitref", "*.cvdjournal", "*.cvdnew"}, QDir::Files | QDir::Hidden);
    }
    // The journals and temporary files of the folder but the empty
    // journals: those are nothing to every opener (a writer killed between
    // making its journal and writing it leaves one), and stay.
    QStringList HoldingJournals() const
    {
        QStringList out;
        for (const QString& name : Journals())
            if (!EmptyJournal(name))
                out << name;
        return out;
    }
    // A unit's or pair's journal that holds no bytes.
    bool EmptyJournal(const QString& name) const
    {
        const QFileInfo f(folder + name);
        return (name.endsWith(QLatin1String(".cvdunit")) || name.endsWith(QLatin1String(".cvdjournal"))) && f.isFile()
               && f.size() == 0;
    }
    // Whether a journal that holds bytes lies in the folder beside a file the
    // run made a call on (the journal's table, or the journal itself): a
    // journal of a table the run never touched (one a kill left for the
    // next start, beside the table an opening opens) stays whatever the run
    // met, and is judged after the next start.
    // (Read with the system's calls alone: it runs in the child of every
    // case, where each page of code it reaches is paid for again.)
    bool JournalHoldsBytes(const std::vector<iofaults::CALL>& calls) const
    {
        std::set<std::string> called;
        for (const iofaults::CALL& c : calls)
            called.insert(c.PATH.substr(c.PATH.rfind('/') + 1));
        DIR* d = ::opendir(canonical.c_str());
        if (!d)
            return false;
        bool holds = false;
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            std::string table;
            for (const char* ext : {".cvdunit", ".cvdjournal"})
                if (name.size() > std::strlen(ext) && name.compare(name.size() - std::strlen(ext), std::string::npos, ext) == 0)
                    table = name.substr(0, name.size() - std::strlen(ext));
            struct stat st {};
            if (!table.empty() && ::stat((canonical + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                && (called.count(table) > 0 || called.count(name) > 0)) {
                holds = true;
                break;
            }
        }
        ::closedir(d);
        return holds;
    }

    // Runs fn with what it shows captured, and what it wrote to the error
    // log (the program's record of every error raised, a box shown or not).
    TOLD Capture(const std::function<TOLD()>& fn)
    {
        shown.clear();
        const QString logPath = folder + QStringLiteral("RTERROR.LOG");
        const std::string logFile = canonical + "RTERROR.LOG";
        auto sizeOf = [&logFile] {
            struct stat st {};
            return ::stat(logFile.c_str(), &st) == 0 ? qint64(st.st_size) : qint64(0);
        };
        const qint64 logged = sizeOf();
        TOLD told = fn();
        told.SHOWN += shown;
        shown.clear();
        if (sizeOf() > logged)
            told.SHOWN << QStringLiteral("logged: ")
                              + QString::fromLatin1(FileBytes(logPath).mid(logged)).simplified().left(300);
        return told;
    }

    // A run of fn with the n-th file call under the data folder failing (0:
    // none), the error log spared.
    // After the faulted run, before the sound opening, a later write to
    // each table of every change, of a record neither the change nor STATE
    // touches (column 1 of the set "Spare", the layout "Layout 2"), through
    // the engine without faults: whether each was told done.
    struct LATER {
        bool SETS = false;
        bool LAYOUTS_ = false;
    };
    static constexpr const char* kLater = "later";
    static LATER LaterWrites()
    {
        LATER later;
        {
            BSETS b(std::nullopt, true, false);
            later.SETS = b.USED() && LocateSetColumn(b, QStringLiteral("Spare"), QStringLiteral("1"), NameCase::Significant)
                         && b.RLOCK(b.RECNO()) && b.PUTRECORD({{QStringLiteral("TT1"), QString::fromLatin1(kLater)}});
            b.COMMIT();
            b.CLOSE();
        }
        {
            LAYOUTS l(std::nullopt, true, false);
            later.LAYOUTS_ = l.USED() && LocateLayout(l, QStringLiteral("BI11"), QStringLiteral("Layout 2"))
                             && l.RLOCK(l.RECNO()) && l.PUTRECORD({{QStringLiteral("OB1"), QString::fromLatin1(kLater)}});
            l.COMMIT();
            l.CLOSE();
        }
        DBCLOSEALL();
        return later;
    }
    // What the later writes' fields hold (before them: "1" and blank).
    static QString SpareText()
    {
        BSETS b(std::nullopt, true, true);
        const bool found = b.USED() && LocateSetColumn(b, QStringLiteral("Spare"), QStringLiteral("1"), NameCase::Significant);
        const QString text = found ? FieldValue(b.FIELDGET(QStringLiteral("TT1"))).toString().trimmed() : QStringLiteral("<none>");
        b.CLOSE();
        return text;
    }
    static QString Layout2Text()
    {
        LAYOUTS l(std::nullopt, true, true);
        const bool found = l.USED() && LocateLayout(l, QStringLiteral("BI11"), QStringLiteral("Layout 2"));
        const QString text = found ? FieldValue(l.FIELDGET(QStringLiteral("OB1"))).toString().trimmed() : QStringLiteral("<none>");
        l.CLOSE();
        return text;
    }

    struct FAULTED {
        TOLD TOLD_;
        std::vector<iofaults::CALL> CALLS;
        std::string FOLDER;   // the folder it ran in (canonical, with its '/')
        bool JOURNALSTAYS = false;   // a journal holding bytes is left after it
        LATER LATER_;
    };
    // How a faulted run goes beyond its n-th call: the error, what is done
    // before the calls are counted, whether the later writes follow, and
    // the call (named by what it is) before which the process is killed.
    struct HOW {
        int ERROR = EIO;
        std::function<void()> BEFORE = nullptr;
        bool LATER = false;
        // The call before which the process is killed, named by what it is
        // (iofaults::Identity), the KILLNTH of those ("" none).
        std::string KILLWHICH;
        int KILLNTH = 0;
        // The error every flush of a folder under the data folder answers
        // (folderflushfaults::FolderFlushAnswers), 0 none: a filesystem that cannot flush
        // folders (EINVAL, ENOTSUP, EOPNOTSUPP).
        int FOLDERFLUSH = 0;
        // The call to fail named by what it is (iofaults::Identity), the
        // NTH of those, in place of the n-th call.
        std::string WHICH;
        int NTH = 0;
    };
    // fn run in a child process with the n-th file call under the data folder
    // failing (0: none), the error log spared; what it told and the calls it
    // made come back through a pipe. Whatever it read or failed to read stays
    // in the child: this process reads the folder afresh.
    FAULTED Faulted(const std::function<TOLD()>& fn, int n, MODE mode) { return Faulted(fn, n, mode, HOW()); }
    FAULTED Faulted(const std::function<TOLD()>& fn, int n, MODE mode, const HOW& how)
    {
        DBCLOSEALL();
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeFds[0]);
            // A hang is a failure, told as the child's death by SIGALRM; an
            // abort prints where it came from.
            ::alarm(120);
            std::signal(SIGABRT, [](int) {
                void* frames[64];
                ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), 2);
                std::signal(SIGABRT, SIG_DFL);
                std::abort();
            });
            if (how.BEFORE)
                how.BEFORE();
            FAULTED run;
            std::optional<folderflushfaults::FolderFlushAnswers> folderFlushes;
            if (how.FOLDERFLUSH != 0)
                folderFlushes.emplace(how.FOLDERFLUSH, folder);
            {
                IOFAULTS faultsOn(canonical, how.WHICH.empty() ? n : 0, mode, "RTERROR.LOG", how.ERROR);
                if (!how.WHICH.empty())
                    faultsOn.failing(how.WHICH, how.NTH);
                if (!how.KILLWHICH.empty())
                    faultsOn.killing(how.KILLWHICH, how.KILLNTH);
                run.TOLD_ = Capture(fn);
                run.CALLS = faultsOn.log();
            }
            DBCLOSEALL();
            run.JOURNALSTAYS = JournalHoldsBytes(run.CALLS);
            if (how.LATER)
                run.LATER_ = LaterWrites();
            QByteArray bytes;
            {
                QDataStream out(&bytes, QIODevice::WriteOnly);
                out << run.TOLD_.DONE << run.TOLD_.EITHER << run.TOLD_.ANSWER << run.TOLD_.SHOWN << run.JOURNALSTAYS
                    << run.LATER_.SETS << run.LATER_.LAYOUTS_ << quint32(run.CALLS.size());
                for (const iofaults::CALL& c : run.CALLS)
                    out << QByteArray::fromStdString(c.KIND) << QByteArray::fromStdString(c.PATH) << c.FAILED;
            }
            for (qsizetype at = 0; at < bytes.size();) {
                const ssize_t put = ::write(pipeFds[1], bytes.constData() + at, size_t(bytes.size() - at));
                if (put <= 0)
                    break;
                at += put;
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            bytes.append(buffer, got);
        }
        ::close(pipeFds[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        FAULTED run;
        run.FOLDER = canonical;
        if (bytes.isEmpty()) {
            run.TOLD_.DIED = WIFSIGNALED(status) ? QStringLiteral(" | the process died of signal %1").arg(WTERMSIG(status))
                                                 : QStringLiteral(" | the process ended with %1").arg(WEXITSTATUS(status));
            return run;
        }
        QDataStream in(bytes);
        quint32 calls = 0;
        in >> run.TOLD_.DONE >> run.TOLD_.EITHER >> run.TOLD_.ANSWER >> run.TOLD_.SHOWN >> run.JOURNALSTAYS >> run.LATER_.SETS
            >> run.LATER_.LAYOUTS_ >> calls;
        for (quint32 i = 0; i < calls; ++i) {
            QByteArray kind, path;
            bool failed = false;
            in >> kind >> path >> failed;
            run.CALLS.push_back({kind.toStdString(), path.toStdString(), failed});
        }
        return run;
    }

    // Whether the failed n-th call did no harm that needs telling: the
    // change is done, told done, and what the call was for was reached by
    // a later call that did not fail. A pointer to a unit's journal need not
    // go (its journal is gone; the next opener removes it, Check sees it
    // gone); a journal that could not be removed, or whose removal could not
    // be flushed, was emptied and flushed instead, or removed and the folder
    // flushed later; a flush of the folder failed, and a later one held.
    // Or an opening or a removal failed that left no journal behind, only
    // temporary files or pointers the next opening removes.
    bool Absorbed(const FAULTED& run, int n) const
    {
        const std::vector<iofaults::CALL>& calls = run.CALLS;
        if (n < 1 || size_t(n) > calls.size())
            return false;
        const iofaults::CALL& failed = calls[size_t(n) - 1];
        const std::string dirPath = QFile::encodeName(QDir(folder).canonicalPath()).toStdString();
        auto isJournal = [](const std::string& p) {
            return p.find(".cvdunit") != std::string::npos || p.find(".cvdjournal") != std::string::npos;
        };
        // The file group's journal is retired as the engine's are (emptied
        // where its removal cannot be flushed with its folder).
        auto isAnyJournal = [&](const std::string& p) {
            return isJournal(p) || p.find(".cvdgroup") != std::string::npos;
        };
        auto later = [&](const char* kind, const std::function<bool(const std::string&)>& which) {
            for (size_t i = size_t(n); i < calls.size(); ++i)
                if (!calls[i].FAILED && calls[i].KIND == kind && which(calls[i].PATH))
                    return true;
            return false;
        };
        // The folder, or a folder in it that a change writes (the backup
        // folder).
        auto isFolder = [&](const std::string& p) {
            return p == dirPath
                   || (p.compare(0, dirPath.size() + 1, dirPath + '/') == 0
                       && QFileInfo(QString::fromStdString(p)).isDir());
        };
        const bool emptied = later("truncate", isAnyJournal) && later("flush", isAnyJournal);
        auto isPointer = [](const std::string& p) { return p.find(".cvdunitref") != std::string::npos; };
        const std::string& p = failed.PATH;
        // A question (a read, a stat, a lock, the close of a file it did
        // not write) that failed, where the change still ended done: it
        // was asked again, or its answer was not needed.
        if (failed.KIND == "read" || failed.KIND == "stat" || failed.KIND == "lock")
            return !run.JOURNALSTAYS;
        // A close whose file was flushed after its last write: what it
        // wrote is on the disk already.
        if (failed.KIND == "close") {
            bool unflushed = false;
            for (int i = 0; i < n - 1; ++i) {
                if (calls[size_t(i)].PATH != p || calls[size_t(i)].FAILED)
                    continue;
                if (calls[size_t(i)].KIND == "write" || calls[size_t(i)].KIND == "truncate")
                    unflushed = true;
                else if (calls[size_t(i)].KIND == "flush")
                    unflushed = false;
            }
            // Or of a file the change removes afterwards (its scratch work
            // file): nothing of it is kept.
            const bool removed = later("unlink", [&](const std::string& q) { return q == p; });
            return (!unflushed || removed) && !run.JOURNALSTAYS;
        }
        if ((failed.KIND == "unlink" || failed.KIND == "open") && isPointer(p))
            return true;
        if (isFolder(p) && failed.KIND != "open") {
            // The flush after a pointer's removal: a pointer that comes back
            // names a journal that is gone.
            for (int i = n - 2; i >= 0; --i) {
                if (isFolder(calls[size_t(i)].PATH))
                    continue;
                if (calls[size_t(i)].KIND == "unlink" && isPointer(calls[size_t(i)].PATH))
                    return true;
                break;
            }
            return later("flush", isFolder) || emptied;
        }
        // An empty unit journal that a pointer names is nothing: one the
        // opening could not open to remove it stays, with its pointer, for
        // the next opening to remove (no journal holding bytes is left).
        if (failed.KIND == "open" && p.size() > 8 && p.compare(p.size() - 8, 8, ".cvdunit") == 0 && !run.JOURNALSTAYS)
            return true;
        if (isJournal(p) && (failed.KIND == "unlink" || failed.KIND == "open"))
            return emptied || (later("unlink", [&](const std::string& q) { return q == p; }) && later("flush", isFolder));
        // A rename, write or flush the change made again once it failed
        // (a writer that settles its own change at once, as the next
        // opening would): what it did is on the disk.
        if ((failed.KIND == "rename" || failed.KIND == "write" || failed.KIND == "flush")
            && later(failed.KIND.c_str(), [&](const std::string& q) { return q == p; }) && !run.JOURNALSTAYS)
            return true;
        // A flush of a file whose earlier flush held, with nothing written
        // to it since: what it would flush is on the disk already.
        if (failed.KIND == "flush") {
            for (int i = n - 2; i >= 0; --i) {
                const iofaults::CALL& c = calls[size_t(i)];
                if (c.PATH != p)
                    continue;
                if (c.KIND == "write" || c.KIND == "truncate")
                    break;
                if (c.KIND == "flush" && !c.FAILED)
                    return !run.JOURNALSTAYS;
            }
        }
        return (failed.KIND == "open" || failed.KIND == "unlink") && !run.JOURNALSTAYS;
    }

    // The changes of the start-up, the chooser, the caller, the settings, the
    // pictures, the backup and the board queue (changes.cpp).
    std::vector<OPERATION> MoreChanges();

    std::vector<OPERATION> Operations()
    {
        const SETCOLUMNS changed = Changed(animals, QStringLiteral("new "));
        auto found = [](const QString& name) { return GETSET(name).FOUND; };
        auto xtras = [] {
            QStringList out;
            LAYOUTS l(std::nullopt, true, true);
            for (l.GOTOP(); l.USED() && !l.ISEOF(); l.SKIP(1))
                out << FieldText(l.XTRA()).trimmed();
            l.CLOSE();
            return out.join(QLatin1Char(','));
        };
        auto openSets = [] {
            TOLD t;
            BSETS b(std::nullopt, true, false);
            t.DONE = b.USED();
            if (!t.DONE)
                t.ANSWER = QStringLiteral("bsets.dbf not opened");
            b.CLOSE();
            return t;
        };
        auto openBoth = [openSets] {
            TOLD t = openSets();
            LAYOUTS l(std::nullopt, true, false);
            if (!l.USED()) {
                t.DONE = false;
                t.ANSWER += QStringLiteral(" layout.dbf not opened");
            }
            l.CLOSE();
            return t;
        };
        const SETCOLUMNS animalsOld = animals, numbersOld = numbers;
        const QStringList layoutOld = oldLayout;
        std::vector<OPERATION> ops{
            {"set save",
             [changed, records = animalsRecords, expected = animals] {
                 TOLD t;
                 t.DONE = bool(SAVESET(QStringLiteral("Animals"), records, changed, expected));
                 return t;
             },
             openSets,
             [=](QString* seen) {
                 const LOADEDSET a = GETSET(QStringLiteral("Animals"));
                 *seen = QStringLiteral("Animals: %1 columns, %2").arg(a.FOUND).arg(
                     a.COLUMNS == changed ? "new" : a.COLUMNS == animalsOld ? "old" : "mixed");
                 if (a.FOUND != 5 || GETSET(QStringLiteral("Numbers (default)")).COLUMNS != numbersOld)
                     return -1;
                 return a.COLUMNS == changed ? 1 : a.COLUMNS == animalsOld ? 0 : -1;
             }},
            {"set rename",
             [] {
                 TOLD t;
                 QString what;
                 const RENAMERESULT r = RENAMESET(QStringLiteral("Animals"), QStringLiteral("Beasts"), &what);
                 t.DONE = r == RENAMERESULT::RENAMED;
                 if (!t.DONE)
                     t.ANSWER = RenameFailureMessage(r, what).TEXT;
                 return t;
             },
             openBoth,
             [=](QString* seen) {
                 const int a = found(QStringLiteral("Animals")), b = found(QStringLiteral("Beasts"));
                 const QString x = xtras();
                 *seen = QStringLiteral("Animals %1, Beasts %2, layouts' sets %3").arg(a).arg(b).arg(x);
                 if (a == 5 && b == 0 && x == "Animals,Numbers (default),animals")
                     return 0;
                 if (a == 0 && b == 5 && x == "Beasts,Numbers (default),Beasts")
                     return 1;
                 return -1;
             }},
            {"set rename, layouts opened first",
             [] {
                 TOLD t;
                 t.DONE = RENAMESET(QStringLiteral("Animals"), QStringLiteral("Beasts")) == RENAMERESULT::RENAMED;
                 return t;
             },
             [openSets] {
                 TOLD t;
                 LAYOUTS l(std::nullopt, true, false);
                 t.DONE = l.USED();
                 if (!t.DONE)
                     t.ANSWER = QStringLiteral("layout.dbf not opened");
                 l.CLOSE();
                 const TOLD sets = openSets();
                 t.DONE = t.DONE && sets.DONE;
                 t.ANSWER += sets.ANSWER;
                 return t;
             },
             [=](QString* seen) {
                 const QString x = xtras();
                 const int a = found(QStringLiteral("Animals")), b = found(QStringLiteral("Beasts"));
                 *seen = QStringLiteral("Animals %1, Beasts %2, layouts' sets %3").arg(a).arg(b).arg(x);
                 if (a == 5 && b == 0 && x == "Animals,Numbers (default),animals")
                     return 0;
                 if (a == 0 && b == 5 && x == "Beasts,Numbers (default),Beasts")
                     return 1;
                 return -1;
             }},
            {"set delete",
             [] {
                 TOLD t;
                 QString why;
                 t.DONE = DELETESET(QStringLiteral("Animals"), &why) >= 0;
                 if (!t.DONE)
                     t.ANSWER = DeleteFailureMessage(why).TEXT;
                 else if (!why.isEmpty())
                     t.ANSWER = DeletePackMessage(why).TEXT;
                 return t;
             },
             openSets,
             [=](QString* seen) {
                 const LOADEDSET a = GETSET(QStringLiteral("Animals"));
                 const LOADEDSET n = GETSET(QStringLiteral("Numbers (default)"));
                 *seen = QStringLiteral("Animals %1 columns, Numbers (default) %2").arg(a.FOUND).arg(n.FOUND);
                 if (n.FOUND != 5 || n.COLUMNS != numbersOld)
                     return -1;
                 return a.FOUND == 0 ? 1 : a.FOUND == 5 && a.COLUMNS == animalsOld ? 0 : -1;
             }},
            {"layout save",
             [] {
                 // As the layout window saves over its record (one it does
                 // not hold locked: taken under its lock).
                 return SaveLayout(QStringLiteral("Layout 1"));
             },
             OpenLayouts,
             [=](QString* seen) {
                 const QStringList now = LayoutFields(QStringLiteral("Layout 1"));
                 const QStringList fresh = NewLayoutFields();
                 const bool isNew = now == fresh, isOld = now == layoutOld;
                 *seen = QStringLiteral("Layout 1: %1 (XTRA %2)")
                             .arg(isNew ? "new" : isOld ? "old" : "mixed", now.value(0));
                 if (xtrasOther() != "Numbers (default),animals")
                     return -1;
                 return isNew ? 1 : isOld ? 0 : -1;
             }},
            {"layout save under a new name",
             [] {
                 // As the layout window saves under a name no layout has: a
                 // record appended, then written whole as one change.
                 return SaveLayout(QStringLiteral("Layout 4"));
             },
             OpenLayouts,
             [=](QString* seen) {
                 const QStringList now = LayoutFields(QStringLiteral("Layout 4"));
                 const QStringList fresh = NewLayoutFields();
                 int records = 0;
                 {
                     LAYOUTS l(std::nullopt, true, true);
                     for (l.GOTOP(); l.USED() && !l.ISEOF(); l.SKIP(1))
                         ++records;
                     l.CLOSE();
                 }
                 const bool isNew = now == fresh && records == 4, isOld = now.isEmpty() && records == 3;
                 *seen = QStringLiteral("Layout 4: %1, %2 records")
                             .arg(isNew ? "new" : isOld ? "none" : "mixed")
                             .arg(records);
                 if (LayoutFields(QStringLiteral("Layout 1")) != layoutOld)
                     return -1;
                 return isNew ? 1 : isOld ? 0 : -1;
             }},
        };
        // The set and layout changes: a later write to each table follows.
        for (OPERATION& op : ops)
            op.LATER = true;
        for (OPERATION& op : MoreChanges())
            ops.push_back(std::move(op));
        return ops;
    }

    // A layout of format BI11 saved with LayoutValues("new"), through the
    // layout window's own write of its record; its failure told with the
    // cause of the error met.
    static TOLD SaveLayout(const QString& name)
    {
        TOLD t;
        ERRORCAPTURE writing;
        LAYOUTS l(std::nullopt, true, false);
        if (!l.USED()) {
            t.ANSWER = writing.WITHCAUSE(QStringLiteral("layout.dbf not opened"));
            return t;
        }
        // The save dialog's question: the record of the name, or none.
        const RECORDLOOK asked = LookUpLayout(l, QStringLiteral("BI11"), name);
        if (asked.NOTREAD()) {
            t.ANSWER = writing.WITHCAUSE(TextWithCause(QStringLiteral("layout.dbf not read"), asked.CAUSE));
            l.CLOSE();
            return t;
        }
        int recno = 0;
        const QString failed = WriteLayoutRecord(l, QStringLiteral("BI11"), name, LayoutValues(QStringLiteral("new")), 0,
                                                 asked.FOUND() ? l.RECNO() : 0, &recno);
        t.DONE = failed.isEmpty();
        if (!t.DONE)
            t.ANSWER = writing.WITHCAUSE(failed);
        l.COMMIT();
        l.CLOSE();
        return t;
    }

    // The next sound opening of layout.dbf, as the layout window opens it.
    static TOLD OpenLayouts()
    {
        TOLD t;
        LAYOUTS l(std::nullopt, true, false);
        t.DONE = l.USED();
        if (!t.DONE)
            t.ANSWER = QStringLiteral("layout.dbf not opened");
        l.CLOSE();
        return t;
    }

    // What a layout saved with LayoutValues("new") holds.
    static QStringList NewLayoutFields()
    {
        QStringList fresh{QStringLiteral("Numbers (default)")};
        for (int n = 1; n <= 3; ++n)
            fresh << QStringLiteral("new object %1").arg(n) << QStringLiteral("new text %1 ").arg(n).repeated(40 * n);
        return fresh;
    }

    static QString xtrasOther()
    {
        QStringList out;
        LAYOUTS l(std::nullopt, true, true);
        for (l.GOTOP(); l.USED() && !l.ISEOF(); l.SKIP(1))
            if (FieldText(l.LODE()).trimmed() != QStringLiteral("Layout 1"))
                out << FieldText(l.XTRA()).trimmed();
        l.CLOSE();
        return out.join(QLatin1Char(','));
    }

    // The checks after the sound opening of a case: *faults gets a line for
    // each rule broken. expect: the state the case must end in (-1: either).
    void Check(const OPERATION& op, const std::string& what, const FAULTED& run, int n, int expect,
               QStringList* faults)
    {
        const TOLD& told = run.TOLD_;
        bool failed = false;
        for (const iofaults::CALL& c : run.CALLS)
            failed = failed || c.FAILED;
        QString seen;
        bool settledFirst = false;
        // (So is a change told as one whose end cannot be told yet: its
        // journal stays for the next opening, which finishes or discards it.)
        if (expect < 0 && (op.CONVERGES || told.EITHER) && op.SETTLE) {
            if (told.DONE && Judged(op, &seen) != 1)
                *faults << QString::fromStdString(what) + ": told done, but the change is not there | told: "
                               + told.text() + " | disk: " + seen;
            DBCLOSEALL();
            Faulted(op.SETTLE, 0, MODE::ONCE);
            settledFirst = true;
        }
        if (expect >= 0 && op.SETTLE)
            Faulted(op.SETTLE, 0, MODE::ONCE);
        const int state = Judged(op, &seen);
        // An empty journal is nothing to every opener (a share that would
        // not let it go); a writer whose every call fails for good cannot
        // remove the one it made, and it stays, harmless. Any other left-over
        // is a fault.
        // (After a kill the empty journal is the killed writer's: the
        // opening leaves it, as every opener does.)
        const bool forGood = what.find("for good") != std::string::npos || expect >= 0;
        QStringList left;
        for (const QString& name : Journals())
            if (!(forGood && EmptyJournal(name)))
                left << name;
        QStringList broken;
        if (!told.DIED.isEmpty())
            broken << "the change's process did not end itself";
        if (state < 0)
            broken << "neither wholly old nor wholly new";
        if (expect >= 0 && state >= 0 && state != expect)
            broken << (expect ? "the change was lost" : "the change is there");
        // A change told as one whose end cannot be told (a rename or a flush
        // that could not be proven) may end either way, as long as it ends
        // whole.
        const QString toldText = told.ANSWER + QLatin1Char('\n') + told.SHOWN.join(QLatin1Char('\n'));
        const bool toldEither = told.EITHER || toldText.contains(QLatin1String("cannot be told"))
                                || toldText.contains(QLatin1String("cannot tell"))
                                || toldText.contains(QLatin1String("new or as it was"))
                                || toldText.contains(QLatin1String("not proven"));
        if (told.DONE && expect < 0 && state == 0 && !toldEither)
            broken << "told done, but the change is not there";
        if (!told.DONE && expect < 0 && state == 1 && !toldEither && !settledFirst)
            broken << "told not done, but the change is there";
        if (settledFirst && state < 0)
            broken << "not whole after the next start either";
        if (failed && !told.any() && !(told.DONE && state == (expect >= 0 ? expect : 1) && left.isEmpty() && Absorbed(run, n)))
        {
            broken << "a call failed and nothing was told";
            if (qEnvironmentVariableIsSet("IOFAULTS_DEBUG"))
                for (size_t i = size_t(std::max(0, n - 3)); i < run.CALLS.size(); ++i)
                    std::printf("   f#%d %s %s%s\n", int(i + 1), run.CALLS[i].KIND.c_str(), run.CALLS[i].PATH.c_str(), run.CALLS[i].FAILED ? " FAILED" : "");
        }
        if (!left.isEmpty())
            broken << "journals left: " + left.join(' ');
        // A later write told done stays; one told not done wrote nothing.
        const QString spare = op.LATER ? SpareText() : QString::fromLatin1(run.LATER_.SETS ? kLater : "1");
        const QString layout2 = op.LATER ? Layout2Text() : QString::fromLatin1(run.LATER_.LAYOUTS_ ? kLater : "");
        if (spare != (run.LATER_.SETS ? kLater : "1"))
            broken << QStringLiteral("a later write to bsets.dbf told %1 left \"%2\"")
                          .arg(run.LATER_.SETS ? "done" : "not done", spare);
        if (layout2 != (run.LATER_.LAYOUTS_ ? kLater : ""))
            broken << QStringLiteral("a later write to layout.dbf told %1 left \"%2\"")
                          .arg(run.LATER_.LAYOUTS_ ? "done" : "not done", layout2);
        if (!broken.isEmpty())
            *faults << QString::fromStdString(what) + ": " + broken.join("; ") + " | told: " + told.text()
                           + " | disk: " + seen + " | calls: " + QString::number(run.CALLS.size());
        DBCLOSEALL();
    }

    // The n-th call of a clean run by what it is (its Identity, and which of
    // the calls of that identity it is), for a faulted run to fail it
    // however many other calls come before it there.
    static HOW ByWhatItIs(const FAULTED& clean, int n)
    {
        HOW how;
        if (n < 1 || size_t(n) > clean.CALLS.size())
            return how;
        const auto named = [&clean](size_t i) {
            return iofaults::Identity(clean.CALLS[i].KIND, clean.CALLS[i].PATH, clean.FOLDER);
        };
        how.WHICH = named(size_t(n) - 1);
        how.NTH = 0;
        for (size_t i = 0; i < size_t(n); ++i)
            if (named(i) == how.WHICH)
                ++how.NTH;
        return how;
    }
    // The call a faulted run failed first, "" when none failed.
    static std::string FailedCallText(const FAULTED& run)
    {
        for (const iofaults::CALL& c : run.CALLS)
            if (c.FAILED)
                return iofaults::Identity(c.KIND, c.PATH, run.FOLDER);
        return std::string();
    }

    static std::string CallText(const FAULTED& run, int n)
    {
        if (n < 1 || size_t(n) > run.CALLS.size())
            return "no such call";
        return run.CALLS[size_t(n) - 1].KIND + " " + QFileInfo(QString::fromStdString(run.CALLS[size_t(n) - 1].PATH)).fileName().toStdString();
    }

    // The folder judged for the change: 1 new, 0 old, -1 neither.
    // A folder that holds no journal, pointer or temporary file of the
    // program (no name with ".cvd"), whose files hold the same bytes as one
    // judged before in this test, but for the error log (whose lines name
    // the folder), is judged as that one was: its tables read the same, as
    // nothing in it is left for an opening to settle.
    int Judged(const OPERATION& op, QString* seen)
    {
        PRINTS files = PrintsOf(folder);
        bool settled = true;
        for (auto it = files.begin(); it != files.end();) {
            const QString lower = it->first.toLower();
            settled = settled && !lower.contains(QStringLiteral(".cvd"));
            it = lower == QStringLiteral("rterror.log") ? files.erase(it) : std::next(it);
        }
        if (settled) {
            const auto it = judged.find(files);
            if (it != judged.end()) {
                *seen = it->second.second;
                return it->second.first;
            }
        }
        int state = 0;
        if (op.STATE) {
            state = op.STATE(seen);
        } else {
            state = StateOf(SnapshotOf(folder), oldSnap, newSnap, seen);
            state = op.REMADE && state < 0 ? 0 : state;
        }
        if (settled)
            judged[files] = {state, *seen};
        return state;
    }
    // The folders judged so far, by their files (Judged).
    std::map<PRINTS, std::pair<int, QString>> judged;

    static std::string ModeText(MODE mode, int error)
    {
        std::string text = mode == MODE::ONCE ? " once" : " for good";
        if (error != EIO)
            text += std::string(" ") + (error == ENOSPC ? "ENOSPC" : error == EACCES ? "EACCES" : error == EMFILE ? "EMFILE" : error == ENOLCK ? "ENOLCK" : "?");
        return text;
    }

    // What the n-th call of a run is (iofaults::Identity).
    static std::string IdentityOf(const FAULTED& run, int n)
    {
        const iofaults::CALL& c = run.CALLS[size_t(n) - 1];
        return iofaults::Identity(c.KIND, c.PATH, run.FOLDER);
    }

    // The n-th call of a clean run (the one every case of n fails), named by
    // what it is: *which, and which of the calls so named it is (*nth).
    static void Target(const FAULTED& clean, int n, std::string* which, int* nth)
    {
        *which = IdentityOf(clean, n);
        *nth = 0;
        for (int i = 1; i <= n; ++i)
            if (IdentityOf(clean, i) == *which)
                ++*nth;
    }

    // Whether the faulted run made the clean run's calls up to the n-th, each
    // the same kind on the same file, and failed the n-th (unless it is the
    // spared error log's). A run that went otherwise tested another call
    // than the case names: "" when it did not, else how it went otherwise.
    static QString Unlike(const FAULTED& run, const FAULTED& clean, int n)
    {
        if (!run.TOLD_.DIED.isEmpty())
            return QString();   // told by Check
        for (int i = 1; i <= n; ++i) {
            const std::string want = IdentityOf(clean, i);
            if (size_t(i) > run.CALLS.size())
                return QStringLiteral("it made %1 calls, the clean run's #%2 is %3")
                    .arg(run.CALLS.size())
                    .arg(i)
                    .arg(QString::fromStdString(want));
            const std::string got = IdentityOf(run, i);
            if (got != want)
                return QStringLiteral("its call #%1 is %2, the clean run's %3")
                    .arg(i)
                    .arg(QString::fromStdString(got), QString::fromStdString(want));
        }
        const iofaults::CALL& failed = run.CALLS[size_t(n) - 1];
        const bool spared = failed.PATH.size() >= 12 && failed.PATH.compare(failed.PATH.size() - 12, 12, "/RTERROR.LOG") == 0;
        if (!failed.FAILED && !spared)
            return QStringLiteral("its call #%1 did not fail").arg(n);
        return QString();
    }

    // The change run with the n-th call of the clean run failing (by what it
    // is), then a sound opening.
    void RunCase(const OPERATION& op, const FAULTED& clean, int n, MODE mode, int error, QStringList* faults)
    {
        Use(QStringLiteral("case%1").arg(++cases), templateFiles);
        HOW how;
        how.ERROR = error;
        how.BEFORE = op.BEFORE;
        how.LATER = op.LATER;
        Target(clean, n, &how.WHICH, &how.NTH);
        const FAULTED run = Faulted(op.RUN, n, mode, how);
        const std::string what = std::string(op.NAME) + ModeText(mode, error) + " #" + std::to_string(n) + " ("
                                 + CallText(clean, n) + ")";
        const QString unlike = Unlike(run, clean, n);
        if (!unlike.isEmpty()) {
            *faults << QString::fromStdString(what) + ": not the clean run's calls: " + unlike;
            return;
        }
        Check(op, what, run, n, -1, faults);
    }

    // The change's own folder (PREPARE run over the common one), and the
    // folder as it is before the change and after a clean run of it.
    void PrepareChange(const OPERATION& op)
    {
        templateFiles = commonFiles;
        if (op.PREPARE) {
            Use(QStringLiteral("prepare%1").arg(++cases), commonFiles);
            op.PREPARE();
            DBCLOSEALL();
            templateFiles = FilesOf(folder);
        }
        if (op.STATE)
            return;
        Use(QStringLiteral("old%1").arg(++cases), templateFiles);
        if (op.BEFORE) {
            HOW how;
            how.BEFORE = op.BEFORE;
            Faulted([] { return TOLD::done(); }, 0, MODE::ONCE, how);
        }
        oldSnap = SnapshotOf(folder);
    }

    // In memory where the system has a folder for it: the cases flush their
    // files many thousand times, which only the calls counted here need.
    static QString TempTemplate()
    {
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        return shm.isDir() && shm.isWritable() ? QStringLiteral("/dev/shm/cvd-iofaults-XXXXXX")
                                               : QDir::tempPath() + QStringLiteral("/cvd-iofaults-XXXXXX");
    }

    QTemporaryDir dir{TempTemplate()};
    QString folder;
    std::string canonical;   // the folder's canonical path, with its '/'

    FILES commonFiles, templateFiles;
    SNAPSHOT oldSnap, newSnap;
    QStringList shown;
    int cases = 0;
    SETCOLUMNS animals, numbers;
    QList<int> animalsRecords;   // the records a read of "Animals" finds, which its save writes over
    QStringList oldLayout;
};

} // namespace iofaultloop
