// The program's pictures: bitmap resources by name, the stock tool-bar
// pictures by button number, the program icon and cursors. The pictures
// themselves are recorded drawings (stockpictures.h); this layer only plays
// each onto an image at first use.
#include "platform/gui/gui_qt.h"
#include "platform/gui/stockpictures.h"

#include <map>

namespace {

// A clear picture gets an alpha format, filled transparent; otherwise the image is filled with the
// ground colour. The drawing is played over the whole image, and End is called before the image is
// returned.
QImage play(const RESOURCEPICTURE& picture)
{
    QImage img(picture.SIZE, picture.CLEAR ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(picture.CLEAR ? QColor(Qt::transparent)
                           : QColor(GETRVALUE(picture.GROUND), GETGVALUE(picture.GROUND), GETBVALUE(picture.GROUND)));
    if (picture.DRAWING) {
        DC dc(&img);
        dc.PlayMetafile(*picture.DRAWING, QRect(QPoint(0, 0), picture.SIZE));
        dc.End();
    }
    return img;
}

}  // namespace

QImage BitmapResource(const QString& name)
{
    // Keyed by the trimmed, upper-cased name. Only found pictures are cached, so an unknown name
    // is looked up again on every call.
    static std::map<QString, QImage> cache;
    const QString key = name.trimmed().toUpper();
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    RESOURCEPICTURE picture;
    if (!ResourcePicture(key, &picture))
        return {};
    QImage img = play(picture);
    cache[key] = img;
    return img;
}

bool HasBitmapResource(const QString& name)
{
    return HasResourcePicture(name);
}

QImage StockToolbarImage(int buttonNo)
{
    // Unknown numbers are cached too, as null images.
    static std::map<int, QImage> cache;
    auto it = cache.find(buttonNo);
    if (it != cache.end())
        return it->second;
    RESOURCEPICTURE picture;
    QImage img = StockToolbarPicture(buttonNo, &picture) ? play(picture) : QImage();
    cache[buttonNo] = img;
    return img;
}

QImage PictureFromStrip(const QString& stripName, int position)
{
    QImage strip = BitmapResource(stripName);
    // Positions are 1-based cells 16 pixels wide. Position 3 copies x 32 to 47, and a strip 128
    // wide has positions 1 to 8.
    if (strip.isNull() || position < 1 || position * 16 > strip.width())
        return {};
    return strip.copy((position - 1) * 16, 0, 16, 16);
}

QIcon IconResource(int number)
{
    const QString bitmap = IconBitmapName(number);
    if (bitmap.isEmpty())
        return {};
    return QIcon(QPixmap::fromImage(BitmapResource(bitmap)));
}

QCursor CursorResource(const QString& name)
{
    // Any name not listed gets the arrow.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("IDC_BUSYL"))
        return QCursor(Qt::WaitCursor);
    // The sizing pointers of the selection frames' handles and of a move.
    if (n == QLatin1String("IDC_SIZET"))
        return QCursor(Qt::SizeVerCursor);
    if (n == QLatin1String("IDC_SIZER"))
        return QCursor(Qt::SizeHorCursor);
    if (n == QLatin1String("IDC_SIZEDUR"))
        return QCursor(Qt::SizeBDiagCursor);
    if (n == QLatin1String("IDC_SIZEALL"))
        return QCursor(Qt::SizeAllCursor);
    return QCursor(Qt::ArrowCursor);
}

bool BITMAPEXISTS(const QString& name) { return !BitmapResource(name).isNull(); }
QSize BITMAPSIZE(const QString& name) { return BitmapResource(name).size(); }
