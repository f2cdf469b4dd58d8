// Crash safety: a writer killed (SIGKILL) in the middle of PACK, ZAP, COPYTO
// or APPEND leaves a table that opens with either the old or the new content.
// Writers are stopped at named points of the engine's writes (test hook) and
// after random short delays.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <random>

using namespace dbftest;

namespace {

// One line per record, deleted ones included: deleted flag, name, number, memo.
QStringList contents(const QString& file, QString* status = nullptr)
{
    const bool hide = SETDELETED();
    SETDELETED(false);
    QStringList out;
    {
        DBSERVER t(file, true, true);
        if (status)
            *status = t.STATUS();
        if (!t.USED()) {
            SETDELETED(hide);
            return {S("<unopened>")};
        }
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            out << S("%1|%2|%3|%4").arg(t.DELETED() ? S("*") : S(" "), FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(),
                                        FieldValue(t.FIELDGET(S("N"))).toString(), FieldValue(t.FIELDGET(S("M"))).toString());
    }
    SETDELETED(hide);
    return out;
}

QStringList withoutDeleted(const QStringList& rows)
{
    QStringList out;
    for (const QString& r : rows)
        if (!r.startsWith(QLatin1Char('*')))
            out << r;
    return out;
}

} // namespace

class DbfCrash : public DbfTest {
protected:
    // A table whose memo file has dead blocks and whose records include deleted ones.
    QString prepare(const QString& name)
    {
        const QString p = makeMixed(name, 8);
        DBSERVER t(p, false);
        for (t.GOTOP(); !t.ISEOF(); t.SKIP()) {
            t.FIELDPUT(S("M"), S("long memo of %1: ").arg(t.RECNO()) + QString(700, QLatin1Char('x')));
            if (t.RECNO() % 3 == 0)
                t.DELETE();
        }
        return p;
    }

    void snapshot(const QString& p)
    {
        savedTable = readBytes(p);
        savedMemo = readBytes(QFileInfo(p).path() + S("/") + QFileInfo(p).completeBaseName() + S(".dbt"));
    }

    void restore(const QString& p)
    {
        ASSERT_TRUE(writeBytes(p, savedTable));
        ASSERT_TRUE(writeBytes(QFileInfo(p).path() + S("/") + QFileInfo(p).completeBaseName() + S(".dbt"), savedMemo));
    }

    QByteArray savedTable, savedMemo;
};

TEST_F(DbfCrash, AJournalNamingOtherFilesRenamesNothing)
{
    // Recovery follows a journal only when it names this table's memo file
    // and its temporary file; any other names are left alone.
    const QString p = makeMixed(S("j.dbf"), 2);
    const QStringList before = contents(p);
    ASSERT_TRUE(writeBytes(path(S("victim.txt")), "keep"));
    ASSERT_TRUE(writeBytes(path(S("evil.cvdnew")), "planted"));
    const QStringList journals = {
        path(S("evil.cvdnew")) + S("\n") + path(S("victim.txt")) + S("\n"),
        path(S("evil.cvdnew")) + S("\n") + path(S("j.dbt")) + S("\n"),
    };
    for (const QString& journal : journals) {
        ASSERT_TRUE(writeBytes(p + S(".cvdjournal"), journal.toUtf8()));
        EXPECT_EQ(contents(p), before);
        EXPECT_EQ(readBytes(path(S("victim.txt"))), QByteArray("keep"));
        EXPECT_EQ(readBytes(path(S("evil.cvdnew"))), QByteArray("planted"));
        EXPECT_FALSE(QFileInfo::exists(p + S(".cvdjournal")));
    }
}

TEST_F(DbfCrash, ReplacementKilledAtEveryStep)
{
    // PACK, ZAP and COPYTO write the new table and memo file beside the old
    // pair, then replace it under the journal. Killed at any step of either
    // part, the table opens without error with its old or its new contents,
    // and no temporary file is left; once the journal is on the disk the next
    // open finishes the replacement.
    struct Case {
        const char* op;
        QString table;                  // the table replaced
        QStringList after;              // its contents once replaced
        std::function<void()> write;    // run in the child that is killed
    };
    const QString packed = prepare(S("pk.dbf"));
    const QString zapped = prepare(S("zp.dbf"));
    const QString src = prepare(S("src.dbf"));
    const QString dst = makeMixed(S("dst.dbf"), 2);
    const Case cases[] = {
        {"pack", packed, withoutDeleted(contents(packed)), [&] { DBSERVER(packed, false).PACK(); }},
        {"zap", zapped, {}, [&] { DBSERVER(zapped, false).ZAP(); }},
        {"copy", dst, withoutDeleted(contents(src)), [&] { DBSERVER(src, true, true).COPYTO(dst); }},
    };
    const char* replaceSteps[] = {"replace:written", "replace:journal", "replace:memo-renamed",
                                  "replace:table-renamed"};
    for (const Case& c : cases) {
        snapshot(c.table);
        const QStringList before = contents(c.table);
        ASSERT_NE(before, c.after) << c.op;
        std::vector<std::string> points = {std::string(c.op) + ":records-written",
                                           std::string(c.op) + ":files-written"};
        points.insert(points.end(), std::begin(replaceSteps), std::end(replaceSteps));
        for (const std::string& point : points) {
            SCOPED_TRACE(point);
            restore(c.table);
            const pid_t pid = startChild([&]() {
                killAt(point.c_str());
                c.write();
                return 0;
            });
            bool killed = false;
            waitChild(pid, &killed);
            EXPECT_TRUE(killed);
            QString status;
            const QStringList now = contents(c.table, &status);
            EXPECT_TRUE(status.isEmpty()) << status.toStdString();
            EXPECT_TRUE(now == before || now == c.after) << now.join(S("\n")).toStdString();
            const bool committed = point == "replace:journal" || point == "replace:memo-renamed"
                                   || point == "replace:table-renamed";
            EXPECT_EQ(now, committed ? c.after : before);
            EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
        }
    }
}

