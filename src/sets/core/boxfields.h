// The box editor's fields as text: the specs of a new text field and a new
// picture field, the geometry columns a save writes, and the box text named
// after a chosen picture.
#pragma once

#include <QRect>
#include <QString>

// A new text field at (x, y): "10-1340000Arial", 27 blanks, "000000000", X and
// Y zero-padded in five columns, "0005000050", "C" (Arial 10 black, 50 x 50,
// centred).
QString NewTextFieldSpec(int x, int y);
// A new picture field at (x, y): 51 blanks, X and Y zero-padded, "0005000050",
// one blank.
QString NewImageFieldSpec(int x, int y);
// 72 blanks: the BOXSPEC of a deleted field.
QString DeletedFieldSpec();

// The BOXSPEC as a save writes it from a control's rectangle: columns 1-51 and
// 72 kept (a short BOXSPEC padded with blanks), the four numbers right-aligned
// and blank-padded in five columns. A picture shown above the scroll bar's
// band (band > 0) is written that much lower.
QString SpecFromControl(const QString& spec, const QRect& control, int band = 0);
// The control's rectangle of a spec (X, Y, width, height as whole numbers),
// a picture raised by the band.
QRect ControlRectOfSpec(const QString& spec, int band = 0);

// SETIMAGETEXT: the box text a picture file name gives: a one-character
// prefix with its underscore and a three-letter extension with its dot are
// dropped ("b_tiger.bmp" gives "tiger", "tiger.jpeg" stays); empty when
// nothing is left.
QString ImageTextOf(const QString& fileName);

// The name and extension of a dropped file, without any folder (either
// separator).
QString DroppedFileName(const QString& path);

// Whether a dropped file's name is that of a picture the program shows
// (BMP, JPG, JPEG, PCX, TIF, TIFF, PNG, GIF, letter case ignored).
bool IsPictureFileName(const QString& path);

// The box text as the text control edits it (line breaks as LF; a stored
// CR LF pair or a lone CR is one break) and as the set stores it (CR LF).
QString EditTextOf(const QString& stored);
QString StoredTextOf(const QString& edited);
// The text a save writes: the stored text unchanged when the control still
// shows it, else the control's text with CR LF line breaks.
QString SavedTextOf(const QString& stored, const QString& edited);
