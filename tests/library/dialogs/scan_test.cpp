#include "library/scanlink.h"
#include "support/seams.h"
#include "fixture.h"

#include "platform/scan/scan.h"
#include "render/pictures.h"
#include "support/scanhook.h"

#include <QTimer>

#include <optional>

class ScanIntoLibrary : public PictureDialogsTest {
protected:
    // A graphics manager whose scanner delivers these pictures and errors.
    void UseScanner(QList<PACKEDDIB> pictures, QList<int> errors = {}, bool available = true)
    {
        TESTSEAMS::SET(DLGIMAGES::SCANLINK::SCANNERFACTORY()) = [=](DLGIMAGES* owner) {
            return std::make_unique<FakeScanner>(owner, available, pictures, errors);
        };
    }
    QStringList BoxTexts() const
    {
        QStringList t;
        for (const auto& b : GuiTest::Boxes())
            t << b.TEXT;
        return t;
    }
    QStringList BoxTitles() const
    {
        QStringList t;
        for (const auto& b : GuiTest::Boxes())
            t << b.TITLE;
        return t;
    }
};

TEST_F(ScanIntoLibrary, ASavedScanIsListedAndSelectedThePreviewKeepsItsPicture)
{
    Picture("apple.bmp");
    Picture("zebra.bmp");
    UseScanner({ScannedPicture(0x00ff00, 10, 7)});
    DLGIMAGES d;
    EXPECT_TRUE(d.SCANAVAILABLE());
    EXPECT_TRUE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());

    // The folder chosen in the save dialog is dropped: the picture goes into
    // the picture folder under the chosen name.
    GuiTest::QueueFileAnswer(P("elsewhere/scan1.bmp"));
    Click(&d, "PUSHBUTTON4");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    ASSERT_TRUE(HasAsset("scan1.bmp"));
    EXPECT_FALSE(QFile::exists(P("elsewhere/scan1.bmp")));
    PICTURE saved = PICTURE::Load(Asset("scan1.bmp"));
    EXPECT_EQ(saved.Width(), 10);
    EXPECT_EQ(saved.Height(), 7);
    EXPECT_EQ(Entries(&d), (QStringList{"apple.bmp", "scan1.bmp", "zebra.bmp"}));
    EXPECT_EQ(d.SELECTEDNAME(), "scan1.bmp");
    EXPECT_EQ(d.CFILE, "scan1.bmp");
    EXPECT_EQ(Previewed(&d), "apple.bmp");

    // With "BMP" unticked the scan is written but not listed: entry 1.
    Picture("kiwi.jpg");
    Click(&d, "CHECKBOX1");
    GuiTest::QueueFileAnswer(P("scan2.bmp"));
    Click(&d, "PUSHBUTTON4");
    EXPECT_TRUE(HasAsset("scan2.bmp"));
    EXPECT_EQ(Entries(&d), QStringList{"kiwi.jpg"});
    EXPECT_EQ(d.SELECTEDNAME(), "kiwi.jpg");
}

TEST_F(ScanIntoLibrary, CancelledSaveDiscardsTheScanAndReselectsTheCurrentPicture)
{
    Picture("apple.bmp");
    Picture("pear.bmp");
    UseScanner({ScannedPicture()});
    DLGIMAGES d;
    Choose(&d, "pear.bmp");
    GuiTest::QueueFileAnswer("");
    Click(&d, "PUSHBUTTON4");
    EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(d.SELECTEDNAME(), "pear.bmp");
    EXPECT_EQ(d.CFILE, "pear.bmp");
}

