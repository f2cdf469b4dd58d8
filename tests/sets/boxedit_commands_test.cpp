// The box editor's commands: adding and deleting the fields, the font, the
// picture choice and the picture drop.
#include "render/fonts.h"
#include "sets/boxedit.h"
#include "support/seams.h"
#include "fixture.h"
#include "support/input.h"
#include "support/iofaults.h"

#include "library/library.h"
#include "sets/core/boxfields.h"

#include <cerrno>
#include <cstring>

// Box 6: a text field at (10, 20) 60 x 30 and a picture at (80, 60) 40 x 50.
class BoxCommandTest : public BoxEditTest {
protected:
    void SetUp() override
    {
        BoxEditTest::SetUp();
        Picture("assets/apple.bmp");
        SETBOX& b = BoxAt(host->cols, 6);
        b.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 60, 30);
        b.TEXT = QStringLiteral("Apple");
        b.IMAGESPEC = ImageSpec(80, 60, 40, 50);
        b.IMAGEFILE = QStringLiteral("apple.bmp");
        Open(6);
    }
    void SelectPicture() { LeftClick({100, 80}); }
    void SelectText() { LeftClick({30, 30}); }
    QByteArray Bytes(const QString& rel)
    {
        QFile f(root + rel);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(BoxCommandTest, DeletingAndAddingBackTheFields)
{
    SelectText();
    box->DELETEBLOCK();
    EXPECT_EQ(box->OEDIT1(), nullptr);
    EXPECT_EQ(box->CTEXT, QString(72, QLatin1Char(' ')));
    EXPECT_TRUE(box->CDATA.isEmpty());
    EXPECT_FALSE(box->ORECT.has_value());
    EXPECT_EQ(box->OSELEDIT.GET(), nullptr);
    EXPECT_TRUE(box->LCHANGE);

    SelectPicture();
    box->OSELIMAGE = box->OOLEO1();
    box->DELETEIMAGE();
    EXPECT_EQ(box->OOLEO1(), nullptr);
    EXPECT_EQ(box->CIMAGE, QString(72, QLatin1Char(' ')));
    EXPECT_TRUE(box->CINAME.isEmpty());

    box->SAVE();
    const SETBOX& saved = BoxAt(host->cols, 6);
    EXPECT_EQ(saved, (SETBOX{QString(72, QLatin1Char(' ')), QString(), QString(72, QLatin1Char(' ')), QString()}));
    EXPECT_TRUE(IsBlankBox(saved));
    EXPECT_EQ(host->remade, (QList<int>{6}));

    // Both come back from the add menu at the add point.
    box->OADPOINT = QPoint(20, 30);
    box->ADDTEXTFIELD();
    EXPECT_EQ(box->CTEXT, NewTextFieldSpec(20, 30));
    ASSERT_NE(box->OEDIT1(), nullptr);
    EXPECT_EQ(RectOf(box->OEDIT1()), QRect(20, 30, 50, 50));
    EXPECT_FALSE(box->OEDIT1()->ISENABLED());
    EXPECT_TRUE(box->OEDIT1()->TEXTVALUE().isEmpty());
    box->OADPOINT = QPoint(box->NENDX - 10, box->NTOPY - 10);
    box->ADDIMAGE();
    EXPECT_EQ(box->CIMAGE, NewImageFieldSpec(box->NENDX - 56, box->NTOPY - 56));
    const QString firstImage = box->CIMAGE;
    box->ADDIMAGE();   // a second one adds nothing
    EXPECT_EQ(box->CIMAGE, firstImage);
}

TEST_F(BoxCommandTest, ThePictureChoiceNamesTheTextAndSavesAtOnce)
{
    Picture("assets/b_tiger.bmp");
    QStringList asked;
    TESTSEAMS::SET(BINGOBOX::PICTUREPICKER()) = [&asked](WINDOW*, const QString& pre, const QString& caption) {
        asked << pre + "|" + caption;
        return QStringLiteral("b_tiger.bmp");
    };
    host->lchange = false;
    box->SELECTIMAGE();
    EXPECT_EQ(asked, (QStringList{"apple.bmp|Image files"}));
    EXPECT_EQ(box->CINAME, QStringLiteral("b_tiger.bmp"));
    EXPECT_EQ(box->OEDIT1()->TEXTVALUE(), QStringLiteral("tiger"));
    EXPECT_FALSE(box->LCHANGE);   // saved at once
    EXPECT_TRUE(host->lchange);
    EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("b_tiger.bmp"));
    EXPECT_EQ(BoxAt(host->cols, 6).TEXT, QStringLiteral("tiger"));
    EXPECT_EQ(QFileInfo(box->OOLEO1()->FILENAME()).fileName(), QStringLiteral("b_tiger.bmp"));

    // A cancelled picker, or a picture that is gone, changes nothing.
    for (const QString& answer : {QString(), QStringLiteral("gone.bmp")}) {
        TESTSEAMS::SET(BINGOBOX::PICTUREPICKER()) = [answer](WINDOW*, const QString&, const QString&) { return answer; };
        box->SELECTIMAGE();
        EXPECT_EQ(box->CINAME, QStringLiteral("b_tiger.bmp")) << answer.toStdString();
        EXPECT_FALSE(box->LCHANGE);
    }
}