TEST_F(DbfCrash, AppendKilledBetweenRecordAndCount)
{
    for (const bool shared : {false, true}) {
        for (const int hit : {1, 7, 33}) {
            SCOPED_TRACE(shared ? "shared" : "exclusive");
            SCOPED_TRACE(hit);
            const QString p = makeMixed(S("ap%1%2.dbf").arg(shared).arg(hit), 3);
            const QStringList before = contents(p);
            const pid_t pid = startChild([&]() {
                killAt("append:record-written", hit);
                DBSERVER t(p, shared);
                for (int i = 0; i < 50; ++i) {
                    t.APPEND();
                    t.FIELDPUT(S("NAME"), S("new%1").arg(i));
                    t.FIELDPUT(S("M"), S("memo of new%1").arg(i));
                    if (i % 5 == 4)
                        t.COMMIT();
                }
                return 0;
            });
            bool killed = false;
            waitChild(pid, &killed);
            EXPECT_TRUE(killed);
            const QStringList now = contents(p);
            ASSERT_GE(now.size(), before.size());
            EXPECT_EQ(now.mid(0, before.size()), before);
            // Every counted record is whole: its memo belongs to it.
            for (int i = before.size(); i < now.size(); ++i) {
                const QStringList parts = now.at(i).split(QLatin1Char('|'));
                EXPECT_EQ(parts.at(3), S("memo of ") + parts.at(1)) << now.at(i).toStdString();
            }
            DBSERVER t(p, false);
            EXPECT_TRUE(t.APPEND());   // and the table takes appends again
        }
    }
}

TEST_F(DbfCrash, WritersKilledAfterRandomDelays)
{
    const QString p = path(S("rnd.dbf"));
    ASSERT_TRUE(DBSERVER::CREATE(p, mixedStructure()));
    std::mt19937 rng(20240229);
    auto valid = [&](const QString& file) {
        QString status;
        const QStringList rows = contents(file, &status);
        if (!status.isEmpty())
            return S("cannot open: ") + status;
        for (const QString& r : rows) {
            const QStringList parts = r.split(QLatin1Char('|'));
            if (parts.at(3) != S("memo ") + parts.at(1) + QString(600, QLatin1Char('m')))
                return S("torn record: ") + r.left(80);
        }
        return QString();
    };
    int serial = 0;
    for (int iter = 0; iter < 12; ++iter) {
        SCOPED_TRACE(iter);
        const int base = serial;
        serial += 1000;
        const pid_t pid = startChild([&]() {
            for (int round = 0;; ++round) {
                DBSERVER t(p, round % 2 == 0 ? std::optional<bool>(false) : std::optional<bool>(true));
                for (int i = 0; i < 15; ++i) {
                    t.APPEND();
                    const QString name = S("r%1").arg(base + round * 20 + i);
                    t.FIELDPUT(S("NAME"), name);
                    t.FIELDPUT(S("M"), S("memo ") + name + QString(600, QLatin1Char('m')));
                }
                t.GOTOP();
                for (int k = 0; !t.ISEOF(); t.SKIP(), ++k)
                    if (k % 3 == 0)
                        t.DELETE();
                if (!t.SHARED()) {
                    if (round % 4 == 3)
                        t.ZAP();
                    else
                        t.PACK();
                }
                t.COPYTO(S("rndcopy"));
                t.CLOSE();
            }
            return 0;
        });
        usleep(useconds_t(std::uniform_int_distribution<int>(1000, 40000)(rng)));
        ::kill(pid, SIGKILL);
        waitChild(pid);
        EXPECT_EQ(valid(p), QString());
        QStringList left;
        if (QFileInfo::exists(path(S("rndcopy.dbf")))) {
            EXPECT_EQ(valid(path(S("rndcopy.dbf"))), QString());
            left = leftovers(dir.path());
        } else {
            // A first copy that never finished: its target does not exist yet,
            // and its temporary files wait for the next copy or open of that name.
            left = leftovers(dir.path()).filter(S("rnd."));
        }
        EXPECT_TRUE(left.isEmpty()) << left.join(S(" ")).toStdString();
    }
}
