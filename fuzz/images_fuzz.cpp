// Fuzzes what a picture of a layout takes from outside: the first byte picks
// the reader. 0: the bytes as a dropped file, told by their content and, when
// they look like a picture, decoded; 1: the bytes as the path chosen in a
// scan's save dialog (Windows-1252, then UTF-8), whose name must come out a
// bare file name inside the pictures folder (its extension as typed), not
// hidden, or be refused.
#include "fields/core/images.h"
#include "library/core/pictures.h"
#include "platform/draw/draw.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void checkName(const QString& chosen)
{
    const QString name = ScanSaveName(chosen);
    if (name.isEmpty())
        return;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")) ||
        name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) ||
        name.contains(QLatin1Char(':')) || name.startsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char(' ')))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (data[0] % 2 == 0) {
        if (PictureFormatOf(body.left(128)) == PICTUREFORMAT::NONE)
            return 0;
        const QImage img = DecodePictureData(body);
        (void)img;
        return 0;
    }
    checkName(QString::fromLatin1(body));
    checkName(QString::fromUtf8(body));
    return 0;
}
