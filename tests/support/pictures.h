// Picture builders and pixel probes shared by the drawing and rendering
// tests: an image drawn through a DC, a picture file from a colour per
// pixel, the bounding box and the count of pixels that match.
#pragma once

#include "platform/draw/draw.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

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
