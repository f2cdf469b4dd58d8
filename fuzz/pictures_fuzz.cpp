// Fuzz target for the picture decoders. The first byte picks the reader:
// 0 PCX, 1 packed device-independent bitmap, 2 any picture file. Whatever
// decodes also goes through the conversions the drawing functions use.
#include "platform/draw/draw.h"

#include <QByteArray>
#include <QImage>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QImage img;
    switch (data[0] % 3) {
    case 0: img = DecodePcx(body); break;
    case 1: img = PACKEDDIB(body).ToImage(); break;
    default: img = DecodePictureData(body); break;
    }
    if (img.isNull() || qint64(img.width()) * img.height() > 1 << 20)
        return 0;
    PICTURE p(img);
    PICTURE q = p.To32().Rotated(90);
    (void)q.KeyedImage();
    const PACKEDDIB back = PACKEDDIB::FromImage(img);
    const QImage again = back.ToImage();
    if (again.isNull() || again.size() != img.size())
        __builtin_trap();   // our own bitmaps must read back
    return 0;
}
