/*
 * Checks the FORMATS, BSETS and LAYOUTS classes against the fixture's separately written
 * structures and against real files. A first group compares each FIELDDESC list with the expected
 * structure and with the record length in a created file's header. The fixture-based tests then
 * create tables, open them through the classes, and read or write fields. They also pin the class
 * defaults, how the shared and read-only modes are chosen, and how file arguments become CDBFPATH
 * and CNAME. The last tests cover how the layouts table picks its network folder and warns when it
 * cannot, and how a failed or refused open leaves an object whose fields are not read.
 */
#include "fixture.h"
#include "support/fieldvalue.h"

#include <QFile>

#include <algorithm>

namespace {

// Rebuilds a structure from a class's field list, taking the type, length and decimals from each
// entry's SPEC, so it can be compared with the fixture's structures.
DBSTRUCTURE structureOf(const FIELDDESCLIST& list)
{
    DBSTRUCTURE s;
    for (const FIELDDESCENTRY& e : list)
        s.append({e.NAME, e.SPEC->VALTYPE(), e.SPEC->LENGTH(), e.SPEC->DECIMALS()});
    return s;
}

int recordLength(const DBSTRUCTURE& s)
{
    // A record holds one flag byte plus each field's width, a memo counting its 10 bytes. For
    // formats that is 1 + 219 = 220.
    int n = 1;                        // the deletion flag
    for (const auto& r : s)
        n += r.LEN;
    return n;
}

// The record length stored in a .dbf header (bytes 10-11, little-endian).
int headerRecordLength(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray h = f.read(12);
    // Returns -1 when the file cannot be opened or holds fewer than 12 bytes. Otherwise bytes 0x66
    // and 0x0A, for example, give 0x0A66 = 2662.
    return h.size() < 12 ? -1 : static_cast<unsigned char>(h[10]) | (static_cast<unsigned char>(h[11]) << 8);
}

TEST(FieldLists, NamesTypesWidthsAndOrder)
{
    // The expected counts are 35, 69 and 92 fields, matching the fixture structures.
    struct Case { const char* table; FIELDDESCLIST list; DBSTRUCTURE expected; int count; int recLen; } cases[] = {
        {"formats", FORMATS::FIELDDESC(), FormatsStructure(), 35, 220},
        {"bsets", BSETS::FIELDDESC(), BsetsStructure(), 69, 2662},
        {"layouts", LAYOUTS::FIELDDESC(), LayoutsStructure(), 92, 3882},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.list.size(), c.count) << c.table;
        EXPECT_EQ(structureOf(c.list), c.expected) << c.table;
        EXPECT_EQ(recordLength(structureOf(c.list)), c.recLen) << c.table;
        for (const FIELDDESCENTRY& e : c.list) {
            // Each entry's SYMBOL and its SPEC's NAME must both equal the field name.
            EXPECT_EQ(e.SYMBOL, e.NAME);
            EXPECT_EQ(e.SPEC->NAME(), e.NAME);
        }
    }
}

