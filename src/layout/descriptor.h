// The object descriptor OBJECTSPEC: the 80-column record in which a layout
// object is stored (layout.dbf OB1 to OB42) and kept in its layout slot.
//
// One character is one column (the table engine hands Windows-1252 text over
// as QString, one character a column). Columns, counted from 1:
//   1-51  style area (by kind)      52-56 X       57-61 Y
//   62-66 width                     67-71 height  72-79 kind flags
//   80    object kind: "R" rich text, "I" image, "D" rotatable text,
//         "N" number field, "B" card grid
// Geometry is in whole design pixels of the card canvas, origin bottom-left,
// y upwards; each number right-aligned in 5 characters, zero-padded when an
// object is created and blank-padded after a move, a resize or a save.
#pragma once

#include <QChar>
#include <QString>

#include <optional>

// A box on the card canvas: bottom-left corner (X, Y), width W, height H,
// y upwards.
struct CANVASBOX {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    int RIGHT() const { return X + W; }
    int TOP() const { return Y + H; }
    // Left and bottom edges inside, right and top edges outside.
    bool CONTAINS(int x, int y) const { return x >= X && x < X + W && y >= Y && y < Y + H; }
    bool operator==(const CANVASBOX&) const = default;
};

class OBJECTSPEC {
public:
    static constexpr int LENGTH = 80;

    // 80 blanks: the descriptor of a free slot.
    OBJECTSPEC();
    // Any text becomes a descriptor of exactly 80 columns: cut after column 80
    // or padded with blanks; a character outside the 16-bit plane (which no
    // Windows-1252 column can hold) becomes "?", one column.
    explicit OBJECTSPEC(const QString& text);

    const QString& TEXT() const { return m_text; }
    bool operator==(const OBJECTSPEC&) const = default;

    // True when every column is blank (a free slot's descriptor).
    bool ISBLANK() const;
    // Column 80.
    QChar KIND() const { return COLUMN(80); }

    // Column n (1-based); a blank outside 1..80.
    QChar COLUMN(int n) const;
    // Columns first..first+width-1, clipped to the record.
    QString COLUMNS(int first, int width) const;
    // Replaces one column; outside 1..80 nothing changes.
    void SETCOLUMN(int n, QChar c);
    // Replaces columns first..first+width-1 by text cut or blank-padded to
    // width; the record keeps its 80 columns.
    void SETCOLUMNS(int first, int width, const QString& text);

    // The number at the start of columns first..first+width-1: leading blanks
    // skipped, an optional sign, then digits; none reads 0 ("00050" and
    // "   50" both read 50).
    int NUMBER(int first, int width) const;

    // Columns 52-71. Width and height never read negative (a negative number
    // reads 0).
    int X() const { return NUMBER(52, 5); }
    int Y() const { return NUMBER(57, 5); }
    int WIDTH() const;
    int HEIGHT() const;
    CANVASBOX GEOMETRY() const { return {X(), Y(), WIDTH(), HEIGHT()}; }
    // Writes columns 52-71: blank-padded (move, resize, save) or zero-padded
    // (a created object). A value that does not fit five characters is held
    // to -9999..99999; a negative width or height is written as 0.
    void SETGEOMETRY(const CANVASBOX& box, bool zeroPadded = false);

    QString STYLE() const { return COLUMNS(1, 51); }
    void SETSTYLE(const QString& style) { SETCOLUMNS(1, 51, style); }
    QString FLAGS() const { return COLUMNS(72, 8); }

private:
    QString m_text;
};

// A whole number right-aligned in `width` characters, blank- or zero-padded,
// held to what the width can show.
QString SpecNumberText(int value, int width, bool zeroPadded);

// Leading and trailing blanks (spaces only) removed, as the system trims.
QString TrimBlanks(const QString& s);

// ---------------------------------------------------------------------------
// The kinds' own columns

struct RGBVALUE {
    int RED = 0;
    int GREEN = 0;
    int BLUE = 0;
    bool operator==(const RGBVALUE&) const = default;
};

// "R" rich-text field: ".RTF" in 1-4, background colour in 43-51 (red,
// green, blue, each right-aligned in 3 characters; nine blanks: none, the
// field is transparent), 72 alignment ("R" right, "C" centred, other left).
std::optional<RGBVALUE> RichBackground(const OBJECTSPEC& spec);
void SetRichBackground(OBJECTSPEC& spec, const std::optional<RGBVALUE>& colour);
enum class RICHALIGN { LEFT, CENTER, RIGHT };
RICHALIGN RichAlignment(const OBJECTSPEC& spec);

