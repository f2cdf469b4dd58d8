// A bingo set in memory: five columns (B, I, N, G, O) of 16 boxes each, the
// column header first, then items 1 to 15 — the column arrays ACOL1 to ACOL5
// of the set editor. Boxes are numbered 1 to 80 column by column (the cell
// index of the set grid): box k is position p of column c with
// k = 16 (c - 1) + p; positions 1 (boxes 1, 17, 33, 49, 65) are the headers.
#pragma once

#include "platform/files/files.h"

#include <QChar>
#include <QString>

#include <array>

// One box of a set: text spec, text (may hold CR LF pairs), picture spec and
// picture file name (as stored, normally a bare name in "assets\"). The
// field names are those of the box renderer's set item.
struct SETBOX {
    QString TEXTSPEC;
    QString TEXT;
    QString IMAGESPEC;
    QString IMAGEFILE;
    bool operator==(const SETBOX&) const = default;
};

constexpr int SETCOLUMNCOUNT = 5;
constexpr int COLUMNBOXES = 16;                  // header + 15 items
constexpr int SETBOXCOUNT = SETCOLUMNCOUNT * COLUMNBOXES;
constexpr int BOXSPECWIDTH = 72;

using SETCOLUMN = std::array<SETBOX, COLUMNBOXES>;   // element 0 = header
using SETCOLUMNS = std::array<SETCOLUMN, SETCOLUMNCOUNT>;

// ---------------------------------------------------------------------------
// Box numbers

// Column (1-5) and position (1-16) of box k (1-80); 0 outside.
int BoxColumn(int k);
int BoxPosition(int k);
inline int BoxNumber(int column, int position) { return COLUMNBOXES * (column - 1) + position; }
inline bool IsHeaderBox(int k) { return k >= 1 && k <= SETBOXCOUNT && BoxPosition(k) == 1; }
// Box k of the columns (k in 1-80).
SETBOX& BoxAt(SETCOLUMNS& cols, int k);
const SETBOX& BoxAt(const SETCOLUMNS& cols, int k);

// "B", "I", "N", "G", "O" for columns 1 to 5, "?" otherwise.
QString ColumnLetter(int column);
// The box editor's label of box n in column c: "Header" for the column's
// first box, else the call number n - c right-aligned in two characters
// ("15", " 3"); "??" for a column outside 1 to 5.
QString GETBOXNO(int n, int column);
// The box editor's caption: "Edit - " + letter + the label, trimmed ("Edit - B15",
// "Edit - IHeader").
QString BoxEditorCaption(int n);

// ---------------------------------------------------------------------------
// Box specs

// Empty: no characters but blanks, tabs and line breaks (72 blanks are empty).
bool IsBlankText(const QString& text);
// The number in the five columns from `first` (52 X, 57 Y, 62 width, 67
// height); anything that forms no number reads 0.
int SpecNumber(const QString& spec, int first);
// Column 72, or a blank when the box spec is shorter.
QChar SpecAlign(const QString& spec);
// The box spec with the four numbers replaced (right-aligned, blank-padded in five
// columns), columns 1-51 and 72 kept: the box editor's save of a moved or
// resized field.
QString SpecWithRect(const QString& spec, int x, int y, int w, int h);
// The red, green and blue of columns 43-45, 46-48, 49-51.
struct SPECRGB { int R = 0, G = 0, B = 0; };
SPECRGB SpecColour(const QString& spec);

// The default specs a new set is written with (square types of the new-set
// dialog) and the box editor's new text box.
QString HeaderTextSpec();        // Times New Roman 72 bold blue, centred
QString TextOnlyItemSpec();      // Arial 14 bold, the whole box, centred
QString CaptionTextSpec();       // Arial 12 bold, along the bottom, centred
QString FullBoxImageSpec();      // 51 blanks + "    4    4  136  139"
QString UpperImageSpec();        // 51 blanks + "    4   35  136  113"

// ---------------------------------------------------------------------------
// Tests over the columns

// Blank box: text spec and picture spec both empty (text and file not read).
bool IsBlankBox(const SETBOX& box);
// Usable box: a text that is not empty, or a picture spec that is not empty
// whose file exists as the data folder + "assets\" + the trimmed file name.
// BoxUsable answers in three (cannot tell when that file's look failed, why
// naming it); IsUsableBox is its Yes.
DiskAnswer BoxUsable(const SETBOX& box);
bool IsUsableBox(const SETBOX& box);
// Why the set's first box that is not usable cannot be told usable: its
// picture's look failed ("" when no box's look failed).
QString UnusableBoxCause(const SETCOLUMNS& cols);

// _ISEMPTYBOX: at least one of the 80 boxes is blank.
bool _ISEMPTYBOX(const SETCOLUMNS& cols);
// _ISCOMPLETE: every one of the 80 boxes is usable.
bool _ISCOMPLETE(const SETCOLUMNS& cols);
// The first box that is not usable, 0 when all are.
int FirstUnusableBox(const SETCOLUMNS& cols);

// SETFORM over the columns: every blank box gets the picture spec 51 blanks +
// the last 21 characters of imageSpec (its columns 52-72) and the text spec
// textSpec; other boxes and all texts and file names stay. Returns the boxes
// changed. The window then marks itself changed and builds the grid's
// picture controls anew (every box whose picture spec is not empty gets one).
QList<int> SETFORM(SETCOLUMNS& cols, const QString& textSpec, const QString& imageSpec);