TEST(FieldLists, DescriptionClassesAndLabels)
{
    // Captions are the name with only its first letter in upper case. Help contexts prefix the
    // name with the table's label: "Formats_", "bsets_" or "Layouts_".
    struct Case { std::shared_ptr<FIELDSPEC> spec; const char* name; const char* caption; const char* help; char type; int len; int dec; } cases[] = {
        {std::make_shared<FORMATS_FOID>(), "FOID", "Foid", "Formats_FOID", 'C', 4, 0},
        {std::make_shared<FORMATS_X10UP>(), "X10UP", "X10up", "Formats_X10UP", 'N', 6, 3},
        {std::make_shared<FORMATS_SCAL>(), "SCAL", "Scal", "Formats_SCAL", 'N', 5, 2},
        {std::make_shared<BSETS_SETN>(), "SETN", "Setn", "bsets_SETN", 'C', 25, 0},
        {std::make_shared<BSETS_IM15>(), "IM15", "Im15", "bsets_IM15", 'C', 72, 0},
        {std::make_shared<BSETS_TTH>(), "TTH", "Tth", "bsets_TTH", 'M', 10, 0},
        {std::make_shared<BSETS_YSIZ>(), "YSIZ", "Ysiz", "bsets_YSIZ", 'N', 5, 0},
        {std::make_shared<LAYOUTS_LODE>(), "LODE", "Lode", "Layouts_LODE", 'C', 40, 0},
        {std::make_shared<LAYOUTS_OB1>(), "OB1", "Ob1", "Layouts_OB1", 'C', 80, 0},
        {std::make_shared<LAYOUTS_OT42>(), "OT42", "Ot42", "Layouts_OT42", 'M', 10, 0},
        {std::make_shared<LAYOUTS_MSIZ>(), "MSIZ", "Msiz", "Layouts_MSIZ", 'N', 6, 3},
        {std::make_shared<LAYOUTS_DSTAMP>(), "DSTAMP", "Dstamp", "Layouts_DSTAMP", 'C', 8, 0},
    };
    for (const Case& c : cases) {
        const HYPERLABEL& l = c.spec->HYPERLABEL_();
        EXPECT_EQ(l.NAME, c.name);
        EXPECT_EQ(l.CAPTION, c.caption) << c.name;
        EXPECT_EQ(l.DESCRIPTION, "") << c.name;
        EXPECT_EQ(l.HELPCONTEXT, c.help) << c.name;
        EXPECT_EQ(c.spec->VALTYPE(), QChar(c.type)) << c.name;
        EXPECT_EQ(c.spec->LENGTH(), c.len) << c.name;
        EXPECT_EQ(c.spec->DECIMALS(), c.dec) << c.name;
    }
    // The list holds objects of each field's own class, made afresh at every read.
    const FIELDDESCLIST a = LAYOUTS::FIELDDESC();
    const FIELDDESCLIST b = LAYOUTS::FIELDDESC();
    // Index 3 is OB1, after LODE, FOID and XTRA, and index 91 is TSTAMP, the last of 92 entries.
    // BSETS index 66 is IT15, just before XSIZ and YSIZ.
    EXPECT_NE(dynamic_cast<LAYOUTS_OB1*>(a.at(3).SPEC.get()), nullptr);
    EXPECT_NE(dynamic_cast<LAYOUTS_TSTAMP*>(a.at(91).SPEC.get()), nullptr);
    EXPECT_NE(dynamic_cast<BSETS_IT15*>(BSETS::FIELDDESC().at(66).SPEC.get()), nullptr);
    // Two reads of the list give different SPEC objects for the same field.
    EXPECT_NE(a.at(0).SPEC.get(), b.at(0).SPEC.get());
}

TEST_F(TablesTest, TablesMadeFromTheListsHaveTheRecordLengths)
{
    // Tables built from the classes' own lists must give the record lengths computed above: 220,
    // 2662 and 3882.
    create("formats.dbf", structureOf(FORMATS::FIELDDESC()));
    create("bsets.dbf", structureOf(BSETS::FIELDDESC()));
    create("layout.dbf", structureOf(LAYOUTS::FIELDDESC()));
    EXPECT_EQ(headerRecordLength(root + "formats.dbf"), 220);
    EXPECT_EQ(headerRecordLength(root + "bsets.dbf"), 2662);
    EXPECT_EQ(headerRecordLength(root + "layout.dbf"), 3882);
}

