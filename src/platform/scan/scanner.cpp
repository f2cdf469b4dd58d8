// The scanner object: the device list and choice, the device options, and
// the modal acquisition (a worker thread talks to the scanning helper, the
// process in which SANE runs; the GUI thread shows the progress box, hands
// over each finished picture and reports the failure).

#include "platform/scan/scan.h"

#include "platform/gui/gui.h"
#include "platform/gui/windowhold.h"
#include "platform/scan/frames_p.h"
#include "platform/scan/helperprocess_p.h"
#include "platform/scan/protocol_p.h"
#include "platform/scan/testhook_p.h"

#include "platform/disk/disk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

using namespace cvd::scan;

QString ScanErrorText(int number)
{
    switch (number) {
    case SCANERRORNOMANAGER: return QStringLiteral("Unable to load or open Source Manager");
    case SCANERROROPENSOURCE: return QStringLiteral("Unable to open Datasource");
    case SCANERRORENABLESOURCE: return QStringLiteral("Unable to enable Datasource");
    case SCANERRORCAPSTATE: return QStringLiteral("Capability set outside state 4 (SOURCE_OPEN)");
    case SCANERRORCAPSET: return QStringLiteral("Capability set failed");
    case SCANERRORNOMEMORY: return QStringLiteral("Cannot allocate memory in SetCapOneValue");
    case SCANERRORTRANSFER: return QStringLiteral("Error Locking bitmap into memory");
    case SCANERRORFILE: return QStringLiteral("Error creating file");
    default: return QStringLiteral("!! Unknown Error !!");
    }
}

QString ScanErrorMessage(int number, const QString& cause)
{
    const QString why = cause.simplified();
    if (why.isEmpty())
        return ScanErrorText(number);
    QString line = why.left(1).toUpper() + why.mid(1);
    if (!line.endsWith(QLatin1Char('.')))
        line += QLatin1Char('.');
    return ScanErrorText(number) + QLatin1Char('\n') + line;
}

QString SCANDEVICE::LABEL() const
{
    const QString who = QStringLiteral("%1 %2").arg(VENDOR, MODEL).simplified();
    return who.isEmpty() ? NAME : QStringLiteral("%1 (%2)").arg(who, NAME);
}

namespace {

using namespace cvd::scan::wire;

// ---------------------------------------------------------------------------
// SANE for the scanner objects: it runs in helper processes of the
// program's own (cvd_scanhelper, platform/scan/protocol_p.h), never in the
// program, so a backend that hangs or leaves its process unable to allocate
// (SANE's test backend cancels its reader thread asynchronously, and a
// cancel that lands inside malloc keeps the allocator's lock for ever) holds
// only a helper, which the program ends. Each listing and each scan has a
// helper of its own; a helper ends with the program.
//
// The device list is asked for once a session (while scanner objects are
// alive) and shared by every scanner object; the next session lists anew
// (SANE reads its configuration afresh). Listing can wait seconds on
// network time-outs, so it runs on a worker thread: one thread, made with
// the first job and never ended, that runs the jobs in turn. A listing is
// bounded: its helper is ended when no list has come within the list wait
// (ScanListWaitMs), or when the one waiting for it stops waiting (Cancel).

// How long a listing helper may take to end once its list is in.
constexpr int kListEndMs = 3000;
// How long a killed helper is waited for before the scan ends without it.
constexpr int kKilledEndMs = 2000;

struct Session {
    std::mutex mutex;
    std::condition_variable changed;
    int users = 0;
    enum class List { NotAsked, Asking, Known } list = List::NotAsked;
    QList<SCANDEVICE> devices;
    QString failure;              // why the list could not be had ("" when it could)
    // The list is known to have none because no scanner answered in time:
    // the next question asks anew.
    bool askAgain = false;
    // The running listing is to be given up (its waiter cancelled): the
    // helper is ended and nothing is known.
    std::atomic<bool> stopAsked{false};
    std::deque<std::function<void()>> jobs;
    bool workerMade = false;

    // Runs a job on the worker thread, after the ones before it; never waits.
    void background(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
        changed.notify_all();
        if (workerMade)
            return;
        workerMade = true;
        std::thread([this] { work(); }).detach();
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !jobs.empty(); });
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    // The last user has gone (lock held): the next session lists anew.
    void endLocked()
    {
        list = List::NotAsked;
        devices.clear();
        failure.clear();
        askAgain = false;
        changed.notify_all();
    }
};

Session& saneSession()
{
    static Session* const s = new Session;   // never destroyed: the worker uses it as the program ends
    return *s;
}

std::atomic<int> g_helpersRunning{0};
std::atomic<int> g_listingHelpersRunning{0};

