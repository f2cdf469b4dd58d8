/*
 * Tests the file layer that maps Windows-style names onto a case-sensitive data folder. It covers
 * resolving names folder by folder while ignoring case, keeping names relative to the data folder,
 * refusing names that climb out of it or point at drives and network shares, atomic copy, write,
 * rename and erase, byte comparison, pattern listing, FILESPEC splitting and joining, and
 * FILEGROUP replacing several files as one unit. Every fixture test first points the data folder
 * at a fresh temporary folder in SetUp, so relative names resolve there. The helpers create and
 * read files by real path and look for temporary files left behind.
 */
#include "platform/files/files.h"
#include "platform/files/looks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own temporary data folder, which is removed when the fixture is destroyed, so
// no test sees another's files.
class FilesTest : public ::testing::Test {
protected:
    // SetDataFolder must come before any lookup, because relative names in the tests resolve
    // against it. root keeps a trailing slash so that root + rel forms a path.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        SetDataFolder(tmp.path());
    }
    // Creates any missing parent folders first, so nested names such as "Assets/FreeSpot.BMP" can
    // be made in one call. The content defaults to "x", and the file closes when f leaves scope.
    void make(const QString& rel, const QByteArray& bytes = "x")
    {
        const QString p = root + rel;
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Names starting with '/' are read as given and all others under root. A failed open returns
    // "<missing>", which differs from every content the tests write.
    QByteArray read(const QString& rel)
    {
        QFile f(rel.startsWith('/') ? rel : root + rel);
        if (!f.open(QIODevice::ReadOnly))
            return "<missing>";
        return f.readAll();
    }
    // Looks only at the top level of root, hidden files included. Callers expect no name
    // containing ".cvdtmp-" after any atomic operation, whether it succeeded or failed.
    QStringList leftovers()
    {
        QStringList out;
        for (const QString& e : QDir(root).entryList(QDir::Files | QDir::Hidden))
            if (e.contains(".cvdtmp-"))
                out << e;
        return out;
    }
    QTemporaryDir tmp;
    QString root;
};

// The stored folder is made absolute and ends in exactly one slash, whether or not the caller gave
// one.
TEST_F(FilesTest, DataFolderIsAbsoluteWithTrailingSlash)
{
    EXPECT_EQ(DataFolder(), QDir(tmp.path()).absolutePath() + "/");
    SetDataFolder(tmp.path() + "/");
    EXPECT_EQ(DataFolder(), QDir(tmp.path()).absolutePath() + "/");
}

