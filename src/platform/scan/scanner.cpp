// The scanner object: SANE started and ended for the scanner objects alive,
// the device list and choice, the device options, and the modal acquisition
// (a worker thread talks to the device; the GUI thread shows the progress
// box, hands over each finished picture and reports the failure).

#include "platform/scan/scan.h"

#include "platform/gui/gui.h"
#include "platform/gui/windowhold.h"
#include "platform/scan/frames_p.h"
#include "platform/scan/testhook_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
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

// ---------------------------------------------------------------------------
// SANE for the scanner objects that use it: started by the first, ended
// when the last one goes (a later start reads the configuration afresh).
// Starting is quick; listing the devices and ending can wait seconds on
// network time-outs, so both run on a worker thread. The device list is
// asked for once a session and shared by every scanner object; a session
// ends only once its list is in, and a new one starts only once the old one
// has ended.
//
// The worker is one thread, made with the first job and never ended, that
// runs the jobs in turn. A program that ends while a job runs waits for it a
// short while only: a job can sit in a backend for seconds. When it is still
// inside SANE after that, the program ends there and then, with its own exit
// status, before anything the worker uses is torn down under it: the exit
// handlers of the backends, which register them as they are loaded during a
// listing (a C++ backend's static objects), would otherwise run first, and the
// worker would go on in a backend whose objects are gone. The wait comes
// first of all in the program's end, as the GUI thread's thread-local objects
// go (before every exit handler, whether main returns or exit is called). The
// session itself is never destroyed for the same reason.
//
// A scan runs on a thread of its own, which holds the session (as a user)
// while it is inside SANE, so SANE is never ended under it. A backend can
// keep such a thread for ever (SANE's reader-thread code can deadlock in a
// cancel): the acquisition then ends without it, and the program, when it
// ends, does not wait for it at all but ends at once, as above.

// How long an ending program waits for a job of the worker.
constexpr std::chrono::milliseconds WAITATEXIT{1500};

void endingProgram(int status, void*);

// Destroyed as the program ends, before every exit handler: waits for the
// worker, and when it is still busy, has the program end before the other
// exit handlers run.
struct EndingGuard {
    bool armed = false;
    ~EndingGuard();
};

struct Session {
    std::mutex mutex;
    std::condition_variable changed;
    int users = 0;
    bool up = false;
    bool ending = false;
    enum class List { NotAsked, Asking, Known } list = List::NotAsked;
    QList<SCANDEVICE> devices;
    std::deque<std::function<void()>> jobs;
    bool working = false;         // a job runs
    bool workerMade = false;
    bool programEnding = false;   // no job starts any more
    int scans = 0;                // scan threads inside SANE (each one a user)

    // Runs a job on the worker thread, after the ones before it; never waits.
    void background(std::function<void()> job)
    {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.push_back(std::move(job));
        changed.notify_all();
        if (workerMade)
            return;
        workerMade = true;
        // The wait at the program's end (the thread that makes the worker
        // is the GUI thread, which ends the program), and in case that is not
        // reached, an exit handler made before the worker loads any backend.
        static thread_local EndingGuard guard;
        guard.armed = true;
        on_exit(endingProgram, nullptr);
        std::thread([this] { work(); }).detach();
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !jobs.empty() && !programEnding; });
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            working = true;
            lock.unlock();
            job();
            lock.lock();
            working = false;
            changed.notify_all();
        }
    }

    // The program ends: true when the worker has nothing more to do within
    // the wait (no job starts after this) and no scan is inside SANE, false
    // otherwise. A scan inside SANE is not waited for: its backend may never
    // come back.
    bool quiet()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!programEnding && scans == 0)
            changed.wait_for(lock, WAITATEXIT, [this] { return scans > 0 || (!working && jobs.empty()); });
        programEnding = true;
        return !working && scans == 0;
    }

    // The last user has gone (lock held): SANE ends, here on the worker.
    void endLocked(std::unique_lock<std::mutex>& lock)
    {
        ending = true;
        lock.unlock();
        sane_exit();
        lock.lock();
        ending = false;
        up = false;
        list = List::NotAsked;
        devices.clear();
        changed.notify_all();
    }
};

