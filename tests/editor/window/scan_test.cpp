// "Scan &new image" of the layout window against SANE's test device: the
// scanned picture saved as a BMP file into "assets\" under the name given
// (its folder dropped, its extension as typed) and given to the picture
// unturned; a
// picture of that name in "assets\" replaced only after asking; a name of no
// use, a failed write, a cancelled save and no device.
#include "fixture.h"

#include "fields/pictures.h"
#include "library/core/pictures.h"
#include "platform/draw/draw.h"
#include "platform/scan/scan.h"
#include "render/picture_controls.h"
#include "support/pictures.h"
#include "support/scanhook.h"
#include "support/layoutsession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

class ScanIntoLayout : public BingoTest {
protected:
    void SetUp() override
    {
        Configure(2);
        BingoTest::SetUp();
    }

    // SANE with its test backend only (none for devices 0): a black 40 x 20
    // mm grey picture at 25 dpi, `extra` added to the backend's settings.
    // SANE reads SANE_CONFIG_DIR once per process: one folder serves every
    // test, its files written anew.
    static void Configure(int devices, const QString& extra = QString())
    {
        static QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        WriteFile(folder.path() + QStringLiteral("/dll.conf"), devices > 0 ? "test\n" : "");
        WriteFile(folder.path() + QStringLiteral("/test.conf"),
                  (QStringLiteral("number_of_devices %1\nresolution 25.0\nbr_x 40.0\nbr_y 20.0\n").arg(std::max(devices, 1)) + extra).toLatin1());
        ::setenv("SANE_CONFIG_DIR", folder.path().toLocal8Bit().constData(), 1);
        ScanTesting::UseProgramsHelper();
    }

    // A stored layout with a plain picture turned by 90 degrees in slot 1 and
    // a frame picture in slot 2, the plain one selected in SELECT MODE.
    BINGO* OpenWithPicture()
    {
        QDir().mkpath(P("assets"));
        const QString old = WritePicture(P("assets/old.bmp"), 6, 6, [](int, int) { return qRgb(255, 0, 0); });
        StoreLayout("BI50", "Scan",
                    {Spec(QString(), 100, 100, 80, 80, QStringLiteral("OB   090"), QLatin1Char('I')),
                     Spec(QString(), 250, 250, 80, 80, QStringLiteral("OST  000"), QLatin1Char('I'))},
                    {old, old});
        Choose(1, "BI50", "Scan");
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (w) {
            w->EDITLAYOUT();
            w->SETRECT(w->CONTROLOF(1));
            LayoutTesting::SetMenuPicture(w, w->CONTROLOF(1));
        }
        return w;
    }
    ACONTROL* Plain(BINGO* w) const { return dynamic_cast<ACONTROL*>(w->CONTROLOF(1)); }
    static QStringList BoxTitles()
    {
        QStringList t;
        for (const auto& b : GuiTest::Boxes())
            t << b.TITLE;
        return t;
    }
};

TEST_F(ScanIntoLayout, TheScanGoesIntoAssetsAsABmpFileAndBecomesThePictureUnturned)
{
    BINGO* w = OpenWithPicture();
    ASSERT_NE(w, nullptr);
    ACONTROL* a = Plain(w);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->IMAGE().ROTATION(), 90);
    LayoutTesting::MarkUnchanged(w);
    // Chosen in another folder with the extension of another format: that
    // name in "assets\" with ".bmp" after it, holding a BMP picture, which
    // the picture shows.
    GuiTest::QueueFileAnswer(P("elsewhere/scan1.jpg"));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SCANNEW")));
    EXPECT_TRUE(BoxTitles().isEmpty()) << BoxTitles().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(Has("assets/scan1.jpg.bmp"));
    EXPECT_FALSE(Has("assets/scan1.jpg"));
    EXPECT_FALSE(Has("assets/scan1.bmp"));
    EXPECT_FALSE(Has("elsewhere/scan1.jpg"));
    EXPECT_TRUE(FileBytes(P("assets/scan1.jpg.bmp")).startsWith("BM"));
    const PICTURE saved = PICTURE::Load(P("assets/scan1.jpg.bmp"));
    EXPECT_NEAR(saved.Width(), 39, 1);
    EXPECT_NEAR(saved.Height(), 20, 1);
    EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(P("assets/scan1.jpg.bmp")));
    EXPECT_EQ(a->IMAGE().ROTATION(), 0);
    EXPECT_NEAR(a->IMAGEWIDTH(), 39, 1);
    EXPECT_EQ(w->SLOTS().AT(1).SPEC.TEXT().mid(71, 8), QStringLiteral("OB   000"));
    EXPECT_TRUE(w->LCHANGE());
    EXPECT_TRUE(w->ISENABLED());
    // Saved with the layout as the picture's path.
    SaveAs("Scan");
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(ResolvePath(Stored("BI50", "Scan", &LAYOUTFIELDS::OT).at(0)), ResolvePath(P("assets/scan1.jpg.bmp")));
}