// The helper's file: the seam's, else cvd_scanhelper beside the program.
QByteArray helperPath()
{
    QString path = *cvd::scan::ScanHelperPath();
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/cvd_scanhelper");
    return QFile::encodeName(path);
}

// Empty when the helper is there to be started, else why not.
QString helperMissing(const QByteArray& path)
{
    if (path.isEmpty())
        return QStringLiteral("the scanning helper cannot be found (no program folder)");
    if (const DiskAnswer startable = disk::Access(QFile::decodeName(path), X_OK); !startable.isYes())
        return QStringLiteral("the scanning helper %1 cannot be started: %2")
            .arg(QString::fromLocal8Bit(path), disk::CauseOf(startable.error));
    return QString();
}

void joinSession()
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.users;
}

void leaveSession()
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (--s.users == 0)
        s.endLocked();
}

// How a listing ended.
enum class ListEnd {
    Answered,   // the helper's answer, a list or why there is none
    Late,       // no list within the wait: no scanner answered
    Stopped,    // given up by its waiter
};

// The device list from a listing helper, waited for up to `waitMs` from the
// helper's start and while `stop` says nothing; the helper is ended when it
// has not answered by then. Without a list (an empty one, or one that could
// not be had), the cause.
ListEnd listFromHelper(const QByteArray& path, int waitMs, const std::atomic<bool>& stop,
                       QList<SCANDEVICE>* found, QString* why)
{
    if (stop) {
        *why = QStringLiteral("the search for scanners was cancelled");
        return ListEnd::Stopped;
    }
    HelperProcess helper;
    if (!StartHelper(path, "list", &helper, why))
        return ListEnd::Answered;
    ++g_listingHelpersRunning;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
    Reader reader;
    bool started = false, up = false, listed = false, damaged = false, late = false, stopped = false;
    char buffer[16 * 1024];
    while (!listed && !damaged) {
        if (stop) {
            stopped = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        // Read in short turns, so that a stop is seen at once.
        const long n = ReadSome(helper.channel, buffer, sizeof buffer, int(std::min<qint64>(left.count(), 50)));
        if (n == -1)
            continue;
        if (n <= 0)
            break;
        reader.feed(buffer, std::size_t(n));
        Kind kind;
        std::string body;
        for (;;) {
            const Reader::Next next = reader.next(&kind, &body);
            if (next == Reader::Next::More)
                break;
            if (next == Reader::Next::Damaged) {
                damaged = true;
                break;
            }
            Body b(body.data(), body.size());
            std::uint8_t flag = 0;
            std::string name, vendor, model, type;
            if (kind == Kind::Started && !started && b.u8(&flag) && b.done()) {
                started = true;
                up = flag == 1;
            } else if (kind == Kind::Device && started && up && found->size() < 10000 && b.text(&name)
                       && b.text(&vendor) && b.text(&model) && b.text(&type) && b.done() && !name.empty()) {
                found->append({QString::fromLocal8Bit(name), QString::fromLocal8Bit(vendor),
                               QString::fromLocal8Bit(model), QString::fromLocal8Bit(type)});
            } else if (kind == Kind::Listed && started && b.done()) {
                listed = true;
                break;
            } else {
                damaged = true;
                break;
            }
        }
    }
    disk::Drop(helper.channel);
    const HelperEnd end = EndHelper(helper.pid, listed ? kListEndMs : 0, kKilledEndMs);
    if (end.reaped)
        --g_listingHelpersRunning;
    else
        std::thread([pid = helper.pid] {
            ReapHelper(pid);
            --g_listingHelpersRunning;
        }).detach();
    if (stopped || late) {
        found->clear();
        *why = stopped ? QStringLiteral("the search for scanners was cancelled")
                       : QStringLiteral("no scanner answered within %1 seconds").arg(QString::number(waitMs / 1000.0));
        return stopped ? ListEnd::Stopped : ListEnd::Late;
    }
    if (damaged || !listed) {
        found->clear();
        *why = damaged ? QStringLiteral("the scanning helper sent a damaged device list")
                       : QStringLiteral("the scanning helper ended without the device list (%1)")
                             .arg(end.reaped ? DescribeEnd(end.status) : QStringLiteral("it did not end"));
        return ListEnd::Answered;
    }
    if (!up)
        *why = QStringLiteral("SANE cannot start");
    return ListEnd::Answered;
}

// Asks for the device list on the worker once a session (the caller has
// joined it), and again after a listing no scanner answered in time or one
// given up. The worker holds the session until the list is in.
void askForDevices(const QByteArray& path)
{
    Session& s = saneSession();
    const int waitMs = *cvd::scan::ScanListWaitMs();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.list == Session::List::Asking || (s.list == Session::List::Known && !s.askAgain))
            return;
        s.list = Session::List::Asking;
        s.askAgain = false;
        s.devices.clear();
        s.failure.clear();
        ++s.users;
    }
    s.background([&s, path, waitMs] {
        cvd::scan::ScanListingGate()();   // a test's gate; straight on by default
        QList<SCANDEVICE> found;
        QString why;
        const ListEnd end = listFromHelper(path, waitMs, s.stopAsked, &found, &why);
        std::lock_guard<std::mutex> lock(s.mutex);
        s.stopAsked = false;
        if (end == ListEnd::Stopped) {
            // Given up: nothing is known, and the next question asks anew.
            s.list = Session::List::NotAsked;
        } else {
            s.devices = found;
            s.failure = why;
            s.askAgain = end == ListEnd::Late;
            s.list = Session::List::Known;
        }
        s.changed.notify_all();
        if (--s.users == 0)
            s.endLocked();
    });
}

