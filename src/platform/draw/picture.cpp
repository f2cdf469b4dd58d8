// Pictures: decoding (Qt's readers and our PCX decoder), 32-bit copies,
// rotation, the key-colour image, and packed device-independent bitmaps.
#include "platform/draw/draw.h"
#include "platform/files/looks.h"

#include "platform/disk/stream.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <sys/stat.h>

// ---------------------------------------------------------------------------
// PICTURE

struct PICTURE::Data {
    // The decoded picture. It is never null here, because the constructor creates Data only for a
    // non-null image.
    QImage image;
    // Cache filled by KeyedImage(). It is mutable so that the const accessor can build it on first
    // use.
    mutable QImage keyed;
    // Set on the first KeyedImage() call, so the keyed copy is built at most once for each Data.
    mutable bool keyedMade = false;
};

PICTURE::PICTURE() = default;

// A null image leaves d empty. IsNull, Width, Height and Image all test d first, so an empty
// PICTURE reports zero size and a null image.
PICTURE::PICTURE(const QImage& image)
{
    if (!image.isNull()) {
        d = std::make_shared<Data>();
        d->image = image;
    }
}

bool PICTURE::IsNull() const { return !d || d->image.isNull(); }
int PICTURE::Width() const { return d ? d->image.width() : 0; }
int PICTURE::Height() const { return d ? d->image.height() : 0; }
// Returns the address of the Data, or null for an empty picture. This lets callers tell pictures
// apart without comparing pixels.
const void* PICTURE::Handle() const { return d.get(); }

const QImage& PICTURE::Image() const
{
    // A function-local static gives a null image that lives long enough to be returned by
    // reference when d is empty.
    static const QImage none;
    return d ? d->image : none;
}

const QImage& PICTURE::KeyedImage() const
{
    static const QImage none;
    if (!d)
        return none;
    // The flag is set before building the image. If conversion or allocation fails, keyed stays
    // null, is returned as it is, and is not retried on later calls.
    if (!d->keyedMade) {
        d->keyedMade = true;
        QImage src = d->image.convertToFormat(QImage::Format_RGB32);
        QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
        if (!src.isNull() && !out.isNull()) {
            // Pixels whose RGB equals the key become 0, which is fully transparent in the
            // premultiplied format. Every other pixel has its alpha forced to 255, so its
            // premultiplied value equals its colour.
            const QRgb key = qRgb(220, 196, 223) & 0xFFFFFF;
            for (int y = 0; y < src.height(); ++y) {
                const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
                QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
                for (int x = 0; x < src.width(); ++x)
                    o[x] = (s[x] & 0xFFFFFF) == key ? 0u : (s[x] | 0xFF000000u);
            }
            d->keyed = out;
        }
    }
    return d->keyed;
}

// Sets *unreadable only when the file may exist but cannot be examined, opened or read. A missing,
// oversized or undecodable file gives an error with *unreadable left false.
PICTURE PICTURE::Load(const QString& path, QString* error, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    const auto cannotRead = [&](const QString& why) {
        if (error)
            *error = why;
        if (unreadable)
            *unreadable = true;
        return PICTURE();
    };
    // A look that fails is told as it is, not as a missing file.
    struct stat st {};
    // LookAt gives a three-way answer. An empty path counts as a plain "no", so it is reported as
    // a missing picture rather than as an unreadable one.
    const DiskAnswer there = path.isEmpty() ? DiskAnswer::no() : LookAt(path, &st, true);
    if (there.unknown())
        return cannotRead(there.why);
    // A path that exists but is a directory or other non-regular file is reported in the same way
    // as a missing one.
    if (there.isNo() || !S_ISREG(st.st_mode)) {
        if (error)
            *error = QStringLiteral("No such picture file: %1").arg(path);
        return PICTURE();
    }
    // Far larger than any picture this program uses; refuse before reading.
    if (st.st_size > 512LL * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("Picture file too large: %1").arg(path);
        return PICTURE();
    }
    disk::Stream f(path);
    if (!f.open(QIODevice::ReadOnly).isYes())
        return cannotRead(QStringLiteral("%1 cannot be read: %2").arg(path, f.cause()));
    const disk::Bytes read = f.readAll();
    if (!read.isYes())
        return cannotRead(QStringLiteral("%1 cannot be read: %2").arg(path, f.cause()));
    QString why;
    // Decoding failures carry the decoder's reason, prefixed with the path.
    QImage img = DecodePictureData(read.bytes, &why);
    if (img.isNull()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return PICTURE();
    }
    return PICTURE(img);
}