TEST_F(ScanIntoLibrary, APictureOfThatNameIsReplacedOnlyAfterAskingAboutIt)
{
    Picture("apple.bmp", 0xff0000, 3, 3);
    const QByteArray before = [&] {
        QFile f(Asset("apple.bmp"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    UseScanner({ScannedPicture(0x00ff00, 10, 7)});
    DLGIMAGES d;
    struct Case {
        QString chosen;     // the save dialog's answer
        int reply;          // to our question, when asked
        bool asked;
        int width;          // of assets\apple.bmp afterwards
    } cases[] = {
        {P("elsewhere/APPLE.BMP"), BOXREPLYNO, true, 3},
        // In the picture folder under other letters or with a blank after
        // it: the save dialog asked about no file of that name.
        {P("assets/APPLE.BMP"), BOXREPLYNO, true, 3},
        {P("assets/apple.bmp "), BOXREPLYNO, true, 3},
        {P("elsewhere/apple.bmp"), BOXREPLYYES, true, 10},
        // Pointed at the folder's own file: the save dialog asked about it.
        {Asset("apple.bmp"), BOXREPLYNO, false, 10},
    };
    for (const Case& c : cases) {
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(c.chosen);
        if (c.asked)
            GuiTest::QueueBoxReply(c.reply);
        Click(&d, "PUSHBUTTON4");
        ASSERT_EQ(GuiTest::Boxes().size(), c.asked ? 1 : 0) << c.chosen.toStdString();
        if (c.asked) {
            EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Replace image file?");
            EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.startsWith("assets\\APPLE.BMP already exists")
                        || GuiTest::Boxes()[0].TEXT.startsWith("assets\\apple.bmp already exists"));
        }
        EXPECT_EQ(PICTURE::Load(Asset("apple.bmp")).Width(), c.width) << c.chosen.toStdString();
        if (c.width == 3) {
            QFile f(Asset("apple.bmp"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }
    EXPECT_EQ(Entries(&d), QStringList{"apple.bmp"});
}

// The scan is a BMP file: a name typed without ".bmp" gets it, after the
// whole name as typed (another extension included), so the manager lists
// the picture and selects it. A picture of that name in the folder is
// replaced only after asking, also when the save dialog was pointed at the
// picture folder under the name without ".bmp" (it asked about no file, or
// another one).
TEST_F(ScanIntoLibrary, ANameTypedWithoutBmpGetsItIsListedAndReplacesOnlyAfterAsking)
{
    Picture("apple.bmp", 0xff0000, 3, 3);
    UseScanner({ScannedPicture(0x00ff00, 10, 7)});
    DLGIMAGES d;
    const int none = -1;
    const struct {
        QString chosen;   // the save dialog's answer
        const char* saved;
        int reply;        // to the question about replacing, or none when not asked
        int width;        // of the saved name's picture afterwards
    } cases[] = {
        {P("elsewhere/scan1"), "scan1.bmp", none, 10},
        {P("elsewhere/photo.jpg"), "photo.jpg.bmp", none, 10},
        {P("elsewhere/apple"), "apple.bmp", BOXREPLYNO, 3},
        {Asset("apple"), "apple.bmp", BOXREPLYNO, 3},
        {Asset("apple."), "apple.bmp", BOXREPLYYES, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        GuiTest::ClearBoxes();
        Choose(&d, "apple.bmp");
        GuiTest::QueueFileAnswer(c.chosen);
        if (c.reply != none)
            GuiTest::QueueBoxReply(c.reply);
        Click(&d, "PUSHBUTTON4");
        if (c.reply == none) {
            EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << BoxTexts().join('|').toStdString();
        } else {
            ASSERT_EQ(BoxTitles(), QStringList{"Replace image file?"});
            EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.startsWith(QStringLiteral("assets\\%1 already exists").arg(c.saved)))
                << GuiTest::Boxes()[0].TEXT.toStdString();
        }
        EXPECT_EQ(PICTURE::Load(Asset(c.saved)).Width(), c.width);
        const bool written = c.reply != BOXREPLYNO;
        EXPECT_EQ(d.SELECTEDNAME(), written ? c.saved : "apple.bmp");
        EXPECT_EQ(d.CFILE, written ? c.saved : "apple.bmp");
    }
    EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"apple.bmp", "photo.jpg.bmp", "scan1.bmp"}));
    EXPECT_EQ(Entries(&d), (QStringList{"apple.bmp", "photo.jpg.bmp", "scan1.bmp"}));
}

TEST_F(ScanIntoLibrary, FailedWritesAndBadNamesAreReported)
{
    Picture("apple.bmp");
    ASSERT_TRUE(QDir().mkpath(Asset("folder.bmp")));
    UseScanner({ScannedPicture()});
    DLGIMAGES d;

    GuiTest::QueueFileAnswer(P("folder.bmp"));
    Click(&d, "PUSHBUTTON4");
    ASSERT_EQ(BoxTitles(), QStringList{"Error saving scanned image"});
    EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "The scanned image could not be written to assets\\folder.bmp.");
    EXPECT_EQ(GuiTest::Boxes()[0].ICON, BOXICONHAND);
    EXPECT_EQ(d.CFILE, "apple.bmp");

    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("elsewhere/"));
    Click(&d, "PUSHBUTTON4");
    EXPECT_EQ(BoxTitles(), QStringList{"Error saving scanned image"});
    EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files), QStringList{"apple.bmp"});

    // A malformed picture from the scanner writes nothing.
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("bad.bmp"));
    d.SCANSAVE(PACKEDDIB(QByteArray("\x28\0\0\0garbage", 11)));
    EXPECT_EQ(BoxTitles(), QStringList{"Error saving scanned image"});
    EXPECT_FALSE(HasAsset("bad.bmp"));
}

