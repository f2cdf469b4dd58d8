// What image objects compute without a window: where a new picture goes on
// the canvas, the size of a new background picture, which files a picture
// may be given (told by their content, not by their name), and the name a
// scanned picture is saved under in the picture folder "assets\", how a
// picture is drawn and the rectangles it is drawn into.
#pragma once

#include "layout/descriptor.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

// Where a new 50 x 50 picture goes: from the add point (px, py), if any, kept
// 26 pixels inside the right and top edges of a canvas of nendx x ntopy and
// at least 22 from the left and bottom; s is the scroll-bar shift (17 or 0)
// that the stored Y leaves out. Without an add point: (0, ntopy - 76).
QPoint NewImagePlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s);

// The size of a new background picture: the canvas less 40 pixels on each
// side (less 57 in height while the horizontal scroll bar is shown), never
// below 1 x 1.
QSize NewBackgroundSize(int nendx, int ntopy, bool scrollBar);

// The picture formats a picture object takes, told by the first bytes of the
// file (128 are enough).
enum class PICTUREFORMAT { NONE, BMP, JPG, PCX, TIF, PNG };
PICTUREFORMAT PictureFormatOf(const QByteArray& head);
// The format of a file (the name resolved by the file layer); NONE when the
// file is missing, unreadable or none of the five. *unreadable (when given):
// why the file could not be looked at, opened or read ("" otherwise), for
// such a file may hold a picture.
PICTUREFORMAT PictureFileFormat(const QString& path, QString* unreadable = nullptr);

// How a picture is drawn, by columns 73 (fit) and 74 (frame).
enum class PICTUREDRAW {
    FITTED,         // the control's picture into the fitted box
    STRETCHED,      // the control's picture into the box
    FRAMEFITTED,    // the file with its key colour transparent, fitted box
    FRAMESTRETCHED, // the same into the frame box
};
PICTUREDRAW PictureDrawing(const OBJECTSPEC& spec);

// The rectangles pictures are drawn into, for a control at (X, Y) of size
// W x H (zoom: the fitted picture's size, GETZOOMWIDTH x GETZOOMHEIGHT):
//   BOX           top-left (X + 1, Y + H - 2), W x H
//   FRAMEBOX      top-left (X + 1, Y + H - 2), (W - 2) x (H - 2)
//   FITTED        top-left (X + 1, Y + H - 2), zoom
//   SELECTBOX     top-left (X + 1, Y + H - 1), W x (H + 2)
//   SELECTFITTED  top-left (X + 1, Y + H - 1), zoom
enum class PICTUREBOX { BOX, FRAMEBOX, FITTED, SELECTBOX, SELECTFITTED };
CANVASBOX PictureBox(PICTUREBOX which, const CANVASBOX& control, int zoomW = 0, int zoomH = 0);
