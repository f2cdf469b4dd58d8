#include "fixture.h"
#include "otherworkstation.h"
#include "settlingrefused.h"
#include "support/iofaults.h"

#include <QRegularExpression>
#include <optional>

using SetManager = SetsTest;

namespace {
QString pad(const QString& s)
{
    return s.leftJustified(25, ' ');
}
} // namespace

TEST_F(SetManager, ListHasEachSetOnceAndSelectsTheOpenersSet)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("animals"), SetRecords("Animals 2"), SetRecords("Zoo")});
    const QStringList list = SortedSetList(FillSetList());
    EXPECT_EQ(list, (QStringList{pad("animals"), pad("Animals 2"), pad("Numbers (default)"), pad("Zoo")}));
    EXPECT_TRUE(QFile::exists(root + "usets.ntx"));
    struct Case {
        const char* current;
        int entry;
    } cases[] = {
        {"", 1}, {"Zoo", 4}, {"Numbers (default)        ", 3}, {"  ANIMALS ", 1}, {"Animals 2", 2},
        {"Numbers", 1},   // a leading part names no set
        {"Deleted since", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InitialSetEntry(list, c.current), c.entry) << c.current;
    EXPECT_EQ(InitialSetEntry({}, "Zoo"), 0);
}

// The list waits for the records of a set whose name another workstation
// is changing (some of its records bear the new name, the others the old);
// when they stay locked past the wait, no set is listed and the list says
// why. A set whose records are held whole under one name (a save under way)
// is listed as it stands, without a wait.
TEST_F(SetManager, AListWaitsForARenameUnderWayAndSaysWhenItOutlastsTheWait)
{
    const struct {
        const char* NAME;
        bool PARTRENAMED;     // the first record of "Animals" already bears the new name
    } cases[] = {{"a rename part-way", true}, {"a save under way", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.NAME);
        MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
        static std::optional<DBSERVER> held;
        const QString table = root + "bsets.dbf";
        const bool part = c.PARTRENAMED;
        HeldElsewhere other;
        ASSERT_TRUE(other.Start([table, part] {
            DBSERVER& t = held.emplace(table, true);
            const QList<int> r = SetColumnRecords(t, "Animals", NameCase::Significant, SetAccess::Write);
            return t.LOCKRECORDS(r, false) && (!part || t.PUTRECORDS({{r[0], {{"SETN", "Beasts"}}}}));
        }));
        TESTSEAMS::SET(cvd::dbfcore::LockWaitBoundMs()) = iofaults::MemoLockedElsewhere::WAITBOUNDMS;
        QStringList told;
        TESTSEAMS::SET(BusyWaitUi()) = [&](const QString& text) { told << text; };
        QString fault;
        const QStringList list = SortedSetList(FillSetList(&fault));
        TESTSEAMS::DEFAULT(BusyWaitUi());
        TESTSEAMS::DEFAULT(cvd::dbfcore::LockWaitBoundMs());
        EXPECT_TRUE(other.Finish());
        if (c.PARTRENAMED) {
            EXPECT_TRUE(list.isEmpty()) << list.join(",").toStdString();
            // What kept it out, as the lock told it: a record of the set
            // being renamed there.
            const QString text = SetsTableFaultMessage(fault).TEXT;
            EXPECT_TRUE(QRegularExpression(QStringLiteral(
                            "^bsets\\.dbf: the list gave up its wait \\(bsets\\.dbf: record [0-9]+ is locked by "
                            "another workstation\\), so no set is listed; open the list again in a moment\\.$"))
                            .match(text)
                            .hasMatch())
                << text.toStdString();
            EXPECT_EQ(told, QStringList({"Waiting for bsets.dbf, locked by another workstation …", ""}));
        } else {
            EXPECT_EQ(list, (QStringList{pad("Animals"), pad("Numbers (default)")}));
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
            EXPECT_TRUE(told.isEmpty()) << told.join(" / ").toStdString();
        }
    }
}

TEST_F(SetManager, NameChecksOfTheDialogs)
{
    MakeSets({SetRecords("Numbers (default)"), SetRecords("Animals")});
    const QStringList list = SortedSetList(FillSetList());
    struct Case {
        const char* typed;
        NAMECHECK want;
    } cases[] = {
        {"Birds", NAMECHECK::FREE},
        {"  Birds  ", NAMECHECK::FREE},
        {"animals", NAMECHECK::TAKEN},          // letter case ignored
        {" Animals ", NAMECHECK::TAKEN},        // the set's own name too
        {"Animal", NAMECHECK::FREE},            // a leading part is a new name
        {"Numbers (default) and more words", NAMECHECK::FREE},
        {"", NAMECHECK::EMPTY},
        {"    ", NAMECHECK::EMPTY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckListName(list, c.typed), c.want) << c.typed;
        EXPECT_EQ(CheckCopyName(c.typed), c.want) << c.typed;
    }
    // A name cut to 25 characters is the stored name it would write.
    EXPECT_EQ(CheckListName(list, "Numbers (default)        xyz"), NAMECHECK::TAKEN);
}