// Gives up the listing under way (its helper ended on the worker); never
// waits.
void stopListing()
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.list == Session::List::Asking)
        s.stopAsked = true;
}

// The device list when it is in (true), without waiting; `askAgain` is true
// when the list has none because no scanner answered in time.
bool devicesKnown(QList<SCANDEVICE>* devices, QString* failure, bool* askAgain)
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.list != Session::List::Known)
        return false;
    *devices = s.devices;
    *failure = s.failure;
    *askAgain = s.askAgain;
    return true;
}

int errorOf(Failure f)
{
    switch (f) {
    case Failure::NoSane: return SCANERRORNOMANAGER;
    case Failure::Open: return SCANERROROPENSOURCE;
    case Failure::Enable: return SCANERRORENABLESOURCE;
    case Failure::CapState: return SCANERRORCAPSTATE;
    case Failure::CapSet: return SCANERRORCAPSET;
    case Failure::NoMemory: return SCANERRORNOMEMORY;
    case Failure::Transfer: return SCANERRORTRANSFER;
    }
    return SCANERRORTRANSFER;
}

int faultError(FrameFault fault)
{
    return fault == FrameFault::TooLarge ? SCANERRORNOMEMORY : SCANERRORTRANSFER;
}

using Clock = std::chrono::steady_clock;

// ---------------------------------------------------------------------------
// What the scan's thread and the GUI thread share during one acquisition.
// Each thread holds it by a shared pointer: a scan's thread outlives an
// acquisition that ended at once (its owner closed, the program quitting)
// until its helper has ended.

struct Shared {
    std::mutex mutex;
    std::deque<QImage> pictures;     // finished, not yet handed over
    int page = 0;                    // the picture being scanned (1-based)
    int percent = 0;
    int error = -1;                  // -1: none
    QString status;
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> cancelAt{0};        // when it was cancelled (steady clock, ns)
    std::atomic<bool> transferred{false};   // no more pictures come; the device is let go
    std::atomic<bool> notStopped{false};    // the helper was ended: its device did not stop after a cancel
    std::atomic<bool> finished{false};      // the helper has ended (or was given up after its end)

    // The helper's channel once its request is sent (-1 before and after):
    // the cancel is sent under this lock.
    std::mutex channelMutex;
    int channel = -1;

    // A failure once the user cancelled is the cancel's doing: not reported.
    void fail(int number, const QString& why)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (error < 0 && !cancelled) {
            error = number;
            status = why;
        }
    }

    // Asks the helper to stop the device; never waits.
    void sendCancel()
    {
        std::lock_guard<std::mutex> lock(channelMutex);
        if (channel >= 0)
            SendNow(channel, Message(Kind::Cancel).encoded());
    }

    void cancel()
    {
        if (cancelled.exchange(true))
            return;
        cancelAt = Clock::now().time_since_epoch().count();
        sendCancel();
    }
};

// The scan's side of the helper's answers: pictures put together from the
// frames, nothing the helper says trusted.
class Answers {
public:
    explicit Answers(Shared* s) : s_(s) {}