Session& saneSession()
{
    static Session* const s = new Session;   // never destroyed (see above)
    return *s;
}

EndingGuard::~EndingGuard()
{
    // An exit handler made now runs before all the others.
    if (armed && !saneSession().quiet())
        on_exit(endingProgram, nullptr);
}

void endingProgram(int status, void*)
{
    if (saneSession().quiet())
        return;
    // The worker is inside SANE: end before anything it uses is destroyed.
    std::fflush(nullptr);
    std::_Exit(status);
}

bool joinSession()
{
    Session& s = saneSession();
    std::unique_lock<std::mutex> lock(s.mutex);
    s.changed.wait(lock, [&s] { return !s.ending; });
    if (s.users++ == 0) {
        SANE_Int version = 0;
        s.up = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        s.list = Session::List::NotAsked;
        s.devices.clear();
    }
    return s.up;
}

void leaveSession()
{
    Session& s = saneSession();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (--s.users > 0)
        return;
    if (!s.up)
        return;
    s.ending = true;   // no new session before this one has ended
    lock.unlock();
    s.background([&s] {
        std::unique_lock<std::mutex> l(s.mutex);
        s.endLocked(l);
    });
}

// A scan's thread holds the session from its start until it leaves SANE
// (the caller has joined the session).
void holdForScan()
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.users;
    ++s.scans;
}

void releaseAfterScan()
{
    Session& s = saneSession();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.scans;
        s.changed.notify_all();
    }
    leaveSession();
}

// Called before each call of a scan into a backend that can wait (a test's
// gate; straight on by default).
void atBackend(const char* call)
{
    cvd::scan::ScanBackendGate()(call);
}

// Asks for the device list on the worker once a session (the caller has
// joined it). The worker holds the session until the list is in.
void askForDevices()
{
    Session& s = saneSession();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.up || s.list != Session::List::NotAsked)
            return;
        s.list = Session::List::Asking;
        ++s.users;
    }
    s.background([&s] {
        cvd::scan::ScanListingGate()();   // a test's gate; straight on by default
        QList<SCANDEVICE> found;
        const SANE_Device** list = nullptr;
        if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
            for (const SANE_Device** p = list; *p; ++p) {
                const SANE_Device* dev = *p;
                if (!dev->name)
                    continue;
                found.append({QString::fromLocal8Bit(dev->name), QString::fromLocal8Bit(dev->vendor ? dev->vendor : ""),
                              QString::fromLocal8Bit(dev->model ? dev->model : ""),
                              QString::fromLocal8Bit(dev->type ? dev->type : "")});
            }
        }
        std::unique_lock<std::mutex> lock(s.mutex);
        s.devices = found;
        s.list = Session::List::Known;
        s.changed.notify_all();
        if (--s.users == 0 && s.up)
            s.endLocked(lock);
    });
}

// The device list when it is in (true), without waiting.
bool devicesKnown(QList<SCANDEVICE>* devices)
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.list != Session::List::Known)
        return false;
    *devices = s.devices;
    return true;
}

QString statusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// The error number of a failed start of a scan.
int startError(SANE_Status status)
{
    return status == SANE_STATUS_NO_MEM ? SCANERRORNOMEMORY : SCANERRORENABLESOURCE;
}

// The error number of a failed transfer.
int readError(SANE_Status status)
{
    return status == SANE_STATUS_NO_MEM ? SCANERRORNOMEMORY : SCANERRORTRANSFER;
}

int faultError(FrameFault fault)
{
    return fault == FrameFault::TooLarge ? SCANERRORNOMEMORY : SCANERRORTRANSFER;
}

bool isFeeder(const QString& source)
{
    const QString s = source.toLower();
    return s.contains(QLatin1String("feeder")) || s.contains(QLatin1String("adf"));
}

// ---------------------------------------------------------------------------
// What the scan's thread and the GUI thread share during one acquisition.
// Each thread holds it by a shared pointer: a scan's thread that a backend
// keeps beyond the acquisition still owns everything it touches.