// "I" image object: 72 image layer ("U" beneath the background, "B" the
// background itself, "O" on top), 73 "B" fit (else stretched; the stretch
// command writes "S"), 74 "T" frame picture, 77-79 rotation in degrees.
QChar ImageLayer(const OBJECTSPEC& spec);
bool ImageFits(const OBJECTSPEC& spec);
bool ImageIsFrame(const OBJECTSPEC& spec);
int ImageRotation(const OBJECTSPEC& spec);
// The background picture of a layout: a plain picture (not a frame) in layer
// "B"; the table of kinds says which objects are pictures.
bool IsBackgroundImage(const OBJECTSPEC& spec);
// Whether the loader and the rebuild turn a plain picture: 0 < degrees < 360.
bool ImageTurnsOnLoad(const OBJECTSPEC& spec);
// "&Stretch to fit": column 73 "B" becomes "S", anything else "B".
void ToggleImageFit(OBJECTSPEC& spec);
// "&Rotate image": 90 degrees more, 360 and above back to 0, written as three
// digits with leading zeros.
void RotateImage(OBJECTSPEC& spec);
// A new picture (chosen, dropped or scanned) starts unturned: "000".
void ResetImageRotation(OBJECTSPEC& spec);
// "Image &on top of background" / "Image &beneath background": "O" or "U",
// only for a picture (as the table of kinds tells); false when nothing
// changed.
bool SetImageLayer(OBJECTSPEC& spec, QChar layer);

// "D" rotatable-text and "N" number fields: 1-51 the FONTSPEC, 72 alignment,
// 73 rotation letter.
QString FieldFontSpec(const OBJECTSPEC& spec);
// Alignment: "L" or "R" as written, any other letter "C".
QChar FieldAlignment(const OBJECTSPEC& spec);
// Rotation of a number field: "R" or "L" as written, any other letter "C".
QChar NumberRotation(const OBJECTSPEC& spec);
// Rotation of a rotatable-text field as its control shows it: "R", else "L".
QChar DescRotation(const OBJECTSPEC& spec);
// "N" only: 74 "R" Roman numerals, 75 "R" random number.
bool NumberIsRoman(const OBJECTSPEC& spec);
bool NumberIsRandom(const OBJECTSPEC& spec);
// "&Left align", "&Center", "&Right align": column 72 ("L", "C" or "R").
void SetFieldAlignment(OBJECTSPEC& spec, QChar align);
// "&Arabic/Roman number": Roman clears random.
void ToggleNumberRoman(OBJECTSPEC& spec);
// "Random/sequential &number": random clears Roman.
void ToggleNumberRandom(OBJECTSPEC& spec);

// ---------------------------------------------------------------------------
// Descriptors of new objects (geometry zero-padded)

// ".RTF", 47 blanks, X, Y, "00050", "00050", "C", "0000000", "R".
OBJECTSPEC NewRichSpec(int x, int y);
// 51 blanks, X, Y, "00050", "00050", "O", "B", six blanks, "I".
OBJECTSPEC NewImageSpec(int x, int y);
// 51 blanks, "00040", "00040", width, height, "B", seven blanks, "I".
OBJECTSPEC NewBackgroundSpec(int width, int height);
// The default field font, X, Y, "00050", "00050", the three flag letters
// ("CRD" turned right, "CLD" turned left), "00000", "D".
OBJECTSPEC NewDescSpec(int x, int y, const QString& flags);
// The default field font, X, Y, "00050", "00050", "C", the rotation letter,
// "A", "00000", "N".
OBJECTSPEC NewNumberSpec(int x, int y, QChar rotation);
// The card grid font, X, Y, width, height, "V", "0000000", "B".
OBJECTSPEC NewBoardSpec(const CANVASBOX& box);
// The largest card grid a layout may hold, each way, in design pixels: ten
// times the largest sheet's canvas. A stored grid beyond it (the five
// geometry columns hold up to 99999) is damaged: drawn, its card would be
// lines and letters thousands of pixels thick, black bands over the canvas
// and the form. It is neither shown nor printed, and kept as stored.
constexpr int MAXCARDGRIDSIDE = 10000;
// Whether a card grid's descriptor is beyond that size (the card grid's kind
// asks it of its own objects).
bool CardGridSizeAbsurd(const OBJECTSPEC& spec);

// "10-1370000Arial" + 27 blanks + "000000000": the style area of a new
// rotatable-text or number field.
QString NewFieldFontSpec();
// "!  7270000Times New Roman" + 26 blanks: the style area of a new card grid
// and line 2 of its slot text.
QString NewBoardFontSpec();

// ---------------------------------------------------------------------------
// Slot texts of card grids: the free-space picture, CR LF, the column-header
// FONTSPEC.

QString BoardSlotText(const QString& freePicture, const QString& headerFont);
// Line 1 up to the first carriage return or line feed, whatever its length,
// blanks trimmed.
QString BoardFreePicture(const QString& slotText);
// Line 2 (what follows the first line break), as stored.
QString BoardHeaderFont(const QString& slotText);