    // Takes one message; false when the stream cannot be read on (damaged).
    bool take(Kind kind, const std::string& body)
    {
        Body b(body.data(), body.size());
        switch (kind) {
        case Kind::Sheet: {
            std::int32_t page = 0;
            if (!b.i32(&page) || !b.done() || page < 1 || inFrame_)
                return false;
            builder_ = PictureBuilder();
            frames_ = 0;
            std::lock_guard<std::mutex> lock(s_->mutex);
            s_->page = page;
            s_->percent = 0;
            return true;
        }
        case Kind::Frame: {
            std::uint8_t code = 0, last = 0;
            FrameFormat f;
            if (!b.u8(&code) || !b.i32(&f.depth) || !b.i32(&f.bytesPerLine) || !b.i32(&f.pixelsPerLine)
                || !b.i32(&f.lines) || !b.u8(&last) || !b.done() || code > 4 || inFrame_)
                return false;
            if (dropping_)
                return true;
            f.kind = FrameKind(code);
            if (++frames_ > 3)
                return drop(SCANERRORTRANSFER, QStringLiteral("the device sends more than three frames"));
            if (const FrameFault fault = builder_.begin(f); fault != FrameFault::None)
                return drop(faultError(fault), QStringLiteral("the device sends frames that cannot be taken (%1 x %2, %3 bits)")
                                                   .arg(f.pixelsPerLine).arg(f.lines).arg(f.depth));
            inFrame_ = true;
            return true;
        }
        case Kind::Data: {
            if (dropping_)
                return true;
            if (!inFrame_)
                return false;
            if (const FrameFault fault = builder_.add(body.data(), int(body.size())); fault != FrameFault::None)
                return drop(faultError(fault), QStringLiteral("the picture is too large"));
            std::lock_guard<std::mutex> lock(s_->mutex);
            s_->percent = ProgressPercent(builder_.received(), builder_.expected());
            return true;
        }
        case Kind::FrameEnd:
            if (!b.done())
                return false;
            if (dropping_)
                return true;
            if (!inFrame_)
                return false;
            inFrame_ = false;
            if (const FrameFault fault = builder_.end(); fault != FrameFault::None)
                return drop(faultError(fault), QStringLiteral("the device sent an incomplete picture"));
            return true;
        case Kind::PictureEnd: {
            std::int32_t dotsPerMetre = 0;
            if (!b.i32(&dotsPerMetre) || !b.done())
                return false;
            if (dropping_)
                return true;
            if (inFrame_)
                return false;
            QImage picture = builder_.picture();
            builder_ = PictureBuilder();
            frames_ = 0;
            if (picture.isNull())
                return drop(SCANERRORTRANSFER, QStringLiteral("the device sent an incomplete colour picture"));
            if (dotsPerMetre > 0 && dotsPerMetre < 40'000'000) {
                picture.setDotsPerMeterX(dotsPerMetre);
                picture.setDotsPerMeterY(dotsPerMetre);
            }
            std::lock_guard<std::mutex> lock(s_->mutex);
            s_->pictures.push_back(std::move(picture));
            return true;
        }
        case Kind::Failed: {
            std::uint8_t what = 0;
            std::string cause;
            if (!b.u8(&what) || !b.text(&cause) || !b.done() || what > kLastFailure)
                return false;
            s_->fail(errorOf(Failure(what)), QString::fromLocal8Bit(cause));
            return true;
        }
        case Kind::Transferred:
            if (!b.done())
                return false;
            if (!s_->transferred) {
                s_->transferred = true;
                transferredAt_ = Clock::now();
            }
            return true;
        case Kind::Closed:
            if (!b.done())
                return false;
            closed_ = true;
            closedAt_ = Clock::now();
            return true;
        default:
            return false;
        }
    }

    // A picture that cannot be taken: the failure, and the scan stopped
    // (the rest of its frames dropped).
    bool drop(int number, const QString& why)
    {
        s_->fail(number, why);
        dropping_ = true;
        droppedAt_ = Clock::now();
        s_->sendCancel();
        return true;
    }

    // The helper has had its time: after a cancel (or a dropped picture)
    // its device did not stop, or once its pictures were in it did not let
    // go or end.
    bool overdue(Clock::duration wait, bool* notStopped) const
    {
        const auto now = Clock::now();
        *notStopped = false;
        if (closed_)
            return now - closedAt_ >= wait;
        if (s_->transferred)
            return now - transferredAt_ >= wait;
        if (dropping_ && now - droppedAt_ >= wait)
            return true;
        if (const qint64 at = s_->cancelAt; at != 0 && now.time_since_epoch().count() - at >= qint64(std::chrono::nanoseconds(wait).count())) {
            *notStopped = true;
            return true;
        }
        return false;
    }

private:
    Shared* s_;
    PictureBuilder builder_;
    int frames_ = 0;
    bool inFrame_ = false;
    bool dropping_ = false;
    bool closed_ = false;
    Clock::time_point transferredAt_, closedAt_, droppedAt_;
};