struct Shared {
    std::mutex mutex;
    std::deque<QImage> pictures;     // finished, not yet handed over
    int page = 0;                    // the picture being scanned (1-based)
    int percent = 0;
    int error = -1;                  // -1: none
    QString status;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> transferred{false};   // no more pictures come; the device is let go
    std::atomic<bool> finished{false};      // the device is closed

    // The open device. Every cancel of the scan is sent under this lock, and
    // the handle is let go under it before the device is closed: a cancel
    // from another thread never reaches a closed device. The user's cancel
    // reaches the device only while the scan's thread waits in a read (a
    // cancel that crosses the start of a scan can leave a backend's reader
    // thread running after the backend has gone). Only the scan's own
    // threads take the lock (a backend's cancel can wait for ever).
    std::mutex deviceMutex;
    SANE_Handle handle = nullptr;
    bool reading = false;      // the scan's thread is in a read
    bool cancelSent = false;   // the user's cancel

    // A failure once the user cancelled is the cancel's doing: not reported.
    void fail(int number, const QString& why)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (error < 0 && !cancelled) {
            error = number;
            status = why;
        }
    }

    // Asks the open device to stop: for the user, once, when the scan's
    // thread is in a read (it sees the cancel before any other call); for
    // the scan's own end, always.
    void stopDevice(bool scanEnds)
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (!handle || (!scanEnds && (cancelSent || !reading)))
            return;
        cancelSent = true;
        atBackend("sane_cancel");
        sane_cancel(handle);
    }

    // Before and after each read: false when the scan was cancelled (no
    // read then).
    bool beginRead()
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (cancelled)
            return false;
        reading = true;
        return true;
    }
    void endRead()
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        reading = false;
    }
};

