// The scanning helper: lists SANE's devices, or scans from one of them, and
// sends what it finds to the program (platform/scan/protocol_p.h). It ends
// with the program (a parent-death signal): nothing of a backend outlives it.

#include "platform/scan/helper/scanhelper_p.h"

#include "platform/scan/protocol_p.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace cvd::scan {

namespace {

using namespace wire;

int g_channel = -1;
std::mutex g_sendMutex;

// Sends one message whole; when the program has gone, the helper ends.
void send(const Message& m)
{
    const std::string bytes = m.encoded();
    std::lock_guard<std::mutex> lock(g_sendMutex);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(g_channel, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(3);
        done += std::size_t(n);
    }
}

// The next message from the program; false when the channel ended or is
// damaged.
bool receive(Reader& reader, Kind* kind, std::string* body)
{
    for (;;) {
        switch (reader.next(kind, body)) {
        case Reader::Next::Got: return true;
        case Reader::Next::Damaged: return false;
        case Reader::Next::More: break;
        }
        char buf[4096];
        const ssize_t n = ::read(g_channel, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        reader.feed(buf, std::size_t(n));
    }
}

std::string statusText(SANE_Status status)
{
    const char* t = sane_strstatus(status);
    return t ? t : "unknown status";
}

// ---------------------------------------------------------------------------
// The device list.

int listDevices(HelperGate gate)
{
    SANE_Int version = 0;
    const bool up = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    send(Message(Kind::Started).u8(up ? 1 : 0));
    if (!up) {
        send(Message(Kind::Listed));
        return 0;
    }
    const SANE_Device** list = nullptr;
    // The search can wait long: a backend waiting on a host of the network,
    // or on a USB device in a bad state.
    gate("sane_get_devices");
    if (sane_get_devices(&list, SANE_FALSE) == SANE_STATUS_GOOD && list) {
        for (const SANE_Device** p = list; *p; ++p) {
            const SANE_Device* dev = *p;
            // A name cut to fit would not open: such a device is left out.
            if (!dev->name || std::strlen(dev->name) > kMaxText)
                continue;
            send(Message(Kind::Device)
                     .text(dev->name)
                     .text(dev->vendor ? dev->vendor : "")
                     .text(dev->model ? dev->model : "")
                     .text(dev->type ? dev->type : ""));
        }
    }
    send(Message(Kind::Listed));
    sane_exit();
    return 0;
}

// ---------------------------------------------------------------------------
// The scan.

struct Scan {
    HelperGate gate = nullptr;
    std::atomic<bool> cancelled{false};
    bool failed = false;

    // The open device. A cancel from the channel's thread is sent under this
    // lock, and the handle is let go under it before the device is closed.
    // The program's cancel reaches the device only while the scan waits in
    // a read (a cancel that crosses the start of a scan can leave a
    // backend's reader thread running after the backend has gone).
    std::mutex deviceMutex;
    SANE_Handle handle = nullptr;
    bool reading = false;
    bool cancelSent = false;

    // The failure of the scan, sent once; none once cancelled.
    void fail(Failure what, const std::string& why)
    {
        if (failed || cancelled)
            return;
        failed = true;
        send(Message(Kind::Failed).u8(std::uint8_t(what)).text(why));
    }

    void stopDevice(bool scanEnds)
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (!handle || (!scanEnds && (cancelSent || !reading)))
            return;
        cancelSent = true;
        gate("sane_cancel");
        sane_cancel(handle);
    }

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

Failure startFailure(SANE_Status status)
{
    return status == SANE_STATUS_NO_MEM ? Failure::NoMemory : Failure::Enable;
}

Failure readFailure(SANE_Status status)
{
    return status == SANE_STATUS_NO_MEM ? Failure::NoMemory : Failure::Transfer;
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

std::string trimmed(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A number written out whole, or false.
bool parseNumber(const std::string& text, double* v)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    *v = std::strtod(t.c_str(), &end);
    return errno == 0 && end == t.c_str() + t.size() && std::isfinite(*v);
}

// Sets one option of an open device from its text: true when set.
bool setOption(Scan& s, SANE_Handle h, const std::string& name, const std::string& value)
{
    SANE_Int i = 0;
    const SANE_Option_Descriptor* o = findOption(h, name.c_str(), &i);
    if (!o) {
        s.fail(Failure::CapSet, "the device has no option " + name);
        return false;
    }
    if (!SANE_OPTION_IS_ACTIVE(o->cap)) {
        s.fail(Failure::CapState, "option " + name + " is not active now");
        return false;
    }
    if (!SANE_OPTION_IS_SETTABLE(o->cap)) {
        s.fail(Failure::CapSet, "option " + name + " cannot be set");
        return false;
    }
    std::vector<char> buffer(std::size_t(std::max<SANE_Int>(o->size, SANE_Int(sizeof(SANE_Word)))), '\0');
    void* data = buffer.data();
    bool ok = true;
    switch (o->type) {
    case SANE_TYPE_BOOL: {
        std::string v = trimmed(value);
        std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        const SANE_Word b = (v == "1" || v == "true" || v == "yes") ? SANE_TRUE : SANE_FALSE;
        ok = o->size == SANE_Int(sizeof(SANE_Word));
        std::memcpy(data, &b, sizeof b);
        break;
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        double v = 0;
        ok = parseNumber(value, &v) && std::fabs(v) < 32768.0 * (o->type == SANE_TYPE_INT ? 65536.0 : 1.0);
        const SANE_Word w = !ok ? 0 : o->type == SANE_TYPE_INT ? SANE_Word(v) : SANE_FIX(v);
        ok = ok && o->size == SANE_Int(sizeof(SANE_Word));
        std::memcpy(data, &w, sizeof w);
        break;
    }
    case SANE_TYPE_STRING:
        ok = value.size() < buffer.size();
        if (ok)
            std::memcpy(data, value.data(), value.size());
        break;
    case SANE_TYPE_BUTTON:
        data = nullptr;
        break;
    default:
        ok = false;
        break;
    }
    if (!ok) {
        s.fail(Failure::CapSet, "option " + name + " does not take \"" + value + "\"");
        return false;
    }
    const SANE_Status st = sane_control_option(h, i, SANE_ACTION_SET_VALUE, data, nullptr);
    if (st != SANE_STATUS_GOOD) {
        s.fail(Failure::CapSet, "option " + name + " = \"" + value + "\": " + statusText(st));
        return false;
    }
    return true;
}

// The text value of a string option, "" when the device has none of that name.
std::string stringOption(SANE_Handle h, const char* name)
{
    SANE_Int i = 0;
    const SANE_Option_Descriptor* o = findOption(h, name, &i);
    if (!o || o->type != SANE_TYPE_STRING || o->size <= 0 || !SANE_OPTION_IS_ACTIVE(o->cap))
        return std::string();
    std::vector<char> buffer(std::size_t(o->size) + 1, '\0');
    if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return std::string();
    return std::string(buffer.data());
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

bool isFeeder(std::string source)
{
    std::transform(source.begin(), source.end(), source.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return source.find("feeder") != std::string::npos || source.find("adf") != std::string::npos;
}

bool frameCode(SANE_Frame f, FrameKindCode* code)
{
    switch (f) {
    case SANE_FRAME_GRAY: *code = FrameKindCode::Gray; return true;
    case SANE_FRAME_RGB: *code = FrameKindCode::Rgb; return true;
    case SANE_FRAME_RED: *code = FrameKindCode::Red; return true;
    case SANE_FRAME_GREEN: *code = FrameKindCode::Green; return true;
    case SANE_FRAME_BLUE: *code = FrameKindCode::Blue; return true;
    default: return false;
    }
}

// Sheets a feeder scan takes at most before it stops by itself.
constexpr int kMaxSheets = 500;

// One picture from a started device, its frames sent as they come. False
// when the scan failed or was cancelled.
bool readPicture(Scan& s, SANE_Handle h)
{
    std::vector<char> buf(kMaxData);
    for (int frame = 0;; ++frame) {
        if (frame > 0) {
            // The next pass of a three-pass picture.
            s.gate("sane_start");
            const SANE_Status st = sane_start(h);
            if (st == SANE_STATUS_CANCELLED || s.cancelled)
                return false;
            if (st != SANE_STATUS_GOOD) {
                s.fail(startFailure(st), statusText(st));
                return false;
            }
        }
        SANE_Parameters p;
        SANE_Status st = sane_get_parameters(h, &p);
        if (st != SANE_STATUS_GOOD) {
            s.fail(Failure::Transfer, statusText(st));
            return false;
        }
        FrameKindCode code = FrameKindCode::Gray;
        if (!frameCode(p.format, &code)) {
            s.fail(Failure::Transfer, "the device sends frames of an unknown kind");
            return false;
        }
        send(Message(Kind::Frame)
                 .u8(std::uint8_t(code))
                 .i32(p.depth)
                 .i32(p.bytes_per_line)
                 .i32(p.pixels_per_line)
                 .i32(p.lines)
                 .u8(p.last_frame ? 1 : 0));
        for (;;) {
            SANE_Int len = 0;
            if (!s.beginRead())
                return false;
            s.gate("sane_read");
            st = sane_read(h, reinterpret_cast<SANE_Byte*>(buf.data()), SANE_Int(buf.size()), &len);
            s.endRead();
            if (st == SANE_STATUS_EOF)
                break;
            if (st == SANE_STATUS_CANCELLED || s.cancelled)
                return false;
            if (st != SANE_STATUS_GOOD) {
                s.fail(readFailure(st), statusText(st));
                return false;
            }
            if (len < 0 || len > SANE_Int(buf.size())) {
                s.fail(Failure::Transfer, "the device gave a wrong length");
                return false;
            }
            if (len > 0)
                send(Message(Kind::Data).bytes(buf.data(), std::size_t(len)));
        }
        send(Message(Kind::FrameEnd));
        if (p.last_frame)
            return true;
        if (frame >= 2) {
            s.fail(Failure::Transfer, "the device sends more than three frames");
            return false;
        }
    }
}

// Opens the device, sets the options, scans one picture (or every sheet of
// a feeder) and closes it.
void scanDevice(Scan& s, const std::string& device, const std::vector<std::pair<std::string, std::string>>& options)
{
    SANE_Handle h = nullptr;
    s.gate("sane_open");
    SANE_Status st = sane_open(device.c_str(), &h);
    if (st != SANE_STATUS_GOOD || !h) {
        s.fail(Failure::Open, device + ": " + statusText(st));
        send(Message(Kind::Transferred));
        send(Message(Kind::Closed));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s.deviceMutex);
        s.handle = h;
    }
    bool ok = true;
    for (const auto& [name, value] : options)
        if (!setOption(s, h, name, value)) {
            ok = false;
            break;
        }
    const bool feeder = ok && isFeeder(stringOption(h, SANE_NAME_SCAN_SOURCE));
    const double dpi = ok ? resolutionOf(h) : 0;
    const std::int32_t dotsPerMetre = dpi > 0 && dpi < 1e6 ? std::int32_t(dpi / 0.0254 + 0.5) : 0;
    for (int sheet = 1; ok && sheet <= kMaxSheets && !s.cancelled; ++sheet) {
        send(Message(Kind::Sheet).i32(sheet));
        s.gate("sane_start");
        if (s.cancelled)
            break;   // cancelled before the sheet was started
        st = sane_start(h);
        if (st == SANE_STATUS_NO_DOCS && sheet > 1)
            break;   // the feeder is empty
        if (st == SANE_STATUS_CANCELLED || s.cancelled)
            break;
        if (st != SANE_STATUS_GOOD) {
            s.fail(startFailure(st), statusText(st));
            break;
        }
        if (!readPicture(s, h))
            break;
        send(Message(Kind::PictureEnd).i32(dotsPerMetre));
        if (!feeder)
            break;
    }
    // No more pictures: the program may end the helper if the device does
    // not let go (SANE's reader-thread code can hang in the cancel that ends
    // every scan).
    send(Message(Kind::Transferred));
    s.stopDevice(true);
    {
        std::lock_guard<std::mutex> lock(s.deviceMutex);
        s.handle = nullptr;
    }
    s.gate("sane_close");
    sane_close(h);
    send(Message(Kind::Closed));
}

int scan(HelperGate gate)
{
    // The request: the device, its options, then Go.
    Reader reader;
    Kind kind;
    std::string body;
    std::string device;
    std::vector<std::pair<std::string, std::string>> options;
    bool cancelled = false;
    for (;;) {
        if (!receive(reader, &kind, &body))
            return 3;
        Body b(body.data(), body.size());
        if (kind == Kind::Open) {
            if (!b.text(&device) || !b.done())
                return 3;
        } else if (kind == Kind::Option) {
            std::string name, value;
            if (!b.text(&name) || !b.text(&value) || !b.done() || options.size() >= 1000)
                return 3;
            options.emplace_back(std::move(name), std::move(value));
        } else if (kind == Kind::Cancel) {
            cancelled = true;
        } else if (kind == Kind::Go) {
            break;
        } else {
            return 3;
        }
    }
    // Never destroyed: the channel's thread may still use it as the helper ends.
    Scan* const s = new Scan;
    s->gate = gate;
    s->cancelled = cancelled;
    // The channel's thread: a cancel asks the device to stop; a channel
    // that ends (the program has given the scan up) ends the helper.
    std::thread([s, reader = std::move(reader)]() mutable {
        Kind k;
        std::string b;
        while (receive(reader, &k, &b)) {
            if (k != Kind::Cancel)
                break;
            s->cancelled = true;
            s->stopDevice(false);
        }
        _exit(3);
    }).detach();
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD) {
        s->fail(Failure::NoSane, "SANE cannot start");
        send(Message(Kind::Transferred));
        send(Message(Kind::Closed));
        return 0;
    }
    scanDevice(*s, device, options);
    sane_exit();
    return 0;
}

}  // namespace

int ScanHelperMain(int argc, char** argv, HelperGate gate)
{
    ::signal(SIGPIPE, SIG_IGN);
    // Ended with the program, whichever way it ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The channel leaves standard input: a backend reads and writes nothing
    // of it, and no other descriptor of the program stays open here.
    g_channel = fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (g_channel < 0)
        return 2;
    if (g_channel > 3)
        close_range(3, unsigned(g_channel - 1), 0);
    close_range(unsigned(g_channel + 1), ~0U, 0);
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) {
        dup2(nothing, 0);
        close(nothing);
    }
    dup2(2, 1);   // what a backend prints goes with its messages
    if (argc != 2)
        return 2;
    if (std::strcmp(argv[1], "list") == 0)
        return listDevices(gate);
    if (std::strcmp(argv[1], "scan") == 0)
        return scan(gate);
    return 2;
}

}  // namespace cvd::scan
