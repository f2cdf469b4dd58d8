// The picture controls of image objects: which controls they are, the file
// each holds, and the picture commands that change them.
#pragma once

#include "layout/descriptor.h"

#include <QString>

class DC;
class WINDOW;

// Picture controls: plain (ACONTROL) or frame (TCONTROL).
bool IsPictureControl(const WINDOW* control);
bool IsPlainPicture(const WINDOW* control);

// The picture file a picture control holds, blanks trimmed; "" for none or
// for another control.
QString PictureFileOf(const WINDOW* control);
// Whether a file may become the picture of an image object: a file that
// exists, is a BMP, JPG, PCX, TIF or PNG picture by its content (whatever
// its name says) and decodes. *unreadable (when given): why the file could
// not be looked at, opened or read ("" when it was read, or is missing).
bool IsPictureFile(const QString& path, QString* unreadable = nullptr);
// The message of a picture that was not taken because its file could not be
// read: "The picture was not taken: <why>. The object keeps its picture."
QString PictureNotTakenText(const QString& why);
// Gives a picture control a new picture file (chosen, dropped or scanned),
// shown unturned: a frame picture's ROTATION goes back to 0 with it. False,
// and the control as it was, when the control does not take the file.
bool GivePicture(WINDOW* control, const QString& path);
// The control's fit flag, and its picture turned by whole degrees (a plain
// picture turns the picture it holds; a frame picture keeps the degrees as
// its ROTATION). Nothing for another control.
void FitPicture(WINDOW* control, bool fit);
void TurnPicture(WINDOW* control, int degrees);
