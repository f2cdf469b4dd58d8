// Inside the scanner: the messages between the program and its scanning
// helper (cvd_scanhelper, a process of its own that loads SANE and its
// backends, so that nothing a backend does can hold the program). Plain C++
// without Qt: the helper is built from it too.
//
// A message is its kind (one byte), the length of its body (four bytes,
// least significant first) and the body. Neither side trusts the other:
// each kind has a largest body, and a length past it, an unknown kind or a
// body that does not read whole is an error of the stream, never an
// allocation.
//
// The program starts the helper as "cvd_scanhelper list" or
// "cvd_scanhelper scan", with one end of a socket pair as its standard input.
//   list: the helper answers Started (SANE started or not), a Device for
//         each device SANE lists, then Listed, and ends.
//   scan: the program sends Open (the device), an Option for each option
//         and Go; the helper answers Sheet as each picture starts, Frame,
//         Data... and FrameEnd for each frame, PictureEnd for each picture
//         put together, Failed for the failure of the scan, then
//         Transferred (no more pictures come; the device is let go) and
//         Closed (the device is closed), and ends. Cancel from the program
//         asks the device to stop; a helper whose device does not stop is
//         ended by the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cvd::scan::wire {

enum class Kind : std::uint8_t {
    // program -> helper
    Open = 1,          // text: the device name
    Option = 2,        // text name, text value
    Go = 3,
    Cancel = 4,
    // helper -> program, listing
    Started = 16,      // u8: 1 when SANE started
    Device = 17,       // text name, vendor, model, type
    Listed = 18,
    // helper -> program, scanning
    Sheet = 32,        // i32: the picture now scanned (1-based)
    Frame = 33,        // u8 frame kind, i32 depth, bytes per line, pixels per line, lines (-1: not known), u8 last
    Data = 34,         // the frame's bytes as they come
    FrameEnd = 35,
    PictureEnd = 36,   // i32 dots per metre, 0 when not known
    Failed = 37,       // u8 failure, text cause
    Transferred = 38,
    Closed = 39,
};

// The largest body of the frame data message, and of any text.
constexpr std::size_t kMaxData = 64 * 1024;
constexpr std::size_t kMaxText = 4096;

// The largest body a kind may have; 0 for a kind that does not exist (a
// kind with an empty body has 0 as well: see KnownKind).
std::size_t MaxBody(std::uint8_t kind);
bool KnownKind(std::uint8_t kind);

// A frame's kind as it travels.
enum class FrameKindCode : std::uint8_t { Gray = 0, Rgb = 1, Red = 2, Green = 3, Blue = 4 };

// What failed, as it travels; the program gives it its error number.
enum class Failure : std::uint8_t {
    NoSane = 0,        // SANE cannot start
    Open = 1,          // the device cannot be opened
    Enable = 2,        // the scan cannot start
    CapState = 3,      // an option not active now
    CapSet = 4,        // an option refused
    NoMemory = 5,      // no memory (the device's or the picture's)
    Transfer = 6,      // the transfer broke off or is unreadable
};
constexpr std::uint8_t kLastFailure = 6;

// A message's bytes, built field by field.
class Message {
public:
    explicit Message(Kind kind);
    Message& u8(std::uint8_t v);
    Message& i32(std::int32_t v);
    // A text (its length, then its bytes) cut to kMaxText bytes.
    Message& text(const std::string& v);
    Message& bytes(const char* data, std::size_t size);
    // The whole message: kind, length, body.
    std::string encoded() const;

private:
    Kind kind_;
    std::string body_;
};

// A received body, read field by field: each read fails (false) when the
// body is too short; a text longer than kMaxText fails.
class Body {
public:
    Body(const char* data, std::size_t size) : data_(data), size_(size) {}
    bool u8(std::uint8_t* v);
    bool i32(std::int32_t* v);
    bool text(std::string* v);
    // True once every byte was read (a body with bytes left over is damaged).
    bool done() const { return pos_ == size_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Takes a stream's bytes as they come and hands out its messages whole.
class Reader {
public:
    enum class Next { More, Got, Damaged };
    void feed(const char* data, std::size_t size);
    // The next whole message: Got with its kind and body, More while its
    // bytes have not all come, Damaged (for good) for an unknown kind or a
    // length past the kind's largest.
    Next next(Kind* kind, std::string* body);

private:
    std::vector<char> buffer_;
    std::size_t start_ = 0;
    bool damaged_ = false;
};

}  // namespace cvd::scan::wire
