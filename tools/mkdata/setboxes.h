// Box specs of the delivered sets: 72 fixed columns, a font spec in 1-51, the
// rectangle in 52-71 (X, Y, width, height in units of a 150 x 150 box, five
// columns each, right-aligned) and the alignment letter in 72.
#pragma once

#include <QString>

namespace mkdata {

struct FontSpec {
    int points = 10;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    QString face;
    int red = 0, green = 0, blue = 0;
};

// The 51-column font spec of the current form ("!" in column 1).
QString fontSpec(const FontSpec& f);
// A text spec: font spec, rectangle, alignment ('C', 'R' or 'L'); 72 columns.
QString textBoxSpec(const FontSpec& f, int x, int y, int w, int h, QChar align);
// A picture spec: 51 blanks and the rectangle; 71 columns (the alignment
// column stays blank in the stored field).
QString pictureBoxSpec(int x, int y, int w, int h);

// The specs a new set gets: the column header, and the item texts of a
// "Text Only" set and the captions of a "Both Text and Images" set.
QString headerTextSpec();
QString itemTextSpec();
QString captionTextSpec();
// The item texts of the delivered number sets: one number a square, large
// and in the middle of its box.
QString numberTextSpec();
QString fullPictureSpec();
QString upperPictureSpec();

} // namespace mkdata
