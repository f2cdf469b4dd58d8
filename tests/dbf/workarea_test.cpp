// Work areas: opening in new areas with aliases, the current area, field
// access through aliases, creating, copying, appending and closing.
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QFileInfo>

using namespace dbftest;

namespace {
}

// Each case starts from the fixture's own folder; tables made by makeMixed and the error list from
// errors() come from DbfTest.
class DbfWorkAreas : public DbfTest {};

TEST_F(DbfWorkAreas, UseSelectReadWriteClose)
{
    makeMixed(S("one.dbf"), 2);
    makeMixed(S("two.dbf"), 3);
    EXPECT_EQ(DbCurrentArea(), nullptr);
    EXPECT_TRUE(DBEOF());
    ASSERT_TRUE(DBUSEAREA(true, S("DBFNTX"), S("one"), S("first"), false));
    // The last argument decides shared mode: FIRST above is exclusive (checked below), TWO is
    // shared; with no alias given, the alias is the file name without its extension, upper-cased.
    ASSERT_TRUE(DBUSEAREA(true, S("DBFNTX"), S("TWO.DBF"), QString(), true));
    EXPECT_EQ(ALIAS(), S("TWO"));
    EXPECT_EQ(DBRECCOUNT(), 3);
    // Alias matching ignores case, so "First" collides with the open FIRST area and the open
    // fails.
    EXPECT_FALSE(DBUSEAREA(true, S("DBFNTX"), S("one"), S("First")));   // alias in use
    EXPECT_TRUE(DBSELECTAREA(S("FIRST")));
    EXPECT_EQ(ALIAS(), S("FIRST"));
    EXPECT_EQ(DBRECCOUNT(), 2);
    EXPECT_FALSE(DbCurrentArea()->SHARED());
    EXPECT_TRUE(DBGOTOP());
    EXPECT_EQ(FieldValue(FieldGet(S("NAME"))).toString().trimmed(), S("name1"));
    EXPECT_TRUE(DBSKIP());
    EXPECT_EQ(DBRECNO(), 2);
    // Reads TWO's current record (still record 1) without changing the current area, which stays
    // FIRST at record 2.
    EXPECT_EQ(FieldValue(FieldGetAlias(S("two"), S("NAME"))).toString().trimmed(), S("name1"));
    EXPECT_TRUE(FieldPutAlias(S("two"), S("NAME"), S("changed")));
    EXPECT_FALSE(FieldGetAlias(S("nosuch"), S("NAME")).isRead());
    EXPECT_FALSE(FieldPutAlias(S("nosuch"), S("NAME"), 1));
    EXPECT_TRUE(DBAPPEND());
    EXPECT_TRUE(FieldPut(S("NAME"), S("appended")));
    EXPECT_TRUE(DBCOMMIT());
    EXPECT_TRUE(DBRLOCK());
    EXPECT_TRUE(DBDELETE());
    EXPECT_TRUE(DBGOBOTTOM());
    // Record 3 was appended then deleted, so the bottom is expected to land on record 2.
    EXPECT_EQ(DBRECNO(), 2);
    EXPECT_EQ(DBSTRUCT(), mixedStructure());
    EXPECT_TRUE(DBCLOSEAREA());
    // Closing the current area selects no other area, so ALIAS() is empty and a second close
    // fails.
    EXPECT_EQ(DbCurrentArea(), nullptr);
    EXPECT_TRUE(ALIAS().isEmpty());
    EXPECT_FALSE(DBCLOSEAREA());
    EXPECT_TRUE(DBSELECTAREA(S("TWO")));
    DBCLOSEALL();
    EXPECT_FALSE(DBSELECTAREA(S("TWO")));
    // Reopening from disk shows that the write through the "two" alias was saved by DBCLOSEALL.
    DBSERVER t(path(S("two.dbf")));
    EXPECT_EQ(FieldValue(t.FIELDGET(S("NAME"))).toString().trimmed(), S("changed"));
}

TEST_F(DbfWorkAreas, UseInTheCurrentAreaReplacesIt)
{
    makeMixed(S("a.dbf"), 1);
    makeMixed(S("b.dbf"), 2);
    ASSERT_TRUE(DBUSEAREA(true, S("DBFNTX"), S("a"), QString()));
    // With false the table opens in the current area, replacing A, so A can no longer be selected.
    ASSERT_TRUE(DBUSEAREA(false, S("DBFNTX"), S("b"), QString()));
    EXPECT_EQ(ALIAS(), S("B"));
    EXPECT_FALSE(DBSELECTAREA(S("A")));
    EXPECT_FALSE(DBUSEAREA(true, S("DBFNTX"), S("missing"), QString()));
    EXPECT_EQ(errors().size(), 1);
}