TEST_F(TablesTest, ClassDefaultsAndLabels)
{
    create("formats.dbf", FormatsStructure(), {{{"FOID", "BI10"}}});
    create("bsets.dbf", BsetsStructure(), {{{"SETN", "Numbers (default)"}, {"SETC", "1"}}});
    create("layout.dbf", LayoutsStructure(), {{{"LODE", "Sample"}, {"FOID", "BI10"}}});
    FORMATS f;
    BSETS b;
    LAYOUTS l;
    // Each class keeps its own spelling of its default file name in CNAME. A freshly opened object
    // is shared, writable and unordered, with the DBFNTX driver, and its caption doubles as its
    // help context.
    struct Case { TABLECLASS* t; const char* cname; const char* label; const char* caption; } cases[] = {
        {&f, "Formats.dbf", "FORMATS", "Formats"}, {&b, "BSETS.DBF", "BSETS", "bsets"},
        {&l, "LAYOUT.DBF", "LAYOUTS", "Layouts"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.t->STATUS().isEmpty()) << c.cname << " " << c.t->STATUS().toStdString();
        EXPECT_EQ(c.t->CDBFPATH, "");
        EXPECT_EQ(c.t->CNAME, c.cname);
        EXPECT_EQ(c.t->XDRIVER.toString(), "DBFNTX");
        EXPECT_FALSE(c.t->LREADONLYMODE);
        EXPECT_EQ(c.t->LSHAREDMODE, std::optional<bool>(true));
        EXPECT_EQ(c.t->NORDER, 0);
        EXPECT_TRUE(c.t->INDEXLIST().isEmpty());
        EXPECT_EQ(c.t->HYPERLABEL_().NAME, c.label);
        EXPECT_EQ(c.t->HYPERLABEL_().CAPTION, c.caption);
        EXPECT_EQ(c.t->HYPERLABEL_().HELPCONTEXT, c.caption);
        EXPECT_TRUE(c.t->SHARED());
        EXPECT_FALSE(c.t->READONLY());
        EXPECT_FALSE(c.t->ISEOF());
    }
    // Names of any letter case find the files of the data folder; on the first record.
    EXPECT_EQ(f.FULLPATH(), root + "formats.dbf");
    EXPECT_EQ(FieldText(f.FOID()), "BI10");
    // SETN is a character field, so the 17-character name reads back padded with blanks to 25.
    EXPECT_EQ(FieldText(b.SETN()), "Numbers (default)        ");
    EXPECT_EQ(FieldText(l.LODE()).trimmed(), "Sample");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(TablesTest, FormatsAndSetsFollowTheExclusiveSetting)
{
    create("formats.dbf", FormatsStructure());
    create("bsets.dbf", BsetsStructure());
    create("layout.dbf", LayoutsStructure());
    // With exclusive on, FORMATS and BSETS open unshared by default.
    SETEXCLUSIVE(true);
    {
        FORMATS f;
        EXPECT_EQ(f.LSHAREDMODE, std::optional<bool>(false));
        EXPECT_FALSE(f.SHARED());
    }
    {
        BSETS b;
        EXPECT_FALSE(b.SHARED());
    }
    {
        LAYOUTS l;                     // its class default is shared
        EXPECT_TRUE(l.SHARED());
    }
    {
        // The arguments are the name, the shared flag and the read-only flag, as the
        // LayoutsSharedReadOnly test also shows.
        BSETS b({}, true, true);       // an explicit flag wins
        EXPECT_TRUE(b.SHARED());
        EXPECT_TRUE(b.READONLY());
    }
}

TEST_F(TablesTest, LayoutsSharedReadOnly)
{
    create("layout.dbf", LayoutsStructure(), {{{"LODE", "One"}, {"FOID", "BI10"}}});
    LAYOUTS ro({}, true, true);
    EXPECT_TRUE(ro.STATUS().isEmpty());
    EXPECT_TRUE(ro.SHARED());
    EXPECT_TRUE(ro.READONLY());
    EXPECT_TRUE(ro.LREADONLYMODE);
    // A write to a read-only table returns false, and the field keeps "One".
    EXPECT_FALSE(ro.LODE("changed"));
    EXPECT_EQ(FieldText(ro.LODE()).trimmed(), "One");
    LAYOUTS rw({}, true, false);
    EXPECT_TRUE(rw.SHARED());
    EXPECT_FALSE(rw.READONLY());
}

TEST_F(TablesTest, EmptyTableIsAtItsEnd)
{
    create("formats.dbf", FormatsStructure());
    FORMATS f;
    EXPECT_TRUE(f.STATUS().isEmpty());
    EXPECT_TRUE(f.ISEOF());
    // At the end of an empty table a field reads as empty text, unlike after a failed open, where
    // it is not read at all.
    EXPECT_EQ(FieldText(f.FOID()).trimmed(), "");
}

TEST_F(TablesTest, DeletedRecordsAreHiddenFromTheStart)
{
    create("formats.dbf", FormatsStructure(),
           {{{"FOID", "BI10"}, {"*DELETED*", true}}, {{"FOID", "BI20"}}});
    FORMATS f;
    // The first visible record is record 2, because record 1 is deleted and SETDELETED is on.
    EXPECT_EQ(FieldText(f.FOID()), "BI20");
    EXPECT_EQ(f.RECNO(), 2);
}

TEST_F(TablesTest, FailedOpenIsInert)
{
    // Without its file the object stays usable: its fields are not read, writes return false, it
    // is at both ends, and lookups miss.
    FORMATS f;                          // no formats.dbf at all
    EXPECT_FALSE(f.STATUS().isEmpty());
    EXPECT_FALSE(f.USED());
    // Its fields are not read, never blank values.
    EXPECT_FALSE(f.FOID().isRead());
    EXPECT_FALSE(f.XDEV().number().has_value());
    EXPECT_FALSE(f.XDEV(5));
    EXPECT_FALSE(f.FOID("BI10"));
    EXPECT_TRUE(f.ISEOF());
    EXPECT_TRUE(f.ISBOF());
    EXPECT_FALSE(LocateFormat(f, "BI10"));
    // CLOSE may be called twice, and the failed open must not create the file.
    f.CLOSE();
    f.CLOSE();
    EXPECT_FALSE(QFile::exists(root + "Formats.dbf"));

    // A network path that cannot be reached here leaves the object just as inert.
    BSETS b("\\\\server\\share\\x.dbf");
    EXPECT_FALSE(b.STATUS().isEmpty());
    EXPECT_FALSE(b.SETN().isRead());
    EXPECT_FALSE(b.SETN("x"));
    EXPECT_TRUE(b.ISEOF());
}

TEST_F(TablesTest, FileArgumentRules)
{
    create("formats.dbf", FormatsStructure(), {{{"FOID", "BI10"}}});
    create("MyFormats.DBF", FormatsStructure(), {{{"FOID", "BI99"}}});
    create("sub/MySets.dbf", BsetsStructure(), {{{"SETN", "Sub set"}, {"SETC", "1"}}});
    create("net/LAYOUT.DBF", LayoutsStructure(), {{{"LODE", "Net"}, {"FOID", "BI10"}}});

    // FORMATS opens a given name unchanged; a bare one in the data folder.
    FORMATS f("myformats.dbf");
    EXPECT_EQ(f.CNAME, "myformats.dbf");
    EXPECT_EQ(f.CDBFPATH, "");
    EXPECT_EQ(f.OPENEDPATH(), "myformats.dbf");
    EXPECT_EQ(FieldText(f.FOID()), "BI99");

    // BSETS with a relative name: drive (none here) and folder go to CDBFPATH.
    BSETS b("sub\\mysets.dbf");
    EXPECT_EQ(b.CDBFPATH, "sub\\");
    EXPECT_EQ(b.CNAME, "mysets.dbf");
    EXPECT_EQ(FieldText(b.SETN()).trimmed(), "Sub set");

    // A bare name gets the current folder (the data folder).
    const auto bare = BsetsOpening(TABLEARGS{QString("other.dbf"), {}, {}, {}});
    EXPECT_EQ(bare.first.CDBFPATH, DataFolder());
    EXPECT_EQ(bare.first.CNAME, "other.dbf");
    EXPECT_EQ(bare.second, DataFolder() + "other.dbf");

    // A network name: folder without any drive.
    const auto unc = BsetsOpening(TABLEARGS{QString("\\\\server\\share\\x.dbf"), {}, {}, {}});
    EXPECT_EQ(unc.first.CDBFPATH, "\\\\server\\share\\");
    EXPECT_EQ(unc.first.CNAME, "x.dbf");
    EXPECT_EQ(unc.second, "\\\\server\\share\\x.dbf");
    const auto drive = BsetsOpening(TABLEARGS{QString("C:\\data\\x.dbf"), {}, {}, {}});
    EXPECT_EQ(drive.first.CDBFPATH, "C:\\data\\");

    // A name whose completed path equals the class default keeps CDBFPATH and CNAME.
    SetNetPath(root + "net/");
    // The network folder plus the default name equals the given path, so the class defaults stay
    // rather than the name being split.
    const auto same = LayoutsOpening(TABLEARGS{root + "net/LAYOUT.DBF", {}, {}, {}});
    EXPECT_EQ(same.first.CDBFPATH, root + "net/");
    EXPECT_EQ(same.first.CNAME, "LAYOUT.DBF");
    LAYOUTS l(root + "net/LAYOUT.DBF");
    EXPECT_EQ(FieldText(l.LODE()).trimmed(), "Net");

    // A driver given as a string or list replaces the default; other values do not.
    EXPECT_EQ(FormatsOpening(TABLEARGS{{}, {}, {}, QString("DBFCDX")}).first.XDRIVER.toString(), "DBFCDX");
    EXPECT_EQ(FormatsOpening(TABLEARGS{{}, {}, {}, QStringList{"DBFNTX", "X"}}).first.XDRIVER.toStringList(),
              QStringList({"DBFNTX", "X"}));
    // 42 is neither a string nor a list, so the default DBFNTX stays.
    EXPECT_EQ(FormatsOpening(TABLEARGS{{}, {}, {}, 42}).first.XDRIVER.toString(), "DBFNTX");
}

TEST_F(TablesTest, NetworkFolderOfTheLayoutsTable)
{
    create("layout.dbf", LayoutsStructure(), {{{"LODE", "Local"}, {"FOID", "BI10"}}});
    create("net/layout.dbf", LayoutsStructure(), {{{"LODE", "Net"}, {"FOID", "BI10"}}});
    // The warning is compared as the fixture records it: title and message joined by "|".
    const QString warning = "Invalid network path|No data files could be found, local data files will be used.";

    // With a trailing separator the network table opens shared, no warning.
    SetNetPath(root + "net/");
    {
        LAYOUTS l;
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(l.CDBFPATH, root + "net/");
        EXPECT_EQ(l.FULLPATH(), root + "net/layout.dbf");
        EXPECT_TRUE(l.SHARED());
        EXPECT_EQ(FieldText(l.LODE()).trimmed(), "Net");
    }
    // Without it the test looks for "netlayout.dbf" in the parent: warning, local table.
    SetNetPath(root + "net");
    {
        LAYOUTS l;
        EXPECT_EQ(warnings, QStringList{warning});
        EXPECT_EQ(l.CDBFPATH, "");
        EXPECT_EQ(FieldText(l.LODE()).trimmed(), "Local");
    }
    // Unreachable: one warning per construction.
    warnings.clear();
    // Each LAYOUTS construction checks the path again and warns again, so three objects give three
    // warnings.
    SetNetPath("/nonexistent/share/");
    for (int i = 0; i < 3; ++i) {
        LAYOUTS l;
        EXPECT_EQ(FieldText(l.LODE()).trimmed(), "Local");
    }
    EXPECT_EQ(warnings, QStringList({warning, warning, warning}));
    // A relative network folder is taken in the data folder.
    warnings.clear();
    // A relative folder with a backslash separator is resolved inside the data folder.
    SetNetPath("net\\");
    {
        LAYOUTS l;
        EXPECT_TRUE(warnings.isEmpty());
        EXPECT_EQ(FieldText(l.LODE()).trimmed(), "Net");
    }
    // Empty NETPATH and no local table: the warning, then a failed (inert) open.
    QFile::remove(root + "layout.dbf");
    QFile::remove(root + "layout.dbt");
    SetNetPath(QString());
    {
        // With no network path the local table is tried, and once it is removed the open fails
        // after the warning.
        LAYOUTS l;
        EXPECT_EQ(warnings, QStringList{warning});
        EXPECT_FALSE(l.STATUS().isEmpty());
        EXPECT_TRUE(l.ISEOF());
    }
}

TEST_F(TablesTest, PropertiesReadAndWriteTheCurrentRecord)
{
    create("formats.dbf", FormatsStructure(), {{{"FOID", "BI10"}}});
    create("bsets.dbf", BsetsStructure(), {{{"SETN", "Numbers (default)"}, {"SETC", "1"}}});
    create("layout.dbf", LayoutsStructure(), {{{"LODE", "One"}, {"FOID", "BI10"}}});
    {
        FORMATS f;
        // Every write returns true on a shared, writable table. Each object is closed, so the
        // fresh objects below read the values back from the files.
        EXPECT_TRUE(f.FODE("Four cards"));
        EXPECT_TRUE(f.XDEV(-12));
        EXPECT_TRUE(f.X10UP(7.125));
        EXPECT_TRUE(f.SCAL(1.25));
        EXPECT_TRUE(f.NSUB(4));
        EXPECT_EQ(FieldNumber(f.XDEV()), -12.0);
        f.CLOSE();
    }
    {
        BSETS b;
        EXPECT_TRUE(b.TT1("Line one\r\nLine two"));
        EXPECT_TRUE(b.IT15("lion.jpg"));
        EXPECT_TRUE(b.THD(QString(72, 'x')));
        EXPECT_TRUE(b.XSIZ(52));
        b.CLOSE();
    }
    {
        LAYOUTS l;
        EXPECT_TRUE(l.OT42("{\\rtf1 text}"));
        EXPECT_TRUE(l.OB42(QString(80, 'B')));
        EXPECT_TRUE(l.MSIZ(12.5));
        EXPECT_TRUE(l.DSTAMP("20261214"));
        EXPECT_TRUE(l.TSTAMP("09:05:07"));
        l.CLOSE();
    }
    FORMATS f;
    EXPECT_EQ(FieldText(f.FOID()), "BI10");
    // Character fields read back padded to their width, 40 for FODE.
    EXPECT_EQ(FieldText(f.FODE()), QString("Four cards").leftJustified(40));
    EXPECT_EQ(FieldNumber(f.XDEV()), -12.0);
    EXPECT_DOUBLE_EQ(FieldNumber(f.X10UP()), 7.125);
    EXPECT_DOUBLE_EQ(FieldNumber(f.SCAL()), 1.25);
    EXPECT_EQ(FieldNumber(f.NSUB()), 4.0);
    // Fields never written read as 0 when numeric, empty when memo, and all blanks when character,
    // as OB1's 80 blanks show.
    EXPECT_EQ(FieldNumber(f.Y10UP()), 0.0);
    BSETS b;
    EXPECT_EQ(FieldText(b.TT1()), "Line one\r\nLine two");
    EXPECT_EQ(FieldText(b.IT15()), "lion.jpg");
    EXPECT_EQ(FieldText(b.THD()), QString(72, 'x'));
    EXPECT_EQ(FieldNumber(b.XSIZ()), 52.0);
    EXPECT_EQ(FieldText(b.TT2()), "");
    LAYOUTS l;
    EXPECT_EQ(FieldText(l.OT42()), "{\\rtf1 text}");
    EXPECT_EQ(FieldText(l.OB42()), QString(80, 'B'));
    EXPECT_EQ(FieldText(l.OB1()), QString(80, ' '));
    EXPECT_DOUBLE_EQ(FieldNumber(l.MSIZ()), 12.5);
    // The stamps are plain 8-character text fields and read back exactly as written.
    EXPECT_EQ(FieldText(l.DSTAMP()) + FieldText(l.TSTAMP()), "2026121409:05:07");
}

TEST_F(TablesTest, FieldsGoByNameWhateverTheFileHolds)
{
    // A delivered file may order its fields otherwise, hold more (FSCL) or lack one.
    DBSTRUCTURE s = FormatsStructure();
    // The file's fields are reversed, SCAL is dropped and FSCL is added, so only lookup by name
    // can reach the right column.
    std::reverse(s.begin(), s.end());
    s.removeIf([](const DBSTRUCTROW& r) { return r.NAME == "SCAL"; });
    s.append({"FSCL", 'N', 6, 3});
    create("formats.dbf", s, {{{"FOID", "BI30"}, {"SWID", 600}, {"FSCL", 1.5}}});
    FORMATS f;
    ASSERT_TRUE(f.STATUS().isEmpty());
    EXPECT_EQ(FieldText(f.FOID()), "BI30");
    EXPECT_EQ(FieldNumber(f.SWID()), 600.0);
    // FIELDGET reaches FSCL even though the class has no property for it.
    EXPECT_DOUBLE_EQ(FieldValue(f.FIELDGET("FSCL")).toDouble(), 1.5);
    // A field the file lacks holds no value: not read, naming it.
    EXPECT_FALSE(f.SCAL().isRead());
    EXPECT_TRUE(f.SCAL().cause().endsWith("formats.dbf has no field SCAL")) << f.SCAL().cause().toStdString();
    EXPECT_FALSE(f.SCAL(2.5));
    // A field the file does hold stays writable even though SCAL is missing.
    EXPECT_TRUE(f.XDEV(3));
    EXPECT_EQ(FieldNumber(f.XDEV()), 3.0);

    create("layout.dbf", LayoutsStructure());
    LAYOUTS l;
    ASSERT_TRUE(l.APPEND());
    // After APPEND on an empty table, FIELDGET of a name the file lacks is not read.
    EXPECT_FALSE(l.FIELDGET("FSCL").isRead());       // a name the table lacks is not read
}

TEST_F(TablesTest, OpenRefusedForSharingIsQuiet)
{
    create("formats.dbf", FormatsStructure(), {{{"FOID", "BI10"}}});
    // The holder opens exclusive, so the second, shared open is refused.
    FORMATS holder({}, false);                         // exclusive
    ASSERT_TRUE(holder.STATUS().isEmpty());
    // NETERR is reset first, so the check afterwards shows that the refused open set it.
    NETERR(false);
    FORMATS other;
    EXPECT_FALSE(other.STATUS().isEmpty());
    EXPECT_TRUE(NETERR());
    EXPECT_FALSE(other.FOID().isRead());
    EXPECT_TRUE(other.ISEOF());
    // The refusal gives no warning and writes no RTERROR.LOG, and the holder still reads its
    // record.
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(QFile::exists(root + "RTERROR.LOG"));
    EXPECT_EQ(FieldText(holder.FOID()), "BI10");
}

} // namespace