// The scan's thread: starts the helper, sends it the device and the options,
// takes its answers and ends it when it has had its time (ScanStopWaitMs
// after a cancel, or after its pictures are in); the helper is always
// waited for, so no helper outlives its scan's thread.
void scanWorker(std::shared_ptr<Shared> s, QByteArray path, QByteArray device,
                std::vector<std::pair<QString, QString>> options, int stopWaitMs)
{
    const auto finish = [&s] {
        --g_helpersRunning;
        s->finished = true;
    };
    HelperProcess helper;
    QString why;
    if (!StartHelper(path, "scan", &helper, &why)) {
        s->fail(SCANERRORNOMANAGER, why);
        s->transferred = true;
        finish();
        return;
    }
    std::string request = Message(Kind::Open).text(device.toStdString()).encoded();
    for (const auto& [name, value] : options)
        request += Message(Kind::Option).text(name.toLocal8Bit().toStdString()).text(value.toLocal8Bit().toStdString()).encoded();
    request += Message(Kind::Go).encoded();
    cvd::scan::ScanRequestGate()(helper.pid);   // a test's gate; straight on by default
    // A request that could not be sent all (the helper ended, or closed its
    // end, before taking it) still leaves what the helper said before it
    // ended to be read: its answer, not its end, tells what went wrong.
    SendAll(helper.channel, request);
    {
        // From now on a cancel goes straight to the helper.
        std::lock_guard<std::mutex> lock(s->channelMutex);
        s->channel = helper.channel;
    }
    if (s->cancelled)
        s->sendCancel();

    Answers answers(s.get());
    Reader reader;
    std::vector<char> buffer(kMaxData + 1024);
    bool damaged = false, killed = false;
    const auto wait = std::chrono::milliseconds(stopWaitMs);
    for (;;) {
        bool notStopped = false;
        if (answers.overdue(wait, &notStopped)) {
            KillHelper(helper.pid);
            killed = true;
            if (notStopped)
                s->notStopped = true;
            break;
        }
        const long n = ReadSome(helper.channel, buffer.data(), buffer.size(), 30);
        if (n == -1)
            continue;
        if (n <= 0)
            break;   // the helper has ended (or its channel broke)
        reader.feed(buffer.data(), std::size_t(n));
        Kind kind;
        std::string body;
        for (;;) {
            const Reader::Next next = reader.next(&kind, &body);
            if (next == Reader::Next::More)
                break;
            if (next == Reader::Next::Damaged || !answers.take(kind, body)) {
                damaged = true;
                break;
            }
        }
        if (damaged) {
            s->fail(SCANERRORTRANSFER, QStringLiteral("the scanning helper sent a damaged answer"));
            KillHelper(helper.pid);
            killed = true;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(s->channelMutex);
        s->channel = -1;
    }
    disk::Drop(helper.channel);
    const HelperEnd end = EndHelper(helper.pid, killed ? 0 : stopWaitMs, kKilledEndMs);
    // A helper that ended before its pictures were in, by itself: its end
    // is the transfer's failure.
    if (!s->transferred && !end.killed && !killed)
        s->fail(SCANERRORTRANSFER, QStringLiteral("the scanning helper ended during the scan (%1)")
                                       .arg(end.reaped ? DescribeEnd(end.status) : QStringLiteral("not known how")));
    if (!end.reaped) {
        // Ended and still not gone (a device in an uninterruptible wait):
        // the acquisition ends without it; it is waited for here.
        s->finished = true;
        ReapHelper(helper.pid);
        --g_helpersRunning;
        return;
    }
    finish();
}

// ---------------------------------------------------------------------------
// The boxes.

// The progress box: the picture being scanned and how far it is; Cancel
// (or closing the box) cancels the scan.
class ScanProgressBox : public DIALOGWINDOW {
public:
    ScanProgressBox(WINDOW* owner, std::function<void()> cancel)
        : DIALOGWINDOW(owner, QStringLiteral("ScanProgress"), false), cancel_(std::move(cancel))
    {
    }
    void BUTTONCLICK(const CONTROLEVENT& e) override
    {
        if (e.NAME == QLatin1String("PUSHBUTTON1") && cancel_)
            cancel_();
    }
    bool QUERYCLOSE() override
    {
        if (cancel_)
            cancel_();
        return false;
    }
    void showListing()
    {
        if (CONTROL* c = CONTROLBYNAME(QStringLiteral("FIXEDTEXT1")))
            c->TEXTVALUE(QStringLiteral("Looking for scanners . . ."));
    }
    void show(int page, int percent, bool stopping = false)
    {
        const QString text = stopping      ? QStringLiteral("Stopping the scanner . . .")
                             : percent > 0 ? QStringLiteral("Scanning picture %1 . . . %2 %").arg(page).arg(percent)
                                           : QStringLiteral("Scanning picture %1 . . .").arg(page);
        if (CONTROL* c = CONTROLBYNAME(QStringLiteral("FIXEDTEXT1")); c && c->TEXTVALUE() != text)
            c->TEXTVALUE(text);
    }

private:
    std::function<void()> cancel_;
};

// The device choice: Select takes the highlighted device.
class ScanSourceBox : public DIALOGWINDOW {
public:
    explicit ScanSourceBox(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("ScanSource"), true) {}
    void BUTTONCLICK(const CONTROLEVENT& e) override
    {
        if (e.NAME == QLatin1String("PUSHBUTTON1"))
            ENDDIALOG(1);
        else if (e.NAME == QLatin1String("PUSHBUTTON2"))
            ENDDIALOG(0);
    }
    void LISTBOXCLICK(const CONTROLEVENT&) override { ENDDIALOG(1); }
};

}  // namespace

