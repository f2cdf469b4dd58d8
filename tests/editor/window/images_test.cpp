// Image objects of the layout window: a new picture at the add point, the
// background picture, the picture menu's commands, picture files dropped on
// a picture, the stored path of a missing picture, and the canvas in
// PREVIEW MODE with the background picture AND-blended over what lies
// beneath it.
#include "fixture.h"

#include "fields/pictures.h"
#include "render/picture_controls.h"
#include "support/pictures.h"
#include "support/layoutsession.h"
#include "support/iofaults.h"

#include <cerrno>
#include <cstring>

namespace {

const QString kBlank51(51, QLatin1Char(' '));

class ImageTest : public BingoTest {
protected:
    // A picture file of w x h in one colour, or a colour per pixel.
    QString Picture(const QString& rel, QRgb colour = qRgb(255, 0, 0), int w = 8, int h = 8)
    {
        return Painted(rel, w, h, [colour](int, int) { return colour; });
    }
    QString Painted(const QString& rel, int w, int h, const std::function<QRgb(int, int)>& colour)
    {
        QDir().mkpath(QFileInfo(P(rel)).absolutePath());
        return WritePicture(P(rel), w, h, colour);
    }
    // A new custom layout (450 x 500) in SELECT MODE.
    BINGO* OpenNew()
    {
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (w)
            w->EDITLAYOUT();
        return w;
    }
    // A stored custom layout of the given image descriptors and files, in SELECT MODE.
    BINGO* OpenStored(const QStringList& ob, const QStringList& ot)
    {
        StoreLayout("BI50", "Pictures", ob, ot);
        Choose(1, "BI50", "Pictures");
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (w)
            w->EDITLAYOUT();
        return w;
    }
    static QString ImageSpec(int x, int y, int w, int h, const char* flags)
    {
        return Spec(QString(), x, y, w, h, QString::fromLatin1(flags), QLatin1Char('I'));
    }
    // Selects the object of slot n as a right press on it would (OSELEDIT and OSELIMAGE).
    static void Select(BINGO* w, int n)
    {
        WINDOW* c = w->CONTROLOF(n);
        w->SETRECT(c);
        LayoutTesting::SetMenuPicture(w, c);
    }
    static QStringList BoxTitles()
    {
        QStringList t;
        for (const auto& b : GuiTest::Boxes())
            t << b.TITLE;
        return t;
    }
    // The slot whose descriptor ends in kind "I" and was not in `before`.
    static int NewImageSlot(BINGO* w, const QStringList& before)
    {
        for (int n = 1; n <= 42; ++n) {
            const LAYOUTSLOTS::ENTRY& e = w->SLOTS().AT(n);
            if (e.SPEC.KIND() == QLatin1Char('I') && !before.contains(e.SPEC.TEXT()))
                return n;
        }
        return 0;
    }
    static QStringList Specs(BINGO* w)
    {
        QStringList out;
        for (int n = 1; n <= 42; ++n)
            out << w->SLOTS().AT(n).SPEC.TEXT();
        return out;
    }
};

TEST_F(ImageTest, AddImageMakesAFittedPictureOnTopOfTheBackgroundAtTheAddPoint)
{
    BINGO* w = OpenNew();
    ASSERT_NE(w, nullptr);
    // 450 x 500: the 50 x 50 box keeps 26 pixels free at the right and top.
    const struct {
        QPoint press;
        QPoint at;
    } cases[] = {{{100, 200}, {100, 200}}, {{440, 490}, {374, 424}}, {{5, 10}, {22, 22}}};
    for (const auto& c : cases) {
        const QStringList before = Specs(w);
        LayoutTesting::SetAddPoint(w, c.press);
        LayoutTesting::MarkUnchanged(w);
        ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("ADDIMAGE")));
        const int n = NewImageSlot(w, before);
        ASSERT_GT(n, 0);
        const LAYOUTSLOTS::ENTRY& e = w->SLOTS().AT(n);
        EXPECT_EQ(e.SPEC.TEXT(), kBlank51 + QStringLiteral("%1%2").arg(c.at.x(), 5, 10, QLatin1Char('0')).arg(c.at.y(), 5, 10, QLatin1Char('0')) +
                                     QStringLiteral("0005000050OB      I"));
        auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(n));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->CONTROLID(), 4100 + n);
        EXPECT_TRUE(a->IMAGEFIT());
        EXPECT_TRUE(a->ISVISIBLE());
        EXPECT_FALSE(a->ISENABLED());
        EXPECT_TRUE(a->FILENAME().isEmpty());
        EXPECT_TRUE(e.TEXT.isEmpty());
        EXPECT_EQ(ControlBox(a), (CANVASBOX{c.at.x(), c.at.y(), 50, 50}));
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_NE(w->OSELEDIT(), a);
    }
}