TEST_F(SetManager, AddSetWritesTheDefaultSpecsOfEachSquareType)
{
    MakeSets({SetRecords("Numbers (default)")});
    struct Case {
        const char* name;
        int type;
        QString to, im;
    } cases[] = {
        {"Any", ANYCOMBINATION, "", ""},
        {"Text", TEXTONLY, TextOnlyItemSpec(), ""},
        {"Pictures", IMAGESONLY, "", FullBoxImageSpec()},
        {"Both", TEXTANDIMAGES, CaptionTextSpec(), UpperImageSpec()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ADDSET(QString("  %1  ").arg(c.name), c.type));
        const LOADEDSET set = GETSET(c.name);
        EXPECT_EQ(set.FOUND, 5);
        EXPECT_FALSE(set.LLOCK);
        for (int col = 1; col <= 5; ++col) {
            const SETBOX& head = BoxAt(set.COLUMNS, BoxNumber(col, 1));
            EXPECT_EQ(head.TEXTSPEC, HeaderTextSpec());
            EXPECT_EQ(head.TEXT, ColumnLetter(col));
            EXPECT_EQ(head.IMAGESPEC.trimmed(), "");
            for (int p = 2; p <= 16; ++p) {
                const SETBOX& item = BoxAt(set.COLUMNS, BoxNumber(col, p));
                EXPECT_EQ(item.TEXTSPEC.trimmed(), c.to.trimmed());
                EXPECT_EQ(item.IMAGESPEC, c.im.leftJustified(72, ' '));
                EXPECT_EQ(item.TEXT, "");
                EXPECT_EQ(item.IMAGEFILE, "");
            }
        }
    }
    const auto rows = Read("bsets.dbf", {"SETN", "SETC", "SETX"});
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[5][0], pad("Any"));
    EXPECT_EQ(rows[9][1], "5");
    EXPECT_EQ(rows[9][2], " ");
    const QStringList list = SortedSetList(FillSetList());
    EXPECT_EQ(FindSetEntry(list, "both"), 2);   // Any, Both, Numbers (default), Pictures, Text
    EXPECT_EQ(list.size(), 5);
}

TEST_F(SetManager, StandardSetTestLooksAtColumnOneOfTheWholeName)
{
    MakeSets({SetRecords("Animals 2", {}, {{"SETX", "1"}}), SetRecords("Animals"),
              SetRecords("Letters", {{"SETX", "1"}}, {{"SETX", " "}})});
    EXPECT_EQ(LookUpStandardSetName("animals 2").STATE, LOOKED::FOUND);
    EXPECT_EQ(LookUpStandardSetName("Animals").STATE, LOOKED::ABSENT);
    EXPECT_EQ(LookUpStandardSetName("Letters").STATE, LOOKED::ABSENT);   // only column 1 counts
    EXPECT_EQ(LookUpStandardSetName("Nothing").STATE, LOOKED::ABSENT);
    EXPECT_EQ(StandardRenameMessage().TEXT, "This Standard set can not be renamed.");
    EXPECT_EQ(StandardDeleteMessage().TEXT, "This Standard set can not be deleted.");
}

TEST_F(SetManager, RenameMovesTheSetAndItsLayouts)
{
    MakeSets({SetRecords("Animals"), SetRecords("Animals 2")});
    MakeLayouts({"Animals", "  animals ", "Animals 2", "Animals", "Numbers (default)"});
    ASSERT_EQ(RENAMESET(" animals ", "Beasts"), RENAMERESULT::RENAMED);
    const auto sets = Read("bsets.dbf", {"SETN"});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sets[size_t(i)][0], pad("Beasts"));
    EXPECT_EQ(sets[5][0], pad("Animals 2"));
    const auto lays = Read("layout.dbf", {"XTRA"});
    const QStringList want{"Beasts", "Beasts", "Animals 2", "Beasts", "Numbers (default)"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lays[size_t(i)][0].trimmed(), want[i]) << i;
    const QStringList list = SortedSetList(FillSetList());
    EXPECT_EQ(list[FindSetEntry(list, "Beasts") - 1], pad("Beasts"));
}

TEST_F(SetManager, RenameKeepsLayoutsOfAnotherSpelling)
{
    MakeSets({SetRecords("Animals"), SetRecords("ANIMALS")});
    MakeLayouts({"Animals", "ANIMALS", "animals"});
    ASSERT_EQ(RENAMESET("ANIMALS", "Beasts"), RENAMERESULT::RENAMED);
    const auto lays = Read("layout.dbf", {"XTRA"});
    EXPECT_EQ(lays[0][0].trimmed(), "Animals");
    EXPECT_EQ(lays[1][0].trimmed(), "Beasts");
    EXPECT_EQ(lays[2][0].trimmed(), "animals");
    EXPECT_EQ(GETSET("Animals").FOUND, 5);
}

