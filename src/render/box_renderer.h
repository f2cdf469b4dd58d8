// Set box specs (BOXSPEC), set items and the box renderer: the one algorithm
// that draws the text and the picture of a set item into a box of any
// drawing surface at a given scale.
//
// A BOXSPEC is a 72-column record addressed by column:
//   1-51  the text's FONTSPEC (blank in a picture spec)
//   52-56 X, 57-61 Y: the rectangle's bottom-left corner in box units
//   62-66 width, 67-71 height in box units
//   72    alignment: "C" centred, "R" right, anything else left
// A box is 150 x 150 units, origin at its bottom-left corner, y upwards.
// A spec that is empty or holds only blanks, tabs and line breaks means "no
// text" or "no picture": nothing is drawn for it.
#pragma once

#include "platform/draw/draw.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// ---------------------------------------------------------------------------
// BOXSPEC

constexpr int BOXUNITS = 150;

// True when the box spec is empty or holds only blanks, tabs, CR and LF.
bool BoxSpecIsBlank(const QString& spec);
// The number in the five columns starting at first (52, 57, 62 or 67):
// leading blanks and zeros allowed; anything that forms no number reads 0;
// missing columns read 0.
double BoxSpecNumber(const QString& spec, int first);
inline double BoxSpecX(const QString& spec) { return BoxSpecNumber(spec, 52); }
inline double BoxSpecY(const QString& spec) { return BoxSpecNumber(spec, 57); }
inline double BoxSpecWidth(const QString& spec) { return BoxSpecNumber(spec, 62); }
inline double BoxSpecHeight(const QString& spec) { return BoxSpecNumber(spec, 67); }
// Column 72 as stored (only "C" and "R" align; lower case is left); a
// blank when the box spec is shorter.
QChar BoxSpecAlign(const QString& spec);
// Columns 1-51 (the font spec), blank-padded.
QString BoxSpecFont(const QString& spec);
// A spec from its parts: the font spec padded or cut to 51 columns, the four
// numbers right-aligned in five columns, the alignment letter (blank: none).
QString MakeBoxSpec(const QString& fontSpec, int x, int y, int w, int h, QChar align = QLatin1Char(' '));
// The image spec of a picture of the given placement: 51 blanks, the numbers
// zero-padded, and a blank in column 72.
QString MakeImageSpec(int x, int y, int w, int h);

// ---------------------------------------------------------------------------
// Set items

// One box of a set: text spec, text (may hold CR LF pairs), image spec and
// picture file (as stored, normally a name in "assets\"). The layout window's
// column arrays add the column (1-5) and the item number (1-15); 0 when the
// item carries none. An item with no values draws nothing.
struct SETITEM {
    QString TEXTSPEC;
    QString TEXT;
    QString IMAGESPEC;
    QString IMAGEFILE;
    int COLUMN = 0;
    int ITEM = 0;

    bool operator==(const SETITEM&) const = default;
    // Usable on a card: a text that is not blank, or both an image spec and a
    // picture file that are not blank.
    bool ISUSABLE() const;
};

// ---------------------------------------------------------------------------
// The box renderer

// A scale from box units to surface units, kept as an exact fraction so that
// the rounding of scaled values is exact (150 becomes 65 on a card).
struct BOXSCALE {
    int NUM = 1;
    int DEN = 1;
    double Value() const { return double(NUM) / double(DEN); }
    // Scaled value truncated toward zero, and rounded up.
    int Trunc(double v) const;
    int Ceil(double v) const;
};
constexpr BOXSCALE CARDGRIDSCALE{13, 30};   // 1/2 x 13/15
constexpr BOXSCALE CALLLISTSCALE{1, 1};     // call-list metafiles, box editor
constexpr BOXSCALE PANELSCALE{3, 2};        // the caller's panels
constexpr BOXSCALE SETGRIDSCALE{2, 5};      // set grid: 1/2.5
// The font scale of the set grid's canvas form.
constexpr double SETGRIDFONTSCALE = 0.4;

// The wrapping step: the text's lines as a borderless multi-line edit of the
// spec's width (design size, unscaled), in the box spec's font at its own point
// size, wraps them; CR LF pairs are hard breaks. Empty for a blank spec; an
// empty text is one empty line. maxLines > 0: only the first lines.
QStringList BLOCKLOADBOX(const QString& spec, const QString& text, int maxLines = -1);

// The scaled rectangle of a spec relative to origin (a y-up surface): x, y the
// bottom-left corner (scaled X and Y rounded up), w and h scaled and truncated.
QRect BoxSpecRect(const QString& spec, QPoint origin, BOXSCALE scale);

// The canvas form's rectangle: X, Y, width and height divided by 2.5 and
// truncated, relative to the cell's corner.
QRect BoxSpecCanvasRect(const QString& spec, QPoint cellOrigin);

// Metafile form of the text drawing, onto a surface whose y axis points up:
// the text colour of columns 43-51 (left set on the surface), the ROTFONT of
// columns 1-51 at the font scale (0: the box scale), lines from the top of the
// rectangle down, one line height apart (the extent height of the whole
// text), aligned by column 72 with an inset of 3, each trimmed; the first line
// always, then lines while the next one would not end below the rectangle.
// Lines longer than 254 characters are cut.
void BoxShowTextM(DC* dc, const QString& spec, const QString& text, QPoint origin,
                  BOXSCALE scale, double fontScale = 0);
// Picture drawing: the picture stretched into the scaled rectangle, shrink
// units smaller each way (the card grid: 1), upright on a y-up surface. The
// file is tried as given, then by its bare name in the data folder's
// "assets\"; a missing or unreadable picture draws nothing. Sets the stretch
// mode to colour-on-colour. A rectangle whose scaled width or height is 0 or
// less draws nothing.
void BoxShowImageM(DC* dc, const QString& spec, const QString& file, QPoint origin,
                   BOXSCALE scale, int shrink = 0);
// Where BoxShowImageM stretches a picture: x and y the rectangle's top-left
// corner on the y-up surface (its bottom edge plus its height), w and h its
// size (the picture goes to x, y, w, -h); none when the box description is
// blank or the rectangle has no room.
std::optional<QRect> BoxImageRectM(const QString& spec, QPoint origin, BOXSCALE scale, int shrink = 0);
// Canvas form (set editor and called-items board, scale 1/2.5): all four
// values truncated, the FONTOBJECT of the box spec at 0.4, line height of "test",
// lines untrimmed and written with their lower-left corner at the line's
// bottom; a text of more than one line stops before a line whose bottom would
// lie less than 2 units above the rectangle's bottom. The surface's font and
// text colour are restored afterwards.
void BoxShowTextCanvas(DC* dc, const QString& spec, const QString& text, QPoint cellOrigin);

// The picture file a set item's picture is drawn from: file when it exists,
// else "assets\" + its bare name when that exists, else empty.
QString BoxPictureFile(const QString& file);