TEST_F(BoxCommandTest, ThePictureLibrarysPickerIsOpenedOnTheBoxsPicture)
{
    Picture("assets/pear.bmp");
    QStringList seen;
    GuiTest::SetModalHandler([&seen](DIALOGWINDOW* d) {
        auto* picker = dynamic_cast<DLGBIMAGES*>(d);
        ASSERT_NE(picker, nullptr);
        seen << d->CAPTION() + "|" + picker->LIST()->CURRENTITEM();
        picker->LIST()->CURRENTITEM(QStringLiteral("pear.bmp"));
        picker->SELECTIT();
    });
    box->SELECTIMAGE();
    EXPECT_EQ(seen, (QStringList{"Image files|apple.bmp"}));
    EXPECT_EQ(box->CINAME, QStringLiteral("pear.bmp"));
    EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("pear.bmp"));
    EXPECT_EQ(BoxAt(host->cols, 6).TEXT, QStringLiteral("pear"));
    // Without a picture field the command opens nothing.
    box->OSELIMAGE = box->OOLEO1();
    box->DELETEIMAGE();
    seen.clear();
    box->SELECTIMAGE();
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(BoxCommandTest, TheFontChoiceRestylesTheText)
{
    TESTSEAMS::SET(FontDialog()) = [](WINDOW*, const FONTCHOICE&, FONTCHOICE& chosen) {
        chosen.FACE = QStringLiteral("Times New Roman");
        chosen.POINTTENTHS = 240;
        chosen.WEIGHT = 700;
        chosen.RED = 255;
        return true;
    };
    box->EDITFORM();
    box->OSELEDIT = box->OEDIT1();
    const QString tail = box->CTEXT.mid(51);
    box->SELECTFONT();
    EXPECT_TRUE(box->LCHANGE);
    EXPECT_EQ(box->CTEXT.size(), 72);
    EXPECT_EQ(box->CTEXT.at(0), QLatin1Char('!'));
    EXPECT_EQ(box->CTEXT.mid(1, 4), QStringLiteral("  24"));
    EXPECT_EQ(box->CTEXT.mid(10, 15), QStringLiteral("Times New Roman"));
    EXPECT_EQ(box->CTEXT.mid(42, 3), QStringLiteral("255"));
    EXPECT_EQ(box->CTEXT.mid(51), tail);

    // Cancelled: the BOXSPEC stays, the box is marked changed all the same.
    TESTSEAMS::SET(FontDialog()) = [](WINDOW*, const FONTCHOICE&, FONTCHOICE&) { return false; };
    const QString before = box->CTEXT;
    box->LCHANGE = false;
    box->SELECTFONT();
    EXPECT_EQ(box->CTEXT, before);
    EXPECT_TRUE(box->LCHANGE);
}

TEST_F(BoxCommandTest, APictureDroppedFromElsewhereIsCopiedIntoThePictureFolder)
{
    const QString lion = Picture("elsewhere/lion.bmp", 8, 8, RGBCOLOR(10, 200, 10));
    box->DROPONPICTURE({lion, Picture("elsewhere/second.bmp")});
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    EXPECT_EQ(box->CINAME, QStringLiteral("lion.bmp"));
    EXPECT_EQ(Bytes("assets/lion.bmp"), Bytes("elsewhere/lion.bmp"));
    EXPECT_FALSE(QFile::exists(root + "assets/second.bmp"));
    EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("lion.bmp"));
    EXPECT_EQ(BoxAt(host->cols, 6).TEXT, QStringLiteral("lion"));
    EXPECT_FALSE(box->LCHANGE);
    EXPECT_FALSE(box->OOLEO1()->ISENABLED());
    // After a new load the picture is still found.
    Open(6);
    EXPECT_EQ(QFileInfo(box->OOLEO1()->FILENAME()).fileName(), QStringLiteral("lion.bmp"));
}