TEST_F(SetManager, RenameLeavesNothingHalfDone)
{
    MakeSets({SetRecords("Animals")});
    const QByteArray sets = Bytes("bsets.dbf");

    // No layout.dbf: refused before bsets.dbf is touched.
    EXPECT_EQ(RENAMESET("Animals", "Beasts"), RENAMERESULT::NOLAYOUTS);
    EXPECT_EQ(Bytes("bsets.dbf"), sets);
    EXPECT_FALSE(RenameFailureMessage(RENAMERESULT::NOLAYOUTS).TEXT.isEmpty());

    // A layout using the set open on another workstation (its record
    // locked there, in another process): nothing written, and the layout is
    // named.
    MakeLayouts({"Numbers (default)", "Animals"});
    const QByteArray lays = Bytes("layout.dbf");
    static std::optional<DBSERVER> held;   // the other workstation's table
    QString what;
    {
        HeldElsewhere other;
        ASSERT_TRUE(other.Start([&] { return held.emplace(root + "layout.dbf", true).RLOCK(2); }));
        EXPECT_EQ(RENAMESET("Animals", "Beasts", &what), RENAMERESULT::LAYOUTLOCKED);
        EXPECT_EQ(what, "Layout 2");
    }
    EXPECT_EQ(Bytes("bsets.dbf"), sets);
    EXPECT_EQ(Bytes("layout.dbf"), lays);

    // The set's own record of column N locked on another workstation (a save
    // of the set under way there): nothing written either, and the column
    // is named.
    {
        HeldElsewhere other;
        ASSERT_TRUE(other.Start([&] { return held.emplace(root + "bsets.dbf", true).LOCKRECORDS({3}, false); }));
        EXPECT_EQ(RENAMESET("Animals", "Beasts", &what), RENAMERESULT::SETLOCKED);
        EXPECT_EQ(what, "N");
    }
    EXPECT_EQ(Bytes("bsets.dbf"), sets);
    EXPECT_EQ(Bytes("layout.dbf"), lays);

    EXPECT_EQ(RENAMESET("Birds", "Beasts"), RENAMERESULT::NOTFOUND);
    QFile::remove(root + "bsets.dbf");
    EXPECT_EQ(RENAMESET("Animals", "Beasts"), RENAMERESULT::NOSETS);
    EXPECT_EQ(Bytes("layout.dbf"), lays);
}

TEST_F(SetManager, DeleteRemovesTheRecordsForGood)
{
    auto part = SetRecords("Part");
    part.pop_back();   // four columns only
    MakeSets({SetRecords("Animals"), SetRecords("Animals 2"), part});
    MakeLayouts({"Animals"});
    EXPECT_EQ(DELETESET(" ANIMALS "), 5);
    EXPECT_EQ(DELETESET("Part"), 4);
    const auto rows = Read("bsets.dbf", {"SETN"});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0][0], pad("Animals 2"));
    DBSERVER raw(root + "bsets.dbf", true, true);
    EXPECT_EQ(raw.RECCOUNT(), 5);   // packed, not only marked
    raw.CLOSE();
    EXPECT_EQ(Read("layout.dbf", {"XTRA"})[0][0].trimmed(), "Animals");   // layouts keep their set name

    // Another user holds the table: nothing deleted.
    DBSERVER other(root + "bsets.dbf", true, true);
    EXPECT_EQ(DELETESET("Animals 2"), -1);
    other.CLOSE();
    EXPECT_EQ(Read("bsets.dbf", {"SETN"}).size(), 5u);

    struct Case {
        int position, count, want;
    } cases[] = {{2, 3, 2}, {3, 2, 2}, {1, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(EntryAfterSetDelete(c.position, c.count), c.want);
}

// A sets table that cannot be read (a dead writer's change whose settling is
// refused: a lock call that fails, another workstation's roll-back past the
// wait) lists no set and says why, with the engine's words, once: the list
// never stands empty for sets that could not be read, and the table keeps
// its bytes.
TEST_F(SetManager, AListOfATableThatCannotBeReadSaysWhyOnce)
{
    struct Case {
        const char* what;
        REFUSAL how;
        const char* said;   // what the engine's words hold
    } cases[] = {
        {"a lock call on the journal fails", REFUSAL::LOCKFAILS, "bsets.dbf.cvdunit"},
        {"another workstation's roll-back outlasts the wait", REFUSAL::ROLLBACKELSEWHERE, "bsets.dbf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(root + "bsets.dbf.cvdunit");
        MakeSets({SetRecords("Numbers"), SetRecords("Zoo")});
        const QString bsets = root + "bsets.dbf";
        ASSERT_TRUE(DeadWriterOfSets(bsets));
        const QByteArray killed = Bytes("bsets.dbf");
        errors.clear();
        warnings.clear();
        QString fault;
        QStringList list;
        {
            const SettlingRefused refused(bsets, c.how, 0);
            list = FillSetList(&fault);
        }
        EXPECT_TRUE(list.isEmpty());
        EXPECT_TRUE(fault.startsWith("the table could not be read (")) << fault.toStdString();
        EXPECT_TRUE(fault.contains(c.said)) << fault.toStdString();
        EXPECT_TRUE(fault.endsWith("), so no set is listed")) << fault.toStdString();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_EQ(Bytes("bsets.dbf"), killed);
    }
}