// ---------------------------------------------------------------------------
// The scanner object.

struct SCANNER::Impl {
    WEAK<WINDOW> owner;
    PICTUREHANDLER onPicture;
    ERRORHANDLER onError;
    bool joined = false;
    bool sessionUp = false;
    QString notUp;               // why the helper cannot be started
    bool listed = false;
    bool askAgain = false;       // no scanner answered in time: the next acquisition asks anew
    QList<SCANDEVICE> devices;
    QString listFailure;         // why the list could not be had
    QString chosen;
    std::vector<std::pair<QString, QString>> options;
    QString lastStatus;
    std::shared_ptr<Shared> running;
    bool gone = false;           // the scanner object was destroyed during its acquisition
    QElapsedTimer cancelAsked;   // since the running scan was cancelled
    std::unique_ptr<QTimer> poll;
    bool awaitingList = false;   // list() waits with its box up
    bool listCancelled = false;  // ...and was cancelled (its Cancel, CANCEL, the object gone)

    bool session()
    {
        if (!joined) {
            joined = true;
            joinSession();
            notUp = helperMissing(helperPath());
            sessionUp = notUp.isEmpty();
        }
        return sessionUp;
    }

    // Takes the session's list when it is in; true then.
    bool takeList()
    {
        bool again = false;
        if (!devicesKnown(&devices, &listFailure, &again))
            return false;
        listed = true;
        askAgain = again;
        return true;
    }

    // The device list, waited for when it is not in yet: true once it is in
    // (devices and listFailure say what it came to), false when the wait was
    // given up (Cancel, the owner or the object gone, the event loop ended
    // from outside), the listing then given up too. The wait is modal as an
    // acquisition is: the owner disabled, a box up whose Cancel (or CANCEL)
    // ends it, every other window taking input; it is bounded all the same,
    // since the worker ends a listing that has not answered within the list
    // wait. The caller holds the object (it may be destroyed meanwhile).
    bool list()
    {
        if (listed)
            return true;
        if (!session()) {
            listed = true;
            return true;
        }
        const QByteArray path = helperPath();
        askForDevices(path);
        if (takeList())
            return true;
        if (!QCoreApplication::instance()) {
            // No event loop to run: waited for on the session, as long as the
            // listing takes.
            Session& s = saneSession();
            while (!takeList()) {
                askForDevices(path);
                std::unique_lock<std::mutex> lock(s.mutex);
                s.changed.wait_for(lock, std::chrono::milliseconds(20),
                                   [&s] { return s.list != Session::List::Asking; });
            }
            return true;
        }
        WEAK<WINDOW> own = owner;
        const bool hadOwner = own.GET() != nullptr;
        const WINDOWHOLD holdOwner(own.GET());
        const bool ownerWasEnabled = own && own->ISENABLED();
        if (own && ownerWasEnabled)
            own->DISABLE();
        awaitingList = true;
        listCancelled = false;
        bool in = false;
        {
            OWNED<ScanProgressBox> box = MAKEOWNED<ScanProgressBox>(own.GET(), [this] { listCancelled = true; });
            box->showListing();
            box->SHOW();
            QEventLoop loop;
            QTimer poll;
            poll.setInterval(30);
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (gone || listCancelled || (hadOwner && !own)) {
                    loop.quit();
                    return;
                }
                if (takeList()) {
                    in = true;
                    loop.quit();
                    return;
                }
                // A listing given up by another scanner's wait is asked for anew.
                askForDevices(path);
            });
            poll.start();
            loop.exec();
            poll.stop();
            box.RESET();
        }
        awaitingList = false;
        if (own && ownerWasEnabled)
            own->ENABLE();
        if (!in) {
            stopListing();
            listFailure = QStringLiteral("the search for scanners was cancelled");
        }
        return in;
    }

    // Never waits: the helper is asked to stop its device, and ended when
    // it has not stopped it in time. A wait for the device list ends at once.
    void cancel()
    {
        if (awaitingList)
            listCancelled = true;
        if (!running || running->cancelled)
            return;
        cancelAsked.start();
        running->cancel();
    }
};

SCANNER::SCANNER(WINDOW* owner, PICTUREHANDLER onPicture, ERRORHANDLER onError) : d(std::make_shared<Impl>())
{
    d->owner = owner;
    d->onPicture = std::move(onPicture);
    d->onError = std::move(onError);
}

SCANNER::~SCANNER()
{
    d->poll.reset();
    // An acquisition still running (this was destroyed from inside it) ends
    // without calling anything more.
    d->gone = true;
    d->cancel();
    if (d->joined)
        leaveSession();
}

bool SCANNER::ISPRESENT()
{
    return d->session();
}