// A name that is no file name of its own is refused by the graphics
// manager's scan as by the layout window's: ".jpg" would be a hidden file
// listed as ".jpg". The warning, nothing written, the current picture kept;
// the blanks after a drive's colon go, as in the layout window's scan.
TEST_F(ScanIntoLibrary, NamesNotTheirOwnAreRefusedAndNothingIsWritten)
{
    Picture("apple.bmp");
    UseScanner({ScannedPicture()});
    DLGIMAGES d;
    for (const char* typed : {".jpg", "elsewhere/.BMP", "A: .jpg", "*.BMP", "scan?.bmp"}) {
        SCOPED_TRACE(typed);
        GuiTest::ClearBoxes();
        GuiTest::QueueFileAnswer(P(typed));
        Click(&d, "PUSHBUTTON4");
        ASSERT_EQ(GuiTest::Boxes().size(), 1);
        EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Error saving scanned image");
        EXPECT_EQ(GuiTest::Boxes()[0].TEXT, "The scanned image needs a file name of its own, such as scan1.bmp.");
        EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files | QDir::Hidden), QStringList{"apple.bmp"});
        EXPECT_EQ(d.CFILE, "apple.bmp");
        EXPECT_EQ(Entries(&d), QStringList{"apple.bmp"});
    }
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("A: scan1.bmp"));
    Click(&d, "PUSHBUTTON4");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty());
    EXPECT_EQ(QDir(P("assets")).entryList(QDir::Files | QDir::Hidden), (QStringList{"apple.bmp", "scan1.bmp"}));
    EXPECT_EQ(d.CFILE, "scan1.bmp");
}

TEST_F(ScanIntoLibrary, ScannerErrorsShowTheirMessages)
{
    UseScanner({}, {1, 102, 7});
    DLGIMAGES d;
    Click(&d, "PUSHBUTTON4");
    QStringList texts;
    for (const auto& b : GuiTest::Boxes()) {
        texts << b.TEXT;
        EXPECT_EQ(b.ICON, BOXICONHAND);
    }
    EXPECT_EQ(texts, (QStringList{"Unable to open Datasource", "Error creating file", "!! Unknown Error !!"}));
}

TEST_F(ScanIntoLibrary, NoDeviceLeavesScanDisabled)
{
    UseScanner({ScannedPicture()}, {}, false);
    DLGIMAGES d;
    EXPECT_FALSE(d.SCANAVAILABLE());
    EXPECT_FALSE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
    d.SCAN();
    EXPECT_TRUE(QDir(P("assets")).entryList(QDir::Files).isEmpty());
}