TEST_F(ScanIntoLayout, APictureOfThatNameInAssetsIsReplacedOnlyAfterAskingAboutIt)
{
    BINGO* w = OpenWithPicture();
    ASSERT_NE(w, nullptr);
    ACONTROL* a = Plain(w);
    ASSERT_NE(a, nullptr);
    const QString oldFile = a->FILENAME();
    WriteFile(P("assets/same.bmp"), FileBytes(P("assets/old.bmp")));
    const QByteArray before = FileBytes(P("assets/same.bmp"));
    struct Case {
        const char* name;
        QString chosen;
        int reply;            // to the question, when it comes
        bool asked;
        bool replaced;
    };
    const Case cases[] = {
        {"chosen elsewhere, answered No", P("elsewhere/same.bmp"), BOXREPLYNO, true, false},
        {"chosen elsewhere in other letters, answered No", P("elsewhere/SAME.BMP"), BOXREPLYNO, true, false},
        // The save dialog asked about no file of that name.
        {"chosen in assets in other letters", P("assets/SAME.BMP"), BOXREPLYNO, true, false},
        {"chosen in assets with a blank after it", P("assets/same.bmp "), BOXREPLYNO, true, false},
        {"chosen elsewhere, answered Yes", P("elsewhere/same.bmp"), BOXREPLYYES, true, true},
        // The save dialog itself asked about the file it was pointed at.
        {"chosen in assets", P("assets/same.bmp"), BOXREPLYNO, false, true},
    };
    for (const Case& c : cases) {
        WriteFile(P("assets/same.bmp"), before);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(c.chosen);
        if (c.asked)
            GuiTest::QueueBoxReply(c.reply);
        LayoutTesting::MarkUnchanged(w);
        w->SCANNEW();
        ASSERT_EQ(BoxTitles(), c.asked ? QStringList{QStringLiteral("Replace image file?")} : QStringList()) << c.name;
        if (c.asked) {
            EXPECT_EQ(GuiTest::Boxes().first().TEXT,
                      QStringLiteral("assets\\same.bmp already exists. Replace it with the scanned image?")
                          .replace(QStringLiteral("same.bmp"), ScanSaveName(c.chosen)))
                << c.name;
        }
        EXPECT_EQ(FileBytes(P("assets/same.bmp")) != before, c.replaced) << c.name;
        EXPECT_EQ(w->LCHANGE(), c.replaced) << c.name;
        if (!c.replaced)
            EXPECT_EQ(a->FILENAME(), oldFile) << c.name;
        else
            EXPECT_EQ(ResolvePath(a->FILENAME()), ResolvePath(P("assets/same.bmp"))) << c.name;
    }
}

TEST_F(ScanIntoLayout, NamesOfNoUseFailedWritesAndACancelledSaveChangeNothing)
{
    BINGO* w = OpenWithPicture();
    ASSERT_NE(w, nullptr);
    ACONTROL* a = Plain(w);
    ASSERT_NE(a, nullptr);
    const QString oldFile = a->FILENAME();
    const QStringList assetsBefore = QDir(P("assets")).entryList(QDir::Files);
    struct Case {
        const char* name;
        QString chosen;
        QStringList boxes;
    };
    const Case cases[] = {
        {"cancelled", QString(), {}},
        {"a folder's name", P(".."), {QStringLiteral("Error saving scanned image")}},
        {"a wildcard left in", P("elsewhere/*.BMP"), {QStringLiteral("Error saving scanned image")}},
        {"a name with ..", P("elsewhere/a..b.bmp"), {QStringLiteral("Error saving scanned image")}},
    };
    for (const Case& c : cases) {
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(c.chosen);
        LayoutTesting::MarkUnchanged(w);
        w->SCANNEW();
        EXPECT_EQ(BoxTitles(), c.boxes) << c.name;
        EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files), assetsBefore) << c.name;
        EXPECT_EQ(a->FILENAME(), oldFile) << c.name;
        EXPECT_EQ(w->SLOTS().AT(1).SPEC.COLUMNS(77, 3), QStringLiteral("090")) << c.name;
        EXPECT_FALSE(w->LCHANGE()) << c.name;
    }
    // Writing fails (a folder stands where the file would go): reported, and
    // nothing is left behind.
    ASSERT_TRUE(QDir().mkpath(P("assets/taken.bmp")));
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("elsewhere/taken.bmp"));
    w->SCANNEW();
    EXPECT_TRUE(BoxTitles().contains(QStringLiteral("Error saving scanned image")));
    EXPECT_EQ(GuiTest::Boxes().last().TEXT, QStringLiteral("The scanned image could not be written to assets\\taken.bmp."));
    EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files), assetsBefore);
    EXPECT_EQ(a->FILENAME(), oldFile);
    EXPECT_FALSE(w->LCHANGE());
    // The same without the picture folder at all.
    ASSERT_TRUE(QDir(P("assets")).removeRecursively());
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("elsewhere/fresh.bmp"));
    w->SCANNEW();
    EXPECT_EQ(BoxTitles(), QStringList{QStringLiteral("Error saving scanned image")});
    EXPECT_FALSE(Has("assets/fresh.bmp"));
    EXPECT_FALSE(w->LCHANGE());
}