TEST_F(ImageTest, WithEverySlotTakenAddImageMakesNothingAndBackgroundModeSaysSo)
{
    BINGO* w = OpenNew();
    ASSERT_NE(w, nullptr);
    LayoutTesting::SetAddPoint(w, QPoint(100, 100));
    for (int i = 0; i < 42; ++i)
        w->RUNCOMMAND(QStringLiteral("ADDIMAGE"));
    const QStringList full = Specs(w);
    LayoutTesting::MarkUnchanged(w);
    w->ADDIMAGE();
    EXPECT_EQ(Specs(w), full);
    EXPECT_TRUE(w->SLOTS().OUTOFOBJECTS());
    EXPECT_EQ(w->ADDBACKGROUND(), nullptr);
    EXPECT_FALSE(w->EDITBACK());
    EXPECT_EQ(BoxTitles(), QStringList{QStringLiteral("Background can not be selected.")});
    EXPECT_EQ(Specs(w), full);
}

TEST_F(ImageTest, BackgroundModeAddsOneStretchedBackgroundPictureAndSelectsIt)
{
    BINGO* w = OpenNew();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->EDITBACK());
    const QStringList first = Specs(w);
    const int n = NewImageSlot(w, {});
    ASSERT_GT(n, 0);
    EXPECT_EQ(w->SLOTS().AT(n).SPEC.TEXT(), kBlank51 + QStringLiteral("00040000400037000420B       I"));
    EXPECT_TRUE(w->__ISBACKGROUND());
    auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(n));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IMAGEFIT());
    EXPECT_EQ(w->OSELEDIT(), a);
    // A second visit makes no second background picture.
    w->EDITLAYOUT();
    ASSERT_TRUE(w->EDITBACK());
    EXPECT_EQ(Specs(w), first);
}

TEST_F(ImageTest, ThePictureMenuTurnsStretchesAndLayersThePicture)
{
    const QString tall = Painted("assets/tall.bmp", 4, 8, [](int, int y) { return y < 4 ? qRgb(0, 255, 0) : qRgb(0, 0, 255); });
    BINGO* w = OpenStored({ImageSpec(40, 40, 370, 420, "B       "), ImageSpec(100, 100, 80, 80, "OB      ")},
                          {QString(), tall});
    ASSERT_NE(w, nullptr);
    // Slot 1 is the background picture, hidden in SELECT MODE; slot 2 a picture.
    Select(w, 2);
    auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(2));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->IMAGEWIDTH(), 4);

    // Rotate: 90 degrees more each time, the picture turned with it; four
    // bring it back, a fifth gives 90 again.
    const char* turns[] = {"090", "180", "270", "000", "090"};
    for (const char* t : turns) {
        LayoutTesting::MarkUnchanged(w);
        ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("IMAGEROTATE")));
        EXPECT_EQ(w->SLOTS().AT(2).SPEC.COLUMNS(77, 3), QString::fromLatin1(t));
        EXPECT_EQ(a->IMAGE().ROTATION(), QString::fromLatin1(t).toInt());
        EXPECT_EQ(a->IMAGEWIDTH(), QString::fromLatin1(t).toInt() % 180 ? 8 : 4) << t;
        EXPECT_TRUE(w->LCHANGE());
    }
    // Stretch: "B" becomes "S", "S" and a blank become "B".
    for (const char* after : {"S", "B"}) {
        ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("IMAGESTRETCH")));
        EXPECT_EQ(w->SLOTS().AT(2).SPEC.COLUMN(73), QLatin1Char(after[0]));
        EXPECT_EQ(a->IMAGEFIT(), after[0] == 'B');
    }
    w->SLOTS().AT(2).SPEC.SETCOLUMN(73, QLatin1Char(' '));
    w->IMAGESTRETCH();
    EXPECT_EQ(w->SLOTS().AT(2).SPEC.COLUMN(73), QLatin1Char('B'));

    // Beneath and on top of the background: column 72 alone changes.
    const QString before = w->SLOTS().AT(2).SPEC.TEXT();
    LayoutTesting::MarkUnchanged(w);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SETUNDER")));
    EXPECT_EQ(w->SLOTS().AT(2).SPEC.TEXT(), before.left(71) + QLatin1Char('U') + before.mid(72));
    EXPECT_TRUE(w->LCHANGE());
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SETOVER")));
    EXPECT_EQ(w->SLOTS().AT(2).SPEC.TEXT(), before);

    // A picture of another kind, or none selected: nothing changes.
    LayoutTesting::Select(w, nullptr);
    LayoutTesting::SetMenuPicture(w, nullptr);
    LayoutTesting::MarkUnchanged(w);
    for (const char* c : {"IMAGEROTATE", "IMAGESTRETCH", "SETOVER", "SETUNDER", "SELECTIMAGE"})
        w->RUNCOMMAND(QString::fromLatin1(c));
    EXPECT_EQ(w->SLOTS().AT(2).SPEC.TEXT(), before);
    EXPECT_FALSE(w->LCHANGE());
}

