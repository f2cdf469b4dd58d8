// The scanner object against SANE's test backend: availability, the device
// choice, pictures handed over one call each (one sheet, a colour picture in
// three passes, every sheet of a feeder), cancel by the progress box and by
// the owner, and the error numbers of failures.
#include "fixture.h"

#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "platform/scan/scan.h"
#include "platform/scan/protocol_p.h"
#include "platform/scan/testhook_p.h"
#include "support/scanhook.h"
#include "support/scripted.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A scan that fails, and the error number it must report.
struct FailureCase {
    const char* what;
    QStringList conf;
    QString source;
    QList<std::pair<QString, QString>> options;
    int error;
};

// SANE configured with only its test backend (fixture.h), anew for each test.
class ScanTest : public ::testing::Test {
protected:
    void SetUp() override { Configure({}); }

    void Configure(const QStringList& extra, int devices = 2) { ConfigureSane(extra, devices); }

    // An owner window for the scanner.
    OWNED<DIALOGWINDOW> MakeOwner()
    {
        OWNED<DIALOGWINDOW> w = MAKEOWNED<DIALOGWINDOW>(nullptr, QStringLiteral("DlgRename"), false);
        w->SHOW();
        return w;
    }

    QList<QImage> pictures;
    QList<int> errors;
    QList<bool> ownerEnabledAtPicture;

    void ExpectFailures(const std::vector<FailureCase>& cases);

    // A cancelled scan reports nothing, unless SANE's test backend
    // deadlocked in the cancel itself (see TransferFailures below, about once
    // in a few hundred cancels): then the helper is ended when it has not
    // stopped in time, and the scan says so.
    static bool NothingReportedUnlessTheBackendHung(const QList<int>& errors, const SCANNER& scanner)
    {
        return errors.isEmpty() ||
               (errors == QList<int>{SCANERRORTRANSFER} &&
                scanner.LASTSTATUS() == QLatin1String("the scanner did not stop when the scan was cancelled"));
    }
};

}  // namespace

TEST(ScanErrors, EachNumberHasItsTextAndOthersAreUnknown)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Unable to load or open Source Manager"},
        {1, "Unable to open Datasource"},
        {2, "Unable to enable Datasource"},
        {3, "Capability set outside state 4 (SOURCE_OPEN)"},
        {4, "!! Unknown Error !!"},
        {5, "Capability set failed"},
        {100, "Cannot allocate memory in SetCapOneValue"},
        {101, "Error Locking bitmap into memory"},
        {102, "Error creating file"},
        {-1, "!! Unknown Error !!"},
        {6, "!! Unknown Error !!"},
    };
    for (const auto& [number, text] : cases)
        EXPECT_EQ(ScanErrorText(number), QString::fromLatin1(text)) << number;
}

