// The graphics manager when a look at a picture file fails: a scan is not
// saved over a picture it cannot look at, and a delete it cannot prove is
// not passed over in silence; each tells the file and the cause once.
#include "library/scanlink.h"
#include "support/seams.h"
#include "fixture.h"

#include "support/iofaults.h"

#include <cerrno>
#include <cstring>

namespace {

class ManagerLookups : public PictureDialogsTest {
protected:
    void UseScanner(QList<PACKEDDIB> pictures)
    {
        TESTSEAMS::SET(DLGIMAGES::SCANLINK::SCANNERFACTORY()) = [=](DLGIMAGES* owner) {
            return std::make_unique<FakeScanner>(owner, true, pictures);
        };
    }
    static QString Cause() { return QString::fromLocal8Bit(std::strerror(EIO)); }
};

// The save dialog points elsewhere, so the folder's own apple.bmp would be
// asked about; its look failing, the scan is refused and told, never
// written over it unasked.
TEST_F(ManagerLookups, AScanIsNotSavedOverAPictureThatCannotBeLookedAt)
{
    Picture("apple.bmp", 0xff0000, 3, 3);
    const QByteArray before = FileBytes(Asset("apple.bmp"));
    UseScanner({ScannedPicture(0x00ff00, 10, 7)});
    DLGIMAGES d;
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("elsewhere/apple.bmp"));
    {
        const QByteArray target = QFile::encodeName(Asset("apple.bmp"));
        const iofaults::FailingLookup fault(target.constData(), iofaults::LOOK);
        Click(&d, "PUSHBUTTON4");
    }
    EXPECT_EQ(FileBytes(Asset("apple.bmp")), before);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Error saving scanned image");
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("assets\\apple.bmp")) << GuiTest::Boxes()[0].TEXT.toStdString();
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(Cause())) << GuiTest::Boxes()[0].TEXT.toStdString();
}

// "&Delete" on a picture that cannot be looked at: asked as any other, then
// kept and told with its cause (not a click that does nothing).
TEST_F(ManagerLookups, ADeleteThatCannotLookAtThePictureKeepsItAndSaysWhy)
{
    Picture("apple.bmp");
    Picture("pear.bmp");
    DLGIMAGES d;
    Choose(&d, "apple.bmp");
    GuiTest::ClearBoxes();
    GuiTest::QueueBoxReply(BOXREPLYOK);
    {
        const iofaults::FailingLookup fault("apple.bmp", iofaults::LOOK);
        Click(&d, "PUSHBUTTON2");
    }
    EXPECT_TRUE(HasAsset("apple.bmp"));
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Delete selected image file?");
    EXPECT_EQ(GuiTest::Boxes()[1].TITLE, "Error deleting file");
    EXPECT_TRUE(GuiTest::Boxes()[1].TEXT.contains("assets\\apple.bmp")) << GuiTest::Boxes()[1].TEXT.toStdString();
    EXPECT_TRUE(GuiTest::Boxes()[1].TEXT.contains(Cause())) << GuiTest::Boxes()[1].TEXT.toStdString();
}

} // namespace

// A picture folder that cannot be listed is not shown as an empty one: the
// manager opens with nothing listed and says why in the preview's note.
TEST_F(ManagerLookups, AFolderThatCannotBeListedIsToldNotShownEmpty)
{
    Picture("apple.bmp");
    const iofaults::FailingLookup fault("assets", iofaults::OPEN);
    DLGIMAGES d;
    EXPECT_TRUE(Entries(&d).isEmpty());
    EXPECT_TRUE(d.PREVIEWNOTE().contains(QStringLiteral("cannot be listed"))) << d.PREVIEWNOTE().toStdString();
    EXPECT_TRUE(d.PREVIEWNOTE().contains(Cause())) << d.PREVIEWNOTE().toStdString();
}