PICTURE PICTURE::To32() const
{
    if (IsNull())
        return PICTURE();
    // A picture that is already RGB32 is returned as it is, with no conversion.
    if (d->image.format() == QImage::Format_RGB32)
        return *this;
    QImage c = d->image.convertToFormat(QImage::Format_RGB32);
    return c.isNull() ? PICTURE() : PICTURE(c);
}

PICTURE PICTURE::Rotated(int degrees) const
{
    if (IsNull())
        return PICTURE();
    // Brings any angle into 0..359. For example, -90 % 360 gives -90 and adding 360 gives 270,
    // while 450 gives 90. A whole number of turns returns the picture unchanged.
    int deg = degrees % 360;
    if (deg < 0)
        deg += 360;
    if (deg == 0)
        return *this;
    const QImage& src = d->image;
    // Quarter turns map pixels exactly onto a new grid, so transformed() sizes the result itself
    // and no background is exposed.
    if (deg % 90 == 0) {
        // Exact quarter turns, counter-clockwise as seen.
        QImage out = src.transformed(QTransform().rotate(-deg), Qt::FastTransformation);
        return out.isNull() ? PICTURE() : PICTURE(out);
    }
    QTransform t;
    t.rotate(-deg);
    // For other angles the output is the bounding box of the turned source. A 100 x 50 picture at
    // 45 degrees maps to about 106 x 106, which is rounded outward to whole pixels.
    const QRect box = t.mapRect(QRectF(src.rect())).toAlignedRect();
    // The box can be much larger than the source, so it is checked against the pixel cap before
    // allocation.
    if (qint64(box.width()) * box.height() > MAXPICTUREPIXELS)
        return PICTURE();
    QImage out(box.size(), QImage::Format_RGB32);
    if (out.isNull())
        return PICTURE();
    // The corners of the box that the turned source does not cover stay white.
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Moving the origin to the box centre, rotating, and then drawing the source centred on that
    // origin turns the picture about its own centre.
    p.translate(box.width() / 2.0, box.height() / 2.0);
    p.rotate(-deg);
    p.drawImage(QPointF(-src.width() / 2.0, -src.height() / 2.0), src);
    p.end();
    return PICTURE(out);
}

// ---------------------------------------------------------------------------
// Decoding

namespace {

// Arguments are 64-bit so that w * h cannot overflow once each side is within MAXPICTURESIDE. Zero
// or negative sides are refused.
bool SizeAllowed(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= MAXPICTURESIDE && h <= MAXPICTURESIDE && w * h <= MAXPICTUREPIXELS;
}

// These helpers read little-endian values from raw bytes. Callers must make sure that 2 or 4 bytes
// are present.
quint16 U16(const uchar* p) { return qFromLittleEndian<quint16>(p); }
quint32 U32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
qint32 I32(const uchar* p) { return qFromLittleEndian<qint32>(p); }

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// A cheap sniff of the 128-byte header: the first byte, the second byte at most 5, an encoding of
// 0 or 1, and a bit depth of 1, 2, 4 or 8. Data that passes goes to DecodePcx and never reaches
// Qt's readers.
bool LooksLikePcx(const QByteArray& data)
{
    if (data.size() < 128)
        return false;
    const uchar* h = reinterpret_cast<const uchar*>(data.constData());
    return h[0] == 0x0A && h[1] <= 5 && h[2] <= 1 &&
           (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8);
}

}  // namespace