TEST_F(FilesTest, ResolvesNamesIgnoringCaseFolderByFolder)
{
    make("Assets/FreeSpot.BMP");
    make("qhfiles/QH1.rtf");
    make("BSETS.DBF");
    make("layout.dbf");
    // Backslashes become slashes, "." is dropped and ".." steps back one folder. Each component
    // that exists takes its real case. A component that does not exist keeps the case given, and a
    // trailing separator survives.
    struct Case { const char* name; const char* expected; } cases[] = {
        {"assets\\freespot.bmp", "Assets/FreeSpot.BMP"},
        {"ASSETS/FREESPOT.bmp", "Assets/FreeSpot.BMP"},
        {"qhfiles\\qh1.RTF", "qhfiles/QH1.rtf"},
        {"bsets.dbf", "BSETS.DBF"},
        {"LAYOUT.DBF", "layout.dbf"},
        {".\\assets\\.\\freespot.bmp", "Assets/FreeSpot.BMP"},
        {"assets\\..\\qhfiles\\QH1.rtf", "qhfiles/QH1.rtf"},
        // Missing names keep the real case of the folders that exist.
        {"assets\\nothere.bmp", "Assets/nothere.bmp"},
        {"newdir\\sub\\x.txt", "newdir/sub/x.txt"},
        {"backup\\", "backup/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.name), root + c.expected) << c.name;
    EXPECT_TRUE(FileThere("assets\\FREESPOT.BMP").isYes());
    // FileThere answers No for a folder, not Yes.
    EXPECT_TRUE(FileThere("assets").isNo());       // a folder is no file
    EXPECT_TRUE(FileThere("assets\\nothere.bmp").isNo());
}

// The name a table keeps for a file: inside the data folder its path from
// there with one kind of separator, so that a copy of the folder finds its
// own file; anything else as given.
TEST_F(FilesTest, ANameInsideTheDataFolderIsKeptFromThereWithOneSeparator)
{
    make("Assets/Kit_Photo.bmp");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString outside = elsewhere.path() + "/lion.bmp";
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A kept name inside the data folder uses backslashes and the real case of its parts, even for
    // a missing file such as gone.bmp. Names outside the folder, drive names, names escaping with
    // ".." and the empty name are returned unchanged.
    struct Case { QString name; QString kept; } cases[] = {
        {root + "Assets/Kit_Photo.bmp", "Assets\\Kit_Photo.bmp"},
        {root + "assets\\kit_photo.bmp", "Assets\\Kit_Photo.bmp"},   // mixed separators, any case
        {"assets/kit_photo.bmp", "Assets\\Kit_Photo.bmp"},
        {"Assets\\Kit_Photo.bmp", "Assets\\Kit_Photo.bmp"},
        {root + "assets/gone.bmp", "Assets\\gone.bmp"},
        {outside, outside},
        {"C:\\pics\\lion.jpg", "C:\\pics\\lion.jpg"},
        {"..\\secret.bmp", "..\\secret.bmp"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataRelativeName(c.name), c.kept) << c.name.toStdString();
    // The data folder named through a link.
    const QString link = elsewhere.path() + "/data";
    // The data folder is reached here through a symbolic link, yet the name is still recognised as
    // inside it.
    ASSERT_TRUE(QFile::link(tmp.path(), link));
    EXPECT_EQ(DataRelativeName(link + "/Assets/Kit_Photo.bmp"), "Assets\\Kit_Photo.bmp");
}

// When several case variants exist, an exact match wins. Otherwise the first in code-unit order is
// chosen: "DATA.TXT" sorts before "Data.Txt" because at the second character 'A' (0x41) is below
// 'a' (0x61).
TEST_F(FilesTest, PrefersExactCaseThenFirstInNameOrder)
{
    make("data.txt", "lower");
    make("DATA.TXT", "upper");
    make("Data.Txt", "mixed");
    EXPECT_EQ(ResolvePath("data.txt"), root + "data.txt");
    EXPECT_EQ(ResolvePath("Data.Txt"), root + "Data.Txt");
    // No exact match: always the same one, the first in code-unit order.
    EXPECT_EQ(ResolvePath("dAtA.tXt"), root + "DATA.TXT");
    // Asked a second time, the lookup must return the same variant.
    EXPECT_EQ(ResolvePath("dAtA.tXt"), root + "DATA.TXT");
}

// The listing of a folder that names are looked up in is kept while the
// folder is unchanged: a name added, removed or renamed since is seen, also
// when the folder's modification time is set back to what it was (as a copy
// keeping times, or a clock coarser than the changes, would leave it).
TEST_F(FilesTest, ALookupSeesEveryChangeOfTheFolderSinceTheLastOne)
{
    // Fills the folder with other names so the lookup has a real listing to search through.
    for (int k = 0; k < 50; ++k)
        make(QStringLiteral("Other%1.dat").arg(k));
    const QByteArray folder = QFile::encodeName(root);
    struct stat st {};
    ASSERT_EQ(::stat(folder.constData(), &st), 0);
    // The folder last changed a minute ago: its listing is kept.
    timespec times[2] = {st.st_atim, st.st_mtim};
    // Moves the folder's modification time back 60 seconds and leaves the access time unchanged,
    // so the folder counts as unchanged for a minute.
    times[1].tv_sec -= 60;
    // Each call restores the same back-dated time. A listing reused only because the folder time
    // matches would then miss the changes made in between.
    auto setBack = [&] { ASSERT_EQ(::utimensat(AT_FDCWD, folder.constData(), times, 0), 0); };
    setBack();
    // A name that matches nothing comes back in the case it was given.
    EXPECT_EQ(ResolvePath("ABC.TXT"), root + "ABC.TXT");
    EXPECT_EQ(ResolvePath("OTHER7.DAT"), root + "Other7.dat");

    make("abc.txt");
    EXPECT_EQ(ResolvePath("ABC.TXT"), root + "abc.txt") << "a file added";
    setBack();
    EXPECT_EQ(ResolvePath("ABC.TXT"), root + "abc.txt");

    make("Xyz.txt");
    setBack();                           // the same modification time as before
    EXPECT_EQ(ResolvePath("XYZ.TXT"), root + "Xyz.txt") << "a file added, the folder's time set back";
    ASSERT_EQ(::rename(QFile::encodeName(root + "abc.txt").constData(),
                       QFile::encodeName(root + "aBc.txt").constData()), 0);
    setBack();
    EXPECT_EQ(ResolvePath("ABC.TXT"), root + "aBc.txt") << "a file renamed";
    ASSERT_TRUE(QFile::remove(root + "aBc.txt"));
    setBack();
    EXPECT_EQ(ResolvePath("ABC.TXT"), root + "ABC.TXT") << "a file removed";
    EXPECT_TRUE(FileThere("abc.txt").isNo());

    // Another folder put in its place under the same name.
    make("sub/One.txt");
    EXPECT_TRUE(FileThere("SUB\\ONE.TXT").isYes());
    // A new folder with the same name replaces the old one. The lookup must not answer from the
    // listing of the removed folder.
    ASSERT_TRUE(QDir(root + "sub").removeRecursively());
    make("sub/Two.txt");
    EXPECT_TRUE(FileThere("SUB\\ONE.TXT").isNo());
    EXPECT_TRUE(FileThere("SUB\\TWO.TXT").isYes());
}

TEST_F(FilesTest, DrivePathsAndNetworkNamesNeverExistHere)
{
    // Even a folder literally named "C:" in the data folder is not used.
    make("C:/pics/lion.jpg");
    // The backslashes become slashes, but the name is not joined to the data folder. The file made
    // under root at "C:/pics" is therefore never found, as the last check confirms it still
    // exists.
    EXPECT_EQ(ResolvePath("C:\\pics\\lion.jpg"), "C:/pics/lion.jpg");
    EXPECT_TRUE(FileThere("C:\\pics\\lion.jpg").isNo());
    EXPECT_TRUE(FileErase("C:\\pics\\lion.jpg").isNo());
    EXPECT_TRUE(IsForeignPath("c:lion.jpg"));
    EXPECT_TRUE(IsForeignPath("\\\\server\\share\\x.dbf"));
    EXPECT_FALSE(IsForeignPath("assets\\lion.jpg"));
    // A network name keeps its leading double separator as "//server".
    EXPECT_EQ(ResolvePath("\\\\server\\share\\x.dbf"), "//server/share/x.dbf");
    EXPECT_TRUE(FileThere("\\\\server\\share\\x.dbf").isNo());
    EXPECT_TRUE(QFile::exists(root + "C:/pics/lion.jpg"));
}

TEST_F(FilesTest, BareFileName)
{
    // Keeps the text after the last slash, backslash or drive colon. A name ending in a separator
    // yields an empty string.
    struct Case { const char* in; const char* out; } cases[] = {
        {"C:\\pics\\lion.jpg", "lion.jpg"}, {"/home/u/pics/lion.jpg", "lion.jpg"},
        {"lion.jpg", "lion.jpg"}, {"C:lion.jpg", "lion.jpg"}, {"assets\\", ""},
        {"a/b\\c.bmp", "c.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BareFileName(c.in), c.out) << c.in;
}

TEST_F(FilesTest, RelativeNamesMayNotClimbOutOfTheDataFolder)
{
    QTemporaryDir outer;
    const QString inner = outer.path() + "/data";
    QDir().mkpath(inner);
    QFile f(outer.path() + "/secret.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret");
    f.close();
    // Points the data folder at a subfolder so that ".." leads to a real file in the parent that
    // must not be reached.
    SetDataFolder(inner);
    for (const char* name : {"..\\secret.txt", "assets\\..\\..\\secret.txt", "../secret.txt"}) {
        EXPECT_TRUE(IsEscapingName(name)) << name;
        // An escaping name resolves to an empty QString, and every operation refuses it without
        // touching the parent folder.
        EXPECT_EQ(ResolvePath(name), QString()) << name;
        EXPECT_TRUE(FileThere(name).isNo()) << name;
        EXPECT_TRUE(FileErase(name).isNo()) << name;
        EXPECT_FALSE(FileWriteAtomic(name, "overwritten")) << name;
    }
    // A ".." that stays inside the data folder is allowed.
    EXPECT_FALSE(IsEscapingName("assets\\..\\x.bmp"));
    EXPECT_EQ(read(outer.path() + "/secret.txt"), "secret");
}

TEST_F(FilesTest, AbsoluteNamesChosenByTheUserStayAsGiven)
{
    // The backslash here is part of a Linux file name. It stays a literal character in an absolute
    // name and is not read as a separator.
    make("pics/we\\ird.PNG", "odd");      // a backslash inside a Linux file name
    const QString exact = root + "pics/we\\ird.PNG";
    EXPECT_EQ(ResolvePath(exact), exact);
    EXPECT_TRUE(FileThere(exact).isYes());
    make("Pics2/Lion.JPG");
    // Absolute names are still matched folder by folder ignoring case: pics2/lion.jpg finds
    // Pics2/Lion.JPG.
    EXPECT_EQ(ResolvePath(root + "pics2/lion.jpg"), root + "Pics2/Lion.JPG");
    // ".." in an absolute name is the user's business.
    EXPECT_EQ(ResolvePath(root + "Pics2/../Pics2/Lion.JPG"), root + "Pics2/../Pics2/Lion.JPG");
}

// "SRC.DBF" finds src.dbf, and "backup\src.dbf" finds the existing Backup/SRC.DBF and replaces it
// rather than adding a second file. The modification time travels with the copy, and a single
// entry in Backup shows nothing temporary was left.
TEST_F(FilesTest, AtomicCopyReplacesTargetAndKeepsSourceDate)
{
    make("src.dbf", "new contents");
    make("Backup/SRC.DBF", "old");
    const QDateTime when(QDate(2024, 3, 5), QTime(6, 7, 8));
    {
        QFile f(root + "src.dbf");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QString err;
    ASSERT_TRUE(FileCopyAtomic("SRC.DBF", "backup\\src.dbf", &err)) << err.toStdString();
    EXPECT_EQ(read("Backup/SRC.DBF"), "new contents");
    EXPECT_EQ(QFileInfo(root + "Backup/SRC.DBF").lastModified(), when);
    EXPECT_TRUE(QDir(root + "Backup").entryList(QDir::Files | QDir::Hidden).size() == 1);
}

// In each failing call, target.dbf keeps its content and no temporary file stays in root.
TEST_F(FilesTest, FailedCopyLeavesTargetUntouched)
{
    make("target.dbf", "keep me");
    make("folder/inside.txt");
    QString err;
    EXPECT_FALSE(FileCopyAtomic("missing.dbf", "target.dbf", &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(FileCopyAtomic("folder", "target.dbf"));          // source is a folder
    EXPECT_FALSE(FileCopyAtomic("target.dbf", "nofolder/x.dbf"));  // target folder missing
    EXPECT_FALSE(FileCopyAtomic("target.dbf", "folder"));          // target is a folder
    EXPECT_FALSE(FileCopyAtomic("target.dbf", "C:\\x.dbf"));
    EXPECT_EQ(read("target.dbf"), "keep me");
    EXPECT_TRUE(leftovers().isEmpty());
    // Skipped for root, whose writes ignore the folder's permission bits.
    if (::geteuid() != 0) {
        make("ro/target.dbf", "read only folder");
        ::chmod(QFile::encodeName(root + "ro").constData(), 0555);
        EXPECT_FALSE(FileCopyAtomic("target.dbf", "ro/target.dbf", &err));
        ::chmod(QFile::encodeName(root + "ro").constData(), 0755);
        EXPECT_EQ(read("ro/target.dbf"), "read only folder");
    }
}

TEST_F(FilesTest, WriteAtomicRenameErase)
{
    // The explicit length of 3 keeps the leading NUL byte, so binary data is written whole.
    ASSERT_TRUE(FileWriteAtomic("Out.bin", QByteArray("\x00\x01\x02", 3)));
    EXPECT_EQ(read("Out.bin"), QByteArray("\x00\x01\x02", 3));
    ASSERT_TRUE(FileWriteAtomic("out.BIN", "second"));          // same file, other case
    EXPECT_EQ(read("Out.bin"), "second");
    make("other.bin", "other");
    // "out.bin" resolves to the existing Out.bin, which the rename replaces, and the source
    // disappears.
    EXPECT_TRUE(FileRename("OTHER.BIN", "out.bin").isYes());     // replaces the target
    EXPECT_EQ(read("Out.bin"), "other");
    EXPECT_FALSE(QFile::exists(root + "other.bin"));
    EXPECT_TRUE(FileRename("other.bin", "x.bin").isNo());        // source gone
    EXPECT_TRUE(FileErase("OUT.BIN").isYes());
    EXPECT_TRUE(FileErase("OUT.BIN").isNo());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(FilesTest, SameContentsComparesEveryByte)
{
    // The 200000 bytes differ only in the last one, so the comparison must read past the first
    // block to answer No.
    QByteArray big(200000, 'a');
    QByteArray bigLate = big;
    bigLate[big.size() - 1] = 'b';   // differs beyond the first block read
    const struct {
        const char* name;
        QByteArray a, b;
        bool same;
    } cases[] = {
        {"equal", "picture", "picture", true},
        {"both empty", "", "", true},
        {"equal and long", big, big, true},
        {"same size, one byte off late", big, bigLate, false},
        {"same size, first byte off", "xbc", "abc", false},
        {"one longer", "abc", "abcd", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        make("a.bin", c.a);
        make("b.bin", c.b);
        EXPECT_EQ(SameBytes(root + "a.bin", root + "b.bin").value, c.same ? DiskAnswer::Yes : DiskAnswer::No);
    }
    EXPECT_TRUE(SameBytes(root + "a.bin", root + "a.bin").isYes());
    EXPECT_TRUE(SameBytes(root + "a.bin", root + "missing.bin").isNo());
    EXPECT_TRUE(SameBytes(root + "missing.bin", root + "missing.bin").isNo());
    // A missing file gives No, but a folder gives an unknown answer because there are no bytes to
    // compare.
    EXPECT_TRUE(SameBytes(root + "a.bin", root).unknown());   // a folder is no file: nothing to compare
}

// Only plain files are listed, so the folder dir.dbf is left out. The pattern ignores case, names
// come in name order rather than creation order, and "*.*" also matches "noext".
TEST_F(FilesTest, ListFolderMatchesPatternIgnoringCase)
{
    make("b.DBF");
    make("a.dbf");
    make("c.dbt");
    make("noext");
    QDir().mkpath(root + "dir.dbf");
    const auto listed = [](const QString& folder, const QString& pattern) {
        QStringList names;
        EXPECT_TRUE(ListFolder(folder, pattern, &names).isYes()) << folder.toStdString();
        return names;
    };
    EXPECT_EQ(listed(root, "*.dbf"), QStringList({"a.dbf", "b.DBF"}));
    // An empty folder name lists the data folder.
    EXPECT_EQ(listed("", "*.DB?"), QStringList({"a.dbf", "b.DBF", "c.dbt"}));
    EXPECT_EQ(listed(root, "*.*"), QStringList({"a.dbf", "b.DBF", "c.dbt", "noext"}));
    QStringList none;
    EXPECT_TRUE(ListFolder("nofolder", "*", &none).isNo());
    EXPECT_TRUE(none.isEmpty());
}

// The drive is a leading "X:". The folder part ends with its separator, and the extension starts
// at the last dot, so "a.b.c" splits into "a.b" and ".c". FULLPATH joins the parts back into
// exactly the input.
TEST(FileSpec, SplitsAndJoinsTheParts)
{
    struct Case { const char* path; const char* drive; const char* folder; const char* name; const char* ext; } cases[] = {
        {"C:\\pics\\lion.jpg", "C:", "\\pics\\", "lion", ".jpg"},
        {"\\\\server\\share\\x.dbf", "", "\\\\server\\share\\", "x", ".dbf"},
        {"BSETS.DBF", "", "", "BSETS", ".DBF"},
        {"/home/u/a.b.c", "", "/home/u/", "a.b", ".c"},
        {"assets\\noext", "", "assets\\", "noext", ""},
        {"C:", "C:", "", "", ""},
        {"/data/", "", "/data/", "", ""},
    };
    for (const Case& c : cases) {
        FILESPEC s(c.path);
        EXPECT_EQ(s.DRIVE(), c.drive) << c.path;
        EXPECT_EQ(s.PATH(), c.folder) << c.path;
        EXPECT_EQ(s.FILENAME(), c.name) << c.path;
        EXPECT_EQ(s.EXTENSION(), c.ext) << c.path;
        EXPECT_EQ(s.FULLPATH(), c.path) << c.path;
    }
    FILESPEC s("LAYOUT.DBF");
    // A folder set without a trailing separator gains one of the kind it already uses: "/" for
    // "/mnt/net" and "\" for a network share.
    s.PATH("/mnt/net");
    EXPECT_EQ(s.FULLPATH(), "/mnt/net/LAYOUT.DBF");
    s.PATH("\\\\srv\\share");
    EXPECT_EQ(s.FULLPATH(), "\\\\srv\\share\\LAYOUT.DBF");
    s.DRIVE("D:");
    s.FILENAME("other");
    s.EXTENSION(".ntx");
    // The drive is put in front of the folder text as it stands, so the parts are joined with no
    // adjustment.
    EXPECT_EQ(s.FULLPATH(), "D:\\\\srv\\share\\other.ntx");
    // Setting the full path splits it again and clears the drive set before.
    s.FULLPATH("x/y.z");
    EXPECT_EQ(s.DRIVE(), "");
    EXPECT_EQ(s.PATH(), "x/");
}

// The date and the hh:mm:ss text come from the file's modification time, and "formats.dbf" finds
// Formats.dbf ignoring case.
TEST_F(FilesTest, FileSpecCopyAndDates)
{
    make("Formats.dbf", "formats");
    const QDateTime when(QDate(2025, 1, 2), QTime(13, 4, 5));
    {
        QFile f(root + "Formats.dbf");
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    FILESPEC s("formats.dbf");
    EXPECT_EQ(s.DATECHANGED(), when.date());
    EXPECT_EQ(s.TIMECHANGED(), "13:04:05");
    QDir().mkpath(root + "backup");
    // A target ending in a backslash is a folder, so the copy keeps its real name Formats.dbf.
    EXPECT_TRUE(s.COPY("backup\\"));                  // into a folder, under its own name
    EXPECT_EQ(read("backup/Formats.dbf"), "formats");
    make("backup/copy.dbf", "old");
    EXPECT_TRUE(s.COPY("backup\\COPY.DBF"));          // replaces the file of that name
    EXPECT_EQ(read("backup/copy.dbf"), "formats");
    FILESPEC missing("nothere.dbf");
    EXPECT_FALSE(missing.COPY("backup\\n.dbf"));
    // For a missing file the date is invalid and the time is an empty string.
    EXPECT_FALSE(missing.DATECHANGED().isValid());
    EXPECT_EQ(missing.TIMECHANGED(), "");
}

} // namespace

// Several files replaced as one unit: all in place, or every one as it was.
TEST_F(FilesTest, FileGroupReplacesAllOrNone)
{
    make("src/a.dbf", "new a");
    make("src/a.dbt", "new memo");
    make("src/c.dbf", "new c");
    make("dst/a.dbf", "old a");
    make("dst/a.dbt", "old memo");
    // Lists every file in dst, hidden ones included, sorted. It shows that no staged file or
    // journal is left behind.
    auto names = [this] {
        QStringList out = QDir(root + "dst").entryList(QDir::Files | QDir::Hidden);
        out.sort();
        return out;
    };
    {
        // Staged, then dropped: nothing changes, nothing is left.
        FILEGROUP group;
        // The new content sits in the staged file that STAGED names, and the target keeps its old
        // content until COMMIT. Dropping the group without committing removes the staged file.
        ASSERT_TRUE(group.STAGECOPY(root + "src/a.dbf", root + "dst/a.dbf"));
        EXPECT_EQ(read(group.STAGED(root + "dst/a.dbf")), "new a");
        EXPECT_EQ(read("dst/a.dbf"), "old a");
    }
    EXPECT_EQ(names(), (QStringList{"a.dbf", "a.dbt"}));
    {
        // A failed staging leaves the targets alone.
        FILEGROUP group;
        ASSERT_TRUE(group.STAGECOPY(root + "src/a.dbf", root + "dst/a.dbf"));
        QString why;
        // A staging that fails explains itself in why, and the group's earlier staging is dropped
        // with it.
        EXPECT_FALSE(group.STAGECOPY(root + "src/missing.dbt", root + "dst/a.dbt", &why));
        EXPECT_FALSE(why.isEmpty());
    }
    EXPECT_EQ(read("dst/a.dbf"), "old a");
    EXPECT_EQ(names(), (QStringList{"a.dbf", "a.dbt"}));
    {
        // The third file cannot take its place (a folder holds its kept
        // name): the first two are moved back.
        QDir().mkpath(root + "dst/c.olf/inside");
        make("dst/c.dbf", "old c");
        FILEGROUP group;
        ASSERT_TRUE(group.STAGECOPY(root + "src/a.dbf", root + "dst/a.dbf"));
        ASSERT_TRUE(group.STAGECOPY(root + "src/a.dbt", root + "dst/a.dbt"));
        ASSERT_TRUE(group.STAGEBYTES(root + "dst/backupfiles.txt", "list"));
        ASSERT_TRUE(group.STAGECOPY(root + "src/c.dbf", root + "dst/c.dbf"));
        // At commit the old target is kept under the second name rather than dropped.
        group.KEEP(root + "dst/c.dbf", root + "dst/c.olf");
        QString why;
        // The failure names c.dbf. The files already put in place are moved back, and the staged
        // backupfiles.txt is not left in dst.
        EXPECT_FALSE(group.COMMIT(&why));
        EXPECT_TRUE(why.contains("c.dbf")) << why.toStdString();
        QDir(root + "dst/c.olf").removeRecursively();
    }
    EXPECT_EQ(read("dst/a.dbf"), "old a");
    EXPECT_EQ(read("dst/a.dbt"), "old memo");
    EXPECT_EQ(read("dst/c.dbf"), "old c");
    EXPECT_EQ(names(), (QStringList{"a.dbf", "a.dbt", "c.dbf"}));
    {
        FILEGROUP group;
        // The target "A.DBF" resolves to the existing a.dbf, which is replaced under its own
        // lowercase name.
        ASSERT_TRUE(group.STAGECOPY(root + "src/a.dbf", root + "dst/A.DBF"));   // the existing a.dbf
        ASSERT_TRUE(group.STAGECOPY(root + "src/a.dbt", root + "dst/a.dbt"));
        // After the commit the old memo survives as a.olt beside the new a.dbt.
        group.KEEP(root + "dst/a.dbt", root + "dst/a.olt");
        ASSERT_TRUE(group.STAGECOPY(root + "src/c.dbf", root + "dst/new.dbf"));
        QString why;
        ASSERT_TRUE(group.COMMIT(&why)) << why.toStdString();
    }
    EXPECT_EQ(read("dst/a.dbf"), "new a");
    EXPECT_EQ(read("dst/a.dbt"), "new memo");
    EXPECT_EQ(read("dst/a.olt"), "old memo");
    EXPECT_EQ(read("dst/new.dbf"), "new c");
    EXPECT_EQ(names(), (QStringList{"a.dbf", "a.dbt", "a.olt", "c.dbf", "new.dbf"}));
}