// Asks the scan to stop on a thread of its own, which holds the shared
// state for as long as the backend keeps it.
void stopOffThisThread(const std::shared_ptr<Shared>& s)
{
    try {
        std::thread([s] { s->stopDevice(false); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the scan stops at its next read.
    }
}

// The option of that name of an open device and its number, null when the
// device has none.
const SANE_Option_Descriptor* findOption(SANE_Handle h, const char* name, SANE_Int* number)
{
    SANE_Int count = 0;
    if (sane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return nullptr;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* o = sane_get_option_descriptor(h, i);
        if (o && o->name && std::strcmp(o->name, name) == 0) {
            *number = i;
            return o;
        }
    }
    return nullptr;
}

// Sets one option of an open device from its text. 0 when set, else the
// error number.
int setOption(SANE_Handle h, const QString& name, const QString& value, QString* why)
{
    SANE_Int i = 0;
    const SANE_Option_Descriptor* o = findOption(h, name.toLatin1().constData(), &i);
    if (!o) {
        *why = QStringLiteral("the device has no option %1").arg(name);
        return SCANERRORCAPSET;
    }
    if (!SANE_OPTION_IS_ACTIVE(o->cap)) {
        *why = QStringLiteral("option %1 is not active now").arg(name);
        return SCANERRORCAPSTATE;
    }
    if (!SANE_OPTION_IS_SETTABLE(o->cap)) {
        *why = QStringLiteral("option %1 cannot be set").arg(name);
        return SCANERRORCAPSET;
    }
    std::vector<char> buffer(size_t(std::max<SANE_Int>(o->size, SANE_Int(sizeof(SANE_Word)))), '\0');
    void* data = buffer.data();
    bool ok = true;
    switch (o->type) {
    case SANE_TYPE_BOOL: {
        const QString v = value.trimmed().toLower();
        const SANE_Word b = (v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes"))
                                ? SANE_TRUE : SANE_FALSE;
        ok = o->size == SANE_Int(sizeof(SANE_Word));
        std::memcpy(data, &b, sizeof b);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        const double v = value.trimmed().toDouble(&ok);
        const SANE_Word w = o->type == SANE_TYPE_INT ? SANE_Word(v) : SANE_FIX(v);
        ok = ok && o->size == SANE_Int(sizeof(SANE_Word));
        std::memcpy(data, &w, sizeof w);
        break;
    }
    case SANE_TYPE_STRING: {
        const QByteArray text = value.toLocal8Bit();
        ok = text.size() < qsizetype(buffer.size());
        if (ok)
            std::memcpy(data, text.constData(), size_t(text.size()));
        break;
    }
    case SANE_TYPE_BUTTON:
        data = nullptr;
        break;
    default:
        ok = false;
        break;
    }
    if (!ok) {
        *why = QStringLiteral("option %1 does not take \"%2\"").arg(name, value);
        return SCANERRORCAPSET;
    }
    const SANE_Status st = sane_control_option(h, i, SANE_ACTION_SET_VALUE, data, nullptr);
    if (st != SANE_STATUS_GOOD) {
        *why = QStringLiteral("option %1 = \"%2\": %3").arg(name, value, statusText(st));
        return SCANERRORCAPSET;
    }
    return 0;
}

// The text value of a string option, "" when the device has none of that name.
QString stringOption(SANE_Handle h, const char* name)
{
    SANE_Int i = 0;
    const SANE_Option_Descriptor* o = findOption(h, name, &i);
    if (!o || o->type != SANE_TYPE_STRING || o->size <= 0 || !SANE_OPTION_IS_ACTIVE(o->cap))
        return QString();
    std::vector<char> buffer(size_t(o->size) + 1, '\0');
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return QString();
    return QString::fromLocal8Bit(buffer.data());
}

// The resolution in dots per inch, 0 when the device does not say.
double resolutionOf(SANE_Handle h)
{
    SANE_Int i = 0;
    const SANE_Option_Descriptor* o = findOption(h, SANE_NAME_SCAN_RESOLUTION, &i);
    if (!o || o->size != SANE_Int(sizeof(SANE_Word)) || !SANE_OPTION_IS_ACTIVE(o->cap))
        return 0;
    SANE_Word w = 0;
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return o->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : o->type == SANE_TYPE_INT ? double(w) : 0.0;
}

FrameKind kindOf(SANE_Frame f, bool* known)
{
    *known = true;
    switch (f) {
    case SANE_FRAME_GRAY: return FrameKind::Gray;
    case SANE_FRAME_RGB: return FrameKind::Rgb;
    case SANE_FRAME_RED: return FrameKind::Red;
    case SANE_FRAME_GREEN: return FrameKind::Green;
    case SANE_FRAME_BLUE: return FrameKind::Blue;
    default: *known = false; return FrameKind::Gray;
    }
}

// Sheets a feeder scan takes at most before it stops by itself.
constexpr int kMaxSheets = 500;

// One picture from a started device: its frames read into a picture. False
// when the scan failed or was cancelled (the reason in the shared state).
bool readPicture(SANE_Handle h, Shared* s, QImage* out)
{
    PictureBuilder builder;
    std::vector<char> buf(64 * 1024);
    for (int frame = 0;; ++frame) {
        if (frame > 0) {
            // The next pass of a three-pass picture.
            atBackend("sane_start");
            const SANE_Status st = sane_start(h);
            if (st == SANE_STATUS_CANCELLED || s->cancelled)
                return false;
            if (st != SANE_STATUS_GOOD) {
                s->fail(startError(st), statusText(st));
                return false;
            }
        }
        SANE_Parameters p;
        SANE_Status st = sane_get_parameters(h, &p);
        if (st != SANE_STATUS_GOOD) {
            s->fail(SCANERRORTRANSFER, statusText(st));
            return false;
        }
        bool known = false;
        FrameFormat format;
        format.kind = kindOf(p.format, &known);
        format.depth = p.depth;
        format.bytesPerLine = p.bytes_per_line;
        format.pixelsPerLine = p.pixels_per_line;
        format.lines = p.lines;
        if (!known) {
            s->fail(SCANERRORTRANSFER, QStringLiteral("the device sends frames of an unknown kind"));
            return false;
        }
        FrameFault fault = builder.begin(format);
        if (fault != FrameFault::None) {
            s->fail(faultError(fault), QStringLiteral("the device sends frames that cannot be taken (%1 x %2, %3 bits)")
                                           .arg(p.pixels_per_line).arg(p.lines).arg(p.depth));
            return false;
        }
        for (;;) {
            SANE_Int len = 0;
            if (!s->beginRead())
                return false;
            atBackend("sane_read");
            st = sane_read(h, reinterpret_cast<SANE_Byte*>(buf.data()), SANE_Int(buf.size()), &len);
            s->endRead();
            if (st == SANE_STATUS_EOF)
                break;
            if (st == SANE_STATUS_CANCELLED || s->cancelled)
                return false;
            if (st != SANE_STATUS_GOOD) {
                s->fail(readError(st), statusText(st));
                return false;
            }
            if (len < 0 || len > SANE_Int(buf.size())) {
                s->fail(SCANERRORTRANSFER, QStringLiteral("the device gave a wrong length"));
                return false;
            }
            fault = builder.add(buf.data(), len);
            if (fault != FrameFault::None) {
                s->fail(faultError(fault), QStringLiteral("the picture is too large"));
                return false;
            }
            std::lock_guard<std::mutex> lock(s->mutex);
            s->percent = ProgressPercent(builder.received(), builder.expected());
        }
        fault = builder.end();
        if (fault != FrameFault::None) {
            s->fail(faultError(fault), QStringLiteral("the device sent an incomplete picture"));
            return false;
        }
        if (p.last_frame)
            break;
        if (frame >= 2) {
            s->fail(SCANERRORTRANSFER, QStringLiteral("the device sends more than three frames"));
            return false;
        }
    }
    *out = builder.picture();
    if (out->isNull()) {
        s->fail(SCANERRORTRANSFER, QStringLiteral("the device sent an incomplete colour picture"));
        return false;
    }
    return true;
}

// The scan's thread: opens the device, sets the options, scans one picture
// (or every sheet of a feeder) and closes it. It holds the session (taken
// for it by the acquisition) and lets it go as it leaves SANE.
void scanDevice(Shared* s, const QByteArray& device, const std::vector<std::pair<QString, QString>>& options)
{
    SANE_Handle h = nullptr;
    atBackend("sane_open");
    SANE_Status st = sane_open(device.constData(), &h);
    if (st != SANE_STATUS_GOOD || !h) {
        s->fail(SCANERROROPENSOURCE, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(device), statusText(st)));
        s->transferred = true;
        s->finished = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s->deviceMutex);
        s->handle = h;
    }
    bool ok = true;
    for (const auto& [name, value] : options) {
        QString why;
        if (const int e = setOption(h, name, value, &why)) {
            s->fail(e, why);
            ok = false;
            break;
        }
    }
    const bool feeder = ok && isFeeder(stringOption(h, SANE_NAME_SCAN_SOURCE));
    const double dpi = ok ? resolutionOf(h) : 0;
    for (int sheet = 1; ok && sheet <= kMaxSheets && !s->cancelled; ++sheet) {
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->page = sheet;
            s->percent = 0;
        }
        atBackend("sane_start");
        if (s->cancelled)
            break;   // cancelled before the sheet was started
        st = sane_start(h);
        if (st == SANE_STATUS_NO_DOCS && sheet > 1)
            break;   // the feeder is empty
        if (st == SANE_STATUS_CANCELLED || s->cancelled)
            break;
        if (st != SANE_STATUS_GOOD) {
            s->fail(startError(st), statusText(st));
            break;
        }
        QImage picture;
        if (!readPicture(h, s, &picture))
            break;
        if (dpi > 0) {
            picture.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
            picture.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        }
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->pictures.push_back(std::move(picture));
        }
        if (!feeder)
            break;
    }
    // No more pictures: the acquisition may end without waiting long for
    // the device to let go (SANE's reader-thread code can hang in the cancel
    // that ends every scan).
    s->transferred = true;
    s->stopDevice(true);
    {
        std::lock_guard<std::mutex> lock(s->deviceMutex);
        s->handle = nullptr;
    }
    atBackend("sane_close");
    sane_close(h);
    s->finished = true;
}