TEST_F(ScanIntoLibrary, AScanFromSanesTestDeviceIsSavedIntoTheFolder)
{
    UseSane(true);
    Picture("apple.bmp");
    DLGIMAGES d;
    ASSERT_TRUE(d.SCANAVAILABLE());
    EXPECT_TRUE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
    GuiTest::QueueFileAnswer(P("scans/sane1.bmp"));
    Click(&d, "PUSHBUTTON4");
    EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << GuiTest::Boxes().value(0).TEXT.toStdString();
    // 40 x 20 mm at 25 dpi.
    const PICTURE saved = PICTURE::Load(Asset("sane1.bmp"));
    ASSERT_FALSE(saved.IsNull());
    EXPECT_NEAR(saved.Width(), 39, 1);
    EXPECT_NEAR(saved.Height(), 20, 1);
    EXPECT_EQ(Entries(&d), (QStringList{"apple.bmp", "sane1.bmp"}));
    EXPECT_EQ(d.SELECTEDNAME(), "sane1.bmp");
    EXPECT_TRUE(d.ISENABLED());
}

TEST_F(ScanIntoLibrary, WithoutASaneDeviceScanIsDisabled)
{
    DLGIMAGES d;
    WaitForScanAnswer(&d);
    EXPECT_FALSE(d.SCANAVAILABLE());
    EXPECT_FALSE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
}

