// Pictures dropped onto the boxes of the set editor: the picture comes into
// "assets\", the box takes its bare name, the set counts as changed; what is
// no local picture is refused and changes nothing.
#include "setedit_fixture.h"

#include "support/iofaults.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace {

QRgb Red(int, int) { return qRgb(220, 0, 0); }
QRgb Blue(int, int) { return qRgb(0, 0, 220); }

} // namespace

class SetEditDropTest : public SetEditTest {
protected:
    void SetUp() override
    {
        SetEditTest::SetUp();
        QDir().mkpath(root + "assets");
        QDir().mkpath(root + "elsewhere");
        // Item 3 of G (box 52) has a picture.
        MakeSets({SetRecords("Numbers (default)", {{"IM3", FullBoxImageSpec()}, {"IT3", "apple.bmp"}})});
        WritePicture(root + "assets/apple.bmp", 8, 8, Blue);
    }
};

TEST_F(SetEditDropTest, PictureFromAnotherFolderIsCopiedInAndNamedInTheBox)
{
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    const QString lion = WritePicture(root + "elsewhere/lion.bmp", 8, 8, Red);
    const QString textBefore = BoxAt(w->ACOLS, 52).TEXT;
    w->DROPONBOX(52, {lion, root + "assets/apple.bmp"});
    EXPECT_EQ(GuiTest::BeepCount(), 1);
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(BoxAt(w->ACOLS, 52).IMAGEFILE, "lion.bmp");
    EXPECT_EQ(BoxAt(w->ACOLS, 52).TEXT, textBefore);
    EXPECT_EQ(BoxAt(w->ACOLS, BoxNumber(3, 4)).IMAGEFILE, "apple.bmp");
    EXPECT_TRUE(w->LCHANGE);
    EXPECT_TRUE(QFile::exists(root + "assets/lion.bmp"));
    EXPECT_TRUE(QFile::exists(lion));
    ACONTROL* pic = w->AIHANS[51].GET();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->TOOLTIPTEXT(), "Image - lion.bmp");
    EXPECT_FALSE(pic->IMAGE().ISNULL());
    // Saved and read back, the box keeps the picture.
    EXPECT_TRUE(w->SAVE(true));
    editor.RESET();
    w = Open("Numbers (default)");
    EXPECT_EQ(BoxAt(w->ACOLS, 52).IMAGEFILE, "lion.bmp");
    EXPECT_TRUE(_ISCOMPLETE(w->ACOLS));
}

TEST_F(SetEditDropTest, RefusedAndAskedDrops)
{
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    Touch("elsewhere/notes.txt", "not a picture");
    WritePicture(root + "elsewhere/apple.bmp", 8, 8, Red);
    struct Case {
        const char* what;
        QString file;
        int reply;              // to the replace question, 0 none asked
        QString warning;        // title of the warning, "" none
        QString stored;         // the box's picture file afterwards
    };
    const std::vector<Case> cases = {
        {"missing file", root + "elsewhere/gone.bmp", 0, "", "apple.bmp"},
        {"not a picture", root + "elsewhere/notes.txt", 0, "Picture not taken", "apple.bmp"},
        {"name of no file here", "apple.bmp", 0, "", "apple.bmp"},
        {"different apple, kept", root + "elsewhere/apple.bmp", BOXREPLYNO, "", "apple.bmp"},
        {"the assets' own file", root + "assets/apple.bmp", 0, "", "apple.bmp"},
    };
    for (const Case& c : cases) {
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        w->LCHANGE = false;
        if (c.reply)
            GuiTest::QueueBoxReply(c.reply);
        w->DROPONBOX(52, {c.file});
        EXPECT_EQ(GuiTest::BeepCount(), 1) << c.what;
        QStringList titles = BoxTitles();
        if (c.reply) {
            EXPECT_EQ(titles.takeFirst(), "Replace picture") << c.what;
        }
        EXPECT_EQ(titles, c.warning.isEmpty() ? QStringList{} : QStringList{c.warning}) << c.what;
        EXPECT_EQ(BoxAt(w->ACOLS, 52).IMAGEFILE, c.stored) << c.what;
        EXPECT_EQ(w->LCHANGE, QString(c.what) == "the assets' own file") << c.what;
    }
    // The kept apple is still the blue one; replacing it on Yes takes the red one.
    GuiTest::QueueBoxReply(BOXREPLYYES);
    w->DROPONBOX(52, {root + "elsewhere/apple.bmp"});
    EXPECT_EQ(Bytes("assets/apple.bmp"), Bytes("elsewhere/apple.bmp"));
    EXPECT_TRUE(w->LCHANGE);
    // A drop where no picture is changes nothing.
    w->LCHANGE = false;
    GuiTest::ResetSounds();
    w->DROPONBOX(5, {root + "elsewhere/apple.bmp"});
    EXPECT_EQ(GuiTest::BeepCount(), 0);
    EXPECT_FALSE(w->LCHANGE);
}

TEST_F(SetEditDropTest, DragOverEnablesThePicturesUntilItLeaves)
{
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    std::vector<ACONTROL*> pics;
    for (const auto& ref : w->AIHANS)
        if (ref.GET())
            pics.push_back(ref.GET());
    ASSERT_EQ(pics.size(), 5u);
    EXPECT_TRUE(w->DRAGOVER({root + "assets/apple.bmp"}));
    for (ACONTROL* p : pics)
        EXPECT_TRUE(p->ISENABLED());
    w->DRAGLEAVE();
    for (ACONTROL* p : pics)
        EXPECT_FALSE(p->ISENABLED());
    // A drop off every picture changes nothing and leaves them disabled.
    w->DRAGOVER({root + "assets/apple.bmp"});
    w->DROP({root + "assets/apple.bmp"});
    for (ACONTROL* p : pics)
        EXPECT_FALSE(p->ISENABLED());
    EXPECT_FALSE(w->LCHANGE);
}

// A picture whose bytes cannot be read is told with the file and the cause,
// never as a file that is no picture of this computer; the box keeps its
// picture and nothing comes into "assets\".
TEST_F(SetEditDropTest, APictureThatCannotBeReadIsToldWithItsCause)
{
    BINGOSET* w = Open("Numbers (default)");
    ASSERT_TRUE(w);
    const QString kite = WritePicture(root + "elsewhere/kite.bmp", 8, 8, Red);
    GuiTest::ClearBoxes();
    w->LCHANGE = false;
    {
        const iofaults::FailingRead reads("kite.bmp");
        w->DROPONBOX(52, {kite});
    }
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Picture not taken"));
    const QString text = GuiTest::Boxes()[0].TEXT;
    EXPECT_TRUE(text.contains(kite) && text.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Only picture files"))) << text.toStdString();
    EXPECT_EQ(BoxAt(w->ACOLS, 52).IMAGEFILE, "apple.bmp");
    EXPECT_FALSE(w->LCHANGE);
    EXPECT_FALSE(QFile::exists(root + "assets/kite.bmp"));
}
