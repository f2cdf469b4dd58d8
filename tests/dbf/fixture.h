// Shared helpers of the table engine's tests: a fresh data folder per test,
// the central error handler captured, and small file utilities.
#pragma once

#include "support/seams.h"
#include "support/fieldvalue.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "support/dbhook.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dbftest {

// A string from a UTF-8 literal.
inline QString S(const char* s) { return QString::fromUtf8(s); }

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

inline DBSTRUCTURE mixedStructure()
{
    return {
        {QStringLiteral("NAME"), QLatin1Char('C'), 25, 0},
        {QStringLiteral("N"), QLatin1Char('N'), 8, 3},
        {QStringLiteral("L"), QLatin1Char('L'), 1, 0},
        {QStringLiteral("D"), QLatin1Char('D'), 8, 0},
        {QStringLiteral("M"), QLatin1Char('M'), 10, 0},
    };
}

// A table of names with a memo field (NAME, M1), as the tests of changes
// over several tables and folders make them; each row a record named so,
// its memo text "text of <name>" when texts is set.
inline DBSTRUCTURE nameMemoStructure()
{
    return {{QStringLiteral("NAME"), QLatin1Char('C'), 20, 0}, {QStringLiteral("M1"), QLatin1Char('M'), 10, 0}};
}

inline void makeNameTable(const QString& table, const QStringList& rows, bool texts = false)
{
    ASSERT_TRUE(DBSERVER::CREATE(table, nameMemoStructure()));
    DBSERVER t(table, false);
    for (const QString& r : rows) {
        ASSERT_TRUE(t.APPEND());
        t.FIELDPUT(QStringLiteral("NAME"), r);
        if (texts)
            t.FIELDPUT(QStringLiteral("M1"), QStringLiteral("text of ") + r);
    }
}

// The names of a name table's records, in record order, as an opener
// reads them.
inline QStringList tableNames(const QString& table)
{
    DBSERVER t(table, true, true);
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << FieldValue(t.FIELDGET(QStringLiteral("NAME"))).toString().trimmed();
    return out;
}

// The memo text the tests of a table's replacement give a record of that
// name: it starts with the name and is long enough (two blocks of the memo
// file) that a table read beside another memo file shows wrong texts.
inline QString memoText(const QString& name)
{
    return name + QStringLiteral(":") + QString(700, QLatin1Char('t'));
}

// "name|right" (or "|wrong") for every visible record of a table of
// mixedStructure() whose memo texts are memoText(name), or "<unopened>".
inline QStringList memoCheckedRecords(const QString& file)
{
    DBSERVER t(file, true, true);
    if (!t.USED())
        return {QStringLiteral("<unopened>")};
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP()) {
        const QString name = FieldValue(t.FIELDGET(QStringLiteral("NAME"))).toString().trimmed();
        out << name + (FieldValue(t.FIELDGET(QStringLiteral("M"))).toString() == memoText(name) ? QStringLiteral("|right")
                                                                                    : QStringLiteral("|wrong"));
    }
    return out;
}

// The records of a table as an opener counts them, or -1 when it does not open.
inline int recordCountOf(const QString& file)
{
    DBSERVER t(file, true, true);
    return t.USED() ? t.RECCOUNT() : -1;
}

// The header and record lengths of a table of mixedStructure(): 32 bytes,
// one descriptor of 32 per field and the terminator; the deleted flag and
// 25 + 8 + 1 + 8 + 10 bytes of fields.
constexpr int kMixedHeaderLen = 32 + 5 * 32 + 1;
constexpr int kMixedRecordLen = 53;

// Puts a 32-bit little-endian value into file bytes at offset `at`.
inline void putLe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// Runs fn in a child process; its result is the child's exit code.
inline pid_t startChild(const std::function<int()>& fn)
{
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = fn();
        } catch (...) {
        }
        _exit(code);
    }
    return pid;
}

inline int waitChild(pid_t pid, bool* killed = nullptr)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    if (killed)
        *killed = WIFSIGNALED(status);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

