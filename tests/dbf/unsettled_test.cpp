// A change killed before its commit leaves its journal; an opening that
// cannot settle it (a look, an open or a lock call of its journal or its
// table fails) keeps every reader out: the table may still hold the dead
// change. The opening fails, told once with the file and the cause; a lock
// call that fails is never taken for one held elsewhere (no wait, no
// "busy"). Once the calls answer again, the next opening rolls the change
// back.
#include "fixture.h"
#include "support/fieldvalue.h"

#include "platform/dbf/dbfcore.h"
#include "support/iofaults.h"

#include <QDir>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

using namespace dbftest;

namespace unsettledtest {

DBSTRUCTURE unsettledStructure()
{
    return {{S("NAME"), QLatin1Char('C'), 20, 0}, {S("M1"), QLatin1Char('M'), 10, 0}};
}

QStringList unsettledRows(const QString& table)
{
    DBSERVER t(table, true, true);
    QStringList out;
    for (t.GOTOP(); !t.ISEOF(); t.SKIP())
        out << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed();
    return out;
}

QStringList unsettledUnitFiles(const QString& folder)
{
    return QDir(folder).entryList({S("*.cvdunit"), S("*.cvdunitref")}, QDir::Files | QDir::Hidden);
}

} // namespace unsettledtest

using namespace unsettledtest;

class DbfUnsettled : public DbfTest {
protected:
    // A fresh folder per case: a refusal is told once per process and text.
    QString caseFolder(int n)
    {
        const QString name = S("case%1").arg(n);
        EXPECT_TRUE(QDir(dir.path()).mkdir(name));
        return dir.filePath(name);
    }
};

TEST_F(DbfUnsettled, AChangeThatCannotBeSettledKeepsEveryReaderOutAndIsToldOnceWithItsCause)
{
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    using Fault = std::function<std::shared_ptr<void>()>;
    struct CASE {
        const char* WHAT;
        const char* FILE;   // the file whose call fails
        Fault FAULT;
    };
    const CASE cases[] = {
        {"every look at the journal fails", "five.dbf.cvdunit",
         [] { return std::make_shared<iofaults::FailingLookup>("five.dbf.cvdunit", iofaults::LOOK); }},
        {"every open of the journal fails", "five.dbf.cvdunit",
         [] { return std::make_shared<iofaults::FailingLookup>("five.dbf.cvdunit", iofaults::OPEN); }},
        {"the lock call on the journal fails", "five.dbf.cvdunit",
         [] { return std::make_shared<iofaults::FailingLock>("five.dbf.cvdunit", 0); }},
        {"the lock call on the table's writers fails", "five.dbf",
         [] { return std::make_shared<iofaults::FailingLock>("five.dbf", cvd::dbfcore::kWriterLockPos); }},
    };
    // A wait that would be taken for a settling elsewhere ends soon.
    TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = 200;
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        const QString folder = caseFolder(++n);
        const QString five = folder + S("/five.dbf");
        ASSERT_TRUE(DBSERVER::CREATE(five, unsettledStructure()));
        {
            DBSERVER w(five, false);
            for (int i = 1; i <= 4; ++i) {
                ASSERT_TRUE(w.APPEND());
                w.FIELDPUT(S("NAME"), S("old%1").arg(i));
                w.FIELDPUT(S("M1"), S("text %1").arg(i));
            }
        }
        const QStringList before = unsettledRows(five);
        // A reader that had the table open before the writer died.
        std::optional<DBSERVER> early;
        early.emplace(five, true, true);
        ASSERT_TRUE(early->USED());
        // A writer killed with records 1 to 3 changed on the disk, its
        // journal holding the change.
        const pid_t pid = startChild([&]() {
            killAt("unit:data-synced");
            DBSERVER t(five, true);
            DBUNIT unit;
            if (!unit.BEGIN({{&t, {1, 2, 3}}}))
                return 1;
            DBSERVER::RECORDCHANGES changes;
            for (int r = 1; r <= 3; ++r)
                changes.append({r, {{S("NAME"), S("dead%1").arg(r)}}});
            if (!t.PUTRECORDS(changes))
                return 2;
            return unit.COMMIT() ? 0 : 3;
        });
        bool killed = false;
        waitChild(pid, &killed);
        ASSERT_TRUE(killed);
        ASSERT_EQ(unsettledUnitFiles(folder), QStringList{S("five.dbf.cvdunit")});
        const QByteArray killedBytes = readBytes(five);
        const QString failing = folder + S("/") + S(c.FILE);
        errors().clear();
        NETERR(false);
        {
            const std::shared_ptr<void> fault = c.FAULT();
            // Readers and writers alike: no opening reads the dead change.
            for (const bool readOnly : {true, false, true}) {
                SCOPED_TRACE(readOnly ? "read-only" : "read and write");
                DBSERVER t(five, true, readOnly);
                EXPECT_FALSE(t.USED());
                if (t.USED()) {
                    t.GOTO(1);
                    ADD_FAILURE() << "read: " << FieldValue(t.FIELDGET(S("NAME"))).toString().toStdString();
                }
                EXPECT_TRUE(t.STATUS().contains(failing) && t.STATUS().contains(eio)) << t.STATUS().toStdString();
                EXPECT_FALSE(t.STATUS().contains(S("being undone"))) << t.STATUS().toStdString();
            }
            // Nor does it read through an object opened before the writer
            // died: each lock or hold a reader takes before it reads is
            // refused.
            const struct {
                const char* WHAT;
                std::function<bool(DBSERVER&)> TAKE;
            } holds[] = {
                {"HOLDAPPENDS", [](DBSERVER& t) { return t.HOLDAPPENDS(); }},
                {"LOCKRECORDS", [](DBSERVER& t) { return t.LOCKRECORDS({1, 2}, true); }},
                {"RLOCK", [](DBSERVER& t) { return t.RLOCK(1); }},
                {"HOLDWRITERS", [](DBSERVER& t) { return t.HOLDWRITERS(); }},
            };
            for (const auto& h : holds) {
                SCOPED_TRACE(h.WHAT);
                EXPECT_FALSE(h.TAKE(*early));
                const QString why = early->LASTERROR();
                EXPECT_TRUE(why.contains(S(c.FILE)) && why.contains(eio)) << why.toStdString();
                EXPECT_FALSE(why.contains(S("being undone"))) << why.toStdString();
            }
        }
        early.reset();
        // Never taken for a lock held elsewhere.
        EXPECT_FALSE(NETERR());
        // Nothing written, nothing removed.
        EXPECT_EQ(readBytes(five), killedBytes);
        EXPECT_EQ(unsettledUnitFiles(folder), QStringList{S("five.dbf.cvdunit")});
        // Told once, naming the file that failed and the cause.
        QStringList told;
        for (const ERRORINFO& e : errors())
            told << e.DESCRIPTION;
        EXPECT_EQ(told.size(), 1) << told.join(S("\n")).toStdString();
        EXPECT_TRUE(told.value(0).contains(failing) && told.value(0).contains(eio)) << told.value(0).toStdString();
        // The calls answer again: the next opening rolls the change back.
        EXPECT_EQ(unsettledRows(five), before);
        EXPECT_TRUE(unsettledUnitFiles(folder).isEmpty()) << unsettledUnitFiles(folder).join(S(" ")).toStdString();
    }
}
