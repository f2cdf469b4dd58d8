// A unit knows its tables' folders by what each folder is. A folder that
// cannot be looked at (a share that fails the call) is not known, and two
// that cannot be are not one folder: the unit is refused before anything is
// written, never made with one journal for tables of two folders.
//
// The failing look: this file defines stat() for the test program (weakly,
// passing every call on to the C library's), and fails it with EIO for the
// folders named while a FailedFolderLooks lives. The program's libraries,
// linked in statically, call it in place of the C library's.
#include "fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace dbftest;

namespace folderlooks {

struct State {
    std::atomic<bool> armed{false};
    std::mutex lock;
    std::vector<std::string> folders;
    std::atomic<int> failed{0};
};

inline State& state()
{
    static State s;
    return s;
}

class FailedFolderLooks {
public:
    explicit FailedFolderLooks(const QStringList& folders)
    {
        State& s = state();
        {
            const std::lock_guard<std::mutex> hold(s.lock);
            s.folders.clear();
            for (const QString& f : folders)
                s.folders.push_back(QFile::encodeName(f).toStdString());
        }
        s.failed = 0;
        s.armed = true;
    }
    ~FailedFolderLooks() { state().armed = false; }
    FailedFolderLooks(const FailedFolderLooks&) = delete;
    FailedFolderLooks& operator=(const FailedFolderLooks&) = delete;
    int failed() const { return state().failed.load(); }
};

bool failsNow(const char* path)
{
    State& s = state();
    if (!s.armed.load() || !path)
        return false;
    const std::lock_guard<std::mutex> hold(s.lock);
    for (const std::string& f : s.folders)
        if (f == path) {
            ++s.failed;
            return true;
        }
    return false;
}

DBSTRUCTURE structure()
{
    return {{S("NAME"), QLatin1Char('C'), 20, 0}, {S("M1"), QLatin1Char('M'), 10, 0}};
}

} // namespace folderlooks

extern "C" __attribute__((weak)) int stat(const char* path, struct stat* st)
{
    using FN = int (*)(const char*, struct stat*);
    static const FN real = reinterpret_cast<FN>(dlsym(RTLD_NEXT, "stat"));
    if (folderlooks::failsNow(path)) {
        errno = EIO;
        return -1;
    }
    return real(path, st);
}

class DbfUnitFolders : public DbfTest {};

// Tables of two folders, or of one, whose folder looks fail while the unit
// begins: refused, naming the folder, with no journal or pointer made and
// nothing written; once the folders can be looked at again the same unit
// is made and committed.
TEST_F(DbfUnitFolders, AUnitWhoseFoldersCannotBeLookedAtIsRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir network;
    ASSERT_TRUE(network.isValid());
    const QString sets = path(S("bsets.dbf")), other = path(S("usets.dbf")), layouts = network.filePath(S("layout.dbf"));
    for (const QString& t : {sets, other, layouts}) {
        ASSERT_TRUE(DBSERVER::CREATE(t, folderlooks::structure()));
        DBSERVER w(t, false);
        ASSERT_TRUE(w.APPEND() && w.FIELDPUT(S("NAME"), S("old")));
    }
    auto unitFiles = [&]() {
        return QDir(dir.path()).entryList({S("*.cvdunit*")}, QDir::Files) + QDir(network.path()).entryList({S("*.cvdunit*")}, QDir::Files);
    };
    struct CASE {
        const char* WHAT;
        bool TWO_FOLDERS;
        bool BOTH_FAIL;
    };
    const CASE cases[] = {{"two folders, neither can be looked at", true, true},
                          {"two folders, the shared one cannot be looked at", true, false},
                          {"one folder that cannot be looked at", false, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        const QString second = c.TWO_FOLDERS ? layouts : other;
        const QByteArray firstBefore = readBytes(sets), secondBefore = readBytes(second);
        DBSERVER a(sets, true), b(second, true);
        ASSERT_TRUE(a.USED() && b.USED());
        DBUNIT unit;
        {
            QStringList failing{QDir::cleanPath(c.TWO_FOLDERS ? network.path() : dir.path())};
            if (c.BOTH_FAIL && c.TWO_FOLDERS)
                failing << QDir::cleanPath(dir.path());
            const folderlooks::FailedFolderLooks looks(failing);
            EXPECT_FALSE(unit.BEGIN({{&a, {1}}, {&b, {1}}}, c.TWO_FOLDERS ? &b : nullptr));
            EXPECT_GT(looks.failed(), 0) << "the folder was never looked at: the test proves nothing";
        }
        EXPECT_TRUE(unit.LASTERROR().contains(S("cannot be looked at"))) << unit.LASTERROR().toStdString();
        EXPECT_TRUE(unitFiles().isEmpty()) << unitFiles().join(S(" ")).toStdString();
        EXPECT_EQ(readBytes(sets), firstBefore);
        EXPECT_EQ(readBytes(second), secondBefore);
        // The folders looked at again: the unit is made and holds.
        DBUNIT again;
        ASSERT_TRUE(again.BEGIN({{&a, {1}}, {&b, {1}}}, c.TWO_FOLDERS ? &b : nullptr)) << again.LASTERROR().toStdString();
        EXPECT_TRUE(a.PUTRECORDS({{1, {{S("NAME"), S("new")}}}}) && b.PUTRECORDS({{1, {{S("NAME"), S("new")}}}}));
        EXPECT_TRUE(again.COMMIT()) << again.LASTERROR().toStdString();
        EXPECT_TRUE(unitFiles().isEmpty()) << unitFiles().join(S(" ")).toStdString();
    }
}
