// Font specs (FONTSPEC) and the fonts made from them.
//
// A FONTSPEC is a fixed-width text record of 51 columns, addressed by column
// (one character is one column). Current form, column 1 "!":
//   2-5 points (right-aligned), 6-8 weight, 9 italic flag, 10 underline flag,
//   11-42 face (left-aligned, blank-padded to 32), 43-45 red, 46-48 green,
//   49-51 blue.
// Older form, column 1 anything else: 1-2 points, 3-5 the height in logical
// units of the screen ("-13"), 6-51 as above.
// Numeric columns read as the number at their start (leading blanks skipped;
// no number reads 0). A spec whose columns 11-42 are blank has no face.
#pragma once

#include "platform/draw/draw.h"
#include "platform/sys/seam.h"

#include <QString>
#include <QStringList>

#include <functional>

class WINDOW;

// ---------------------------------------------------------------------------
// Reading a spec

// The number at the start of a spec's column text, as every fixed-column spec
// (font specs, object descriptors) reads one: leading blanks, an optional
// sign, then digits up to the first other character (at most ten of them);
// 0 when there are none.
int SpecColumnNumber(const QString& columns);
// The number at the start of columns first..first+width-1 (1-based).
int FontSpecNumber(const QString& spec, int first, int width);
bool FontSpecIsCurrent(const QString& spec);
// Points: columns 2-5 in the current form, 1-2 in the older form.
int FontSpecPoints(const QString& spec);
// Older form: the height in columns 3-5.
int FontSpecHeight(const QString& spec);
int FontSpecWeight(const QString& spec);
// The trimmed face, empty when the font spec has none.
QString FontSpecFace(const QString& spec);
bool FontSpecHasFace(const QString& spec);
// The colour in columns 43-51.
COLORREF FontSpecColour(const QString& spec);
int FontSpecRed(const QString& spec);
int FontSpecGreen(const QString& spec);
int FontSpecBlue(const QString& spec);

// A current-form spec. The face is cut to 32 characters, so the font spec never
// exceeds 51; the italic and underline characters go in as given ("0" off).
QString MakeFontSpec(int points, int weight, QChar italic, QChar underline, const QString& face,
                     int red, int green, int blue);

// Default specs the system writes.
QString DefaultControlFontSpec();      // "10-1380000Arial" + blanks + "000000000"
QString DefaultCardGridFontSpec();     // "!  7270000Times New Roman" + blanks
QString DefaultFieldFontSpec();        // "10-1370000Arial" + blanks + "000000000"
QString DefaultBoxTextFontSpec();      // "10-1340000Arial" + blanks + "000000000"
QString DefaultSetHeaderFontSpec();    // "!  7270000Times New Roman" + blanks + "  0  0255"
QString DefaultSetItemFontSpec(int points);   // "!  1470000Arial" / "!  1270000Arial" + blanks + "  0  0  0"

// ---------------------------------------------------------------------------
// Fonts

// A logical font for painting. angle: escapement in tenths of a degree (0, 900
// or 2700); windowDpiY: vertical dots per inch of the window whose screen
// sizes the font (the screen: 96); scale: multiplies the height, 0 means 1.
// Height: current form -round(points x dpi / 72) (halves upward), older form
// columns 3-5; then ceil(height x scale). A spec without a face gives the
// default font, unturned.
LOGFONT ROTFONT(const QString& spec, int angle = 0, int windowDpiY = SCREENLOGPIXELS, double scale = 0);

// A font of the windows layer: size in points, face, italic, underline and one
// of three weights.
struct FONT {
    int SIZE = 10;            // points
    QString FACE = QStringLiteral("Arial");
    bool ITALIC = false;
    bool UNDERLINE = false;
    bool STRIKETHRU = false;
    bool BOLD = false;
    bool NORMAL = true;
    bool LIGHT = false;
    // The logical font of this font on the screen (height -points x 96 / 72).
    LOGFONT ToLogFont() const;
};

// The font of a spec for controls and windows: points x scale rounded (halves
// upward); scale accepted when 0 < scale <= 100, else 1; bold above weight
// 500, light below 300. Without a face: Arial at 10 x scale points, fraction
// dropped, normal weight.
FONT FONTOBJECT(const QString& spec, double scale = 1.0);

// The font dialog exchange: what the dialog is opened with and what it gives.
struct FONTCHOICE {
    QString FACE;             // empty: no preset face
    int HEIGHT = 0;           // logical height (negative: character height); 0: none
    int POINTTENTHS = 0;      // chosen size in tenths of a point
    int WEIGHT = 0;
    int ITALIC = 0;           // character code of the flag, 0 off
    int UNDERLINE = 0;
    bool STRIKEOUT = false;
    int RED = 0, GREEN = 0, BLUE = 0;
};
// The dialog: shown modally over owner, preset from `preset`; fills `chosen`
// and returns true when confirmed. The default is FONTSELECTDIALOG
// (FontSelectDialog, render/font_dialog.h); tests may plug in their own.
using FONTDIALOG = std::function<bool(WINDOW* owner, const FONTCHOICE& preset, FONTCHOICE& chosen)>;
SEAM<FONTDIALOG>& FontDialog();

// The preset of the font dialog for a spec (screen dpi for current-form sizes).
FONTCHOICE FontSelectPreset(const QString& spec, int windowDpiY = SCREENLOGPIXELS);
// The current-form spec of a confirmed choice: a size outside 4 to 400 points
// is stored as 10, an empty face as "Arial".
QString FontSelectResult(const FONTCHOICE& chosen);
// Edits a spec with the font dialog; the font spec unchanged when cancelled or when
// no dialog is installed.
QString FONTSELECT(const QString& spec, WINDOW* owner);

// ---------------------------------------------------------------------------
// Face list

// The faces to offer for the family names the font system reports: each
// name once (without regard to case) and without the foundry tag the font
// system adds when two makers ship one family ("Nimbus Sans [URW ]"); the
// generic names "Sans Serif", "Serif" and "Monospace" left out (they are
// substitutions, not faces); and "Arial", "Times New Roman", "Courier New"
// and "Arial Narrow" added under their own names where a metric-compatible
// face stands in for them, since the system's specs name those faces.
// Unsorted.
QStringList FaceNamesOffered(const QStringList& families);

// The display's faces (Latin, then symbol, as FaceNamesOffered gives them),
// each padded to 40, sorted by their upper-case forms. Filled by _FILLAFONTS.
extern QStringList AFONTNAMES;
bool _FILLAFONTS();