// Works from the 128-byte header, checking the picture window, size, layout and line length. It
// then reads the palette and refuses data too short for the picture. Finally it expands each line
// into a buffer and converts it into an Indexed8 or RGB32 row.
QImage DecodePcx(const QByteArray& data, QString* error)
{
    if (data.size() < 128) {
        Fail(error, QStringLiteral("PCX header truncated"));
        return QImage();
    }
    const uchar* h = reinterpret_cast<const uchar*>(data.constData());
    if (h[0] != 0x0A) {
        Fail(error, QStringLiteral("not a PCX file"));
        return QImage();
    }
    const int encoding = h[2];
    const int bpp = h[3];
    // The window is inclusive. For example, xmin 0 and xmax 639 give a width of 640.
    const int xmin = U16(h + 4), ymin = U16(h + 6), xmax = U16(h + 8), ymax = U16(h + 10);
    const int planes = h[65];
    const int bytesPerLine = U16(h + 66);
    if (encoding > 1) {
        Fail(error, QStringLiteral("unknown PCX encoding"));
        return QImage();
    }
    if (xmax < xmin || ymax < ymin) {
        Fail(error, QStringLiteral("bad PCX picture window"));
        return QImage();
    }
    const qint64 width = qint64(xmax) - xmin + 1, height = qint64(ymax) - ymin + 1;
    if (!SizeAllowed(width, height)) {
        Fail(error, QStringLiteral("PCX picture of %1 x %2 pixels is too large").arg(width).arg(height));
        return QImage();
    }
    // Planar 1-bit with up to four planes, and single-plane 2, 4 or 8 bits, give indexed pixels.
    // Three or four 8-bit planes give RGB.
    enum Kind { Indexed, Rgb } kind;
    if ((bpp == 1 && planes >= 1 && planes <= 4) || (bpp == 2 && planes == 1) ||
        (bpp == 4 && planes == 1) || (bpp == 8 && planes == 1))
        kind = Indexed;
    else if (bpp == 8 && (planes == 3 || planes == 4))
        kind = Rgb;
    else {
        Fail(error, QStringLiteral("unsupported PCX layout (%1 bits, %2 planes)").arg(bpp).arg(planes));
        return QImage();
    }
    // Each plane's line must hold width * bpp bits. For example, 640 pixels at 1 bit need at least
    // 80 bytes per line.
    if (bytesPerLine <= 0 || qint64(bytesPerLine) * 8 < width * bpp) {
        Fail(error, QStringLiteral("bad PCX line length"));
        return QImage();
    }

    // Colour table
    QList<QRgb> palette;
    qint64 dataEnd = data.size();
    if (kind == Indexed) {
        if (bpp == 8) {
            // An 8-bit palette sits in the last 769 bytes: a marker byte followed by 256 RGB
            // triples. dataEnd is moved in front of it so the palette is never decoded as pixels.
            if (data.size() >= 128 + 769 && uchar(data[data.size() - 769]) == 0x0C) {
                const uchar* p = h + data.size() - 768;
                for (int i = 0; i < 256; ++i)
                    palette.append(qRgb(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
                dataEnd = data.size() - 769;
            } else {
                for (int i = 0; i < 256; ++i)
                    palette.append(qRgb(i, i, i));
            }
        } else if (bpp == 1 && planes == 1) {
            // A single 1-bit plane ignores the header palette and uses black and white.
            palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        } else {
            // For example, 1 bit with 4 planes gives 16 entries, and 2 bits with 1 plane gives 4.
            // At most 48 bytes are read, starting at header offset 16, all within the header.
            const int n = 1 << (bpp * planes);
            for (int i = 0; i < n; ++i)
                palette.append(qRgb(h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]));
        }
    }

    // Runs give at most 63 bytes for 2 of input: refuse data that cannot hold
    // the picture before anything is allocated for it.
    const qint64 total = qint64(bytesPerLine) * planes * height;
    // This is the pixel data after the header, excluding any trailing palette.
    const qint64 available = dataEnd - 128;
    // A run of up to 63 bytes costs 2 input bytes. So 6300 bytes of lines need at least 200
    // encoded bytes, while unencoded data needs all 6300.
    if (available <= 0 || (encoding == 1 ? available * 63 < total * 2 : available < total)) {
        Fail(error, QStringLiteral("PCX data truncated"));
        return QImage();
    }
    QImage img(int(width), int(height), kind == Rgb ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (img.isNull()) {
        Fail(error, QStringLiteral("out of memory for the PCX picture"));
        return QImage();
    }
    if (kind == Indexed)
        img.setColorTable(palette);

    // All planes of one line are expanded into one buffer, with plane p starting at p *
    // bytesPerLine.
    const int lineBytes = bytesPerLine * planes;
    QByteArray line(lineBytes, '\0');
    uchar* lb = reinterpret_cast<uchar*>(line.data());
    qint64 in = 128;
    // A run may continue from one line into the next.
    int pendingCount = 0;
    uchar pendingValue = 0;
    for (int y = 0; y < height; ++y) {
        int out = 0;
        while (out < lineBytes) {
            if (pendingCount > 0) {
                const int n = std::min(pendingCount, lineBytes - out);
                std::memset(lb + out, pendingValue, size_t(n));
                out += n;
                pendingCount -= n;
                continue;
            }
            if (in >= dataEnd) {
                Fail(error, QStringLiteral("PCX data truncated at line %1").arg(y + 1));
                return QImage();
            }
            const uchar b = h[in++];
            // With encoding 1, a byte with both top bits set is a run. Its low six bits give a
            // count of 0 to 63, and the next byte gives the value, so 0xC5 0x20 yields five bytes
            // of 0x20. With encoding 0, every byte is literal.
            if (encoding == 1 && (b & 0xC0) == 0xC0) {
                if (in >= dataEnd) {
                    Fail(error, QStringLiteral("PCX data truncated at line %1").arg(y + 1));
                    return QImage();
                }
                pendingCount = b & 0x3F;
                pendingValue = h[in++];
            } else {
                lb[out++] = b;
            }
        }
        // The first plane is red, then green, then blue. A fourth plane, if present, is decoded
        // but not used.
        if (kind == Rgb) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < width; ++x)
                row[x] = qRgb(lb[x], lb[bytesPerLine + x], lb[2 * bytesPerLine + x]);
        } else {
            uchar* row = img.scanLine(y);
            if (bpp == 8) {
                std::memcpy(row, lb, size_t(width));
            } else if (bpp == 1) {
                for (int x = 0; x < width; ++x) {
                    int idx = 0;
                    for (int pl = 0; pl < planes; ++pl)
                        idx |= ((lb[pl * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << pl;
                    row[x] = uchar(idx);
                }
            } else if (bpp == 2) {
                for (int x = 0; x < width; ++x)
                    row[x] = (lb[x / 4] >> (6 - 2 * (x % 4))) & 3;
            } else {   // 4
                for (int x = 0; x < width; ++x)
                    row[x] = (lb[x / 2] >> (x % 2 ? 0 : 4)) & 15;
            }
        }
    }
    return img;
}

namespace {

// A BMP file whose pixel data ends before the size its header gives: Qt's
// reader then decodes the lines that are there and leaves the rest black.
// Returns why the file is damaged, or "" when its data is whole (or it is
// no BMP file).
QString BmpShortfall(const QByteArray& data)
{
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        return {};
    if (data.size() < 14 + 12)
        return QStringLiteral("the BMP file is cut short: it ends inside its header");
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    // Offset 10 of the file header gives where the pixel data starts. Offset 14 holds the size of
    // the info header that follows.
    const quint32 offset = U32(p + 10);
    const quint32 headerSize = U32(p + 14);
    qint64 width = 0, height = 0;
    int bits = 0;
    quint32 compression = 0, sizeImage = 0;
    // A 12-byte header stores 16-bit sizes. Larger headers store signed 32-bit sizes, and a
    // negative height is taken by its magnitude.
    if (headerSize == 12) {
        width = U16(p + 18);
        height = U16(p + 20);
        bits = U16(p + 24);
    } else if (headerSize >= 40) {
        if (data.size() < 14 + 40)
            return QStringLiteral("the BMP file is cut short: it ends inside its header");
        width = I32(p + 18);
        height = std::abs(qint64(I32(p + 22)));
        bits = U16(p + 28);
        compression = U32(p + 30);
        sizeImage = U32(p + 34);
    } else {
        return {};   // the reader refuses a header it does not know
    }
    qint64 needed = 0;
    if (compression == 0 || compression == 3) {   // plain pixels, or bit fields
        if (width <= 0 || height <= 0 || bits <= 0 || bits > 32)
            return {};
        // Width, height and row size each fit in 64 bits; their product may
        // not, and a file of any size that could be read holds less.
        const qint64 rowBytes = ((width * bits + 31) / 32) * 4;
        // This test keeps offset + rowBytes * height within 64 bits. A header that fails it claims
        // more than any file could hold.
        if (rowBytes > (std::numeric_limits<qint64>::max() - qint64(offset)) / height)
            return QStringLiteral("the BMP file is damaged: its header gives %1 x %2 pixels, far more than its %3 bytes hold")
                .arg(width)
                .arg(height)
                .arg(data.size());
        needed = qint64(offset) + rowBytes * height;
    } else {
        // Run-length and embedded pictures: the size of the data the
        // header gives, when it gives one.
        needed = sizeImage == 0 ? 0 : qint64(offset) + sizeImage;
    }
    // A file no shorter than its header demands passes. So does a compressed file without a size,
    // where needed is 0.
    if (needed > data.size())
        return QStringLiteral("the BMP file is cut short: it holds %1 bytes where its header gives %2")
            .arg(data.size())
            .arg(needed);
    return {};
}

// What the picture readers report while they decode. Qt's readers log
// damage they work around (a JPEG cut short is filled with grey) as warnings
// of their logging categories and still hand back a picture: those warnings
// are collected on the thread that decodes, and every other message goes on
// to the handler that was there before.
struct DecoderWarnings {
    // The first live watcher installs the handler and remembers the one before it. Each watcher
    // also saves this thread's current sink, so nested watchers restore the outer one when they
    // end.
    DecoderWarnings()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        if (users()++ == 0)
            previous() = qInstallMessageHandler(&DecoderWarnings::handler);
        saved_ = current();
        current() = &lines;
    }
    // The sink is restored outside the lock because it is thread-local. The last watcher to end,
    // on any thread, puts the earlier handler back.
    ~DecoderWarnings()
    {
        current() = saved_;
        const std::lock_guard<std::mutex> lock(mutex());
        if (--users() == 0)
            qInstallMessageHandler(previous());
    }
    DecoderWarnings(const DecoderWarnings&) = delete;
    DecoderWarnings& operator=(const DecoderWarnings&) = delete;

    // Warning texts collected while this watcher is the current sink on its thread.
    QStringList lines;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // A 14-character prefix match also accepts subcategories of the image-reader category.
        const bool fromReader = context.category && std::strncmp(context.category, "qt.gui.imageio", 14) == 0;
        // Only warnings and criticals from the readers are captured, and only on a thread with a
        // live watcher. Everything else is forwarded.
        if (QStringList* sink = current(); sink && fromReader && (type == QtWarningMsg || type == QtCriticalMsg)) {
            sink->append(text);
            return;
        }
        // The previous handler is read under the lock, because another thread may reinstall it at
        // the same time.
        QtMessageHandler next = nullptr;
        {
            const std::lock_guard<std::mutex> lock(mutex());
            next = previous();
        }
        if (next)
            next(type, context, text);
        else
            qt_message_output(type, context, text);
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& users()
    {
        static int n = 0;
        return n;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    static QStringList*& current()
    {
        // Being thread-local, decodes on other threads neither see this sink nor have their
        // warnings taken by it.
        thread_local QStringList* sink = nullptr;
        return sink;
    }
    // The sink that was current when this watcher began, restored by the destructor.
    QStringList* saved_ = nullptr;
};

}  // namespace

QImage DecodePictureData(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) {
        Fail(error, QStringLiteral("empty picture file"));
        return QImage();
    }
    // PCX is recognised first and decoded here. Every other format goes through QImageReader.
    if (LooksLikePcx(data))
        return DecodePcx(data, error);
    // Qt refuses images above 128 MB by default, which a 600 dpi scan of a
    // page exceeds; our own size cap below is the limit that matters.
    const int neededMb = int(MAXPICTUREPIXELS * 4 / (1024 * 1024)) + 16;
    if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < neededMb)
        QImageReader::setAllocationLimit(neededMb);
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    // The format is chosen from the content, not the file name. No orientation tag is applied, so
    // pixels come out as stored.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        Fail(error, QStringLiteral("not a picture this program can read"));
        return QImage();
    }
    // The header size is checked before any pixels are decoded. When the reader cannot give a
    // size, the check on the decoded picture further down applies instead.
    const QSize size = reader.size();
    if (size.isValid() && !SizeAllowed(size.width(), size.height())) {
        Fail(error, QStringLiteral("picture of %1 x %2 pixels is too large").arg(size.width()).arg(size.height()));
        return QImage();
    }
    const QString shortfall = BmpShortfall(data);
    if (!shortfall.isEmpty()) {
        Fail(error, shortfall);
        return QImage();
    }
    QImage img;
    QStringList warnings;
    {
        // The watcher spans only the read, so just that read's warnings are judged.
        DecoderWarnings watch;
        img = reader.read();
        warnings = watch.lines;
    }
    if (img.isNull()) {
        Fail(error, reader.errorString());
        return QImage();
    }
    // Any reader warning rejects the picture even though one was returned. Only the first warning
    // is shown, and "premature end" marks a cut-short file.
    if (!warnings.isEmpty()) {
        const QString first = warnings.first().trimmed();
        const bool cut = first.contains(QLatin1String("premature end"), Qt::CaseInsensitive);
        Fail(error, cut ? QStringLiteral("the picture file is cut short (%1)").arg(first)
                        : QStringLiteral("the picture file is damaged (%1)").arg(first));
        return QImage();
    }
    if (!SizeAllowed(img.width(), img.height())) {
        Fail(error, QStringLiteral("picture too large"));
        return QImage();
    }
    return img;
}

