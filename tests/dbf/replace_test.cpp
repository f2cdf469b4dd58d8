// A table replaced by PACK, ZAP, COPYTO or CREATE while another process opens
// it: at every step of the replacement the other process finds the old table
// with its old memo file, the new table with its new memo file, or is refused
// for sharing; it never finds a table beside another table's memo file, and
// the writer finishes as if it had been alone.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QFileInfo>

#include <string>

using namespace dbftest;

namespace {

// What another process finds when it opens the table.
enum Seen { Whole = 0, Refused = 1, Unopened = 2, Torn = 3 };

const char* seenName(int seen)
{
    switch (seen) {
    case Whole: return "whole";
    case Refused: return "refused for sharing";
    case Unopened: return "not opened";
    case Torn: return "torn";
    default: return "crashed";
    }
}

// Every memo text starts with its record's name: a table read beside
// another table's memo file shows at once.
QString memoFor(const QString& name, int i)
{
    return name + S(":") + QString(40 + 230 * (i % 4), QLatin1Char('m'));
}

// Opens the table in another process and reads every record with its memo.
int openElsewhere(const QString& file, bool shared)
{
    const pid_t pid = startChild([&]() {
        DbSetTestHook(nullptr);
        SETDELETED(false);
        DBSERVER t(file, shared);
        if (!t.USED())
            return NETERR() ? int(Refused) : int(Unopened);
        for (t.GOTOP(); !t.ISEOF(); t.SKIP()) {
            const QString name = FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed();
            if (!FieldValue(t.FIELDGET(S("M"))).toString().startsWith(name + S(":")))
                return int(Torn);
        }
        return int(Whole);
    });
    return waitChild(pid);
}

} // namespace

class DbfReplace : public DbfTest {
protected:
    // n records named <prefix><i>, each with its memo text; every third deleted.
    QString fill(const QString& name, const QString& prefix, int n)
    {
        const QString p = path(name);
        EXPECT_TRUE(DBSERVER::CREATE(p, mixedStructure()));
        DBSERVER t(p, false);
        for (int i = 1; i <= n; ++i) {
            t.APPEND();
            const QString rec = prefix + QString::number(i);
            t.FIELDPUT(S("NAME"), rec);
            t.FIELDPUT(S("M"), memoFor(rec, i));
            if (i % 3 == 0)
                t.DELETE();
        }
        return p;
    }

    static QStringList names(const QString& file)
    {
        QStringList out;
        DBSERVER t(file, true, true);
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            out << FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed();
        return out;
    }
};

TEST_F(DbfReplace, AnotherProcessOpeningAtEveryStepNeverSeesATornPair)
{
    struct Case {
        const char* op;
        QStringList expected;   // the visible records afterwards
    };
    const QList<Case> cases = {
        {"pack", {S("old1"), S("old2"), S("old4"), S("old5"), S("old7")}},
        {"zap", {}},
        {"copy", {S("new1"), S("new2"), S("new4"), S("new5"), S("new7"), S("new8"), S("new10"), S("new11")}},
        {"create", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const std::string op = c.op;
        const QString target = fill(S("%1.dbf").arg(S(c.op)), S("old"), 7);
        const QString source = fill(S("src%1.dbf").arg(S(c.op)), S("new"), 11);
        QStringList points;
        QList<int> seen;
        DbSetTestHook([&](const char* point) {
            const std::string p = point;
            if (p.rfind(op + ":", 0) != 0 && p.rfind("replace:", 0) != 0)
                return;
            for (const bool shared : {true, false}) {
                points << S("%1 (%2)").arg(S(point), shared ? S("shared") : S("exclusive"));
                seen << openElsewhere(target, shared);
            }
        });
        bool ok = false;
        QString why;
        if (op == "pack" || op == "zap") {
            DBSERVER t(target, false);
            ASSERT_TRUE(t.USED());
            ok = op == "pack" ? t.PACK() : t.ZAP();
            why = t.LASTERROR();
        } else if (op == "copy") {
            DBSERVER s(source, true, true);
            ok = s.COPYTO(target);
            why = s.LASTERROR();
        } else {
            ok = DBSERVER::CREATE(target, mixedStructure(), &why);
        }
        DbSetTestHook(nullptr);
        EXPECT_TRUE(ok) << why.toStdString();
        EXPECT_GE(points.size(), 10);
        for (int i = 0; i < points.size(); ++i)
            EXPECT_TRUE(seen.at(i) == Whole || seen.at(i) == Refused)
                << points.at(i).toStdString() << ": " << seenName(seen.at(i));
        // The writer finished as if alone, and the table opens whole.
        EXPECT_EQ(names(target), c.expected);
        EXPECT_EQ(openElsewhere(target, true), int(Whole));
        EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
    }
}

TEST_F(DbfReplace, RecoveryLeavesATableThatIsHeldAlone)
{
    // What a writer leaves beside a table (the memo's new file, with or
    // without the journal) is a crash's left-over only when nobody holds the
    // table: while another process has it open, exclusive or shared, an open
    // touches none of it; once it is closed, the next open cleans up.
    const QString p = fill(S("held.dbf"), S("old"), 4);
    const QString memo = path(S("held.dbt"));
    const QString memoTmp = memo + S(".cvdnew");
    const QString journal = p + S(".cvdjournal");
    const QByteArray memoBytes = readBytes(memo);
    struct Case {
        bool journal;
        bool holderShared;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(c.journal ? "with a journal" : "without a journal");
        SCOPED_TRACE(c.holderShared ? "held shared" : "held exclusive");
        Channel ch;
        const pid_t pid = startChild([&]() {
            DBSERVER t(p, c.holderShared);
            ch.tellParent(t.USED() ? 'o' : 'x');
            ch.waitParent();
            return 0;
        });
        ASSERT_EQ(ch.waitChild(), 'o');
        ASSERT_TRUE(writeBytes(memoTmp, memoBytes + QByteArray(512, 'n')));
        if (c.journal) {
            ASSERT_TRUE(writeBytes(journal, (memoTmp + S("\n") + memo + S("\n")).toUtf8()));
        }
        {
            DBSERVER other(p, true);
            EXPECT_EQ(other.USED(), c.holderShared);
        }
        EXPECT_TRUE(QFileInfo::exists(memoTmp));
        EXPECT_EQ(QFileInfo::exists(journal), c.journal);
        EXPECT_EQ(readBytes(memo), memoBytes);
        ch.tellChild('q');
        EXPECT_EQ(waitChild(pid), 0);

        EXPECT_EQ(openElsewhere(p, true), int(Whole));
        EXPECT_TRUE(leftovers(dir.path()).isEmpty()) << leftovers(dir.path()).join(S(" ")).toStdString();
        // A memo's new file without the table's was never in place, journal
        // or not: it is gone, and the table keeps its own memo file.
        EXPECT_EQ(readBytes(memo), memoBytes);
        ASSERT_TRUE(writeBytes(memo, memoBytes));
    }
}