bool SCANNER::ISLISTED()
{
    if (!d->listed) {
        if (!d->session())
            d->listed = true;
        else
            d->takeList();
    }
    return d->listed;
}

bool SCANNER::ISUNANSWERED() const
{
    return d->listed && d->askAgain;
}

void SCANNER::WHENLISTED(std::function<void(bool available)> done)
{
    // A list in which no scanner answered in time is asked for anew.
    if (d->listed && d->askAgain)
        d->listed = false;
    if (!d->listed && d->session())
        askForDevices(helperPath());   // anew, when no scanner answered the last time
    if (ISLISTED()) {
        done(!d->devices.isEmpty());
        return;
    }
    // Asked on the GUI thread: the timer lives with this object, so an
    // answer that comes after it has gone is dropped.
    d->poll = std::make_unique<QTimer>();
    d->poll->setInterval(50);
    QObject::connect(d->poll.get(), &QTimer::timeout, d->poll.get(), [this, done = std::move(done)] {
        if (!ISLISTED())
            return;
        d->poll->stop();
        done(!d->devices.isEmpty());
    });
    d->poll->start();
}

// The waits below hold the object's state: the object may be destroyed
// while its device list is waited for.
bool SCANNER::ISAVAILABLE()
{
    const std::shared_ptr<Impl> self = d;
    return self->list() && !self->devices.isEmpty();
}

QList<SCANDEVICE> SCANNER::SOURCES()
{
    const std::shared_ptr<Impl> self = d;
    return self->list() ? self->devices : QList<SCANDEVICE>();
}

QString SCANNER::SOURCE()
{
    if (!d->chosen.isEmpty())
        return d->chosen;
    const std::shared_ptr<Impl> self = d;
    return !self->list() || self->devices.isEmpty() ? QString() : self->devices.first().NAME;
}

void SCANNER::SETSOURCE(const QString& deviceName)
{
    d->chosen = deviceName;
}

bool SCANNER::SELECTSOURCE()
{
    const std::shared_ptr<Impl> self = d;
    if (!self->list() || self->gone || self->devices.isEmpty())
        return false;
    const QString current = SOURCE();
    ScanSourceBox box(d->owner.GET());
    auto* list = box.CONTROLNAMED<LISTBOX>(QStringLiteral("LISTBOX1"));
    if (!list)
        return false;
    for (const SCANDEVICE& dev : d->devices)
        list->ADDITEM(dev.LABEL(), dev.NAME);
    for (int i = 0; i < d->devices.size(); ++i)
        if (d->devices.at(i).NAME == current)
            list->CURRENTITEMNO(i + 1);
    box.SHOW();
    if (box.RESULT() != 1 || list->CURRENTITEMNO() < 1)
        return false;
    d->chosen = list->CURRENTITEMVALUE();
    return true;
}

void SCANNER::SETOPTION(const QString& name, const QString& value)
{
    for (auto& [n, v] : d->options)
        if (n == name) {
            v = value;
            return;
        }
    d->options.emplace_back(name, value);
}

void SCANNER::CLEAROPTIONS()
{
    d->options.clear();
}

SEAM<SeamHook<cvd::scan::ListingGateFn>>& cvd::scan::ScanListingGate()
{
    static SEAM<SeamHook<ListingGateFn>> seam("ScanListingGate", +[] {});
    return seam;
}

SEAM<SeamHook<cvd::scan::RequestGateFn>>& cvd::scan::ScanRequestGate()
{
    static SEAM<SeamHook<RequestGateFn>> seam("ScanRequestGate", +[](pid_t) {});
    return seam;
}

// How long the device list is waited for before no scanner is taken to have
// answered: 30 seconds, well past a network backend's time-outs.
SEAM<int>& cvd::scan::ScanListWaitMs()
{
    static SEAM<int> seam("ScanListWaitMs", 30000);
    return seam;
}

SEAM<QString>& cvd::scan::ScanHelperPath()
{
    static SEAM<QString> seam("ScanHelperPath");
    return seam;
}

int cvd::scan::scanHelpersRunning()
{
    return g_helpersRunning;
}

int cvd::scan::listingHelpersRunning()
{
    return g_listingHelpersRunning;
}

bool SCANNER::ISACQUIRING() const
{
    return d->running != nullptr;
}

void SCANNER::CANCEL()
{
    d->cancel();
}

QString SCANNER::LASTSTATUS() const
{
    return d->lastStatus;
}

// How long an acquisition waits for a device to stop after a cancel, or to
// let go once its pictures are in, before it ends its helper: 3 seconds.
SEAM<int>& cvd::scan::ScanStopWaitMs()
{
    static SEAM<int> seam("ScanStopWaitMs", 3000);
    return seam;
}