// ---------------------------------------------------------------------------
// PACKEDDIB

namespace {

const uchar* Bytes(const QByteArray& b) { return reinterpret_cast<const uchar*>(b.constData()); }

}  // namespace

// Reads the header's own size field. It returns 0 when fewer than 4 bytes are present or when the
// claimed size exceeds the buffer, and every accessor treats 0 as "no bitmap".
int PACKEDDIB::HeaderSize() const
{
    if (BYTES.size() < 4)
        return 0;
    const quint32 s = U32(Bytes(BYTES));
    return s > quint32(BYTES.size()) ? 0 : int(s);
}

// The offsets count from the start of the info header, since there is no file header. A 12-byte
// header has 16-bit sizes at 4 and 6, and a 40-byte or larger one has 32-bit sizes at 4 and 8.
int PACKEDDIB::Width() const
{
    const int hs = HeaderSize();
    if (hs == 12)
        return U16(Bytes(BYTES) + 4);
    return hs >= 40 ? I32(Bytes(BYTES) + 4) : 0;
}

int PACKEDDIB::Height() const
{
    const int hs = HeaderSize();
    if (hs == 12)
        return U16(Bytes(BYTES) + 6);
    // The height may be negative; callers take its magnitude.
    return hs >= 40 ? I32(Bytes(BYTES) + 8) : 0;
}