// Files dragged from another program over the box editor, as the window
// system routes them: the picture control, disabled so that a click selects
// it, takes drops while a drag is over the window, and a picture let go on it
// is taken; a drag taken away leaves it disabled and the box as it was.
TEST_F(BoxCommandTest, APictureDraggedOverTheEditorIsTakenOnThePicture)
{
    const QString lion = Picture("elsewhere/lion.bmp", 8, 8, RGBCOLOR(10, 200, 10));
    ACONTROL* pic = box->OOLEO1();
    ASSERT_NE(pic, nullptr);
    EXPECT_FALSE(pic->ISENABLED());
    struct Case {
        const char* what;
        bool overPicture;     // the drag goes on over the picture
        bool drop;            // let go there, else taken away
    } cases[] = {
        {"taken away over the canvas", false, false},
        {"taken away over the picture", true, false},
        {"let go on the picture", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuiTest::ResetSounds();
        FILEDRAG drag({lion});
        ASSERT_TRUE(drag.OVEREMPTY(box.GET()));
        EXPECT_TRUE(drag.ACCEPTED());
        EXPECT_TRUE(pic->ISENABLED());
        if (c.overPicture) {
            ASSERT_TRUE(drag.OVER(pic));
            EXPECT_TRUE(drag.ACCEPTED());
            EXPECT_TRUE(pic->ISENABLED());
        }
        if (c.drop)
            EXPECT_TRUE(drag.DROP());
        else
            drag.LEAVE();
        EXPECT_FALSE(pic->ISENABLED());
        EXPECT_EQ(box->OOLEO1(), pic);
        EXPECT_EQ(box->CINAME, QString::fromLatin1(c.drop ? "lion.bmp" : "apple.bmp"));
        EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QString::fromLatin1(c.drop ? "lion.bmp" : "apple.bmp"));
        EXPECT_EQ(QFile::exists(root + "assets/lion.bmp"), c.drop);
        EXPECT_EQ(GuiTest::BeepCount(), c.drop ? 1 : 0);
    }
}

