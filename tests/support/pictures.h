// Picture builders and pixel probes shared by the drawing and rendering
// tests: an image drawn through a DC, a picture file from a colour per
// pixel, a packed bit-field bitmap, the bounding box and the count of pixels
// that match.
#pragma once

#include "platform/draw/draw.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QtEndian>

#include <functional>

// A packed 32-bit bitmap of w x h with the three colour masks after its
// 40-byte header (BI_BITFIELDS), then the pixels as given, bottom row first.
inline QByteArray BitFieldDib(int w, int h, quint32 red, quint32 green, quint32 blue, const QList<quint32>& pixels)
{
    QByteArray b(40 + 12 + 4 * pixels.size(), '\0');
    uchar* p = reinterpret_cast<uchar*>(b.data());
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(w, p + 4);
    qToLittleEndian<qint32>(h, p + 8);
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(32, p + 14);
    qToLittleEndian<quint32>(BI_BITFIELDS, p + 16);
    qToLittleEndian<quint32>(red, p + 40);
    qToLittleEndian<quint32>(green, p + 44);
    qToLittleEndian<quint32>(blue, p + 48);
    for (int i = 0; i < pixels.size(); ++i)
        qToLittleEndian<quint32>(pixels[i], p + 52 + 4 * i);
    return b;
}

// An image of the given size, white, drawn through a DC.
inline QImage Draw(QSize size, const std::function<void(DC&)>& paint)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        DC dc(&img);
        paint(dc);
    }
    return img;
}

// A BMP picture file of w x h with a colour per pixel; returns the path.
inline QString WritePicture(const QString& path, int w, int h, const std::function<QRgb(int, int)>& colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colour(x, y));
    img.save(path, "BMP");
    return path;
}

// Bounding box of pixels matching a predicate.
inline QRect BoxOf(const QImage& img, const std::function<bool(QRgb)>& pred)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Number of pixels matching a predicate.
inline int CountPixels(const QImage& img, const std::function<bool(QRgb)>& pred)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y)))
                ++n;
    return n;
}