TEST_F(ScanIntoLayout, WithoutADeviceTheErrorBoxSaysSoAndThePictureStays)
{
    Configure(0);
    BINGO* w = OpenWithPicture();
    ASSERT_NE(w, nullptr);
    const QString oldFile = Plain(w)->FILENAME();
    LayoutTesting::MarkUnchanged(w);
    w->SCANNEW();
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    // The cause on a second line.
    EXPECT_EQ(GuiTest::Boxes().first().TEXT, QStringLiteral("Unable to load or open Source Manager\nNo scanner was found."));
    EXPECT_EQ(GuiTest::Boxes().first().ICON, BOXICONHAND);
    // Titled as the graphics manager titles its scanning errors.
    EXPECT_EQ(BoxTitles(), QStringList{QStringLiteral("Scanner error")});
    EXPECT_EQ(Plain(w)->FILENAME(), oldFile);
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_TRUE(w->ISENABLED());
    // Any number the table lacks is unknown.
    GuiTest::ClearBoxes();
    w->ONTWAINERROR(4);
    w->ONTWAINERROR(102);
    ASSERT_EQ(GuiTest::Boxes().size(), 2);
    EXPECT_EQ(GuiTest::Boxes().at(0).TEXT, QStringLiteral("!! Unknown Error !!"));
    EXPECT_EQ(GuiTest::Boxes().at(1).TEXT, QStringLiteral("Error creating file"));
    EXPECT_EQ(BoxTitles(), (QStringList{QStringLiteral("Scanner error"), QStringLiteral("Scanner error")}));
}

// A scan whose every buffer waits 100 ms: over a second for the picture.
TEST_F(ScanIntoLayout, ExitDuringAScanIsRefusedAndAWindowEndedUnderItOutlivesTheScan)
{
    Configure(2, QStringLiteral("read-limit true\nread-limit-size 64\nread-delay true\nread-delay-duration 100000\n"));
    // Runs `during` once while the window's scan runs, then lets the scan go on.
    const auto scanWith = [](BINGO* w, const std::function<void()>& during) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!ran && w->OSCANNER() && w->OSCANNER()->ISACQUIRING()) {
                ran = true;
                during();
            }
        });
        poll.start();
        w->SCANNEW();
        poll.stop();
        return ran;
    };

    // Selection > Exit, the window's own close and the main window's close
    // are refused with the tone while the scan runs; the scan then ends as
    // usual and its picture is asked for.
    BINGO* w = OpenWithPicture();
    ASSERT_NE(w, nullptr);
    LayoutTesting::MarkUnchanged(w);
    GuiTest::ClearBoxes();
    GuiTest::ResetSounds();
    GuiTest::QueueFileAnswer(P("elsewhere/kept.bmp"));
    QList<bool> refused;
    ASSERT_TRUE(scanWith(w, [&] {
        shell->RUNCOMMAND(QStringLiteral("FILEEXIT"));
        refused << !w->ISDESTROYED();
        refused << !w->CLOSEWINDOW();
        refused << !shell->CLOSEWINDOW();
        refused << !w->ISDESTROYED();
    }));
    EXPECT_EQ(refused, QList<bool>({true, true, true, true}));
    EXPECT_EQ(GuiTest::Tones().size(), 3);
    for (const auto& tone : GuiTest::Tones())
        EXPECT_EQ(tone, qMakePair(300, 1));
    EXPECT_FALSE(shell->LQUITING);
    EXPECT_FALSE(w->ISDESTROYED());
    EXPECT_TRUE(w->ISENABLED());
    EXPECT_TRUE(BoxTitles().isEmpty()) << BoxTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Has("assets/kept.bmp"));
    EXPECT_EQ(ResolvePath(Plain(w)->FILENAME()), ResolvePath(P("assets/kept.bmp")));
    // With no scan running the window closes again.
    LayoutTesting::MarkUnchanged(w);
    EXPECT_TRUE(w->CLOSEWINDOW());

    // "Close all" ends every window without asking: the scan ends with it,
    // nothing more is asked or shown, and the window is freed only after
    // "Scan new image" has returned.
    w = OpenWithPicture();
    ASSERT_NE(w, nullptr);
    const GuiLifetime::Ref ref(w);
    GuiTest::ClearBoxes();
    ASSERT_TRUE(scanWith(w, [&] { shell->RUNCOMMAND(QStringLiteral("CLOSEALL")); }));
    EXPECT_NE(ref.object(), nullptr);
    EXPECT_TRUE(w->ISDESTROYED());
    EXPECT_TRUE(shell->ACHILDWINDOWS.isEmpty());
    EXPECT_TRUE(BoxTitles().isEmpty()) << BoxTitles().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(GuiTest::FileDialogs().isEmpty());
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ref.object(), nullptr);
}

} // namespace

