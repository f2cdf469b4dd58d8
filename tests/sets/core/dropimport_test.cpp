/*
 * Checks ImportDroppedPicture's outcome, the name it reports, the name it asks about and the
 * resulting assets folder for each kind of drop. SetUp fills "assets/" with an old lion, an
 * identical same.jpg and a folder named dir.jpg, and fills a temporary folder elsewhere with
 * candidate files. Showable judges pictures by their bytes, and the replace question is answered
 * from each case while recording the name it was asked about. All cases run in order against one
 * folder, so files taken early stay for the final listing.
 */
#include "fixture.h"
#include "sets/core/dropimport.h"

// The fixture stays outside the unnamed namespace: its tests derive from it
// in a file the unity build includes.
class DropImport : public SetsTest {
protected:
    // Holds the dropped files outside the data folder; there is its path with a trailing slash so
    // names can be appended.
    QTemporaryDir elsewhere;
    QString there;

    void SetUp() override
    {
        SetsTest::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        there = elsewhere.path() + QLatin1Char('/');
        // A folder named dir.jpg in "assets/" makes copying there's dir.jpg onto it fail, which
        // gives the NOTCOPIED case.
        ASSERT_TRUE(QDir().mkpath(root + "assets/dir.jpg"));
        Write(root + "assets/lion.jpg", "PIC old lion");
        Write(root + "assets/same.jpg", "PIC same");
        Write(there + "lion.jpg", "PIC new lion");
        Write(there + "same.jpg", "PIC same");
        Write(there + "tiger.jpg", "PIC tiger");
        Write(there + "photo", "PIC photo");
        Write(there + "fake.jpg", "not a picture");
        Write(there + "notes.txt", "PIC but named as text");
        Write(there + "dir.jpg", "PIC over a folder");
        // A directory with a picture name, which the import ignores rather than copies.
        ASSERT_TRUE(QDir().mkpath(there + "folder.jpg"));
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Yields "(missing)" when the file cannot be opened, so an absent asset compares like any
    // other content.
    QByteArray Asset(const QString& name)
    {
        QFile f(root + "assets/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
};

namespace {

// Pictures are told by their bytes; the window loads them for real.
bool Showable(const QString& path)
{
    QFile f(path);
    // True only when the file opens and starts with "PIC", so fake.jpg is refused while notes.txt
    // and photo are taken whatever their names.
    return f.open(QIODevice::ReadOnly) && f.read(3) == "PIC";
}

} // namespace

TEST_F(DropImport, DroppedFilesAreTakenIntoTheFolderOrRefused)
{
    struct Case {
        QStringList files;
        bool answer;            // the reply to the replace question
        DROPPEDPICTURE want;
        QString name;
        QString asked;          // the name the question was asked about
        QString asset;          // that name's bytes in "assets\" afterwards
        QByteArray bytes;
    } cases[] = {
        {{}, true, DROPPEDPICTURE::IGNORED, "", "", "", ""},
        {{""}, true, DROPPEDPICTURE::IGNORED, "", "", "", ""},
        {{there + "missing.jpg"}, true, DROPPEDPICTURE::IGNORED, "", "", "missing.jpg", "(missing)"},
        {{there + "folder.jpg"}, true, DROPPEDPICTURE::IGNORED, "", "", "folder.jpg", "(missing)"},
        {{"C:\\pics\\lion.jpg"}, true, DROPPEDPICTURE::IGNORED, "", "", "lion.jpg", "PIC old lion"},
        {{"assets\\lion.jpg"}, true, DROPPEDPICTURE::NOTLOCAL, "", "", "lion.jpg", "PIC old lion"},
        {{there + "fake.jpg"}, true, DROPPEDPICTURE::NOTPICTURE, "", "", "fake.jpg", "(missing)"},
        // The contents decide, not the name.
        {{there + "notes.txt"}, true, DROPPEDPICTURE::TAKEN, "notes.txt", "", "notes.txt", "PIC but named as text"},
        {{there + "photo"}, true, DROPPEDPICTURE::TAKEN, "photo", "", "photo", "PIC photo"},
        // Only the first file of a drop counts.
        {{there + "tiger.jpg", there + "fake.jpg"}, true, DROPPEDPICTURE::TAKEN, "tiger.jpg", "", "tiger.jpg",
         "PIC tiger"},
        {{root + "assets/LION.JPG"}, false, DROPPEDPICTURE::TAKEN, "lion.jpg", "", "lion.jpg", "PIC old lion"},
        {{there + "same.jpg"}, false, DROPPEDPICTURE::TAKEN, "same.jpg", "", "same.jpg", "PIC same"},
        {{there + "lion.jpg"}, false, DROPPEDPICTURE::DECLINED, "", "lion.jpg", "lion.jpg", "PIC old lion"},
        {{there + "lion.jpg"}, true, DROPPEDPICTURE::TAKEN, "lion.jpg", "lion.jpg", "lion.jpg", "PIC new lion"},
        // A failed copy leaves the folder as it was.
        {{there + "dir.jpg"}, true, DROPPEDPICTURE::NOTCOPIED, "", "", "dir.jpg", "(missing)"},
    };
    for (const Case& c : cases) {
        const QString what = c.files.join(QLatin1Char('|'));
        QString asked;
        // asked stays empty unless the question is put, so an empty c.asked means no question was
        // asked.
        const DROPIMPORT got = ImportDroppedPicture(c.files, Showable, [&](const QString& name) {
            asked = name;
            return c.answer;
        });
        EXPECT_EQ(got.result, c.want) << what.toStdString();
        EXPECT_EQ(got.name, c.name) << what.toStdString();
        EXPECT_EQ(asked, c.asked) << what.toStdString();
        // An empty asset name means the case has no file in "assets/" to check.
        if (!c.asset.isEmpty()) {
            EXPECT_EQ(Asset(c.asset), c.bytes) << what.toStdString();
        }
        // Every outcome except IGNORED must report the resolved path of the first dropped file as
        // its source.
        if (c.want != DROPPEDPICTURE::IGNORED) {
            EXPECT_EQ(got.source, ResolvePath(c.files.first())) << what.toStdString();
        }
    }
    // The failed copy left the folder in place instead of replacing it with a file.
    EXPECT_TRUE(QFileInfo(root + "assets/dir.jpg").isDir());
    QStringList left = QDir(root + "assets").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Only tiger.jpg, notes.txt and photo were added by the cases, and none of the refused names
    // appear.
    EXPECT_EQ(left, QStringList({"dir.jpg", "lion.jpg", "notes.txt", "photo", "same.jpg", "tiger.jpg"}));
}