// In "Edit Text" the text field takes typing, and lies in front of the
// picture where the two overlap: a file dragged from another program onto
// the picture's place is the picture's, and one let go on the text field
// elsewhere changes nothing (its name is not typed in).
TEST_F(BoxCommandTest, InEditTextAFileDraggedOverTheTextFieldGoesToThePictureOrNowhere)
{
    SETBOX& b = BoxAt(host->cols, 7);
    b.TEXTSPEC = SpecWithRect(TextOnlyItemSpec(), 10, 20, 100, 80);   // over the picture's left half
    b.TEXT = QStringLiteral("Apple");
    b.IMAGESPEC = ImageSpec(80, 60, 40, 50);
    b.IMAGEFILE = QStringLiteral("apple.bmp");
    const QString lion = Picture("elsewhere/lion.bmp", 8, 8, RGBCOLOR(10, 200, 10));
    struct Case {
        const char* what;
        bool onPicture;       // let go on the picture's middle, else on the text's
        bool taken;
    } cases[] = {
        {"on the text field, away from the picture", false, false},
        {"on the picture, where the text field lies in front of it", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxAt(host->cols, 7).IMAGEFILE = QStringLiteral("apple.bmp");
        BoxAt(host->cols, 7).TEXT = QStringLiteral("Apple");
        QFile::remove(root + "assets/lion.bmp");
        Open(7);
        box->EDITFORM();
        ACONTROL* pic = box->OOLEO1();
        BBMULTILINE* text = box->OEDIT1();
        ASSERT_TRUE(pic && text);
        ASSERT_TRUE(box->LTEDIT);
        ASSERT_TRUE(text->ISENABLED());
        ASSERT_TRUE(RectOf(text).contains(RectOf(pic).center()));
        ASSERT_FALSE(RectOf(pic).contains(RectOf(text).center()));
        GuiTest::ResetSounds();
        FILEDRAG drag({lion});
        // Into the window there, and on over the same point, as a real drag
        // moves: the picture enabled by the first is passed over no more.
        CONTROL* at = c.onPicture ? static_cast<CONTROL*>(pic) : text;
        ASSERT_TRUE(drag.OVER(at));
        ASSERT_TRUE(drag.OVER(at));
        drag.DROP();
        EXPECT_EQ(box->CINAME, QString::fromLatin1(c.taken ? "lion.bmp" : "apple.bmp"));
        EXPECT_EQ(BoxAt(host->cols, 7).IMAGEFILE, QString::fromLatin1(c.taken ? "lion.bmp" : "apple.bmp"));
        EXPECT_EQ(text->TEXTVALUE(), QString::fromLatin1(c.taken ? "lion" : "Apple"));
        EXPECT_EQ(QFile::exists(root + "assets/lion.bmp"), c.taken);
        EXPECT_EQ(GuiTest::BeepCount(), c.taken ? 1 : 0);
        EXPECT_FALSE(pic->ISENABLED());
    }
}

TEST_F(BoxCommandTest, ADroppedFileIsToldAPictureByItsContentsNotItsName)
{
    // A picture under a name of no picture kind is taken, as the set editor takes it.
    Picture("elsewhere/scan.picture");
    GuiTest::ClearBoxes();
    box->DROPONPICTURE({root + "elsewhere/scan.picture"});
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(box->CINAME, QStringLiteral("scan.picture"));
    EXPECT_EQ(Bytes("assets/scan.picture"), Bytes("elsewhere/scan.picture"));
    // A file that is no picture is refused with the message, whatever its name.
    QFile notes(root + "elsewhere/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("no picture");
    notes.close();
    box->DROPONPICTURE({notes.fileName()});
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Invalid image file"));
    EXPECT_EQ(box->CINAME, QStringLiteral("scan.picture"));
    EXPECT_FALSE(QFile::exists(root + "assets/notes.txt"));
    // A picture whose bytes cannot be read is told with the file and the
    // cause, never as a file that is no picture.
    Picture("elsewhere/kite.bmp");
    GuiTest::ClearBoxes();
    {
        const iofaults::FailingRead reads("kite.bmp");
        box->DROPONPICTURE({root + "elsewhere/kite.bmp"});
    }
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Picture not taken"));
    const QString text = GuiTest::Boxes()[0].TEXT;
    EXPECT_TRUE(text.contains(root + "elsewhere/kite.bmp") && text.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << text.toStdString();
    EXPECT_EQ(box->CINAME, QStringLiteral("scan.picture"));
    EXPECT_FALSE(QFile::exists(root + "assets/kite.bmp"));
}

TEST_F(BoxCommandTest, DropsThatAreRefusedChangeNothing)
{
    QFile(root + "notes.txt").open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        QStringList files;
    } cases[] = {
        {"a file that does not exist", {root + "nowhere/ghost.bmp"}},
        {"an empty name", {QString()}},
        {"a folder", {root + "assets"}},
        {"a file that is no picture", {root + "notes.txt"}},
        {"no files", {}},
    };
    for (const Case& c : cases) {
        GuiTest::ResetSounds();
        box->DROPONPICTURE(c.files);
        EXPECT_EQ(GuiTest::BeepCount(), 1) << c.what;
        EXPECT_EQ(box->CINAME, QStringLiteral("apple.bmp")) << c.what;
        EXPECT_FALSE(box->LCHANGE) << c.what;
        EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("apple.bmp")) << c.what;
    }
    // A drop on the text field or the canvas changes nothing.
    box->DROP({Picture("elsewhere/pear.bmp")});
    EXPECT_EQ(box->CINAME, QStringLiteral("apple.bmp"));
    EXPECT_FALSE(QFile::exists(root + "assets/pear.bmp"));
}

TEST_F(BoxCommandTest, ABadPictureFileIsRefusedWithAMessageAndLosesNothing)
{
    auto bad = [this](const QString& rel) {
        QDir().mkpath(QFileInfo(root + rel).absolutePath());
        QFile f(root + rel);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM this is no picture");
        return root + rel;
    };
    const QByteArray apple = Bytes("assets/apple.bmp");
    struct Case {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"dropped from elsewhere", [&] { box->DROPONPICTURE({bad("elsewhere/broken.bmp")}); }},
        {"dropped over a picture of the same name", [&] { box->DROPONPICTURE({bad("elsewhere/apple.bmp")}); }},
        {"chosen in the picker", [&] {
             bad("assets/broken2.bmp");
             TESTSEAMS::SET(BINGOBOX::PICTUREPICKER()) = [](WINDOW*, const QString&, const QString&) {
                 return QStringLiteral("broken2.bmp");
             };
             box->SELECTIMAGE();
         }},
    };
    for (const Case& c : cases) {
        GuiTest::ClearBoxes();
        c.act();
        ASSERT_EQ(GuiTest::Boxes().size(), 1) << c.what;
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Invalid image file")) << c.what;
        EXPECT_EQ(box->CINAME, QStringLiteral("apple.bmp")) << c.what;
        EXPECT_FALSE(box->LCHANGE) << c.what;
        EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("apple.bmp")) << c.what;
        EXPECT_EQ(BoxAt(host->cols, 6).TEXT, QStringLiteral("Apple")) << c.what;
        EXPECT_EQ(Bytes("assets/apple.bmp"), apple) << c.what;
        EXPECT_EQ(QFileInfo(box->OOLEO1()->FILENAME()).fileName(), QStringLiteral("apple.bmp")) << c.what;
    }
    EXPECT_FALSE(QFile::exists(root + "assets/broken.bmp"));
}