void scanWorker(std::shared_ptr<Shared> s, QByteArray device, std::vector<std::pair<QString, QString>> options)
{
    scanDevice(s.get(), device, options);
    releaseAfterScan();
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
    bool listed = false;
    QList<SCANDEVICE> devices;
    QString chosen;
    std::vector<std::pair<QString, QString>> options;
    QString lastStatus;
    std::shared_ptr<Shared> running;
    bool gone = false;           // the scanner object was destroyed during its acquisition
    QElapsedTimer cancelAsked;   // since the running scan was cancelled
    std::unique_ptr<QTimer> poll;

    bool session()
    {
        if (!joined) {
            joined = true;
            sessionUp = joinSession();
        }
        return sessionUp;
    }

    // The device list, waited for when it is not in yet: the window keeps
    // repainting meanwhile, its input held back.
    void list()
    {
        if (listed)
            return;
        if (!session()) {
            listed = true;
            return;
        }
        askForDevices();
        while (!devicesKnown(&devices)) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            Session& s = saneSession();
            std::unique_lock<std::mutex> lock(s.mutex);
            s.changed.wait_for(lock, std::chrono::milliseconds(20),
                               [&s] { return s.list == Session::List::Known; });
        }
        listed = true;
    }

    // Never waits: the device is asked to stop from a thread of its own.
    void cancel()
    {
        if (!running || running->cancelled.exchange(true))
            return;
        cancelAsked.start();
        stopOffThisThread(running);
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
    if (!d->listed && (!d->session() || devicesKnown(&d->devices)))
        d->listed = true;
    return d->listed;
}

