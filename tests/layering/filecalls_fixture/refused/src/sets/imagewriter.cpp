// A picture written through Qt's image writer on a named file.
#include <QImage>
#include <QImageWriter>

bool StorePicture(const QImage& image, const QString& name)
{
    QImageWriter writer(name);
    return writer.write(image);
}
