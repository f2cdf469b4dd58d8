/*
 * Exercises the helpers that find records in the formats, sets and layouts tables. Each test
 * writes a small table through the fixture's create, opens the matching table class, calls a
 * helper, and then checks either the found record's fields or that the table sits at end of file
 * after a miss. The cases pin down how typed names are compared: they are trimmed, cut to the
 * stored field width, and compared with letter case significant or ignored, with an exact-case
 * record preferred over the first in file order. Further tests cover family filters, standard and
 * incomplete set marks, renaming a set inside layouts, the faults reported for a malformed sets
 * table, and sheet size limits. The last test covers lookups on table objects that met an earlier
 * lock refusal.
 */
#include "fixture.h"
#include "support/fieldvalue.h"

namespace {

// Builds one sets-table row from the SETN name, the SETC digit and a TTH header. The header
// defaults to the name followed by the digit, so column("Birds", "2") carries "Birds2", and tests
// read it back to tell which record a lookup landed on.
Row column(const QString& name, const QString& digit, const QString& header = QString())
{
    return {{"SETN", name}, {"SETC", digit}, {"TTH", header.isEmpty() ? name + digit : header}};
}

// Gives a set all five columns "1" to "5", so in these tests a column digit of "6" is never
// present.
QList<Row> wholeSet(const QString& name)
{
    QList<Row> rows;
    for (const char* d : {"1", "2", "3", "4", "5"})
        rows << column(name, d);
    return rows;
}

TEST_F(TablesTest, FormatLookupAndFamilyFilter)
{
    // The second record is deleted, and the fixture turns SETDELETED on, so lookups skip it and
    // "first" is the first visible BI20 record.
    create("formats.dbf", FormatsStructure(),
           {{{"FOID", "BI1"}, {"FODE", "short id"}},
            {{"FOID", "BI20"}, {"FODE", "deleted"}, {"*DELETED*", true}},
            {{"FOID", "BI20"}, {"FODE", "first"}},
            {{"FOID", "BI20"}, {"FODE", "second"}},
            {{"FOID", "BI21"}, {"FODE", "two-on b"}},
            {{"FOID", "BI30"}, {"FODE", "three"}}});
    FORMATS f;
    // Format ids are compared whole, so "BI10" finds no record even though the stored "BI1" is its
    // start.
    EXPECT_FALSE(LocateFormat(f, "BI10"));          // "BI1" is not "BI10"
    EXPECT_TRUE(f.ISEOF());
    // The blanks around the typed id are trimmed before comparing.
    ASSERT_TRUE(LocateFormat(f, " BI20 "));
    EXPECT_EQ(FieldText(f.FODE()).trimmed(), "first");         // the first of two, the deleted one hidden
    ASSERT_TRUE(LocateFormat(f, "BI1"));
    EXPECT_EQ(FieldText(f.FODE()).trimmed(), "short id");

    // Going by the expected list, filtering by "BI200" keeps the two visible BI20 records and
    // BI21, and drops BI1, BI30 and the deleted BI20.
    ASSERT_TRUE(SetFamilyFilter(f, "BI200"));
    QStringList listed;
    // Walking from GOTOP with SKIP(1) until ISEOF visits only the records the filter admits, in
    // file order.
    for (f.GOTOP(); !f.ISEOF(); f.SKIP(1))
        listed << FieldText(f.FODE()).trimmed();
    EXPECT_EQ(listed, QStringList({"first", "second", "two-on b"}));
}

TEST_F(TablesTest, SetColumnLookup)
{
    QList<Row> rows = wholeSet("Numbers (default)");
    // The set "Numbers" has only column 1 and shares a prefix with "Numbers (default)". The set "
    // Spaced  " is stored with blanks around its name and given its own header.
    rows << column("Numbers", "1", "short") << column("  Spaced  ", "2", "spaced");
    create("bsets.dbf", BsetsStructure(), rows);
    BSETS b;
    // Each case gives the typed name, the column digit, the case mode, and the expected TTH
    // header, or nullptr where the lookup must fail.
    struct Case { const char* name; const char* digit; NameCase mode; const char* header; } cases[] = {
        {"Numbers (default)", "3", NameCase::Significant, "Numbers (default)3"},
        {"numbers (DEFAULT)", "3", NameCase::Ignored, "Numbers (default)3"},
        {"numbers (DEFAULT)", "3", NameCase::Significant, nullptr},
        {"Numbers", "1", NameCase::Significant, "short"},          // whole names only
        {"Numbers", "2", NameCase::Ignored, nullptr},              // no prefix match
        {"Numbers (def", "1", NameCase::Ignored, nullptr},
        {"Spaced", "2", NameCase::Significant, "spaced"},          // stored blanks ignored
        {"  Numbers (default)  ", "5", NameCase::Significant, "Numbers (default)5"},
        {"Numbers (default)", "6", NameCase::Ignored, nullptr},
    };
    for (const Case& c : cases) {
        const bool found = LocateSetColumn(b, c.name, c.digit, c.mode);
        // A case succeeds exactly when it names a header. On a miss the table must be left at end
        // of file, not on some other record.
        EXPECT_EQ(found, c.header != nullptr) << c.name << " " << c.digit;
        if (c.header) {
            EXPECT_EQ(FieldText(b.TTH()), c.header) << c.name;
        } else {
            EXPECT_TRUE(b.ISEOF()) << c.name;
        }
    }
}

TEST_F(TablesTest, SetNamesAreComparedAsStoredCutToTheField)
{
    // 25 is the SETN width in BsetsStructure, so the appended "Z-and-more" is cut off when the
    // rows are stored.
    const QString stored = "ABCDEFGHIJKLMNOPQRSTUVWXY";      // 25 characters
    create("bsets.dbf", BsetsStructure(), wholeSet(stored + "Z-and-more"));
    BSETS b;
    EXPECT_EQ(FieldText(b.SETN()), stored);                              // the engine cut it
    const QString typed = stored + "Z-and-more";
    // The typed name is cut to the 25-character field width before comparing, so the long name
    // still finds the stored one.
    EXPECT_TRUE(LocateSetColumn(b, typed, "4", NameCase::Significant));
    EXPECT_TRUE(SetNameExists(b, typed.toLower(), NameCase::Ignored));
    // Twenty-four characters are not the stored twenty-five, so a name one short of the stored
    // form does not match.
    EXPECT_FALSE(SetNameExists(b, stored.left(24), NameCase::Ignored));
    // StoredText drops the leading blanks and then cuts to the width: "  a long name  " becomes "a
    // long name  ", whose first four characters are "a lo".
    EXPECT_EQ(StoredText("  a long name  ", 4), "a lo");
    // Cutting "ab   cd" to four characters gives "ab  ", and trailing blanks are then dropped,
    // leaving "ab".
    EXPECT_EQ(StoredText("ab   cd", 4), "ab");
    // Characters the tables' code page lacks are stored as "?", one byte per
    // character (a surrogate pair is one): names compare in that form too.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(StoredText(smiley + "abcd", 4), "?abc");
    EXPECT_EQ(StoredText(QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA set"), 25), QString::fromUtf8("?\xC3\xB3" "d? set"));
    const QString foreign = QString::fromUtf8("\xC5\x81\xC3\xB3" "d\xC5\xBA");
    // The first object is closed before the table is recreated under the same file name.
    b.CLOSE();
    create("bsets.dbf", BsetsStructure(), wholeSet(foreign));
    BSETS f;
    // The typed name goes through the same stored form as the written one, so typing it as it was
    // written finds the set.
    EXPECT_TRUE(LocateSetColumn(f, foreign, "2", NameCase::Significant));
    EXPECT_TRUE(SetNameExists(f, foreign, NameCase::Ignored));
}

TEST_F(TablesTest, SetsDifferingOnlyInCaseAreKeptApart)
{
    QList<Row> rows;
    // Columns 1 to 5 are written for "Animals" and then "ANIMALS" in turn, interleaving two sets
    // that differ only in letter case. "BIRDS2" is a separate name, not a case variant of "Birds".
    for (const char* d : {"1", "2", "3", "4", "5"}) {
        rows << column("Animals", d);
        rows << column("ANIMALS", d);
    }
    rows << wholeSet("Birds") << column("BIRDS2", "1");
    create("bsets.dbf", BsetsStructure(), rows);
    BSETS b;
    // Exact letter case first, for reading and writing alike.
    for (const char* d : {"1", "3", "5"}) {
        // Even with case ignored, a name that equals a stored set exactly in case selects that
        // set, so each digit lands on its own set's header.
        ASSERT_TRUE(LocateSetColumn(b, "ANIMALS", d, NameCase::Ignored, SetAccess::Write));
        EXPECT_EQ(FieldText(b.TTH()), QString("ANIMALS") + d);
        ASSERT_TRUE(LocateSetColumn(b, "Animals", d, NameCase::Ignored, SetAccess::Write));
        EXPECT_EQ(FieldText(b.TTH()), QString("Animals") + d);
    }
    // Neither matches exactly: a writer finds nothing, a reader takes one set for all columns.
    EXPECT_EQ(ResolveSetName(b, "animals", NameCase::Ignored, SetAccess::Write), std::nullopt);
    EXPECT_FALSE(LocateSetColumn(b, "animals", "2", NameCase::Ignored, SetAccess::Write));
    EXPECT_TRUE(b.ISEOF());
    // The set the reader takes is "Animals", the one written first for each digit, and it stays
    // the same for digits 1, 2 and 5.
    for (const char* d : {"1", "2", "5"}) {
        ASSERT_TRUE(LocateSetColumn(b, "animals", d, NameCase::Ignored, SetAccess::Read));
        EXPECT_EQ(FieldText(b.TTH()), QString("Animals") + d);
    }
    // A single set in other letter case is found by every case-ignoring lookup.
    EXPECT_EQ(ResolveSetName(b, "BIRDS", NameCase::Ignored, SetAccess::Write), std::optional<QString>("Birds"));
    // With case significant, the typed name comes back as it was given, yet the column lookup on
    // the next line finds no such set.
    EXPECT_EQ(ResolveSetName(b, "BIRDS", NameCase::Significant), std::optional<QString>("BIRDS"));
    EXPECT_FALSE(LocateSetColumn(b, "BIRDS", "1", NameCase::Significant));
    // Each distinct name is listed once, in file order.
    EXPECT_EQ(SetNames(b), QStringList({"Animals", "ANIMALS", "Birds", "BIRDS2"}));

    // Deleting "ANIMALS" through the write lookup leaves "Animals" whole.
    for (const char* d : {"1", "2", "3", "4", "5"})
        if (LocateSetColumn(b, "ANIMALS", d, NameCase::Ignored, SetAccess::Write)) {
            ASSERT_TRUE(b.DELETE());
        }
    EXPECT_EQ(SetNames(b), QStringList({"Animals", "Birds", "BIRDS2"}));
    for (const char* d : {"1", "2", "3", "4", "5"}) {
        // Once "ANIMALS" is gone, "animals" matches a single set with case ignored, so even a
        // writer finds "Animals" for all five columns.
        ASSERT_TRUE(LocateSetColumn(b, "animals", d, NameCase::Ignored, SetAccess::Write));
        EXPECT_EQ(FieldText(b.TTH()), QString("Animals") + d);
    }
}

TEST_F(TablesTest, StandardAndIncompleteMarks)
{
    // Marks go on single rows: SETX "1" on the first column of "Standard", and XSIZ 52 on the
    // first column of "Fifty-two".
    QList<Row> rows = wholeSet("Standard");
    rows[0] << QPair<QString, QVariant>("SETX", "1");
    QList<Row> other = wholeSet("Third marked");
    // In "Third marked" both marks sit on column 3 rather than column 1, and the expected results
    // treat that set as neither standard nor incomplete.
    other[2] << QPair<QString, QVariant>("SETX", "1") << QPair<QString, QVariant>("XSIZ", 52);
    QList<Row> inc = wholeSet("Fifty-two");
    inc[0] << QPair<QString, QVariant>("XSIZ", 52);
    QList<Row> neg = wholeSet("Negative");
    // "Negative" carries XSIZ -1 and SETX "2" on its first column. Neither counts: the set is not
    // standard and its size is 0.
    neg[0] << QPair<QString, QVariant>("XSIZ", -1) << QPair<QString, QVariant>("SETX", "2");
    create("bsets.dbf", BsetsStructure(), rows + other + inc + neg);
    BSETS b;
    struct Case { const char* name; bool standard; int size; } cases[] = {
        {"standard", true, 0}, {"Third marked", false, 0}, {"FIFTY-TWO", false, 52},
        {"Negative", false, 0}, {"Missing", false, 0},
    };
    for (const Case& c : cases) {
        // IsStandardSet is given "standard" in lower case and still finds "Standard". A set that
        // is missing gives false and 0, the same as an unmarked one.
        EXPECT_EQ(IsStandardSet(b, c.name), c.standard) << c.name;
        EXPECT_EQ(IncompleteSetSize(b, c.name, NameCase::Ignored), c.size) << c.name;
    }
    // With case significant, "fifty-two" misses the set, and the size falls back to 0.
    EXPECT_EQ(IncompleteSetSize(b, "fifty-two", NameCase::Significant), 0);
}

TEST_F(TablesTest, LayoutIdentityAndLoadMatch)
{
    // 40 is the LODE width, so longer typed names are cut to exactly this string before comparing.
    const QString longName = "A sample layout name that is longer than";   // 40 characters
    // The deleted "Gone" record must never be found. The long-named record's XSIZ of -1 goes with
    // IsSampleLayout reporting it as a sample further down.
    create("layout.dbf", LayoutsStructure(),
           {{{"LODE", "Bingo"}, {"FOID", "BI10"}, {"XTRA", "first"}},
            {{"LODE", "BINGO"}, {"FOID", "BI10"}, {"XTRA", "second"}},
            {{"LODE", "Bingo"}, {"FOID", "BI20"}, {"XTRA", "other format"}},
            {{"LODE", longName}, {"FOID", "BI10"}, {"XTRA", "sample"}, {"XSIZ", -1}},
            {{"LODE", "Gone"}, {"FOID", "BI10"}, {"*DELETED*", true}}});
    LAYOUTS l;
    // Each case gives the format id, the typed name, whether the exact lookup is used, and the
    // expected XTRA, or nullptr for a miss.
    struct Case { const char* foid; QString name; bool exactOnly; const char* xtra; } cases[] = {
        {"BI10", "Bingo", false, "first"},
        {"BI10", "BINGO", false, "second"},      // the record with exactly this case
        {"BI10", "bingo", false, "first"},       // else the first in file order
        {"BI10", "  BINGO ", true, "second"},
        {"BI10", "bingo", true, nullptr},        // the load compares case
        {"BI20 ", "BINGO", false, "other format"},
        {"BI1", "Bingo", false, nullptr},
        {"BI10", "Bing", false, nullptr},
        {"BI10", "Gone", false, nullptr},
        {"BI10", longName + " the typed rest", false, "sample"},   // compared as stored
        {"BI10", (longName + " the typed rest").toUpper(), false, "sample"},
    };
    for (const Case& c : cases) {
        // Going by the cases, LocateLayoutExact compares case, while LocateLayout prefers the
        // record in exactly the typed case and otherwise takes the first match in file order.
        const bool found = c.exactOnly ? LocateLayoutExact(l, c.foid, c.name) : LocateLayout(l, c.foid, c.name);
        EXPECT_EQ(found, c.xtra != nullptr) << c.foid << " " << c.name.toStdString();
        if (c.xtra) {
            EXPECT_EQ(FieldText(l.XTRA()).trimmed(), c.xtra) << c.name.toStdString();
        } else {
            EXPECT_TRUE(l.ISEOF());
        }
    }
    // The typed name is cut to 40 characters, which drops "xyz", and is then matched with case
    // ignored.
    ASSERT_TRUE(LocateLayout(l, "BI10", longName.toLower() + "xyz"));
    EXPECT_TRUE(IsSampleLayout(l));
    ASSERT_TRUE(LocateLayout(l, "BI10", "Bingo"));
    EXPECT_FALSE(IsSampleLayout(l));

    // Only BI10 layouts pass the filter, in file order, and the deleted "Gone" record stays
    // hidden.
    ASSERT_TRUE(SetLayoutFormatFilter(l, "BI10"));
    QStringList names;
    for (l.GOTOP(); !l.ISEOF(); l.SKIP(1))
        names << FieldText(l.LODE()).trimmed();
    EXPECT_EQ(names, QStringList({"Bingo", "BINGO", longName}));
    ASSERT_TRUE(l.CLEARFILTER());
    // The family "BI2" admits the BI20 layout, the only record outside BI10.
    ASSERT_TRUE(SetFamilyFilter(l, "BI2"));
    l.GOTOP();
    EXPECT_EQ(FieldText(l.XTRA()).trimmed(), "other format");
}

TEST_F(TablesTest, SetRenameRewritesTheLayoutsThatUseTheSet)
{
    // XTRA holds the name of the set each layout uses. Layout "b" stores it padded and in upper
    // case, "c" stores a longer name, and "d" is the sample layout with XSIZ -1.
    create("layout.dbf", LayoutsStructure(),
           {{{"LODE", "a"}, {"FOID", "BI10"}, {"XTRA", "Animals"}},
            {{"LODE", "b"}, {"FOID", "BI10"}, {"XTRA", " ANIMALS "}},
            {{"LODE", "c"}, {"FOID", "BI10"}, {"XTRA", "Animals2"}},
            {{"LODE", "d"}, {"FOID", "BI10"}, {"XTRA", "animals"}, {"XSIZ", -1}}});
    // Both names are trimmed before they are compared, here with case ignored, so padded and
    // differently cased spellings match.
    EXPECT_TRUE(XtraNamesSet("Animals    ", " animals", NameCase::Ignored));
    // "Animals2" is a different name, not a longer form of "Animals".
    EXPECT_FALSE(XtraNamesSet("Animals2", "Animals", NameCase::Ignored));
    {
        // Another set "ANIMALS" exists: only the exact name is retargeted.
        LAYOUTS l;
        // The count returned is the number of layouts rewritten. With case significant, only "a"
        // holds exactly "Animals".
        EXPECT_EQ(RetargetLayoutsSet(l, "Animals", "Beasts", NameCase::Significant), 1);
    }
    {
        LAYOUTS l;
        // Ignoring case, "animals" now matches "b" and the sample layout "d", because "a" already
        // says "Beasts". The new name is cut to the 25-character XTRA width, as the final listing
        // shows.
        EXPECT_EQ(RetargetLayoutsSet(l, "animals", "A new name longer than twenty-five", NameCase::Ignored), 2);
    }
    // A fresh object reads the table after both scoped objects that rewrote it have been
    // destroyed.
    LAYOUTS l;
    QStringList xtra;
    for (l.GOTOP(); !l.ISEOF(); l.SKIP(1))
        xtra << FieldText(l.XTRA()).trimmed();
    EXPECT_EQ(xtra, QStringList({"Beasts", "A new name longer than tw", "Animals2", "A new name longer than tw"}));
}

TEST_F(TablesTest, ASetsTableWithoutItsNameOrColumnFieldSaysWhy)
{
    // Returns the sets structure with one field removed, or, when newType is given, with that
    // field retyped to width 5 and no decimals.
    auto without = [](const char* field, QChar newType = QChar()) {
        DBSTRUCTURE s = BsetsStructure();
        for (int i = 0; i < s.size(); ++i)
            if (s[i].NAME == field) {
                if (newType.isNull())
                    s.removeAt(i);
                else
                    s[i] = DBSTRUCTROW{s[i].NAME, newType, 5, 0};
                break;
            }
        return s;
    };
    const struct {
        DBSTRUCTURE structure;
        QStringList said;   // empty: no fault
    } cases[] = {
        {BsetsStructure(), {}},
        {without("SETN"), {"has no field SETN (the set's name)", "no set can be read"}},
        {without("SETC"), {"has no field SETC (the set's column)"}},
        {without("SETC", 'N'), {"holds SETC (the set's column) as no character field"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, bsets1.dbf onward, so no earlier table is reused.
        const QString name = QString("bsets%1.dbf").arg(++n);
        create(name, c.structure);
        DBSERVER t(root + name, true, true);
        ASSERT_TRUE(t.USED());
        const QString fault = SetsTableFault(t);
        // A fault is reported exactly when parts are expected, and each expected part must appear
        // somewhere in its text.
        EXPECT_EQ(fault.isEmpty(), c.said.isEmpty()) << fault.toStdString();
        for (const QString& part : c.said)
            EXPECT_TRUE(fault.contains(part)) << fault.toStdString();
    }
}

TEST(SheetSize, ASheetIsOneToFiftyInchesEachWay)
{
    const struct {
        double w, h;
        bool ok;
    } cases[] = {
        {8.5, 11, true}, {11, 8.5, true}, {1, 1, true}, {50, 50, true}, {0, 0, false}, {8.5, 0, false},
        {0, 11, false}, {-8.5, 11, false}, {8.5, 5000, false}, {0.5, 11, false}, {51, 11, false},
    };
    for (const auto& c : cases) {
        const QString fault = SheetSizeFault(c.w, c.h);
        EXPECT_EQ(fault.isEmpty(), c.ok) << c.w << " x " << c.h;
        if (!c.ok) {
            // The fault quotes the size as QString::arg prints the numbers, for example "8.5 x
            // 5000 inches".
            EXPECT_TRUE(fault.contains(QString("%1 x %2 inches").arg(c.w).arg(c.h))) << fault.toStdString();
        }
    }
}

} // namespace

// A table object that met a fault before (a record lock refused while
// another workstation held the record, its words left in LASTERROR) is read
// again as any other: each look answers what its own reads found, a name
// that is there FOUND and one that is not ABSENT, never "not read" for the
// earlier fault.
TEST_F(TablesTest, ALookAnswersWhatItsOwnReadsFoundWhateverTheTableMetBefore)
{
    // Two sets, one layout and one format are enough for each helper to give both a FOUND and an
    // ABSENT answer.
    QList<Row> rows = wholeSet("Numbers (default)");
    rows << wholeSet("Pictures");
    create("bsets.dbf", BsetsStructure(), rows);
    create("layout.dbf", LayoutsStructure(), {{{"LODE", "Bingo"}, {"FOID", "BI10"}, {"XTRA", "Pictures"}}});
    create("formats.dbf", FormatsStructure(), {{{"FOID", "BI10"}, {"FODE", "ten"}}});
    // What the object met before: its lock of record 1 refused, since the
    // other workstation held it, which then let it go.
    auto stale = [](DBSERVER& t, const QString& file) {
        // A second object on the same file takes the record lock first, so t's RLOCK is refused
        // and leaves words in LASTERROR. The lock is then released, so later reads are not
        // blocked.
        DBSERVER other(file, true);
        EXPECT_TRUE(other.RLOCK(1));
        EXPECT_FALSE(t.RLOCK(1));
        other.UNLOCK();
        EXPECT_FALSE(t.LASTERROR().isEmpty());
    };
    BSETS b;
    LAYOUTS l;
    FORMATS f;
    stale(b, root + "bsets.dbf");
    stale(l, root + "layout.dbf");
    stale(f, root + "formats.dbf");
    // Each case pairs a lookup that returns a RECORDLOOK with the LOOKED state its own reads
    // should give.
    struct CASE {
        const char* what;
        std::function<RECORDLOOK()> look;
        LOOKED state;
    };
    const CASE cases[] = {
        {"the set names", [&] { QStringList names; const RECORDLOOK r = ReadSetNames(b, names);
                                // ReadSetNames fills the list as well as answering, and the list
                                // is checked inside the lambda.
                                EXPECT_EQ(names, QStringList({"Numbers (default)", "Pictures"})); return r; },
         LOOKED::FOUND},
        {"a set name there", [&] { return LookUpSetName(b, "pictures", NameCase::Ignored); }, LOOKED::FOUND},
        {"a set name not there", [&] { return LookUpSetName(b, "Letters", NameCase::Ignored); }, LOOKED::ABSENT},
        {"a set's column there", [&] { return LookUpSetColumn(b, "Pictures", "3", NameCase::Ignored); },
         LOOKED::FOUND},
        {"a set's column not there", [&] { return LookUpSetColumn(b, "Pictures", "6", NameCase::Ignored); },
         LOOKED::ABSENT},
        {"a set not there", [&] { return LookUpSetColumn(b, "Letters", "1", NameCase::Ignored); }, LOOKED::ABSENT},
        {"a layout there", [&] { return LookUpLayout(l, "BI10", "bingo"); }, LOOKED::FOUND},
        {"a layout not there", [&] { return LookUpLayout(l, "BI10", "Other"); }, LOOKED::ABSENT},
        {"a layout not there, to write", [&] { return LookUpLayoutToWrite(l, "BI10", "Other"); }, LOOKED::ABSENT},
        {"a format not there", [&] { return LookUpFormat(f, "BI20"); }, LOOKED::ABSENT},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const RECORDLOOK r = c.look();
        // STATE is compared as an int, and CAUSE is printed when the states differ.
        EXPECT_EQ(int(r.STATE), int(c.state)) << r.CAUSE.toStdString();
    }
    // An absent set has size 0, and ReadIncompleteSetSize still returns a value for it rather than
    // leaving it unread because of the earlier fault.
    EXPECT_EQ(IncompleteSetSize(b, "Letters", NameCase::Ignored), 0);
    EXPECT_TRUE(ReadIncompleteSetSize(b, "Letters", NameCase::Ignored).has_value());
}
