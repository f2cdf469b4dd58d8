// The messages between the program and its scanning helper: building them,
// and reading them back from a stream that is never trusted.

#include "platform/scan/protocol_p.h"

#include <cstring>

namespace cvd::scan::wire {

namespace {

// The header is one kind byte followed by four length bytes.
constexpr std::size_t kHeader = 5;

}  // namespace

// Only the enumerators listed here pass, so any other byte (0 or 5, say) returns false. The reader
// needs this check because MaxBody gives 0 both to unknown kinds and to kinds with an empty body.
bool KnownKind(std::uint8_t kind)
{
    switch (Kind(kind)) {
    case Kind::Open: case Kind::Option: case Kind::Go: case Kind::Cancel:
    case Kind::Started: case Kind::Device: case Kind::Listed:
    case Kind::Sheet: case Kind::Frame: case Kind::Data: case Kind::FrameEnd: case Kind::PictureEnd:
    case Kind::Failed: case Kind::Transferred: case Kind::Closed:
        return true;
    }
    return false;
}

std::size_t MaxBody(std::uint8_t kind)
{
    // A text field is a four-byte length followed by at most kMaxText bytes: 4 + 4096 = 4100.
    constexpr std::size_t text = 4 + kMaxText;
    switch (Kind(kind)) {
    case Kind::Open: return text;
    case Kind::Option: return 2 * text;
    case Kind::Go: case Kind::Cancel: case Kind::Listed: case Kind::FrameEnd:
    case Kind::Transferred: case Kind::Closed:
        return 0;
    case Kind::Started: return 1;
    case Kind::Device: return 4 * text;
    case Kind::Sheet: return 4;
    // Frame body: a u8 code, four i32 fields and a u8 last flag, 1 + 16 + 1 = 18 bytes.
    case Kind::Frame: return 1 + 4 * 4 + 1;
    case Kind::Data: return kMaxData;
    case Kind::PictureEnd: return 4;
    case Kind::Failed: return 1 + text;
    }
    return 0;
}

Message::Message(Kind kind) : kind_(kind) {}

Message& Message::u8(std::uint8_t v)
{
    body_.push_back(char(v));
    return *this;
}

Message& Message::i32(std::int32_t v)
{
    // Converting to unsigned keeps the shifts defined for negative values, so -1 goes out as four
    // 0xff bytes, least significant first.
    const auto u = std::uint32_t(v);
    for (int i = 0; i < 4; ++i)
        body_.push_back(char((u >> (8 * i)) & 0xff));
    return *this;
}

Message& Message::text(const std::string& v)
{
    // Longer text is cut without notice, and the length written is the cut length, so Body::text
    // reads back exactly what was appended.
    const std::size_t n = v.size() < kMaxText ? v.size() : kMaxText;
    i32(std::int32_t(n));
    body_.append(v.data(), n);
    return *this;
}

Message& Message::bytes(const char* data, std::size_t size)
{
    body_.append(data, size);
    return *this;
}

std::string Message::encoded() const
{
    std::string out;
    out.reserve(kHeader + body_.size());
    out.push_back(char(kind_));
    const auto n = std::uint32_t(body_.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(char((n >> (8 * i)) & 0xff));
    out += body_;
    return out;
}

bool Body::u8(std::uint8_t* v)
{
    // pos_ only moves after a check like this one, so size_ - pos_ is the bytes left and cannot
    // wrap.
    if (size_ - pos_ < 1)
        return false;
    *v = std::uint8_t(data_[pos_++]);
    return true;
}

bool Body::i32(std::int32_t* v)
{
    if (size_ - pos_ < 4)
        return false;
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(std::uint8_t(data_[pos_ + std::size_t(i)])) << (8 * i);
    pos_ += 4;
    *v = std::int32_t(u);
    return true;
}

bool Body::text(std::string* v)
{
    std::int32_t n = 0;
    // n < 0 is tested before the size_t casts, because a negative length would otherwise become a
    // huge value.
    if (!i32(&n) || n < 0 || std::size_t(n) > kMaxText || std::size_t(n) > size_ - pos_)
        return false;
    v->assign(data_ + pos_, std::size_t(n));
    pos_ += std::size_t(n);
    return true;
}

void Reader::feed(const char* data, std::size_t size)
{
    if (damaged_)
        return;
    // What was handed out goes before new bytes come in.
    if (start_ > 0) {
        // Consumed messages are dropped here, once per feed rather than once per message, which
        // keeps the buffer from holding every message already read.
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

Reader::Next Reader::next(Kind* kind, std::string* body)
{
    if (damaged_)
        return Next::Damaged;
    const std::size_t have = buffer_.size() - start_;
    if (have < 1)
        return Next::More;
    const auto k = std::uint8_t(buffer_[start_]);
    // The kind is judged from its first byte, before the length has arrived.
    if (!KnownKind(k)) {
        damaged_ = true;
        return Next::Damaged;
    }
    if (have < kHeader)
        return Next::More;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t(std::uint8_t(buffer_[start_ + 1 + std::size_t(i)])) << (8 * i);
    // An oversized length makes the stream Damaged as soon as the header is in, without waiting
    // for a body that large.
    if (n > MaxBody(k)) {
        damaged_ = true;
        return Next::Damaged;
    }
    // have >= kHeader here, so the subtraction cannot wrap.
    if (have - kHeader < n)
        return Next::More;
    *kind = Kind(k);
    body->assign(buffer_.data() + start_ + kHeader, n);
    // The bytes handed out stay in the buffer until the next feed erases them.
    start_ += kHeader + n;
    return Next::Got;
}

}  // namespace cvd::scan::wire
