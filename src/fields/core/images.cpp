/*
 * Works out, without a window, where a new picture goes, a new background's size, a file's picture
 * format and the rectangles a picture is drawn into. PictureFileFormat checks that the file is
 * there, opens it, reads its first 128 bytes and hands them to PictureFormatOf, which tests the
 * formats in a fixed order. PictureDrawing picks one of four drawing modes from the fit and frame
 * columns, and PictureBox turns the control's box into the rectangle for the chosen mode.
 */
#include "fields/core/images.h"

#include "fields/core/addplace.h"

#include "platform/files/files.h"

#include "platform/disk/stream.h"

#include <algorithm>

QPoint NewImagePlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s)
{
    constexpr int reach = 76;   // the 50 x 50 box and 26 pixels beyond it
    constexpr int low = 22;
    // With no add point the picture sits at the left edge, one reach below the canvas top: on a
    // canvas 600 high that is (0, 524).
    if (!addPoint)
        return {0, ntopy - reach};
    return ClampToAddPoint(*addPoint, QSize(reach, reach), low, nendx, ntopy, s);
}

QSize NewBackgroundSize(int nendx, int ntopy, bool scrollBar)
{
    // Example: 640 x 480 with the scroll bar gives 560 x 383, without it 560 x 400; std::max holds
    // a tiny canvas at 1 x 1.
    return {std::max(1, nendx - 80), std::max(1, ntopy - (scrollBar ? 97 : 80))};
}

PICTUREFORMAT PictureFormatOf(const QByteArray& head)
{
    const auto* h = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype n = head.size();
    auto starts = [&](std::initializer_list<unsigned char> magic) {
        // A head shorter than the signature never matches, so std::equal never reads past the
        // bytes.
        if (n < qsizetype(magic.size()))
            return false;
        return std::equal(magic.begin(), magic.end(), h);
    };
    // BMP needs at least 26 bytes besides its signature.
    if (starts({'B', 'M'}) && n >= 26)
        return PICTUREFORMAT::BMP;
    if (starts({0xFF, 0xD8, 0xFF}))
        return PICTUREFORMAT::JPG;
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return PICTUREFORMAT::PNG;
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}))
        return PICTUREFORMAT::TIF;
    // PCX has no magic: the manufacturer byte 10, a version up to 5, run-length
    // encoding 0 or 1, 1, 2, 4 or 8 bits a plane, and a 128-byte header.
    if (n >= 128 && h[0] == 0x0A && h[1] <= 5 && h[2] <= 1 && (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8))
        return PICTUREFORMAT::PCX;
    return PICTUREFORMAT::NONE;
}

PICTUREFORMAT PictureFileFormat(const QString& path, QString* unreadable)
{
    // A file that cannot be looked at, opened or read gives no format, and
    // says why: the picture is refused, and told as unreadable.
    const auto cannotRead = [unreadable](const QString& why) {
        if (unreadable)
            *unreadable = why;
        return PICTUREFORMAT::NONE;
    };
    if (unreadable)
        unreadable->clear();
    // A blank path gives no format but no reason either, so *unreadable stays empty.
    if (path.trimmed().isEmpty())
        return PICTUREFORMAT::NONE;
    const DiskAnswer there = FileThere(path);
    // Only an existence that cannot be known counts as unreadable; a plain absence returns NONE
    // without a reason.
    if (there.unknown())
        return cannotRead(there.why);
    if (!there.isYes())
        return PICTUREFORMAT::NONE;
    disk::Stream f(ResolvePath(path));
    if (!f.open(QIODevice::ReadOnly).isYes())
        return cannotRead(QStringLiteral("%1 cannot be read: %2").arg(f.path(), f.cause()));
    // Only the head is read; no check below looks past byte 128.
    const disk::Bytes head = f.read(128);
    if (!head.isYes())
        return cannotRead(QStringLiteral("%1 cannot be read: %2").arg(f.path(), f.cause()));
    return PictureFormatOf(head.bytes);
}

PICTUREDRAW PictureDrawing(const OBJECTSPEC& spec)
{
    const bool fit = ImageFits(spec);
    if (ImageIsFrame(spec))
        return fit ? PICTUREDRAW::FRAMEFITTED : PICTUREDRAW::FRAMESTRETCHED;
    return fit ? PICTUREDRAW::FITTED : PICTUREDRAW::STRETCHED;
}

CANVASBOX PictureBox(PICTUREBOX which, const CANVASBOX& c, int zoomW, int zoomH)
{
    // Each box from its top-left corner, its width and its height downwards.
    auto fromTop = [](int left, int top, int w, int h) { return CANVASBOX{left, top - h, w, h}; };
    // Example: a control at (10, 20) of 50 x 40 has its top at 60, so BOX is fromTop(11, 58, 50,
    // 40) = (11, 18, 50, 40) and SELECTBOX is fromTop(11, 59, 50, 42) = (11, 17, 50, 42).
    switch (which) {
    case PICTUREBOX::BOX: return fromTop(c.X + 1, c.TOP() - 2, c.W, c.H);
    case PICTUREBOX::FRAMEBOX: return fromTop(c.X + 1, c.TOP() - 2, c.W - 2, c.H - 2);
    case PICTUREBOX::FITTED: return fromTop(c.X + 1, c.TOP() - 2, zoomW, zoomH);
    case PICTUREBOX::SELECTBOX: return fromTop(c.X + 1, c.TOP() - 1, c.W, c.H + 2);
    case PICTUREBOX::SELECTFITTED: return fromTop(c.X + 1, c.TOP() - 1, zoomW, zoomH);
    }
    // Reached only for a value outside the enum; the control's box is returned unchanged.
    return c;
}