// Kills the calling process (SIGKILL) at the hit-th time the engine passes
// the named point of its writes (test hook). Called in a child process.
inline void killAt(const char* point, int hit = 1)
{
    static std::string wanted;
    static int remaining;
    wanted = point;
    remaining = hit;
    DbSetTestHook([](const char* p) {
        if (wanted == p && --remaining <= 0)
            ::kill(::getpid(), SIGKILL);
    });
}

// Temporary files of a replacement or a move left in a folder.
inline QStringList leftovers(const QString& folder)
{
    QStringList out;
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& f : files)
        if (f.endsWith(QStringLiteral(".cvdnew")) || f.endsWith(QStringLiteral(".cvdjournal")))
            out << f;
    return out;
}

// A pipe pair for simple hand-shakes between the test and a child.
struct Channel {
    int toChild[2] = {-1, -1};
    int toParent[2] = {-1, -1};
    Channel()
    {
        if (pipe(toChild) != 0 || pipe(toParent) != 0)
            abort();
    }
    ~Channel()
    {
        for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]})
            if (fd >= 0)
                close(fd);
    }
    // child side
    void tellParent(char c) { (void)!write(toParent[1], &c, 1); }
    char waitParent()
    {
        char c = 0;
        (void)!read(toChild[0], &c, 1);
        return c;
    }
    // parent side
    void tellChild(char c) { (void)!write(toChild[1], &c, 1); }
    char waitChild()
    {
        char c = 0;
        (void)!read(toParent[0], &c, 1);
        return c;
    }
};

// In a child process: at the hit-th time the engine passes the named point,
// tells the parent 'p' through the channel, holds for holdMs, and then goes
// on, or dies (SIGKILL) when `dies`.
inline void stopAt(Channel* channel, const char* point, int hit, int holdMs, bool dies)
{
    static Channel* tell = nullptr;
    static std::string wanted;
    static int left = 0;
    static int hold = 0;
    static bool die = false;
    tell = channel;
    wanted = point;
    left = hit;
    hold = holdMs;
    die = dies;
    DbSetTestHook([](const char* p) {
        if (wanted != p || --left != 0)
            return;
        tell->tellParent('p');
        ::usleep(useconds_t(hold) * 1000);
        if (die)
            ::kill(::getpid(), SIGKILL);
    });
}

class DbfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetDataFolder(dir.path());
        TESTSEAMS::SET(ErrorLogFolder()) = dir.path();
        errors().clear();
        TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO& e) {
            errors().append(e);
            return ErrorChoice::Ignore;
        };
        SETDELETED(true);
        SETEXCLUSIVE(false);
        NETERR(false);
        DbSetTestHook(nullptr);
    }

    void TearDown() override
    {
        DBCLOSEALL();
        DbSetTestHook(nullptr);
    }

    static QList<ERRORINFO>& errors()
    {
        static QList<ERRORINFO> list;
        return list;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Creates a table with the mixed structure and n records:
    // NAME "name<i>", N i*1.5 (negative for odd i), L i%2, D 2024-01-i, M "memo <i>".
    QString makeMixed(const QString& name, int n)
    {
        const QString p = path(name);
        QString err;
        EXPECT_TRUE(DBSERVER::CREATE(p, mixedStructure(), &err)) << err.toStdString();
        DBSERVER t(p, false);
        EXPECT_TRUE(t.USED()) << t.STATUS().toStdString();
        for (int i = 1; i <= n; ++i) {
            EXPECT_TRUE(t.APPEND());
            t.FIELDPUT(QStringLiteral("NAME"), QStringLiteral("name%1").arg(i));
            t.FIELDPUT(QStringLiteral("N"), (i % 2 ? -1.5 : 1.5) * i);
            t.FIELDPUT(QStringLiteral("L"), i % 2 == 1);
            t.FIELDPUT(QStringLiteral("D"), QDate(2024, 1, 1 + (i - 1) % 28));
            t.FIELDPUT(QStringLiteral("M"), QStringLiteral("memo %1").arg(i));
        }
        t.CLOSE();
        return p;
    }

    QTemporaryDir dir;
};

} // namespace dbftest
