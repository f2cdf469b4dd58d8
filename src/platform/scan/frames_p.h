// Inside the scanner (callers include scan.h): a picture put together from
// the frames a device sends. A one-pass device sends one frame (grey or
// red-green-blue); a three-pass device sends a red, a green and a blue frame
// of the same size. Nothing a device says is trusted: sizes are checked
// against the bytes that arrived and the picture caps of the drawing layer.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace cvd::scan {

enum class FrameKind { Gray, Rgb, Red, Green, Blue };

struct FrameFormat {
    FrameKind kind = FrameKind::Gray;
    int depth = 8;            // bits per sample: 1, 8 or 16
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;           // -1: not known before the end (hand-held devices)
};

// Why a frame cannot be taken.
enum class FrameFault { None, Unsupported, TooLarge, Damaged };

class PictureBuilder {
public:
    // Starts a frame; a frame of a three-pass picture must match the size
    // of the frames before it.
    FrameFault begin(const FrameFormat& format);
    // Bytes of the current frame as they arrive.
    FrameFault add(const char* data, int size);
    // Ends the current frame (its bytes complete).
    FrameFault end();
    // Bytes the current frame is expected to bring, -1 when not known.
    qint64 expected() const;
    qint64 received() const { return frame_.size(); }
    // The picture once its frames are complete: grey pictures 8 bits
    // (two-level ones 1 bit, black and white), colour ones 24 bits. A null
    // image while a three-pass picture lacks a frame.
    QImage picture() const;

private:
    FrameFormat format_;
    QByteArray frame_;
    int width_ = 0;
    int height_ = 0;
    int passes_ = 0;          // channels of a three-pass picture done (bit 0 red, 1 green, 2 blue)
    QImage image_;
};

// How far a byte count goes towards an expected count, in percent (0 to 99
// until complete; 0 when nothing is expected).
int ProgressPercent(qint64 received, qint64 expected);

}  // namespace cvd::scan
