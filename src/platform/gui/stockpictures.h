// The program's pictures as our own data: the start-up picture, the
// selection previews, the program's logo, the strip of mode pictures and the
// stock tool-bar pictures, each a recorded drawing made through the
// platform's drawing surface. The GUI layer plays a drawing onto an image of
// the picture's size when a window first asks for the bitmap.
#pragma once

#include "platform/draw/draw.h"

#include <QSize>
#include <QString>

#include <memory>

struct RESOURCEPICTURE {
    QSize SIZE;                       // pixels; the drawing's frame
    bool CLEAR = false;               // true: the ground stays transparent
    COLORREF GROUND = RGBCOLOR(255, 255, 255);   // the ground of an opaque picture
    std::shared_ptr<const METAFILE> DRAWING;
};

// A bitmap resource by name, without regard to letter case ("SPLASH_BMP",
// "ID_B11", "ID_B21", "ID_B31", "ID_B00", "IDT_CPBITMAP", "CVLOGO1",
// "IDT_WEXAM"); false for an unknown name.
bool ResourcePicture(const QString& name, RESOURCEPICTURE* out);

// Whether ResourcePicture knows the name, without recording the drawing.
bool HasResourcePicture(const QString& name);

// A stock tool-bar picture by button number, 16 x 16 on a clear ground;
// false for a number without one.
bool StockToolbarPicture(int buttonNo, RESOURCEPICTURE* out);

// The bitmap of an icon resource (101: the program's logo); empty when none.
QString IconBitmapName(int iconNumber);