TEST_F(BoxCommandTest, ADifferentPictureOfTheSameNameIsReplacedOnlyWhenAsked)
{
    const QByteArray ours = Bytes("assets/apple.bmp");
    const QString other = Picture("elsewhere/apple.bmp", 12, 12, RGBCOLOR(0, 0, 250));
    GuiTest::QueueBoxReply(BOXREPLYNO);
    box->DROPONPICTURE({other});
    EXPECT_EQ(Bytes("assets/apple.bmp"), ours);
    EXPECT_FALSE(box->LCHANGE);
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].BUTTONS, BUTTONYESNO);
    GuiTest::QueueBoxReply(BOXREPLYYES);
    box->DROPONPICTURE({other});
    EXPECT_EQ(Bytes("assets/apple.bmp"), Bytes("elsewhere/apple.bmp"));
    EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("apple.bmp"));
    // The same picture again needs no question.
    GuiTest::ClearBoxes();
    box->DROPONPICTURE({other});
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(BoxCommandTest, AGridDropReachesTheEditorOpenOnThatBox)
{
    Picture("assets/pear.bmp");
    EXPECT_FALSE(box->PICTUREDROPPEDONGRID(7, QStringLiteral("pear.bmp")));
    EXPECT_EQ(box->CINAME, QStringLiteral("apple.bmp"));
    EXPECT_TRUE(box->PICTUREDROPPEDONGRID(6, QStringLiteral("pear.bmp")));
    EXPECT_EQ(box->CINAME, QStringLiteral("pear.bmp"));
    EXPECT_EQ(QFileInfo(box->OOLEO1()->FILENAME()).fileName(), QStringLiteral("pear.bmp"));
    // A later save writes the dropped name, not the old one.
    box->SAVE();
    EXPECT_EQ(BoxAt(host->cols, 6).IMAGEFILE, QStringLiteral("pear.bmp"));
}

TEST_F(BoxCommandTest, TheTextControlReportsEditsAndFocus)
{
    box->EDITFORM();
    CONTROLEVENT e;
    e.CONTROL_ = box->OEDIT1();
    e.NOTIFY = NOTIFYEDITCHANGE;
    box->EDITCHANGE(e);
    EXPECT_TRUE(box->LCHANGE);
    box->OSELEDIT = box->OOLEO1();
    e.NOTIFY = NOTIFYSETFOCUS;
    box->CONTROLNOTIFY(e);
    EXPECT_EQ(box->OSELEDIT.GET(), box->OEDIT1());
}

TEST_F(BoxCommandTest, ScrollingSideWaysRaisesThePictureAndTheSaveTakesItOff)
{
    // While the window scrolls sideways the picture stands 17 higher, clear
    // of the scroll bar; the text does not move.
    box->LBSBAR = true;
    BINGOBOX* b = Open(6);
    EXPECT_EQ(RectOf(b->OOLEO1()), QRect(80, 77, 40, 50));
    EXPECT_EQ(RectOf(b->OEDIT1()), QRect(10, 20, 60, 30));
    b->SAVE();
    EXPECT_EQ(BoxAt(host->cols, 6).IMAGESPEC, ImageSpec(80, 60, 40, 50));
    EXPECT_EQ(BoxAt(host->cols, 6).TEXTSPEC, SpecWithRect(TextOnlyItemSpec(), 10, 20, 60, 30));
}
