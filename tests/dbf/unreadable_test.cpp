// Recovery after a kill, when a file it must read is there but cannot be
// opened: a unit's pointer or journal, a replacement's table or new table.
// What cannot be read may still name the change, so nothing is concluded
// from it: the opening's settling is refused (nothing written, every
// journal and pointer kept, the writes of the tables off), told once, and
// the next sound opening settles the change whole.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

using namespace dbftest;

namespace unreadtest {

// A file the disk will not let be opened: the file waits under another
// name, and a socket stands in its place. The name is there (lstat finds
// it), and every open of it fails (ENXIO), as on a share that fails the
// call. putBack() puts the file where it was.
class Unopenable {
public:
    explicit Unopenable(const QString& file) : file_(file), aside_(file + QStringLiteral(".aside"))
    {
        if (!QFile::rename(file_, aside_))
            return;
        const QByteArray name = QFile::encodeName(file_);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof addr.sun_path)
            return;
        std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ok_ = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
        if (s >= 0)
            ::close(s);
    }
    ~Unopenable() { putBack(); }
    Unopenable(const Unopenable&) = delete;
    Unopenable& operator=(const Unopenable&) = delete;

    bool ok() const { return ok_; }
    // Whether the stand-in is still there (nothing removed or renamed it).
    bool standing() const
    {
        struct stat st;
        return ::lstat(QFile::encodeName(file_).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
    }
    QByteArray bytes() const { return readBytes(aside_); }
    void putBack()
    {
        if (!QFileInfo::exists(aside_))
            return;
        ::unlink(QFile::encodeName(file_).constData());
        QFile::rename(aside_, file_);
    }

private:
    QString file_, aside_;
    bool ok_ = false;
};

DBSTRUCTURE unreadStructure()
{
    return {{S("NAME"), QLatin1Char('C'), 20, 0}, {S("M1"), QLatin1Char('M'), 10, 0}};
}

QStringList unreadRows(const QString& table)
{
    DBSERVER t(table, true, true);
    if (!t.USED())
        return {S("<unopened>")};
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << S("%1|%2").arg(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), FieldValue(t.FIELDGET(S("M1"))).toString());
    return out;
}

QStringList unreadUnitFiles(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

bool there(const QString& p)
{
    struct stat st;
    return ::lstat(QFile::encodeName(p).constData(), &st) == 0;
}

} // namespace unreadtest

using namespace unreadtest;

class DbfUnreadable : public DbfTest {
protected:
    // A fresh folder per case: a refusal is told once per process and text.
    QString caseFolder(int n)
    {
        const QString name = S("case%1").arg(n);
        EXPECT_TRUE(QDir(dir.path()).mkdir(name));
        return dir.filePath(name);
    }

    // The refusals told so far whose text holds `part`.
    int told(const QString& part)
    {
        int n = 0;
        for (const ERRORINFO& e : errors())
            if (e.SUBCODE == 1013 && e.DESCRIPTION.contains(part))
                ++n;
        return n;
    }
    QString toldTexts() const
    {
        QStringList out;
        for (const ERRORINFO& e : errors())
            out << e.DESCRIPTION;
        return out.join(S("\n"));
    }
};

