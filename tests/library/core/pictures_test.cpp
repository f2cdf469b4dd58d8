#include "fixture.h"

using Pictures = PicturesTest;

TEST_F(Pictures, ListOrderAndTypes)
{
    for (const char* n : {"b.JPG", "a.bmp", "C.tif", "d.PCX", "notes.txt", "e.png"})
        Touch(QString("assets/") + n);
    QDir().mkpath(root + "assets/folder.bmp");
    struct Case {
        int types;
        QStringList want;
    } cases[] = {
        {PICALL, {"a.bmp", "b.JPG", "C.tif", "d.PCX"}},
        {PICALL & ~PICBMP, {"b.JPG", "C.tif", "d.PCX"}},
        {PICTIF | PICBMP, {"a.bmp", "C.tif"}},
        {0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureList(c.types), c.want) << c.types;

    const QStringList list = PictureList();
    EXPECT_EQ(PictureEntry(list, "c.TIF"), 3);
    EXPECT_EQ(PictureEntry(list, "missing.bmp"), 1);
    EXPECT_EQ(PictureEntry(list, ""), 1);
    EXPECT_EQ(PictureEntry({}, "a.bmp"), 0);
}

TEST_F(Pictures, EmptyOrMissingFolderListsNothing)
{
    EXPECT_TRUE(PictureList().isEmpty());
    QDir().mkpath(root + "assets");
    EXPECT_TRUE(PictureList().isEmpty());
}

TEST_F(Pictures, RenameRefusesUnsafeAndDuplicateNames)
{
    Touch("assets/apple.bmp", "apple");
    Touch("assets/pear.jpg", "pear");
    Touch("outside.bmp", "outside");
    struct Case {
        const char* typed;
        PICRENAME want;
    } cases[] = {
        {"", PICRENAME::INVALID},
        {"   ", PICRENAME::INVALID},
        {"..", PICRENAME::INVALID},
        {"a..b.bmp", PICRENAME::INVALID},
        {"..\\outside.bmp", PICRENAME::INVALID},
        {"../outside.bmp", PICRENAME::INVALID},
        {"sub/x.bmp", PICRENAME::INVALID},
        {"C:x.bmp", PICRENAME::INVALID},
        {"tab\there.bmp", PICRENAME::INVALID},
        {"PEAR.JPG", PICRENAME::EXISTS},
        {"pear.jpg", PICRENAME::EXISTS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenamePicture("apple.bmp", c.typed), c.want) << c.typed;
    EXPECT_TRUE(QFile::exists(root + "assets/apple.bmp"));
    EXPECT_TRUE(QFile::exists(root + "outside.bmp"));
    EXPECT_EQ(RenameErrorTitle(), "Error renaming file");
    EXPECT_EQ(RenameErrorText(), "Invalid or duplicate file name.");

    EXPECT_EQ(RenamePicture("apple.bmp", "  green apple.bmp "), PICRENAME::RENAMED);
    EXPECT_EQ(PictureList(), (QStringList{"green apple.bmp", "pear.jpg"}));
    EXPECT_EQ(EntryAfterRename(PictureList(), "green apple.bmp"), 1);
    // A type that is not listed: entry 1 is selected afterwards.
    EXPECT_EQ(RenamePicture("pear.jpg", "pear.png"), PICRENAME::RENAMED);
    EXPECT_EQ(EntryAfterRename(PictureList(), "pear.png"), 1);
    // A change of letter case only.
    EXPECT_EQ(RenamePicture("green apple.bmp", "Green Apple.BMP"), PICRENAME::RENAMED);
    EXPECT_EQ(PictureList(), QStringList{"Green Apple.BMP"});
    EXPECT_EQ(RenamePicture("gone.bmp", "x.bmp"), PICRENAME::FAILED);
    EXPECT_EQ(RenamePicture("..", "x.bmp"), PICRENAME::FAILED);
}

TEST_F(Pictures, DeleteAndTheEntrySelectedAfterwards)
{
    for (const char* n : {"1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"})
        Touch(QString("assets/") + n);
    EXPECT_TRUE(DeletePicture("5.BMP"));
    EXPECT_EQ(EntryAfterDelete(EntryBeforeDelete(5, 5), PictureList().size()), 4);
    EXPECT_TRUE(DeletePicture("2.bmp"));
    EXPECT_EQ(PictureList()[EntryAfterDelete(EntryBeforeDelete(2, 4), 3) - 1], "3.bmp");
    // Cancel on the last entry: the file stays, the entry before is selected.
    EXPECT_EQ(EntryAfterDelete(EntryBeforeDelete(3, 3), 3), 2);
    EXPECT_FALSE(DeletePicture("missing.bmp"));
    EXPECT_FALSE(DeletePicture("..\\..\\etc\\passwd"));
    EXPECT_EQ(EntryAfterDelete(EntryBeforeDelete(1, 1), 0), 0);
}

TEST_F(Pictures, PickerGivesAnEmptyNameForAFileThatIsGone)
{
    Touch("assets/apple.bmp");
    EXPECT_EQ(PickedPicture("apple.bmp"), "apple.bmp");
    EXPECT_EQ(PickedPicture("APPLE.BMP"), "APPLE.BMP");
    EXPECT_EQ(PickedPicture("gone.bmp"), "");
    EXPECT_EQ(PickedPicture(""), "");
    EXPECT_EQ(PickedPicture("..\\apple.bmp"), "");
}

TEST_F(Pictures, DroppedPicturesAreTakenIntoTheFolder)
{
    Touch("assets/lion.jpg", "old lion");
    QTemporaryDir elsewhere;
    const QString lion = elsewhere.path() + "/lion.jpg";
    const QString tiger = elsewhere.path() + "/tiger.jpg";
    for (const QString& p : {lion, tiger}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new picture");
    }
    struct Case {
        QString path;
        PICIMPORT want;
    } cases[] = {
        {root + "assets/lion.jpg", PICIMPORT::INPLACE},
        {root + "assets/LION.JPG", PICIMPORT::INPLACE},
        {tiger, PICIMPORT::COPY},
        {lion, PICIMPORT::REPLACE},
        {elsewhere.path() + "/missing.jpg", PICIMPORT::REFUSED},
        {elsewhere.path(), PICIMPORT::REFUSED},
        {"C:\\pics\\lion.jpg", PICIMPORT::REFUSED},
        {"\\\\server\\share\\lion.jpg", PICIMPORT::REFUSED},
        {"assets\\lion.jpg", PICIMPORT::REFUSED},   // only whole local paths are dropped
        {"", PICIMPORT::REFUSED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanPictureImport(c.path), c.want) << c.path.toStdString();

    EXPECT_EQ(ImportPicture(tiger), "tiger.jpg");
    EXPECT_EQ(Bytes("assets/tiger.jpg"), "new picture");
    EXPECT_EQ(ImportPicture(root + "assets/lion.jpg"), "lion.jpg");
    EXPECT_EQ(Bytes("assets/lion.jpg"), "old lion");
    // Replacing is the caller's decision after its question.
    EXPECT_EQ(ImportPicture(lion), "lion.jpg");
    EXPECT_EQ(Bytes("assets/lion.jpg"), "new picture");
    EXPECT_EQ(ImportPicture(elsewhere.path() + "/missing.jpg"), "");
}

// The name typed in a scan's save dialog is the name in "assets\\", one rule
// for the graphics manager's scan and the layout window's: its folder and
// drive dropped, blanks trimmed, ".bmp" added unless it ends so (the file
// holds a BMP picture), after the whole name as typed, another extension
// included; a name that is no file name of its own (a hidden one among
// them) is refused.
TEST(PictureNames, TheScansSaveUnderTheNameTypedAsABmpFileAndRefuseNamesNotTheirOwn)
{
    const struct {
        const char* chosen;
        const char* name;
    } cases[] = {
        {"/home/op/scans/scan1.bmp", "scan1.bmp"},
        {"/home/op/scans/Scan1.BMP", "Scan1.BMP"},
        {"C:\\scans\\scan2.bmp", "scan2.bmp"},
        {"C:\\scans\\scan2.BMP", "scan2.BMP"},
        {"/home/op/scans/scan1.bMp", "scan1.bMp"},
        {"/home/op/scan1.bmp.", "scan1.bmp"},
        {"/home/op/photo.jpg", "photo.jpg.bmp"},
        {"/home/op/photo.JPEG", "photo.JPEG.bmp"},
        {"/home/op/photo.tif", "photo.tif.bmp"},
        {"/home/op/photo.png", "photo.png.bmp"},
        {"/home/op/photo.pcx", "photo.pcx.bmp"},
        {"/home/op/scan", "scan.bmp"},
        {"/home/op/scan.", "scan.bmp"},
        {"/home/op/scan . ", "scan.bmp"},
        {"/home/op/my.scan", "my.scan.bmp"},
        {"/home/op/J.Smith", "J.Smith.bmp"},
        {"/home/op/bmp", "bmp.bmp"},
        {"/home/op/scanbmp", "scanbmp.bmp"},
        {"/home/op/scan.jpg.bmp", "scan.jpg.bmp"},
        {"scan3.bmp", "scan3.bmp"},
        {"  /home/op/logo.jpg  ", "logo.jpg.bmp"},
        {"/home/op/ logo.jpg ", "logo.jpg.bmp"},
        {"/home/op/A: logo.jpg", "logo.jpg.bmp"},
        {"A:logo.jpg", "logo.jpg.bmp"},
        {"A: B:logo.jpg", "logo.jpg.bmp"},
        {"/home/op/sub/../x.jpg", "x.jpg.bmp"},
        // No name of its own.
        {"", ""},
        {"   ", ""},
        {"/home/op/", ""},
        {"C:\\scans\\", ""},
        {"A:", ""},
        {"/home/op/..", ""},
        {"/home/op/.", ""},
        {"/home/op/...", ""},
        {"/home/op/a..b.jpg", ""},
        {"/home/op/*.BMP", ""},
        {"*.BMP", ""},
        {"/home/op/*.jpg", ""},
        {"/home/op/scan?.bmp", ""},
        {"/home/op/tab\tname.bmp", ""},
        {"/home/op/scan:1.bmp", ""},
        // Hidden: a name that is all extension, or begins with a dot.
        {".jpg", ""},
        {".BMP", ""},
        {"/home/op/.jpg", ""},
        {"C:\\scans\\.jpg", ""},
        {"A: .jpg", ""},
        {"/home/op/ .jpg", ""},
        {"/home/op/.hidden.bmp", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanSaveName(QString::fromLatin1(c.chosen)).toStdString(), c.name) << c.chosen;
}

// The save dialog of a scan asks about the file it answers, as it answers it;
// the picture the scan is written to is found in "assets\" ignoring letter
// case. Only where both are one path, byte for byte, has the user already
// been asked: any other answer leaves the question to the window.
TEST_F(Pictures, TheSaveDialogAskedOnlyAboutThePathItAnswers)
{
    Touch("assets/apple.bmp", "apple");
    const QString assets = root + "assets/";
    const struct {
        const char* name;
        QString chosen;        // the save dialog's answer
        const char* saved;     // the picture written
        bool asked;            // by the save dialog about that picture
    } cases[] = {
        {"the picture itself", assets + "apple.bmp", "apple.bmp", true},
        {"other letter case", assets + "APPLE.BMP", "apple.bmp", false},
        {"other letter case of its extension", assets + "apple.BMP", "apple.bmp", false},
        {"a blank after it", assets + "apple.bmp ", "apple.bmp", false},
        {"a blank before it", assets + " apple.bmp", "apple.bmp", false},
        {"a dot after it", assets + "apple.bmp.", "apple.bmp", false},
        {".bmp added", assets + "apple", "apple.bmp", false},
        {"another folder", root + "elsewhere/apple.bmp", "apple.bmp", false},
        {"the folder in other letters", root + "ASSETS/apple.bmp", "apple.bmp", false},
        // Nothing there: whatever the dialog asked, there is nothing to ask.
        {"no file there", assets + "pear.bmp", "pear.bmp", true},
        {"no file there, in capitals", assets + "PEAR.BMP", "PEAR.BMP", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = ScanSaveName(c.chosen);
        EXPECT_EQ(name.compare(QLatin1String(c.saved), Qt::CaseInsensitive), 0) << name.toStdString();
        const QString target = PicturePath(name);
        EXPECT_EQ(SaveDialogAskedAbout(c.chosen, target), c.asked) << target.toStdString();
    }
    EXPECT_FALSE(SaveDialogAskedAbout(assets + "apple.bmp", QString()));
}