int PACKEDDIB::BitCount() const
{
    const int hs = HeaderSize();
    if (hs == 12)
        return U16(Bytes(BYTES) + 10);
    return hs >= 40 ? U16(Bytes(BYTES) + 14) : 0;
}

// A 12-byte header has no compression field, so it counts as BI_RGB.
int PACKEDDIB::Compression() const
{
    return HeaderSize() >= 40 ? int(U32(Bytes(BYTES) + 16)) : BI_RGB;
}

// The used-colours field at offset 32 is clamped to 1 << 24 entries.
int PACKEDDIB::UsedColours() const
{
    return HeaderSize() >= 40 ? int(std::min<quint32>(U32(Bytes(BYTES) + 32), 1u << 24)) : 0;
}

// Uses the used-colours count when nonzero, otherwise 2, 16 or 256 entries for 1, 4 or 8 bits, and
// none for deeper pixels. For example, an 8-bit bitmap with a 40-byte header and no count needs
// 256 * 4 = 1024 bytes.
int PACKEDDIB::ColourTableSize() const
{
    const int hs = HeaderSize();
    if (hs == 0)
        return 0;
    int n = hs >= 40 ? UsedColours() : 0;
    if (n == 0) {
        switch (BitCount()) {
        case 1: n = 2; break;
        case 4: n = 16; break;
        case 8: n = 256; break;
        default: n = 0; break;
        }
    }
    // Entries are 3 bytes in a 12-byte header and 4 bytes in larger ones.
    int size = n * (hs == 40 || hs > 40 ? 4 : 3);
    // A bit-field bitmap keeps its three colour masks where the table would be.
    if (hs == 40 && Compression() == BI_BITFIELDS)
        size += 12;
    return size;
}

