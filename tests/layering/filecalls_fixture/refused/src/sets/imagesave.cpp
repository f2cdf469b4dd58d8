// Pictures saved and loaded by their file names.
#include <QImage>
#include <QPixmap>

bool KeepPicture(const QImage& image, const QString& name)
{
    return image.save(name);
}

bool LoadPixmap(QPixmap& pixmap, const QString& name)
{
    return pixmap.load(name);
}