TEST_F(ImageTest, InsertReplaceTakesAPictureFileUnturnedAndRefusesAnythingElse)
{
    const QString old = Picture("assets/old.bmp", qRgb(255, 0, 0), 4, 8);
    const QString lion = Picture("elsewhere/lion.jpg", qRgb(0, 0, 255), 6, 3);
    // A PNG picture whose name says nothing of it, and words named as a picture.
    const QString odd = P("elsewhere/photo.dat");
    ASSERT_TRUE(QImage(P("elsewhere/lion.jpg")).save(odd, "PNG"));
    WriteFile(P("elsewhere/fake.bmp"), "BM? not really a picture at all, only words in a file");
    BINGO* w = OpenStored({ImageSpec(100, 100, 80, 80, "OB   090")}, {old});
    ASSERT_NE(w, nullptr);
    Select(w, 1);
    auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(1));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->IMAGE().ROTATION(), 90);

    struct Case {
        const char* name;
        QString answer;
        bool taken;
    };
    const Case cases[] = {
        {"cancelled", QString(), false},
        {"a file that does not exist", P("elsewhere/gone.bmp"), false},
        {"words named .bmp", P("elsewhere/fake.bmp"), false},
        {"a picture", lion, true},
        {"a PNG of any name", odd, true},
    };
    for (const Case& c : cases) {
        const QString spec = w->SLOTS().AT(1).SPEC.TEXT();
        const QString file = a->FILENAME();
        w->SLOTS().AT(1).SPEC.SETCOLUMNS(77, 3, QStringLiteral("090"));
        TurnPicture(a, 90);
        LayoutTesting::MarkUnchanged(w);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(c.answer);
        ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SELECTIMAGE")));
        if (c.taken) {
            EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(c.answer)) << c.name;
            EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("000")) << c.name;
            EXPECT_EQ(w->SLOTS().AT(1).SPEC.TEXT().left(76), spec.left(76)) << c.name;
            EXPECT_EQ(a->IMAGE().ROTATION(), 0) << c.name;
            EXPECT_EQ(a->IMAGEWIDTH(), 6) << c.name;
            EXPECT_TRUE(w->LCHANGE()) << c.name;
        } else {
            EXPECT_EQ(a->FILENAME(), file) << c.name;
            EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("090")) << c.name;
            EXPECT_FALSE(w->LCHANGE()) << c.name;
        }
        EXPECT_EQ(BoxTitles(), QString::fromLatin1(c.name) == QLatin1String("words named .bmp")
                                   ? QStringList{QStringLiteral("Invalid image file")}
                                   : QStringList())
            << c.name;
    }
    // The slot text catches up at the next rebuild.
    w->__RELOAD();
    EXPECT_EQ(ResolvePath(w->SLOTS().AT(1).TEXT), ResolvePath(odd));
}

