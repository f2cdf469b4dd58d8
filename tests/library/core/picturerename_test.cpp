// A picture's rename when the file system fails it: each step is proven by
// what the folder then shows, and a failure says where the picture is.
#include "fixture.h"

#include "support/iofaults.h"

using iofaults::OUTCOME;

namespace {

class PictureRenameFaults : public PicturesTest {
protected:
    // The names of "assets\" as the folder holds them, hidden ones included.
    QStringList Names() const
    {
        return QDir(root + "assets").entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

} // namespace

// A change of letter case is one rename, proven by what the folder shows:
// the picture is never left under a name of the program's own, whether the
// rename fails once, for good, or lands while reporting a failure.
TEST_F(PictureRenameFaults, ALetterCaseRenameIsOneProvenRename)
{
    struct Case {
        const char* what;
        std::initializer_list<OUTCOME> plan;
        PICRENAME want;
        const char* left;         // the one name the folder then holds
        const char* told;         // in *why ("" when nothing is told)
    } cases[] = {
        {"it fails", {OUTCOME::FAILS}, PICRENAME::FAILED, "pic.png", "It keeps its name"},
        {"it fails for good", {OUTCOME::FAILS, OUTCOME::FAILS, OUTCOME::FAILS}, PICRENAME::FAILED, "pic.png",
         "It keeps its name"},
        {"it lands but says it failed", {OUTCOME::LANDSBUTFAILS}, PICRENAME::RENAMED, "PIC.png", ""},
        {"it holds", {OUTCOME::PASSES}, PICRENAME::RENAMED, "PIC.png", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(root + "assets").removeRecursively();
        Touch("assets/pic.png", "the picture");
        QString why;
        PICRENAME got;
        int renames = 0;
        {
            const iofaults::RENAMEPLAN plan(c.plan);
            got = RenamePicture("pic.png", "PIC.png", &why);
            renames = plan.renames();
        }
        EXPECT_EQ(got, c.want) << why.toStdString();
        EXPECT_EQ(renames, 1);
        EXPECT_EQ(Names(), QStringList{QLatin1String(c.left)}) << why.toStdString();
        EXPECT_EQ(Bytes(QStringLiteral("assets/") + c.left), "the picture");
        if (*c.told)
            EXPECT_TRUE(why.contains(QLatin1String(c.told))) << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

// A plain rename that is carried out but reports a failure is a rename.
TEST_F(PictureRenameFaults, ARenameIsWhatTheFolderShows)
{
    for (const OUTCOME o : {OUTCOME::FAILS, OUTCOME::LANDSBUTFAILS}) {
        QDir(root + "assets").removeRecursively();
        Touch("assets/pic.png", "the picture");
        QString why;
        PICRENAME got;
        {
            const iofaults::RENAMEPLAN plan({o});
            got = RenamePicture("pic.png", "lion.png", &why);
        }
        const bool landed = o == OUTCOME::LANDSBUTFAILS;
        EXPECT_EQ(got, landed ? PICRENAME::RENAMED : PICRENAME::FAILED) << why.toStdString();
        EXPECT_EQ(Names(), QStringList{landed ? QStringLiteral("lion.png") : QStringLiteral("pic.png")});
        EXPECT_EQ(why.contains(QStringLiteral("It keeps its name")), !landed) << why.toStdString();
    }
}

// An import whose rename into place fails (for good) removes its temporary
// copy: "assets\" holds what it held.
TEST_F(PictureRenameFaults, AFailedImportLeavesNoTemporaryCopy)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString zebra = elsewhere.path() + "/zebra.bmp";
    WriteFile(zebra, "zebra picture");
    Touch("assets/zebra.bmp", "old zebra");
    {
        const iofaults::RENAMEPLAN plan{OUTCOME::FAILS};
        EXPECT_EQ(ImportPicture(zebra), "");
        EXPECT_EQ(plan.renames(), 1);
    }
    EXPECT_EQ(Bytes("assets/zebra.bmp"), "old zebra");
    EXPECT_EQ(Names(), QStringList{QStringLiteral("zebra.bmp")});
}