// Returns -1 when the size cannot be known or the layout is unsupported. Run-length bitmaps rely
// on the stored image size at offset 20.
qint64 PACKEDDIB::PixelBytes() const
{
    const int hs = HeaderSize();
    if (hs == 0)
        return -1;
    const qint64 w = Width();
    const qint64 h = std::abs(qint64(Height()));
    const int bc = BitCount();
    const int comp = Compression();
    if (comp == BI_RLE8 || comp == BI_RLE4) {
        const quint32 sizeImage = U32(Bytes(BYTES) + 20);
        return sizeImage == 0 ? -1 : qint64(sizeImage);
    }
    if (comp != BI_RGB && comp != BI_BITFIELDS)
        return -1;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32)
        return -1;
    if (!SizeAllowed(w, h))
        return -1;
    // For example, width 10 at 24 bits gives 32 bytes per row, and 20 rows give 640 bytes.
    const qint64 stride = ((w * bc + 31) / 32) * 4;
    return stride * h;
}

// Writes a bottom-up, uncompressed bitmap with a 40-byte header. Monochrome becomes 1 bit and
// greyscale or indexed becomes 8 bits with a table. Every other format becomes 24-bit with no
// table.
PACKEDDIB PACKEDDIB::FromImage(const QImage& image)
{
    if (image.isNull())
        return PACKEDDIB();
    QImage src = image;
    int bits = 24;
    QList<QRgb> table;
    if (src.format() == QImage::Format_Mono || src.format() == QImage::Format_MonoLSB) {
        bits = 1;
        src = src.convertToFormat(QImage::Format_Mono);
        table = src.colorTable();
        // A monochrome table is padded with white up to two entries.
        while (table.size() < 2)
            table.append(qRgb(255, 255, 255));
    } else if (src.format() == QImage::Format_Grayscale8) {
        bits = 8;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, i, i));
    } else if (src.format() == QImage::Format_Indexed8) {
        bits = 8;
        table = src.colorTable();
        // The table is padded with black or cut to exactly 256 entries, matching the 256 written.
        table.resize(256, qRgb(0, 0, 0));
    } else {
        src = src.convertToFormat(QImage::Format_RGB32);
    }
    if (src.isNull())
        return PACKEDDIB();
    const int w = src.width(), h = src.height();
    const qint64 stride = ((qint64(w) * bits + 31) / 32) * 4;
    // Header plus table plus rows. Results above half of the int range are refused.
    const qint64 total = 40 + table.size() * 4 + stride * h;
    if (total > std::numeric_limits<int>::max() / 2)
        return PACKEDDIB();
    QByteArray out(int(total), '\0');
    uchar* p = reinterpret_cast<uchar*>(out.data());
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(w, p + 4);
    qToLittleEndian<qint32>(h, p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(quint16(bits), p + 14);
    qToLittleEndian<quint32>(BI_RGB, p + 16);
    qToLittleEndian<quint32>(quint32(stride * h), p + 20);
    // The source resolution is used when set, otherwise 3780 is written.
    const int dpmX = src.dotsPerMeterX() > 0 ? src.dotsPerMeterX() : 3780;
    const int dpmY = src.dotsPerMeterY() > 0 ? src.dotsPerMeterY() : 3780;
    qToLittleEndian<qint32>(dpmX, p + 24);
    qToLittleEndian<qint32>(dpmY, p + 28);
    // The used-colours field is written as 0 for 24-bit output, and as the table length otherwise.
    qToLittleEndian<quint32>(bits == 24 ? 0 : quint32(table.size()), p + 32);
    qToLittleEndian<quint32>(0, p + 36);
    uchar* t = p + 40;
    for (QRgb c : table) {
        t[0] = uchar(qBlue(c));
        t[1] = uchar(qGreen(c));
        t[2] = uchar(qRed(c));
        t[3] = 0;
        t += 4;
    }
    for (int y = 0; y < h; ++y) {
        // Source row 0 goes to the last row of the output, because bitmap rows are stored
        // bottom-up.
        uchar* row = t + stride * (h - 1 - y);   // bottom-up
        const uchar* s = src.constScanLine(y);
        if (bits == 24) {
            const QRgb* sp = reinterpret_cast<const QRgb*>(s);
            for (int x = 0; x < w; ++x) {
                row[3 * x] = uchar(qBlue(sp[x]));
                row[3 * x + 1] = uchar(qGreen(sp[x]));
                row[3 * x + 2] = uchar(qRed(sp[x]));
            }
        } else {
            // A 1-bit row copies (w + 7) / 8 bytes and an 8-bit row copies w bytes. Row padding
            // stays zero from the zeroed buffer.
            std::memcpy(row, s, size_t(bits == 1 ? (w + 7) / 8 : w));
        }
    }
    return PACKEDDIB(out);
}