TEST_F(DbfWorkAreas, CreateCopyAppendZapAndIndexes)
{
    const DBSTRUCTURE s = {{S("SETN"), QLatin1Char('C'), 10, 0}, {S("SEQ"), QLatin1Char('N'), 3, 0}};
    ASSERT_TRUE(DBCREATE(S("nustru"), s, S("DBFNTX"), true, S("nu")));
    EXPECT_EQ(ALIAS(), S("NU"));
    EXPECT_EQ(DBSTRUCT(), s);
    // SETN values set3, set1, set2, set1: the unique index keeps one key per value, so the copy
    // taken through it holds three rows in key order.
    for (int i : {3, 1, 2, 1}) {
        DBAPPEND();
        FieldPut(S("SETN"), S("set%1").arg(i));
        FieldPut(S("SEQ"), i);
    }
    ASSERT_TRUE(DBCREATEINDEX(S("lname"), S("SETN"), true));
    ASSERT_TRUE(DBCOPY(S("temp")));
    ASSERT_TRUE(DBCLEARINDEX());
    ASSERT_TRUE(DBSETINDEX(S("lname")));
    DBCLOSEAREA();

    ASSERT_TRUE(DBUSEAREA(true, S("DBFNTX"), S("temp"), S("t"), false));
    QStringList got;
    for (DBGOTOP(); !DBEOF(); DBSKIP())
        got << FieldValue(FieldGet(S("SETN"))).toString().trimmed();
    EXPECT_EQ(got, (QStringList{S("set1"), S("set2"), S("set3")}));
    // Appending the four rows of nustru to the three copied gives 7.
    ASSERT_TRUE(DBAPP(S("nustru")));
    EXPECT_EQ(DBRECCOUNT(), 7);
    ASSERT_TRUE(DBZAP());
    EXPECT_EQ(DBRECCOUNT(), 0);
    EXPECT_TRUE(DBEOF());
    EXPECT_TRUE(DBPACK());
    DBCLOSEALL();
    // The index file stays on disk after its area is closed.
    EXPECT_TRUE(QFileInfo::exists(path(S("lname.ntx"))));
}

TEST_F(DbfWorkAreas, ExclusiveSettingDecidesTheDefaultMode)
{
    makeMixed(S("x.dbf"), 1);
    SETEXCLUSIVE(true);
    DBSERVER a(S("x"));
    EXPECT_TRUE(a.USED());
    EXPECT_FALSE(a.SHARED());
    SETEXCLUSIVE(false);
    DBSERVER b(S("x"));
    // While a holds x exclusively, a shared open fails with NETERR set and no error reported.
    EXPECT_FALSE(b.USED());
    EXPECT_TRUE(NETERR());
    EXPECT_TRUE(errors().isEmpty());
    a.CLOSE();
    DBSERVER c(S("x"));
    EXPECT_TRUE(c.USED());
    EXPECT_TRUE(c.SHARED());
    EXPECT_FALSE(NETERR());
}

// An engine error carries the failing call's arguments and the chain of
// calls that led to it, for the error box and RTERROR.LOG.
TEST_F(DbfWorkAreas, AnOpenErrorCarriesItsArgumentsAndCallChain)
{
    const QString path = dir.filePath("missing.dbf");
    {
        // The frame lasts for this block, so DBUSEAREA's failure records SYSSET:UPDATE as the
        // outermost caller.
        const ERRORFRAME caller("SYSSET:UPDATE");
        EXPECT_FALSE(DBUSEAREA(true, "DBFNTX", path, "sysset", false));
    }
    ASSERT_FALSE(errors().isEmpty());
    const ERRORINFO& e = errors().last();
    EXPECT_EQ(e.FUNCNAME, "DBSERVER:INIT");
    // The logical arguments are recorded in their ".F." text form.
    EXPECT_EQ(e.ARGS, (QStringList{path, ".F.", ".F.", "DBFNTX"}));
    EXPECT_EQ(e.CALLSTACK, (QStringList{"DBSERVER:INIT", "DBUSEAREA", "SYSSET:UPDATE"}));
    QFile log(ErrorLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log joins the call chain innermost first with " <- ".
    EXPECT_TRUE(log.readAll().contains("CALLSTACK   : DBSERVER:INIT <- DBUSEAREA <- SYSSET:UPDATE\n"));
}