int SCANNER::ACQUIRE()
{
    // The object may be destroyed from inside the loops below (its owner
    // closed): what the acquisition uses is held here until it returns.
    const std::shared_ptr<Impl> self = d;
    WEAK<WINDOW> owner = self->owner;
    const bool hadOwner = owner.GET() != nullptr;
    const WINDOWHOLD holdOwner(owner.GET());
    const qint64 stopWaitMs = *cvd::scan::ScanStopWaitMs();
    // The owner or the object went: nothing more is called.
    const auto abandoned = [&] { return self->gone || (hadOwner && !owner); };
    if (self->running)
        return 0;
    self->lastStatus.clear();
    // A list in which no scanner answered in time is asked for anew.
    if (self->listed && self->askAgain)
        self->listed = false;
    if (!self->list()) {
        // Given up while the list was awaited: nothing is reported.
        self->lastStatus = self->listFailure;
        return 0;
    }
    if (abandoned())
        return 0;
    if (self->devices.isEmpty()) {
        self->lastStatus = !self->sessionUp                ? self->notUp
                           : !self->listFailure.isEmpty() ? self->listFailure
                                                          : QStringLiteral("no scanner was found");
        if (self->onError)
            self->onError(SCANERRORNOMANAGER);
        return 0;
    }
    const QByteArray device =
        (!self->chosen.isEmpty() ? self->chosen : self->devices.first().NAME).toLocal8Bit();

    // The scan's thread is never joined: it owns what it uses, and ends its
    // helper by itself when the acquisition has ended at once.
    auto shared = std::make_shared<Shared>();
    ++g_helpersRunning;
    try {
        std::thread(scanWorker, shared, helperPath(), device, self->options, int(stopWaitMs)).detach();
    } catch (const std::system_error&) {
        --g_helpersRunning;
        self->lastStatus = QStringLiteral("no thread could be started for the scan");
        if (self->onError)
            self->onError(SCANERRORNOMEMORY);
        return 0;
    }
    self->running = shared;
    self->cancelAsked.invalidate();
    const bool ownerWasEnabled = owner && owner->ISENABLED();
    if (owner && ownerWasEnabled)
        owner->DISABLE();
    OWNED<ScanProgressBox> box = MAKEOWNED<ScanProgressBox>(owner.GET(), [impl = std::weak_ptr<Impl>(self)] {
        if (const auto live = impl.lock())
            live->cancel();
    });
    box->show(1, 0);
    box->SHOW();

    // How the wait ended: the loop ended from outside (the program ends),
    // the owner or the scanner object went, or the helper has ended (by
    // itself, or ended by the scan's thread when its device did not stop or
    // let go in time).
    enum class Ending { Outside, Abandoned, Ended };
    Ending ending = Ending::Outside;
    int delivered = 0;
    bool delivering = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (delivering)
            return;   // a picture handler's own dialog is running
        if (abandoned()) {
            ending = Ending::Abandoned;
            loop.quit();
            return;
        }
        // Read before the pictures are taken: every picture comes before these.
        const bool transferred = shared->transferred;
        const bool finished = shared->finished;
        int page, percent;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            page = shared->page;
            percent = shared->percent;
        }
        if (box)
            box->show(std::max(1, page), percent, self->cancelAsked.isValid() && !transferred);
        for (;;) {
            QImage picture;
            {
                std::lock_guard<std::mutex> lock(shared->mutex);
                if (shared->pictures.empty())
                    break;
                picture = std::move(shared->pictures.front());
                shared->pictures.pop_front();
            }
            const PACKEDDIB dib = PACKEDDIB::FromImage(picture);
            picture = QImage();
            if (dib.IsNull()) {
                shared->fail(SCANERRORNOMEMORY, QStringLiteral("the picture is too large"));
                continue;
            }
            ++delivered;
            delivering = true;
            if (self->onPicture)
                self->onPicture(dib);
            delivering = false;
            if (abandoned()) {
                ending = Ending::Abandoned;
                loop.quit();
                return;
            }
        }
        if (finished) {
            ending = Ending::Ended;
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    poll.stop();
    if (ending == Ending::Outside || ending == Ending::Abandoned)
        self->cancel();   // the scan is stopped, not waited for

    box.RESET();
    if (owner && ownerWasEnabled)
        owner->ENABLE();
    self->running.reset();
    int error = -1;
    switch (ending) {
    case Ending::Outside:
    case Ending::Abandoned:
        break;
    case Ending::Ended: {
        if (shared->notStopped) {
            error = SCANERRORTRANSFER;
            self->lastStatus = QStringLiteral("the scanner did not stop when the scan was cancelled");
            break;
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        error = shared->error;
        self->lastStatus = shared->status;
        break;
    }
    }
    if (error >= 0 && self->onError && !abandoned())
        self->onError(error);
    return delivered;
}