QImage PACKEDDIB::ToImage(QString* error) const
{
    const int hs = HeaderSize();
    // Only these header sizes are passed on to the decoder. Anything else, including a header size
    // of 0, is refused.
    if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124) {
        Fail(error, QStringLiteral("unknown bitmap header"));
        return QImage();
    }
    const qint64 w = Width(), h = std::abs(qint64(Height()));
    if (!SizeAllowed(w, h)) {
        Fail(error, QStringLiteral("bad bitmap size"));
        return QImage();
    }
    const int bc = BitCount();
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) {
        Fail(error, QStringLiteral("bad bitmap bit count"));
        return QImage();
    }
    const int comp = Compression();
    if (comp == BI_BITFIELDS && bc != 16 && bc != 32) {
        Fail(error, QStringLiteral("bit fields need 16 or 32 bits"));
        return QImage();
    }
    if ((comp == BI_RLE8 && bc != 8) || (comp == BI_RLE4 && bc != 4)) {
        Fail(error, QStringLiteral("bad run-length bitmap"));
        return QImage();
    }
    const qint64 pixels = PixelBytes();
    // The pixels start after the header and its table. For example, 40 + 1024 = 1064 bytes in,
    // which is 1078 once the file header is added.
    const qint64 offset = qint64(hs) + ColourTableSize();
    if (pixels < 0 || offset + pixels > BYTES.size()) {
        Fail(error, QStringLiteral("bitmap data truncated"));
        return QImage();
    }
    // Builds a 14-byte file header: "BM", then the total size at offset 2, then the pixel offset
    // at offset 10, with the reserved bytes zero.
    QByteArray file(14, '\0');
    uchar* fh = reinterpret_cast<uchar*>(file.data());
    fh[0] = 'B';
    fh[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + offset + pixels), fh + 2);
    qToLittleEndian<quint32>(quint32(14 + offset), fh + 10);
    // Only the header, table and pixel bytes are copied. Anything after them in BYTES is dropped.
    file.append(BYTES.constData(), int(offset + pixels));
    // Qt's BMP reader decodes the rebuilt file.
    QImage img = QImage::fromData(file, "BMP");
    if (img.isNull())
        Fail(error, QStringLiteral("bitmap could not be decoded"));
    return img;
}