// A picture file that cannot be looked at, opened or read may hold a
// picture: it is not taken, and the box says why with the file and the
// cause, never that the file is not a picture.
TEST_F(ImageTest, APictureFileThatCannotBeReadIsToldNotCalledInvalid)
{
    const QString old = Picture("assets/old.bmp", qRgb(255, 0, 0), 4, 8);
    const QString lion = Picture("elsewhere/lion.bmp", qRgb(0, 0, 255), 6, 3);
    BINGO* w = OpenStored({ImageSpec(100, 100, 80, 80, "OB   000")}, {old});
    ASSERT_NE(w, nullptr);
    Select(w, 1);
    auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(1));
    ASSERT_NE(a, nullptr);
    const QString eio = QString::fromLocal8Bit(std::strerror(EIO));
    for (const char* how : {"look", "open", "read"}) {
        SCOPED_TRACE(how);
        LayoutTesting::MarkUnchanged(w);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(lion);
        {
            const iofaults::FailingAccess failing(how, "lion.bmp");
            ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SELECTIMAGE")));
        }
        EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(old));
        EXPECT_EQ(a->IMAGEWIDTH(), 4);
        EXPECT_FALSE(w->LCHANGE());
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, QStringLiteral("Picture not taken"));
        const QString text = GuiTest::Boxes()[0].TEXT;
        EXPECT_TRUE(text.contains(lion) && text.contains(eio)) << text.toStdString();
    }
    // Once it can be read, it is taken.
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(lion);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SELECTIMAGE")));
    EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(lion));
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
}

TEST_F(ImageTest, AFramePictureTakesANewFileUnturnedAndKeepsItsOwnWhenTheFileIsRefused)
{
    const QString frame = Picture("assets/frame.bmp", qRgb(220, 196, 223), 10, 10);
    const QString next = Picture("elsewhere/next.bmp", qRgb(0, 128, 0), 12, 12);
    WriteFile(P("elsewhere/broken.bmp"), QByteArray("BM") + QByteArray(60, '\x7f'));
    BINGO* w = OpenStored({ImageSpec(100, 100, 80, 80, "OST  090")}, {frame});
    ASSERT_NE(w, nullptr);
    auto* t = dynamic_cast<TCONTROL*>(w->CONTROLOF(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CONTROLID(), 4701);
    EXPECT_EQ(t->NROTATION, 90);
    Select(w, 1);

    // Refused: a file that is no picture changes nothing.
    LayoutTesting::MarkUnchanged(w);
    GuiTest::QueueFileAnswer(P("elsewhere/broken.bmp"));
    w->SELECTIMAGE();
    EXPECT_EQ(ResolvePath(t->FILENAME()), ResolvePath(frame));
    EXPECT_EQ(t->NROTATION, 90);
    EXPECT_EQ(t->IMAGEWIDTH(), 10);
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("090"));
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(BoxTitles(), QStringList{QStringLiteral("Invalid image file")});

    // Taken: the control's ROTATION follows the descriptor back to 0.
    GuiTest::QueueFileAnswer(next);
    w->SELECTIMAGE();
    EXPECT_EQ(ResolvePath(t->FILENAME()), ResolvePath(next));
    EXPECT_EQ(t->IMAGEWIDTH(), 12);
    EXPECT_EQ(t->NROTATION, 0);
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("000"));
    EXPECT_TRUE(w->LCHANGE());

    // Rotate keeps them equal.
    w->IMAGEROTATE();
    EXPECT_EQ(t->NROTATION, 90);
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("090"));
    // Scanning is not offered for a frame picture: nothing happens at all.
    GuiTest::ClearBoxes();
    w->SCANNEW();
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(w->OSCANNER(), nullptr);
}