void SCANNER::WHENLISTED(std::function<void(bool available)> done)
{
    if (ISLISTED()) {
        done(!d->devices.isEmpty());
        return;
    }
    askForDevices();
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

bool SCANNER::ISAVAILABLE()
{
    d->list();
    return !d->devices.isEmpty();
}

QList<SCANDEVICE> SCANNER::SOURCES()
{
    d->list();
    return d->devices;
}

QString SCANNER::SOURCE()
{
    if (!d->chosen.isEmpty())
        return d->chosen;
    d->list();
    return d->devices.isEmpty() ? QString() : d->devices.first().NAME;
}

void SCANNER::SETSOURCE(const QString& deviceName)
{
    d->chosen = deviceName;
}

bool SCANNER::SELECTSOURCE()
{
    d->list();
    if (d->devices.isEmpty())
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

SEAM<SeamHook<cvd::scan::BackendGateFn>>& cvd::scan::ScanBackendGate()
{
    static SEAM<SeamHook<BackendGateFn>> seam("ScanBackendGate", +[](const char*) {});
    return seam;
}

int cvd::scan::scansInsideSane()
{
    Session& s = saneSession();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.scans;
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
// let go once its pictures are in, before it ends without it: 3 seconds.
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
    self->list();
    if (abandoned())
        return 0;
    if (self->devices.isEmpty()) {
        self->lastStatus = self->sessionUp ? QStringLiteral("no scanner was found") : QStringLiteral("SANE cannot start");
        if (self->onError)
            self->onError(SCANERRORNOMANAGER);
        return 0;
    }
    const QByteArray device =
        (!self->chosen.isEmpty() ? self->chosen : self->devices.first().NAME).toLocal8Bit();

    // The scan's thread is never joined: it owns what it uses, and one that
    // a backend keeps is left to itself.
    auto shared = std::make_shared<Shared>();
    holdForScan();
    try {
        std::thread(scanWorker, shared, device, self->options).detach();
    } catch (const std::system_error&) {
        releaseAfterScan();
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
    // the owner or the scanner object went, the device closed, the pictures
    // are in but the device did not let go in time, or a cancel was not
    // honoured in time.
    enum class Ending { Outside, Abandoned, Closed, NotLetGo, NotStopped };
    Ending ending = Ending::Outside;
    QElapsedTimer lettingGo;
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
            ending = Ending::Closed;
            loop.quit();
        } else if (transferred) {
            if (!lettingGo.isValid())
                lettingGo.start();
            else if (lettingGo.hasExpired(stopWaitMs)) {
                ending = Ending::NotLetGo;
                loop.quit();
            }
        } else if (self->cancelAsked.isValid() && self->cancelAsked.hasExpired(stopWaitMs)) {
            ending = Ending::NotStopped;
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
    case Ending::NotStopped:
        error = SCANERRORTRANSFER;
        self->lastStatus = QStringLiteral("the scanner did not stop when the scan was cancelled");
        break;
    case Ending::Closed:
    case Ending::NotLetGo: {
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