// A unit over two tables of one folder killed with its records on the disk
// (the journal beside five.dbf, a pointer beside second.dbf); then the
// pointer or the journal cannot be opened, whichever table is opened first.
// The opening rolls back neither table (a roll-back of five.dbf alone would
// leave second.dbf with the dead change for good), removes nothing, keeps
// every write off, and tells once; once the file can be read again the next
// opening rolls the whole unit back.
TEST_F(DbfUnreadable, AnUnreadablePointerOrJournalRefusesTheSettlingUntilItCanBeRead)
{
    struct Case {
        const char* unreadable;
        const char* first;
    };
    int n = 0;
    for (const Case c : {Case{"second.dbf.cvdunitref", "five.dbf"}, Case{"second.dbf.cvdunitref", "second.dbf"},
                         Case{"five.dbf.cvdunit", "second.dbf"}, Case{"five.dbf.cvdunit", "five.dbf"}}) {
        SCOPED_TRACE(std::string(c.unreadable) + " cannot be opened, " + c.first + " opened first");
        const QString folder = caseFolder(++n);
        const QString five = folder + S("/five.dbf"), second = folder + S("/second.dbf");
        for (const QString& t : {five, second}) {
            ASSERT_TRUE(DBSERVER::CREATE(t, unreadStructure()));
            DBSERVER w(t, false);
            for (int i = 1; i <= 4; ++i) {
                ASSERT_TRUE(w.APPEND());
                w.FIELDPUT(S("NAME"), S("%1%2").arg(t == five ? S("old") : S("other")).arg(i));
                w.FIELDPUT(S("M1"), S("text %1").arg(i));
            }
        }
        const QStringList fiveBefore = unreadRows(five), secondBefore = unreadRows(second);
        const pid_t pid = startChild([&]() {
            killAt("unit:data-synced");
            DBSERVER t(five, true), s(second, true);
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {1, 2, 3}}, {&s, {1}}}))
                return 1;
            DBSERVER::RECORDCHANGES changes;
            for (int r = 1; r <= 3; ++r)
                changes.append({r, {{S("NAME"), S("dead%1").arg(r)}}});
            if (!t.PUTRECORDS(changes) || !s.PUTRECORDS({{1, {{S("NAME"), S("dead-other")}}}}))
                return 2;
            return unit.COMMIT() ? 0 : 3;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        const QStringList unitFiles = unreadUnitFiles(folder);
        ASSERT_EQ(unitFiles, (QStringList{S("five.dbf.cvdunit"), S("second.dbf.cvdunitref")}));
        const QByteArray fiveKilled = readBytes(five), secondKilled = readBytes(second);
        const QString file = folder + S("/") + S(c.unreadable);
        const QByteArray fileBytes = readBytes(file);
        const QString first = folder + S("/") + S(c.first);
        errors().clear();
        {
            Unopenable unopenable(file);
            ASSERT_TRUE(unopenable.ok());
            const QString other = first == five ? second : five;
            for (const QString& table : {first, other, first}) {
                DBSERVER t(table, true);
                if (t.USED()) {
                    ASSERT_TRUE(t.GOTO(4));
                    t.FIELDPUT(S("NAME"), S("later"));
                    EXPECT_FALSE(t.COMMIT()) << table.toStdString();
                    EXPECT_FALSE(t.PUTRECORDS({{4, {{S("NAME"), S("later")}}}})) << table.toStdString();
                }
                DBSERVER exclusive(table, false);
                EXPECT_FALSE(exclusive.USED()) << table.toStdString();
            }
            // Nothing written, nothing removed: the tables as the kill left
            // them, the journal and the pointer where they were.
            EXPECT_EQ(readBytes(five), fiveKilled);
            EXPECT_EQ(readBytes(second), secondKilled);
            EXPECT_TRUE(unopenable.standing());
            EXPECT_EQ(unopenable.bytes(), fileBytes);
            for (const QString& f : unitFiles)
                EXPECT_TRUE(there(folder + S("/") + f)) << f.toStdString();
            // Told once, naming the file that cannot be read.
            EXPECT_EQ(told(file + S(" cannot be read")), 1) << toldTexts().toStdString();
            EXPECT_EQ(told(QString()), 1) << toldTexts().toStdString();
        }
        // Readable again: the next opening (of the same table) rolls the
        // whole unit back.
        EXPECT_EQ(unreadRows(first), first == five ? fiveBefore : secondBefore);
        EXPECT_EQ(unreadRows(five), fiveBefore);
        EXPECT_EQ(unreadRows(second), secondBefore);
        EXPECT_TRUE(unreadUnitFiles(folder).isEmpty()) << unreadUnitFiles(folder).join(S(" ")).toStdString();
        DBSERVER w(second, true);
        ASSERT_TRUE(w.GOTO(1));
        w.FIELDPUT(S("NAME"), S("written"));
        EXPECT_TRUE(w.COMMIT()) << w.LASTERROR().toStdString();
    }
}

// A pack killed once its journal is on the disk (or after its memo file
// was renamed), then an opening that cannot open the table or the new
// table: it does not take the replacement for done or for nothing to do.
// The opening is refused, told once naming the journal and the file, and
// nothing is written to the old table that the next opening would rename
// the new one over; once the file opens, the next opening finishes the pack.
TEST_F(DbfUnreadable, APackJournalBesideATableThatCannotBeOpenedRefusesTheOpening)
{
    struct Case {
        const char* point;
        const char* unreadable;
    };
    int n = 0;
    for (const Case c : {Case{"replace:journal", "five.dbf.cvdnew"}, Case{"replace:journal", "five.dbf"},
                         Case{"replace:memo-renamed", "five.dbf.cvdnew"}, Case{"replace:memo-renamed", "five.dbf"}}) {
        SCOPED_TRACE(std::string("killed at ") + c.point + ", " + c.unreadable + " cannot be opened");
        const QString folder = caseFolder(++n);
        const QString five = makeMixed(S("case%1/five.dbf").arg(n), 5);
        {
            DBSERVER t(five, false);
            ASSERT_TRUE(t.GOTO(1));
            ASSERT_TRUE(t.DELETE());
        }
        const pid_t pid = startChild([&]() {
            killAt(c.point);
            DBSERVER t(five, false);
            return t.PACK() ? 0 : 1;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        const QString journal = five + S(".cvdjournal");
        ASSERT_TRUE(QFileInfo::exists(journal));
        const QString file = folder + S("/") + S(c.unreadable);
        const QByteArray tableBytes = readBytes(five), newBytes = readBytes(five + S(".cvdnew"));
        errors().clear();
        {
            Unopenable unopenable(file);
            ASSERT_TRUE(unopenable.ok());
            for (int opening = 0; opening < 3; ++opening) {
                DBSERVER t(five, opening != 2, opening == 1);
                EXPECT_FALSE(t.USED()) << opening;
                EXPECT_TRUE(t.STATUS().contains(journal)) << t.STATUS().toStdString();
            }
            EXPECT_EQ(told(journal + S(" was not finished: ") + file + S(" cannot be opened")), 1)
                << toldTexts().toStdString();
            EXPECT_EQ(told(QString()), 1) << toldTexts().toStdString();
            EXPECT_TRUE(QFileInfo::exists(journal));
            EXPECT_TRUE(unopenable.standing());
        }
        EXPECT_EQ(readBytes(five + S(".cvdnew")), newBytes);
        EXPECT_NE(tableBytes, newBytes);
        // The next sound opening finishes the pack.
        {
            DBSERVER t(five, true, true);
            ASSERT_TRUE(t.USED()) << t.STATUS().toStdString();
            EXPECT_EQ(t.RECCOUNT(), 4);
            ASSERT_TRUE(t.GOTO(1));
            EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("name2"));
            EXPECT_EQ(FieldValue(t.FIELDGET(S("M"))).toString(), S("memo 2"));
        }
        EXPECT_TRUE(leftovers(folder).isEmpty()) << leftovers(folder).join(S(" ")).toStdString();
    }
}
