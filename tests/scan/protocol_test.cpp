// The messages between the program and its scanning helper: read back whole
// however the stream is cut, and a stream that does not keep to them (an
// unknown kind, a length past its kind's largest, a short or overlong body)
// is an error, never an allocation of what it claims.
#include <gtest/gtest.h>

#include "platform/scan/protocol_p.h"

#include <string>
#include <vector>

namespace protocol_tests {

using namespace cvd::scan::wire;

namespace {

// A message's header with any length: kind, then four bytes, least first.
std::string Header(std::uint8_t kind, std::uint32_t length)
{
    std::string h(1, char(kind));
    for (int i = 0; i < 4; ++i)
        h.push_back(char((length >> (8 * i)) & 0xff));
    return h;
}

// Every message the stream holds, fed `piece` bytes at a time; the last
// answer of the reader in `last`.
std::vector<std::pair<Kind, std::string>> ReadAll(const std::string& stream, std::size_t piece, Reader::Next* last)
{
    Reader reader;
    std::vector<std::pair<Kind, std::string>> got;
    *last = Reader::Next::More;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        reader.feed(stream.data() + at, std::min(piece, stream.size() - at));
        Kind kind;
        std::string body;
        while ((*last = reader.next(&kind, &body)) == Reader::Next::Got)
            got.emplace_back(kind, body);
        if (*last == Reader::Next::Damaged)
            break;
    }
    return got;
}

}  // namespace

TEST(ScanProtocol, MessagesAreReadBackWholeHoweverTheStreamIsCut)
{
    const std::string data(kMaxData, 'x');
    const std::string stream = Message(Kind::Started).u8(1).encoded() +
                               Message(Kind::Device).text("test:0").text("Noname").text("frontend-tester").text("virtual device").encoded() +
                               Message(Kind::Frame).u8(1).i32(8).i32(117).i32(39).i32(-1).u8(1).encoded() +
                               Message(Kind::Data).bytes(data.data(), data.size()).encoded() +
                               Message(Kind::Failed).u8(std::uint8_t(Failure::Transfer)).text("Document feeder jammed").encoded() +
                               Message(Kind::Closed).encoded();
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(4096), stream.size()}) {
        Reader::Next last;
        const auto got = ReadAll(stream, piece, &last);
        EXPECT_EQ(last, Reader::Next::More) << piece;
        ASSERT_EQ(got.size(), 6u) << piece;
        EXPECT_EQ(got[0].first, Kind::Started);
        EXPECT_EQ(got[3].first, Kind::Data);
        EXPECT_EQ(got[3].second, data);
        EXPECT_EQ(got[5].first, Kind::Closed);
        EXPECT_TRUE(got[5].second.empty());

        Body device(got[1].second.data(), got[1].second.size());
        std::string name, vendor, model, type;
        EXPECT_TRUE(device.text(&name) && device.text(&vendor) && device.text(&model) && device.text(&type));
        EXPECT_TRUE(device.done());
        EXPECT_EQ(name, "test:0");
        EXPECT_EQ(type, "virtual device");

        Body frame(got[2].second.data(), got[2].second.size());
        std::uint8_t kind = 0, lastFrame = 0;
        std::int32_t depth = 0, bpl = 0, ppl = 0, lines = 0;
        EXPECT_TRUE(frame.u8(&kind) && frame.i32(&depth) && frame.i32(&bpl) && frame.i32(&ppl) && frame.i32(&lines) &&
                    frame.u8(&lastFrame) && frame.done());
        EXPECT_EQ(lines, -1);
        EXPECT_EQ(bpl, 117);
    }
}

TEST(ScanProtocol, AStreamThatDoesNotKeepToTheMessagesIsDamaged)
{
    const struct {
        const char* what;
        std::string stream;
        std::size_t before;   // messages read before the damage
    } cases[] = {
        {"an unknown kind", Message(Kind::Go).encoded() + Header(99, 0), 1},
        {"a kind of no message", Header(0, 0), 0},
        {"a length past the largest body of its kind (4 GiB of data)", Header(std::uint8_t(Kind::Data), 0xffffffffu), 0},
        {"frame data one byte past its largest", Header(std::uint8_t(Kind::Data), std::uint32_t(kMaxData + 1)), 0},
        {"a body where none is", Header(std::uint8_t(Kind::Closed), 1) + "x", 0},
        {"a device list entry past four texts", Header(std::uint8_t(Kind::Device), 4 * (4 + kMaxText) + 1), 0},
    };
    for (const auto& c : cases) {
        Reader::Next last;
        const auto got = ReadAll(c.stream, 2, &last);
        EXPECT_EQ(last, Reader::Next::Damaged) << c.what;
        EXPECT_EQ(got.size(), c.before) << c.what;
        // Damaged for good: later bytes bring nothing.
        Reader reader;
        reader.feed(c.stream.data(), c.stream.size());
        Kind kind;
        std::string body;
        while (reader.next(&kind, &body) == Reader::Next::Got) {
        }
        const std::string more = Message(Kind::Closed).encoded();
        reader.feed(more.data(), more.size());
        EXPECT_EQ(reader.next(&kind, &body), Reader::Next::Damaged) << c.what;
    }
}

TEST(ScanProtocol, ABodyIsReadOnlyAsFarAsItGoes)
{
    const struct {
        const char* what;
        std::string body;
        bool readsWhole;   // a text then a u8, and nothing left over
    } cases[] = {
        {"a text and a byte", Message(Kind::Failed).text("abc").u8(7).encoded().substr(5), true},
        {"a text whose length runs past the body", Header(0, 10).substr(1) + "abc", false},
        {"a negative text length", std::string("\xff\xff\xff\xff", 4) + "x", false},
        {"a text longer than any text", Header(0, std::uint32_t(kMaxText + 1)).substr(1) + std::string(kMaxText + 1, 'a') + "x", false},
        {"a text and no byte", Message(Kind::Failed).text("abc").encoded().substr(5), false},
        {"a byte left over", Message(Kind::Failed).text("abc").u8(1).u8(2).encoded().substr(5), false},
        {"an empty body", std::string(), false},
    };
    for (const auto& c : cases) {
        Body b(c.body.data(), c.body.size());
        std::string text;
        std::uint8_t byte = 0;
        const bool whole = b.text(&text) && b.u8(&byte) && b.done();
        EXPECT_EQ(whole, c.readsWhole) << c.what;
    }
    // A text written longer than any text is cut to fit.
    const std::string body = Message(Kind::Open).text(std::string(kMaxText + 10, 'a')).encoded().substr(5);
    Body b(body.data(), body.size());
    std::string text;
    EXPECT_TRUE(b.text(&text) && b.done());
    EXPECT_EQ(text.size(), kMaxText);
}

}  // namespace protocol_tests