TEST(ScanErrors, TheErrorBoxTextGivesTheCauseOnASecondLine)
{
    const struct {
        int number;
        const char* cause;
        const char* text;
    } cases[] = {
        {SCANERRORTRANSFER, "", "Error Locking bitmap into memory"},
        {SCANERRORTRANSFER, "Document feeder jammed", "Error Locking bitmap into memory\nDocument feeder jammed."},
        {SCANERRORTRANSFER, "the scanner did not stop when the scan was cancelled",
         "Error Locking bitmap into memory\nThe scanner did not stop when the scan was cancelled."},
        {SCANERRORENABLESOURCE, "Device busy.", "Unable to enable Datasource\nDevice busy."},
        {4, "  ", "!! Unknown Error !!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScanErrorMessage(c.number, QString::fromLatin1(c.cause)), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(ScanTest, WithoutADeviceScanningIsNotAvailableAndAcquireReportsIt)
{
    Configure({}, 0);
    SCANNER scanner(nullptr, [&](const PACKEDDIB&) { pictures << QImage(); }, [&](int e) { errors << e; });
    EXPECT_FALSE(scanner.ISAVAILABLE());
    EXPECT_TRUE(scanner.SOURCE().isEmpty());
    EXPECT_FALSE(scanner.SELECTSOURCE());
    EXPECT_EQ(scanner.ACQUIRE(), 0);
    EXPECT_TRUE(pictures.isEmpty());
    EXPECT_EQ(errors, QList<int>{SCANERRORNOMANAGER});
    EXPECT_FALSE(scanner.LASTSTATUS().isEmpty());
}

TEST_F(ScanTest, OneSheetIsHandedOverOnceWhileTheOwnerIsDisabled)
{
    OWNED<DIALOGWINDOW> owner = MakeOwner();
    SCANNER scanner(
        owner.GET(),
        [&](const PACKEDDIB& p) {
            pictures << p.ToImage();
            ownerEnabledAtPicture << owner->ISENABLED();
        },
        [&](int e) { errors << e; });
    ASSERT_TRUE(scanner.ISAVAILABLE());
    ASSERT_EQ(scanner.SOURCES().size(), 2);
    EXPECT_EQ(scanner.SOURCE(), "test:0");
    EXPECT_EQ(scanner.ACQUIRE(), 1);
    EXPECT_TRUE(errors.isEmpty()) << scanner.LASTSTATUS().toStdString();
    ASSERT_EQ(pictures.size(), 1);
    // 40 x 20 mm at 25 dpi, solid black in grey.
    EXPECT_NEAR(pictures[0].width(), 39, 1);
    EXPECT_NEAR(pictures[0].height(), 20, 1);
    EXPECT_EQ(pictures[0].pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_TRUE(pictures[0].allGray());
    EXPECT_EQ(ownerEnabledAtPicture, QList<bool>{false});
    EXPECT_TRUE(owner->ISENABLED());
    EXPECT_FALSE(scanner.ISACQUIRING());
}

TEST_F(ScanTest, OptionsChooseColourInOneOrThreePasses)
{
    for (const bool threePass : {false, true}) {
        pictures.clear();
        SCANNER scanner(nullptr, [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
        scanner.SETOPTION(QStringLiteral("mode"), QStringLiteral("Color"));
        scanner.SETOPTION(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
        if (threePass)
            scanner.SETOPTION(QStringLiteral("three-pass"), QStringLiteral("yes"));
        EXPECT_EQ(scanner.ACQUIRE(), 1) << threePass;
        ASSERT_EQ(pictures.size(), 1) << threePass;
        EXPECT_FALSE(pictures[0].allGray()) << threePass;
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ScanTest, AFeederDeliversEverySheetOneCallEachUntilItIsEmpty)
{
    SCANNER scanner(nullptr, [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
    scanner.SETOPTION(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
    EXPECT_EQ(scanner.ACQUIRE(), 10);
    EXPECT_EQ(pictures.size(), 10);
    EXPECT_TRUE(errors.isEmpty()) << scanner.LASTSTATUS().toStdString();
}

TEST_F(ScanTest, CancelEndsTheScanWithoutAnErrorKeepingWhatWasDelivered)
{
    // Cancelled by the owner from its picture handler, after two sheets;
    // each sheet comes slowly enough that the feeder is far from empty then.
    Configure({QStringLiteral("read-limit true"), QStringLiteral("read-limit-size 128"),
               QStringLiteral("read-delay true"), QStringLiteral("read-delay-duration 100000")});
    SCANNER* self = nullptr;
    SCANNER scanner(
        nullptr,
        [&](const PACKEDDIB& p) {
            pictures << p.ToImage();
            if (pictures.size() == 2)
                self->CANCEL();
        },
        [&](int e) { errors << e; });
    self = &scanner;
    scanner.SETOPTION(QStringLiteral("source"), QStringLiteral("Automatic Document Feeder"));
    const int delivered = scanner.ACQUIRE();
    EXPECT_EQ(delivered, pictures.size());
    EXPECT_GE(delivered, 2);
    EXPECT_LT(delivered, 10);
    EXPECT_TRUE(NothingReportedUnlessTheBackendHung(errors, scanner)) << errors.value(0);
}

TEST_F(ScanTest, TheProgressBoxCancelButtonStopsASlowScan)
{
    // Each buffer of the scan waits 200 ms: the scan takes many seconds
    // unless the Cancel button of the progress box ends it.
    Configure({QStringLiteral("read-limit true"), QStringLiteral("read-limit-size 64"),
               QStringLiteral("read-delay true"), QStringLiteral("read-delay-duration 200000")});
    OWNED<DIALOGWINDOW> owner = MakeOwner();
    SCANNER scanner(owner.GET(), [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
    QString caption, progressText;
    bool clicked = false;
    QTimer click;
    click.setInterval(50);
    QObject::connect(&click, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->windowTitle() != QLatin1String("Scanning"))
                continue;
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("&Cancel") && !clicked) {
                    caption = w->windowTitle();
                    clicked = true;
                    b->click();
                }
        }
    });
    click.start();
    EXPECT_EQ(scanner.ACQUIRE(), 0);
    click.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(pictures.isEmpty());
    EXPECT_TRUE(NothingReportedUnlessTheBackendHung(errors, scanner)) << errors.value(0);
    EXPECT_TRUE(owner->ISENABLED());
    // No progress box is left behind.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == QLatin1String("Scanning"));
}

// Runs each case through one acquisition and checks the one error it reports.
void ScanTest::ExpectFailures(const std::vector<FailureCase>& cases)
{
    for (const FailureCase& c : cases) {
        Configure(c.conf);
        errors.clear();
        pictures.clear();
        SCANNER scanner(nullptr, [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
        if (!c.source.isEmpty())
            scanner.SETSOURCE(c.source);
        for (const auto& [name, value] : c.options)
            scanner.SETOPTION(name, value);
        EXPECT_EQ(scanner.ACQUIRE(), 0) << c.what;
        EXPECT_EQ(errors, QList<int>{c.error}) << c.what;
        EXPECT_TRUE(pictures.isEmpty()) << c.what;
        EXPECT_FALSE(scanner.LASTSTATUS().isEmpty()) << c.what;
    }
}

TEST_F(ScanTest, FailuresReportTheirErrorNumbers)
{
    ExpectFailures({
        {"a device that cannot be opened", {}, QStringLiteral("test:7"), {}, SCANERROROPENSOURCE},
        {"an option the device lacks", {}, {}, {{QStringLiteral("no-such-option"), QStringLiteral("1")}},
         SCANERRORCAPSET},
        {"a value the option refuses", {}, {}, {{QStringLiteral("mode"), QStringLiteral("Infrared")}},
         SCANERRORCAPSET},
        {"an option not active in this mode", {}, {}, {{QStringLiteral("three-pass-order"), QStringLiteral("RGB")}},
         SCANERRORCAPSTATE},
    });
}

// A transfer that fails at its first read. SANE's test backend answers that
// read before its reader thread is under way, and the cancel that must follow
// a failed read cancels that thread asynchronously: landing inside the
// thread's malloc, it leaves the thread deadlocked at its exit, and the
// backend's cancel waits for it for ever (a fault of the backend, seen about
// once in a hundred runs). The acquisition reports the failure all the same,
// and ends the helper the backend holds. The cases run in a child process of
// this test program; a child that has not ended in time is ended and fails
// the test.
TEST_F(ScanTest, TransferFailuresReportTheirErrorNumbers)
{
    const std::vector<FailureCase> cases = {
        {"a paper jam during the transfer", {QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"")},
         QStringLiteral("test:0"), {}, SCANERRORTRANSFER},
        {"no memory during the transfer", {QStringLiteral("read-status-code \"SANE_STATUS_NO_MEM\"")},
         QStringLiteral("test:1"), {}, SCANERRORNOMEMORY},
    };
    if (qEnvironmentVariableIsSet("CVD_SCAN_TRANSFER_CHILD")) {
        ExpectFailures(cases);
        return;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString filter = QStringLiteral("--gtest_filter=ScanTest.TransferFailuresReportTheirErrorNumbers");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CVD_SCAN_TRANSFER_CHILD"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(self, {filter});
    ASSERT_TRUE(child.waitForStarted(30000)) << child.errorString().toStdString();
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
        child.kill();
        child.waitForFinished(10000);
    }
    EXPECT_TRUE(finished) << "an acquisition did not end\n" << child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

// The scanning helper is looked for beside the program (or where the seam
// points): one that is not there makes scanning unavailable, and a scan
// says so, naming the file.
TEST_F(ScanTest, WithoutItsHelperScanningIsNotAvailableAndAcquireNamesTheHelper)
{
    const struct {
        const char* what;
        QString seam;
        QString file;
    } cases[] = {
        {"the default: beside the program (none beside the test program)", QString(),
         QCoreApplication::applicationDirPath() + QStringLiteral("/cvd_scanhelper")},
        {"a file that does not exist", QStringLiteral("/nonexistent/cvd_scanhelper"),
         QStringLiteral("/nonexistent/cvd_scanhelper")},
    };
    for (const auto& c : cases) {
        TESTSEAMS::SET(cvd::scan::ScanHelperPath()) = c.seam;
        errors.clear();
        SCANNER scanner(nullptr, [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
        EXPECT_FALSE(scanner.ISPRESENT()) << c.what;
        EXPECT_FALSE(scanner.ISAVAILABLE()) << c.what;
        EXPECT_EQ(scanner.ACQUIRE(), 0) << c.what;
        EXPECT_EQ(errors, QList<int>{SCANERRORNOMANAGER}) << c.what;
        EXPECT_TRUE(scanner.LASTSTATUS().contains(c.file)) << c.what << ": " << scanner.LASTSTATUS().toStdString();
    }
    EXPECT_TRUE(pictures.isEmpty());
}

// The program's own helper (the one built beside the program) lists and
// scans as the tests' gated one does.
TEST_F(ScanTest, TheProgramsOwnHelperListsAndScans)
{
    UseProgramsHelper();
    SCANNER scanner(nullptr, [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
    EXPECT_TRUE(scanner.ISPRESENT());
    EXPECT_EQ(scanner.SOURCES().size(), 2);
    scanner.SETOPTION(QStringLiteral("mode"), QStringLiteral("Color"));
    scanner.SETOPTION(QStringLiteral("test-picture"), QStringLiteral("Color pattern"));
    EXPECT_EQ(scanner.ACQUIRE(), 1);
    EXPECT_TRUE(errors.isEmpty()) << scanner.LASTSTATUS().toStdString();
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_FALSE(pictures[0].allGray());
    // 25 dpi, as the device was set.
    EXPECT_NEAR(pictures[0].dotsPerMeterX(), 984, 1);
    EXPECT_EQ(cvd::scan::scanHelpersRunning(), 0);
}

// The helper's answers are not trusted: an answer that does not keep to
// the messages, a picture that cannot be taken, or a helper that ends before
// its scan is done ends the scan with the error it comes to, and nothing is
// handed over. The helper here answers without reading the request and
// ends: each answer is read as it comes, and again with the helper ended
// before the request is sent (the send fails), when what it said is still
// read and tells what went wrong, not its end.
TEST_F(ScanTest, AHelperAnswerThatCannotBeTakenEndsTheScanWithItsError)
{
    using namespace cvd::scan::wire;
    const std::string sheet = Message(Kind::Sheet).i32(1).encoded();
    const std::string grey = Message(Kind::Frame).u8(0).i32(8).i32(4).i32(4).i32(2).u8(1).encoded();
    const std::string row = Message(Kind::Data).bytes("abcd", 4).encoded();
    const std::string ends = Message(Kind::Transferred).encoded() + Message(Kind::Closed).encoded();
    const struct {
        const char* what;
        std::string answer;
        int error;
        const char* status;
    } cases[] = {
        {"a kind of message that does not exist", sheet + std::string("\x63\0\0\0\0", 5) + ends, SCANERRORTRANSFER,
         "the scanning helper sent a damaged answer"},
        {"frame data claiming 4 GiB", sheet + grey + std::string("\x22\xff\xff\xff\xff", 5), SCANERRORTRANSFER,
         "the scanning helper sent a damaged answer"},
        {"frame data before any frame", sheet + row + ends, SCANERRORTRANSFER, "the scanning helper sent a damaged answer"},
        {"a failure of no known kind", Message(Kind::Failed).u8(200).text("x").encoded() + ends, SCANERRORTRANSFER,
         "the scanning helper sent a damaged answer"},
        {"a picture past the sizes a picture may have",
         sheet + Message(Kind::Frame).u8(0).i32(8).i32(1 << 20).i32(1 << 20).i32(1 << 20).u8(1).encoded() + ends,
         SCANERRORNOMEMORY, "the device sends frames that cannot be taken (1048576 x 1048576, 8 bits)"},
        {"a frame with fewer bytes than its lines",
         sheet + grey + row + Message(Kind::FrameEnd).encoded() + Message(Kind::PictureEnd).i32(0).encoded() + ends,
         SCANERRORTRANSFER, "the device sent an incomplete picture"},
        {"a helper that ends during the scan", sheet + grey + row, SCANERRORTRANSFER,
         "the scanning helper ended during the scan (exit status 0)"},
        {"the device's own failure, told whole",
         Message(Kind::Failed).u8(std::uint8_t(Failure::Open)).text("test:0: Invalid argument").encoded() + ends,
         SCANERROROPENSOURCE, "test:0: Invalid argument"},
    };
    for (const bool endedFirst : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(endedFirst ? "the helper ended before the request was sent" : "the request sent as it comes");
            Configure({});
            TESTSEAMS::SET(cvd::scan::ScanRequestGate()) =
                endedFirst ? &SendOnlyToAnEndedHelper : cvd::scan::RequestGateFn(+[](pid_t) {});
            QByteArray hex = QByteArray(c.answer.data(), qsizetype(c.answer.size())).toHex();
            ::setenv("CVD_SCAN_TEST_ANSWER", hex.constData(), 1);
            errors.clear();
            pictures.clear();
            SCANNER scanner(nullptr, [&](const PACKEDDIB& p) { pictures << p.ToImage(); }, [&](int e) { errors << e; });
            EXPECT_EQ(scanner.ACQUIRE(), 0) << c.what;
            ::unsetenv("CVD_SCAN_TEST_ANSWER");
            EXPECT_EQ(errors, QList<int>{c.error}) << c.what;
            EXPECT_EQ(scanner.LASTSTATUS(), QString::fromLatin1(c.status)) << c.what;
            EXPECT_TRUE(pictures.isEmpty()) << c.what;
            EXPECT_EQ(cvd::scan::scanHelpersRunning(), 0) << c.what;
        }
    }
}

TEST_F(ScanTest, TheDeviceChoiceListsTheDevicesAndKeepsThePick)
{
    ScriptedGui scripted;
    SCANNER scanner(nullptr, {}, {});
    QStringList listed;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        EXPECT_EQ(dlg->CAPTION(), "Select Source");
        auto* list = dlg->CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX1"));
        ASSERT_NE(list, nullptr);
        for (int i = 1; i <= list->ITEMCOUNT(); ++i)
            listed << list->GETITEM(i);
        EXPECT_EQ(list->CURRENTITEMNO(), 1);   // the device in use
        list->CURRENTITEMNO(2);
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
    });
    EXPECT_TRUE(scanner.SELECTSOURCE());
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.value(0).endsWith("(test:0)")) << listed.value(0).toStdString();
    EXPECT_EQ(scanner.SOURCE(), "test:1");

    // Cancel keeps the device chosen before.
    GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
        dlg->CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX1"))->CURRENTITEMNO(1);
        dlg->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON2"))->CLICK();
    });
    EXPECT_FALSE(scanner.SELECTSOURCE());
    EXPECT_EQ(scanner.SOURCE(), "test:1");
}

// Listing the devices can wait on network time-outs: a window asks whether
// SANE is there, and gets the list later from a worker thread.
TEST_F(ScanTest, TheDeviceListIsAskedForOnAWorkerAndAnsweredOnTheGuiThread)
{
    ScanTesting::HoldDeviceListing(true);
    QList<bool> answers;
    {
        SCANNER scanner(nullptr, {}, {});
        EXPECT_TRUE(scanner.ISPRESENT());
        EXPECT_FALSE(scanner.ISLISTED());
        scanner.WHENLISTED([&](bool available) { answers << available; });
        // While the list is held nothing is answered, however long the events run.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(answers.isEmpty());
        EXPECT_FALSE(scanner.ISLISTED());
        ScanTesting::HoldDeviceListing(false);
        for (int i = 0; i < 3000 && answers.isEmpty(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_EQ(answers, QList<bool>{true});
        EXPECT_EQ(scanner.SOURCES().size(), 2);
        // A second scanner of the same session has the list at once.
        SCANNER second(nullptr, {}, {});
        EXPECT_TRUE(second.ISLISTED());
        second.WHENLISTED([&](bool available) { answers << available; });
        EXPECT_EQ(answers, (QList<bool>{true, true}));
    }
    // A scanner gone before the answer: it is dropped.
    ScanTesting::HoldDeviceListing(true);
    {
        SCANNER gone(nullptr, {}, {});
        gone.WHENLISTED([&](bool available) { answers << available; });
    }
    ScanTesting::HoldDeviceListing(false);
    {
        // The dropped answer's listing still runs on the worker: wait for it
        // before the configuration below is rewritten (the test backend reads
        // it as the listing loads it, and cannot offer no device). When that
        // listing ended the session before the probe joined, the probe's own
        // question lists anew; either way the worker has listed once answered.
        SCANNER probe(nullptr, {}, {});
        bool probed = false;
        probe.WHENLISTED([&](bool) { probed = true; });
        for (int i = 0; i < 3000 && !probed; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_TRUE(probed);
    }
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(answers.size(), 2);
    // The next session reads its configuration afresh.
    Configure({}, 0);
    SCANNER none(nullptr, {}, {});
    EXPECT_FALSE(none.ISAVAILABLE());
    EXPECT_TRUE(none.ISLISTED());
}

// A list that no scanner answered within the list wait is asked for anew by
// the next WHENLISTED (a graphics manager shown again), as by the next
// ACQUIRE. (A wait of 0 passes whatever the helper does.)
TEST_F(ScanTest, AListNoScannerAnsweredInTimeIsAskedForAnewByTheNextQuestion)
{
    SCANNER scanner(nullptr, {}, {});
    QList<bool> answers;
    const auto ask = [&] {
        const qsizetype before = answers.size();
        scanner.WHENLISTED([&](bool available) { answers << available; });
        for (int i = 0; i < 3000 && answers.size() == before; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    };
    TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = 0;
    ask();
    EXPECT_EQ(answers, QList<bool>{false});
    EXPECT_TRUE(scanner.ISLISTED());
    EXPECT_TRUE(scanner.ISUNANSWERED());
    TESTSEAMS::SET(cvd::scan::ScanListWaitMs()) = 600000;
    ask();
    EXPECT_EQ(answers, (QList<bool>{false, true}));
    EXPECT_FALSE(scanner.ISUNANSWERED());
    EXPECT_EQ(scanner.SOURCES().size(), 2);
}