TEST_F(ImageTest, ADropGivesThePictureTheFirstFileWhenItIsAPictureByItsContent)
{
    const QString old = Picture("assets/old.bmp", qRgb(255, 0, 0), 4, 4);
    const QString one = Picture("elsewhere/one.bmp", qRgb(0, 0, 255), 5, 5);
    const QString two = Picture("elsewhere/two.bmp", qRgb(0, 255, 0), 7, 7);
    const QString pcxNamedTxt = P("elsewhere/pcx.txt");
    {
        // A 2 x 1 PCX picture, 8 bits, one plane, with its palette.
        QByteArray pcx(128, '\0');
        pcx[0] = 0x0A; pcx[1] = 5; pcx[2] = 1; pcx[3] = 8;
        pcx[8] = 1;               // xmax
        pcx[65] = 1;              // planes
        pcx[66] = 2;              // bytes a line
        pcx.append(char(0));
        pcx.append(char(1));
        pcx.append(char(12));
        QByteArray palette(768, '\0');
        palette[3] = char(255);
        pcx.append(palette);
        WriteFile(pcxNamedTxt, pcx);
    }
    WriteFile(P("elsewhere/words.jpg"), "these are words, not a picture");
    const QString font = QStringLiteral("10-1370000Arial");
    BINGO* w = OpenStored({ImageSpec(100, 100, 80, 80, "OB   180"), Spec(font, 300, 300, 100, 40, QStringLiteral("CCAS0000"), QLatin1Char('N'))},
                          {old, QString()});
    ASSERT_NE(w, nullptr);
    auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(1));
    ASSERT_NE(a, nullptr);

    // Dragging over the window enables the pictures until it leaves.
    EXPECT_TRUE(w->DRAGOVER({one}));
    EXPECT_TRUE(a->ISENABLED());
    w->DRAGLEAVE();
    EXPECT_FALSE(a->ISENABLED());

    struct Case {
        const char* name;
        QStringList files;
        QString taken;   // empty: refused
        QStringList boxes;
    };
    const Case cases[] = {
        {"three files: the first", {one, two, old}, one, {}},
        {"a missing file", {P("elsewhere/none.bmp"), two}, QString(), {}},
        {"words named .jpg", {P("elsewhere/words.jpg")}, QString(), {QStringLiteral("Invalid image file")}},
        {"a PCX picture named .txt", {pcxNamedTxt}, pcxNamedTxt, {}},
    };
    for (const Case& c : cases) {
        w->SLOTS().AT(1).SPEC.SETCOLUMNS(77, 3, QStringLiteral("180"));
        const QString file = a->FILENAME();
        LayoutTesting::MarkUnchanged(w);
        GuiTest::ClearBoxes();
        GuiTest::ResetSounds();
        w->DRAGOVER(c.files);
        w->DROPONPICTURE(a, c.files);
        EXPECT_EQ(GuiTest::BeepCount(), 1) << c.name;
        EXPECT_EQ(BoxTitles(), c.boxes) << c.name;
        EXPECT_FALSE(a->ISENABLED()) << c.name;
        if (!c.taken.isEmpty()) {
            EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(c.taken)) << c.name;
            EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("000")) << c.name;
            EXPECT_TRUE(w->LCHANGE()) << c.name;
        } else {
            EXPECT_EQ(a->FILENAME(), file) << c.name;
            EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("180")) << c.name;
            EXPECT_FALSE(w->LCHANGE()) << c.name;
        }
    }
    EXPECT_EQ(a->IMAGEWIDTH(), 2);

    // A drop that lands on no picture (here the window's corner) changes
    // nothing and does not beep.
    GuiTest::ResetSounds();
    LayoutTesting::MarkUnchanged(w);
    w->DRAGOVER({two});
    w->DROP({two});
    EXPECT_EQ(GuiTest::BeepCount(), 0);
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(pcxNamedTxt));
    EXPECT_FALSE(a->ISENABLED());
}

