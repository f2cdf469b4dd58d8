// Pictures from scanned frames: checking the frame's format, gathering its
// bytes and turning them into a picture of 1, 8 or 24 bits.

#include "platform/scan/frames_p.h"

#include "platform/draw/draw.h"

#include <QtEndian>

#include <cstring>

namespace cvd::scan {

namespace {

// Bytes one line of pixels needs at a format's depth and channel count.
qint64 lineBytesNeeded(const FrameFormat& f)
{
    const int channels = f.kind == FrameKind::Rgb ? 3 : 1;
    return (qint64(f.pixelsPerLine) * channels * f.depth + 7) / 8;
}

// Sample k of a line at the format's depth, scaled to 0..255. 16-bit samples
// come in the machine's byte order; a 1-bit sample is 255 when set.
int sample(const uchar* line, qint64 k, int depth)
{
    switch (depth) {
    case 1: return (line[k / 8] >> (7 - k % 8)) & 1 ? 255 : 0;
    case 8: return line[k];
    default: {
        quint16 v;
        std::memcpy(&v, line + 2 * k, 2);
        return v >> 8;
    }
    }
}

}  // namespace

FrameFault PictureBuilder::begin(const FrameFormat& format)
{
    if (format.depth != 1 && format.depth != 8 && format.depth != 16)
        return FrameFault::Unsupported;
    if (format.pixelsPerLine <= 0 || format.bytesPerLine <= 0 || format.lines < -1 || format.lines == 0)
        return FrameFault::Damaged;
    if (format.bytesPerLine < lineBytesNeeded(format))
        return FrameFault::Damaged;
    if (format.pixelsPerLine > MAXPICTURESIDE || format.lines > MAXPICTURESIDE
        || (format.lines > 0 && qint64(format.pixelsPerLine) * format.lines > MAXPICTUREPIXELS)
        || (format.lines > 0 && qint64(format.bytesPerLine) * format.lines > (qint64(1) << 30)))
        return FrameFault::TooLarge;
    const bool pass = format.kind == FrameKind::Red || format.kind == FrameKind::Green || format.kind == FrameKind::Blue;
    if (pass && passes_) {
        // Another pass of the same picture: same size, a channel not yet sent.
        const int bit = format.kind == FrameKind::Red ? 1 : format.kind == FrameKind::Green ? 2 : 4;
        if (format.pixelsPerLine != width_ || (format.lines != -1 && format.lines != height_) || (passes_ & bit))
            return FrameFault::Damaged;
    } else {
        passes_ = 0;
        image_ = QImage();
        width_ = format.pixelsPerLine;
        height_ = format.lines;
    }
    format_ = format;
    frame_.clear();
    if (format.lines > 0)
        frame_.reserve(qsizetype(format.bytesPerLine) * format.lines);
    return FrameFault::None;
}

FrameFault PictureBuilder::add(const char* data, int size)
{
    if (size <= 0)
        return FrameFault::None;
    const qint64 cap = format_.lines > 0 ? qint64(format_.bytesPerLine) * format_.lines
                                         : qint64(format_.bytesPerLine) * MAXPICTURESIDE;
    if (frame_.size() + size > cap) {
        // More than the frame said it would bring: the rest is dropped for a
        // known height; an unknown height past the cap is too large.
        if (format_.lines <= 0)
            return FrameFault::TooLarge;
        size = int(cap - frame_.size());
    }
    if (format_.lines <= 0 && (frame_.size() + size) / format_.bytesPerLine * qint64(format_.pixelsPerLine) > MAXPICTUREPIXELS)
        return FrameFault::TooLarge;
    frame_.append(data, size);
    return FrameFault::None;
}

qint64 PictureBuilder::expected() const
{
    return format_.lines > 0 ? qint64(format_.bytesPerLine) * format_.lines : -1;
}

FrameFault PictureBuilder::end()
{
    const int bpl = format_.bytesPerLine;
    int lines = format_.lines > 0 ? format_.lines : int(frame_.size() / bpl);
    if (format_.lines > 0 && frame_.size() < qint64(bpl) * lines) {
        // A frame cut short: the lines that came are kept only when it had
        // no known height; otherwise it is damaged.
        return FrameFault::Damaged;
    }
    if (lines <= 0)
        return FrameFault::Damaged;
    const auto* bytes = reinterpret_cast<const uchar*>(frame_.constData());
    const int w = format_.pixelsPerLine;
    if (format_.kind == FrameKind::Gray) {
        if (format_.depth == 1) {
            // Two-level: a set bit is black.
            image_ = QImage(w, lines, QImage::Format_Mono);
            image_.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
            const int rowBytes = (w + 7) / 8;
            for (int y = 0; y < lines; ++y)
                std::memcpy(image_.scanLine(y), bytes + qint64(y) * bpl, size_t(rowBytes));
        } else {
            image_ = QImage(w, lines, QImage::Format_Grayscale8);
            for (int y = 0; y < lines; ++y) {
                const uchar* in = bytes + qint64(y) * bpl;
                uchar* out = image_.scanLine(y);
                for (int x = 0; x < w; ++x)
                    out[x] = uchar(sample(in, x, format_.depth));
            }
        }
        height_ = lines;
        passes_ = 0;
    } else if (format_.kind == FrameKind::Rgb) {
        image_ = QImage(w, lines, QImage::Format_RGB888);
        for (int y = 0; y < lines; ++y) {
            const uchar* in = bytes + qint64(y) * bpl;
            uchar* out = image_.scanLine(y);
            for (qint64 k = 0; k < qint64(w) * 3; ++k)
                out[k] = uchar(sample(in, k, format_.depth));
        }
        height_ = lines;
        passes_ = 0;
    } else {
        const int channel = format_.kind == FrameKind::Red ? 0 : format_.kind == FrameKind::Green ? 1 : 2;
        if (!passes_) {
            image_ = QImage(w, lines, QImage::Format_RGB888);
            image_.fill(Qt::black);
            height_ = lines;
        } else if (lines != height_) {
            return FrameFault::Damaged;
        }
        for (int y = 0; y < lines; ++y) {
            const uchar* in = bytes + qint64(y) * bpl;
            uchar* out = image_.scanLine(y);
            for (int x = 0; x < w; ++x)
                out[3 * x + channel] = uchar(sample(in, x, format_.depth));
        }
        passes_ |= 1 << channel;
    }
    if (image_.isNull())
        return FrameFault::TooLarge;
    frame_.clear();
    frame_.squeeze();
    return FrameFault::None;
}

QImage PictureBuilder::picture() const
{
    if (format_.kind == FrameKind::Red || format_.kind == FrameKind::Green || format_.kind == FrameKind::Blue)
        return passes_ == 7 ? image_ : QImage();
    return image_;
}

int ProgressPercent(qint64 received, qint64 expected)
{
    if (expected <= 0 || received <= 0)
        return 0;
    if (received >= expected)
        return 100;
    return int(std::min<qint64>(99, received * 100 / expected));
}

}  // namespace cvd::scan