// Listing SANE's devices can take seconds: the manager opens without
// waiting for the list, Scan enabled, and learns the answer later.
TEST_F(ScanIntoLibrary, TheManagerOpensBeforeTheDevicesAreListed)
{
    UseSane(true);
    ScanTesting::HoldDeviceListing(true);
    {
        DLGIMAGES d;
        EXPECT_FALSE(d.SCANKNOWN());
        EXPECT_TRUE(d.SCANAVAILABLE());
        EXPECT_TRUE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_FALSE(d.SCANKNOWN());
        ScanTesting::HoldDeviceListing(false);
        WaitForScanAnswer(&d);
        EXPECT_TRUE(d.SCANAVAILABLE());
        EXPECT_TRUE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
    }
    // Scan chosen before the answer: it waits for the list, then scans.
    ScanTesting::HoldDeviceListing(true);
    {
        DLGIMAGES d;
        EXPECT_FALSE(d.SCANKNOWN());
        QTimer::singleShot(50, [] { ScanTesting::HoldDeviceListing(false); });
        GuiTest::QueueFileAnswer(P("scans/early.bmp"));
        Click(&d, "PUSHBUTTON4");
        EXPECT_TRUE(d.SCANKNOWN());
        EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << GuiTest::Boxes().value(0).TEXT.toStdString();
        EXPECT_TRUE(HasAsset("early.bmp"));
    }
    // No device: the answer disables Scan.
    ScanTesting::HoldDeviceListing(true);
    UseSane(false);
    {
        DLGIMAGES none;
        EXPECT_TRUE(none.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
        ScanTesting::HoldDeviceListing(false);
        WaitForScanAnswer(&none);
        EXPECT_FALSE(none.SCANAVAILABLE());
        EXPECT_FALSE(none.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
    }
}

// Scan chosen while the device list has not come: the manager waits for it,
// disabled, with the scanner's box up; a list that does not come within the
// list wait is told as no scanner answering, Scan is disabled, and the
// manager takes input again. (A wait of 0 passes whatever the helper does.)
TEST_F(ScanIntoLibrary, ScanChosenWhileNoScannerAnswersTellsItWhenTheListWaitPasses)
{
    UseSane(true);
    TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = 0;
    ScanTesting::HoldDeviceListing(true);
    DLGIMAGES d;
    EXPECT_FALSE(d.SCANKNOWN());
    bool waited = false;
    int ticks = 0;
    QTimer during;
    during.setInterval(20);
    QObject::connect(&during, &QTimer::timeout, [&] {
        // The list is let go once the manager waits for it, disabled; long
        // after Scan without that, all the same, so that a wait that never
        // shows fails here rather than hangs.
        if (!d.ISENABLED())
            waited = true;
        if (waited || ++ticks > 1500)
            ScanTesting::HoldDeviceListing(false);
    });
    during.start();
    Click(&d, "PUSHBUTTON4");
    during.stop();
    EXPECT_TRUE(waited);
    EXPECT_EQ(BoxTexts(), QStringList{"Unable to load or open Source Manager\nNo scanner answered within 0 seconds."});
    EXPECT_TRUE(d.SCANKNOWN());
    EXPECT_FALSE(d.SCANAVAILABLE());
    EXPECT_FALSE(d.CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
    EXPECT_TRUE(d.ISENABLED());
    EXPECT_TRUE(QDir(P("assets")).entryList(QDir::Files).isEmpty());
}

// A device search that no scanner answered within the list wait disables
// Scan; the next graphics manager searches anew, whether the main window
// shows the one it kept ("&Cancel") or makes a new one (its close box, with
// another scanner keeping the device list meanwhile): opened while its
// device answers, Scan is offered, and it scans.
TEST_F(ScanIntoLibrary, TheNextManagerSearchesAnewAfterNoScannerAnsweredInTime)
{
    UseSane(true);
    TESTSEAMS::SET(ShellHooks()).CREATEIMAGES = OpenPictureLibrary;
    auto shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
    OSHELL = shell.get();
    std::function<void(DLGIMAGES*)> step;
    QList<DLGIMAGES*> shown;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        auto* d = dynamic_cast<DLGIMAGES*>(dlg);
        ASSERT_NE(d, nullptr);
        shown << d;
        step(d);
    });
    const struct {
        const char* how;
        bool keep;   // left by "&Cancel" (kept), else by its close box (freed)
    } cases[] = {{"cancelled", true}, {"closed", false}};
    int scans = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const auto leave = [&c](DLGIMAGES* d) {
            if (c.keep)
                Click(d, "PUSHBUTTON3");
            else
                EXPECT_TRUE(d->CLOSEWINDOW());
        };
        // Another window's scanner (the layout window's) keeps the device
        // list between the managers.
        std::optional<SCANNER> other(std::in_place, nullptr, nullptr, nullptr);
        ASSERT_TRUE(other->ISPRESENT());
        TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = 0;
        step = [&](DLGIMAGES* d) {
            WaitForScanAnswer(d);
            EXPECT_FALSE(d->SCANAVAILABLE());
            EXPECT_FALSE(d->CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
            leave(d);
        };
        shell->OPENIMAGES();
        TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = 600000;
        step = [&](DLGIMAGES* d) {
            EXPECT_FALSE(d->SCANKNOWN());
            EXPECT_TRUE(d->CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
            WaitForScanAnswer(d);
            EXPECT_TRUE(d->SCANAVAILABLE());
            EXPECT_TRUE(d->CONTROLBYNAME("PUSHBUTTON4")->ISENABLED());
            GuiTest::QueueFileAnswer(P(QStringLiteral("again%1.bmp").arg(++scans)));
            Click(d, "PUSHBUTTON4");
            EXPECT_TRUE(GuiTest::Boxes().isEmpty()) << GuiTest::Boxes().value(0).TEXT.toStdString();
            EXPECT_TRUE(HasAsset(QStringLiteral("again%1.bmp").arg(scans)));
            EXPECT_TRUE(d->CLOSEWINDOW());   // the next case begins with a new manager
        };
        shell->OPENIMAGES();
        // The device list goes with the last scanner: the next case lists anew.
        shell->OIMGR.RESET();
        other.reset();
    }
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], shown[1]);
    GuiTest::SetModalHandler({});
    shell.reset();
}