TEST_F(ImageTest, AMissingPictureKeepsItsStoredPathThroughRebuildsAndSaving)
{
    const QStringList ob = {ImageSpec(100, 100, 80, 80, "OB   090"), ImageSpec(200, 200, 60, 60, "OST  180"),
                            ImageSpec(300, 300, 60, 60, "OS      ")};
    const QStringList ot = {QStringLiteral("C:\\cards\\pictures\\gone.bmp"), QStringLiteral("/nowhere/frame gone.bmp"),
                            QStringLiteral("lost.jpg")};
    BINGO* w = OpenStored(ob, ot);
    ASSERT_NE(w, nullptr);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(PictureFileOf(w->CONTROLOF(n)), ot.at(n - 1)) << n;
    // A rebuild of the controls, a refused replacement, then a save.
    Select(w, 1);
    GuiTest::QueueFileAnswer(P("nothing-here.bmp"));
    w->SELECTIMAGE();
    w->MOVETOBACK();
    SaveAs("Pictures");
    ASSERT_TRUE(w->SAVE());
    QStringList stored = Stored("BI50", "Pictures", &LAYOUTFIELDS::OT);
    QStringList want = {ot.at(1), ot.at(2), ot.at(0)};   // slot 1 went to the back
    EXPECT_EQ(stored.mid(0, 3), want);
    // Opened again, the paths are still there.
    LayoutTesting::MarkUnchanged(w);
    ASSERT_TRUE(w->CLOSEWINDOW());
    if (BINGO* again = Window()) {
        shell->LQUITING = true;
        again->CLOSEWINDOW();
        shell->LQUITING = false;
    }
    Choose(1, "BI50", "Pictures");
    BINGO* r = Open("OPENBINGOCUSTOM");
    ASSERT_NE(r, nullptr);
    SaveAs("Pictures");
    r->MARKCHANGED();
    ASSERT_TRUE(r->SAVE());
    EXPECT_EQ(Stored("BI50", "Pictures", &LAYOUTFIELDS::OT).mid(0, 3), want);
}

// The canvas in PREVIEW MODE, painted into an image of the canvas's size.
QImage Preview(BINGO* w)
{
    QImage img(w->NENDX(), w->NTOPY(), QImage::Format_RGB32);
    img.fill(Qt::white);
    DC dc(&img);
    w->EXPOSE(dc);
    return img;
}

TEST_F(ImageTest, PreviewDrawsBeneathThenTheBackgroundAndBlendedThenOnTop)
{
    // Beneath: red 100 x 100 at (100, 100). Background: left half white,
    // right half blue, over (40, 40) 370 x 420 stretched. On top: a picture
    // whose top half is green and bottom half yellow, turned by 90 degrees
    // (its top half turns to the left), at (300, 300) 60 x 60 stretched.
    const QString red = Picture("assets/red.bmp", qRgb(255, 0, 0));
    const QString bg = Painted("assets/bg.bmp", 2, 2, [](int x, int) { return x == 0 ? qRgb(255, 255, 255) : qRgb(0, 0, 255); });
    const QString top = Painted("assets/top.bmp", 2, 2, [](int, int y) { return y == 0 ? qRgb(0, 255, 0) : qRgb(255, 255, 0); });
    BINGO* w = OpenStored({ImageSpec(300, 300, 60, 60, "OS   090"), ImageSpec(40, 40, 370, 420, "B       "),
                           ImageSpec(180, 100, 100, 100, "US      ")},
                          {top, bg, red});
    ASSERT_NE(w, nullptr);
    w->FORMVIEW();
    const QImage img = Preview(w);
    // Canvas y up: image row = 500 - y.
    auto at = [&](int x, int y) { return img.pixel(x, 500 - y) & 0xffffff; };
    // Beneath the white half of the background the red picture shows; under
    // its blue half red AND blue is black.
    EXPECT_EQ(at(190, 150), 0xff0000u);
    EXPECT_EQ(at(270, 150), 0x000000u);
    // The background alone: white and blue halves.
    EXPECT_EQ(at(100, 300), 0xffffffu);
    EXPECT_EQ(at(350, 80), 0x0000ffu);
    // On top, turned: green left, yellow right, over the blue half.
    EXPECT_EQ(at(315, 330), 0x00ff00u);
    EXPECT_EQ(at(345, 330), 0xffff00u);
    // Outside the background the paper is white.
    EXPECT_EQ(at(32, 32), 0xffffffu);
}

} // namespace
