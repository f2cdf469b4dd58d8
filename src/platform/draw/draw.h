// The drawing layer: a drawing surface (DC) over a QPainter with the system's
// device-context model (mapping modes, logical fonts with escapement, pens,
// brushes, text alignment, clip), recorded drawings (METAFILE) that play into
// any surface at any resolution, and pictures (PICTURE, PACKEDDIB) with the
// raster operations the program needs.
//
// Coordinates: every drawing call takes logical units; the DC maps them to
// device units through its mapping mode (MM_TEXT, MM_ISOTROPIC,
// MM_ANISOTROPIC: window origin/extent to viewport origin/extent).
//
// Fonts: LOGFONT heights are in logical units (negative: character height,
// positive: cell height). Screen surfaces report 96 dots per inch whatever the
// real screen, so heights computed for "the screen" hold everywhere. Arial,
// Times New Roman and Courier New resolve to the Liberation fonts. Escapement
// turns text counter-clockwise in the logical coordinate system, so a turned
// font follows the handedness of the mapping: 900 reads upwards on a y-down
// surface and downwards on a y-up one. Glyphs are never mirrored.
//
// Pictures: DrawPicture(x, y, w, h) puts the picture's top row at logical y
// and its bottom row at y + h, its left column at x and its right column at
// x + w; a negative extent therefore mirrors (a negative height draws upright
// on a y-up surface). Three raster operations: COPY, AND (white lets what
// lies beneath show; black blackens), KEYTRANSPARENT (pixels of the key colour
// red 220, green 196, blue 223 let what lies beneath show). On vector devices
// (PDF, printer) the AND blend is composed in an image at device resolution
// from everything drawn on the page so far; the key colour becomes alpha.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QImage;
class QFont;

// ---------------------------------------------------------------------------
// Colours, fonts, pens, brushes

using COLORREF = std::uint32_t;   // 0x00BBGGRR as in the system's colour values
constexpr COLORREF RGBCOLOR(int r, int g, int b)
{
    return COLORREF((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GETRVALUE(COLORREF c) { return int(c & 0xFF); }
constexpr int GETGVALUE(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GETBVALUE(COLORREF c) { return int((c >> 16) & 0xFF); }

// The transparency key colour of frame pictures.
constexpr COLORREF KEYCOLOR = RGBCOLOR(220, 196, 223);

// A logical font description (the fields of a GDI LOGFONT that matter here).
struct LOGFONT {
    int HEIGHT = 0;         // logical units: < 0 character height, > 0 cell height, 0 default
    int WIDTH = 0;          // average character width; 0 keeps the face's aspect
    int ESCAPEMENT = 0;     // tenths of a degree, counter-clockwise
    int ORIENTATION = 0;    // tenths of a degree (glyphs follow ESCAPEMENT)
    int WEIGHT = 0;         // 0 default (400), 400 normal, 700 bold
    int ITALIC = 0;         // non-zero: italic
    int UNDERLINE = 0;      // non-zero: underlined
    int STRIKEOUT = 0;      // non-zero: struck out
    int CHARSET = 0;
    int CLIPPRECISION = 0;  // CLIP_LH_ANGLES is accepted; turned fonts always follow the mapping
    QString FACENAME;       // empty: the platform's default font

    bool operator==(const LOGFONT&) const = default;
};
constexpr int CLIP_LH_ANGLES = 16;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// The installed family a face name resolves to ("Arial" -> "Liberation Sans").
QString ResolveFaceName(const QString& face);
// The installed font families as the font database reports them, unsorted:
// those that write Latin text, or with symbol true those with symbol sets;
// with scalableOnly, only outline fonts that draw at any size.
QStringList EnumerateFontFaces(bool symbol = false, bool scalableOnly = false);
// The installed family that draws a face name (after ResolveFaceName, the
// font system's own match: "Helvetica" -> "Liberation Sans"); "" without one.
QString MatchedFaceName(const QString& face);
// A style of an installed face at normal width: its name as the font names
// it ("Book", "Bold Oblique", "ExtraLight"), its weight on the 1-1000 scale
// of LOGFONT (400 normal, 700 bold) and whether it is italic or oblique.
struct FACESTYLE {
    QString NAME;
    int WEIGHT = 400;
    bool ITALIC = false;
};
QList<FACESTYLE> FontFaceStyles(const QString& face);
// A font of the given logical description at its logical pixel size (for
// platform code that lays text out itself: controls, rich text).
QFont MakeQFont(const LOGFONT& font);

enum PENSTYLE { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5 };
struct PEN {
    int STYLE = PS_SOLID;
    int WIDTH = 0;          // logical units (scaled with the mapping); 0: one device pixel
    COLORREF COLOR = 0;
    bool operator==(const PEN&) const = default;
};

enum BRUSHSTYLE { BS_SOLID = 0, BS_NULL = 1 };
struct BRUSH {
    int STYLE = BS_SOLID;
    COLORREF COLOR = RGBCOLOR(255, 255, 255);
    bool operator==(const BRUSH&) const = default;
};

// Mapping modes, background modes, text alignment
enum MAPMODE { MM_TEXT = 1, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8 };
enum BKMODE { TRANSPARENT = 1, OPAQUE = 2 };
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;
enum STRETCHMODE { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// Raster operations for pictures.
enum class ROP { COPY, AND, KEYTRANSPARENT };

// Text metrics of the selected font, logical units.
struct TEXTMETRIC {
    int HEIGHT = 0;
    int ASCENT = 0;
    int DESCENT = 0;
    int AVECHARWIDTH = 0;
};

// ---------------------------------------------------------------------------
// Pictures

// A decoded picture held by a shared handle: copies share the pixels, and a
// surface that draws the same handle many times (recorded drawings, PDF
// output) never copies or re-encodes it.
class PICTURE {
public:
    PICTURE();
    explicit PICTURE(const QImage& image);
    bool IsNull() const;
    int Width() const;
    int Height() const;
    const QImage& Image() const;          // empty image when null
    // The picture with the key colour made fully transparent (made once per
    // handle and kept with it).
    const QImage& KeyedImage() const;
    // The pixels' identity: equal for copies of one handle.
    const void* Handle() const;

    // Loads a picture file: BMP, JPG, PNG, TIF (through Qt's readers) and PCX
    // (our own decoder). A missing, unreadable or undecodable file gives a
    // null picture and, when error is given, a one-line reason; *unreadable
    // (when given) says whether the reason is a look, open or read that
    // failed (the file may hold a picture) rather than what the file is.
    static PICTURE Load(const QString& path, QString* error = nullptr, bool* unreadable = nullptr);
    // A copy at 32 bits per pixel (blue, green, red, unused).
    PICTURE To32() const;
    // Turned counter-clockwise by whole degrees; quarter turns are exact, other
    // angles grow the picture to hold the turned one on a white ground.
    PICTURE Rotated(int degrees) const;

private:
    struct Data;
    std::shared_ptr<Data> d;
};

// Picture decoders for outside data. Each returns a null image and sets error
// on anything it cannot decode; none of them trusts sizes or offsets in the
// data. Pictures are capped at MAXPICTUREPIXELS pixels and MAXPICTURESIDE
// pixels a side. A file cut short, or one whose decoder reports damage on the
// way (a partly decoded picture would show as a black or grey area), is
// refused as damaged, with the reason.
constexpr int MAXPICTURESIDE = 32768;
constexpr qint64 MAXPICTUREPIXELS = 64LL * 1024 * 1024;
QImage DecodePcx(const QByteArray& data, QString* error = nullptr);
QImage DecodePictureData(const QByteArray& data, QString* error = nullptr);   // any supported format

// A packed device-independent bitmap in memory: a 40-byte information header
// (or a 12-byte core header), the colour table (for a bit-field bitmap the
// three masks), then the pixel rows, bottom-up unless the height is negative.
class PACKEDDIB {
public:
    PACKEDDIB() = default;
    explicit PACKEDDIB(const QByteArray& bytes) : BYTES(bytes) {}
    // 1-bit (two-colour images), 8-bit (grey or indexed) or 24-bit bottom-up.
    static PACKEDDIB FromImage(const QImage& image);
    // The picture the bytes describe; a null image when they are malformed.
    QImage ToImage(QString* error = nullptr) const;

    bool IsNull() const { return BYTES.isEmpty(); }
    int HeaderSize() const;       // the header's size field, 0 when too short
    int Width() const;
    int Height() const;           // as stored: negative for top-down rows
    int BitCount() const;
    int Compression() const;
    int UsedColours() const;
    // Colour-table size in bytes: used colours (or 2/16/256 by bit count) x 4
    // for an information header, x 3 for a core header, plus the three 4-byte
    // masks of a bit-field bitmap (compression 3) with an information header.
    int ColourTableSize() const;
    // Bytes of pixel data the header describes; -1 when it cannot tell.
    qint64 PixelBytes() const;

    QByteArray BYTES;
};
constexpr int BI_RGB = 0;
constexpr int BI_RLE8 = 1;
constexpr int BI_RLE4 = 2;
constexpr int BI_BITFIELDS = 3;

// ---------------------------------------------------------------------------
// Recorded drawings

class DC;
struct DCPRIM;

// A recorded drawing: what a DC drew while recording, in the recording's own
// units (its frame), with shared picture handles. Immutable once the
// recording DC has ended; cheap to share. Playing it maps the frame onto a
// rectangle of the target surface.
class METAFILE {
public:
    METAFILE();
    ~METAFILE();
    QSize Frame() const;              // recording units (e.g. 326 x 392 display pixels)
    int Count() const;                // number of recorded drawing operations
    bool IsEmpty() const;

private:
    friend class DC;
    struct Data;
    std::shared_ptr<Data> d;
};
using HMETAFILE = std::shared_ptr<const METAFILE>;

// ---------------------------------------------------------------------------
// The drawing surface

class DC {
public:
    // A surface over a painter that is already active (a widget's paint event,
    // a printer job's painter). dpi 0: 96 for screens and images, the device's
    // resolution for printers and PDF writers. The painter's own state is
    // saved now and restored when the DC goes.
    explicit DC(QPainter* painter, int dpiX = 0, int dpiY = 0);
    // A surface that opens its own painter on an image (96 dpi unless the
    // image says otherwise) or any other paint device.
    explicit DC(QImage* image);
    explicit DC(QPaintDevice* device);
    // A recording surface: everything drawn until End() (or destruction)
    // becomes the drawing of `into`. frame is the size in recording units;
    // the recording reports 96 dots per inch (the display).
    DC(METAFILE* into, QSize frame);
    ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    bool IsValid() const;
    bool IsRecording() const;
    // True when raster operations go straight to the device (images, screens).
    bool IsRaster() const;
    int LogPixelsX() const;
    int LogPixelsY() const;
    QSize DeviceSize() const;         // device units
    QPainter* Painter() const;        // null for recordings

    // Ends a recording (the METAFILE is complete afterwards), or ends the
    // painter this DC opened. Further drawing is ignored.
    void End();
    // Starts a new page on a paged device (PDF, printer). False elsewhere.
    // Always start pages through the DC, never on the device itself: the DC
    // keeps what the current page holds so that AND-blended pictures can be
    // composed over it, and forgets it here.
    bool NewPage();
    // True when a blended picture drawn since the last call could not be
    // composed (no memory for the image of its area): what lies beneath it
    // is then incomplete. The call clears the flag.
    bool TakeCompositionFailure();

    // State stack: SaveDC returns the new depth; RestoreDC(-1) pops one,
    // RestoreDC(n) returns to the state saved at depth n.
    int SaveDC();
    bool RestoreDC(int level = -1);

    // Mapping
    int SetMapMode(int mode);
    int GetMapMode() const;
    QPoint SetWindowOrg(int x, int y);
    QSize SetWindowExt(int cx, int cy);
    QPoint SetViewportOrg(int x, int y);
    QSize SetViewportExt(int cx, int cy);
    QPoint GetWindowOrg() const;
    QSize GetWindowExt() const;
    QPoint GetViewportOrg() const;
    QSize GetViewportExt() const;
    QPointF LPtoDP(QPointF p) const;
    QPointF DPtoLP(QPointF p) const;

    // Objects and attributes; each returns the previous value.
    LOGFONT SelectFont(const LOGFONT& font);
    PEN SelectPen(const PEN& pen);
    BRUSH SelectBrush(const BRUSH& brush);
    LOGFONT GetFont() const;
    PEN GetPen() const;
    BRUSH GetBrush() const;
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const;
    int SetStretchBltMode(int mode);   // pictures are always stretched by nearest pixel

    // Text in the selected font at a reference point placed by the text
    // alignment, along the font's escapement.
    bool TextOut(int x, int y, const QString& text);
    // Extent of one line of text in the selected font, logical units
    // (width along the baseline, height = ascent + descent).
    QSize GetTextExtent(const QString& text) const;
    TEXTMETRIC GetTextMetrics() const;

    // Lines and shapes with the selected pen; shapes filled with the brush.
    QPoint MoveTo(int x, int y);
    bool LineTo(int x, int y);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    // Fills a logical rectangle with a colour (no pen, no brush). Beware of
    // QRect(QPoint, QPoint), which counts the far edge in: from edges use
    // RECTFROMEDGES.
    bool FillRect(const QRect& r, COLORREF colour);

    // Clipping: intersect with a logical rectangle; reset to none.
    bool IntersectClipRect(int left, int top, int right, int bottom);
    void ResetClip();

    // Pictures (see the top of this file for orientation and mirroring).
    bool DrawPicture(int x, int y, int w, int h, const PICTURE& picture, ROP rop = ROP::COPY);

    // Plays a recorded drawing, its frame mapped onto the logical rectangle
    // dest: stretched (anisotropic, as the system's metafile playback does)
    // or with its aspect kept and centred (isotropic). The frame's top-left
    // goes to dest's (x, y), so a negative height plays upright on a y-up
    // surface. The DC's attributes are the same afterwards.
    bool PlayMetafile(const METAFILE& drawing, const QRect& dest, bool isotropic = false);
    // The same with the rectangle given by its edges (left, top, right, bottom).
    bool PlayMetafile(const METAFILE& drawing, int left, int top, int right, int bottom, bool isotropic = false)
    {
        return PlayMetafile(drawing, QRect(left, top, right - left, bottom - top), isotropic);
    }

    // Plays recordings one after another into dest as PlayMetafile plays one
    // recording that holds their operations in turn (each recording's frame
    // mapped onto dest): a drawing put together from parts kept apart plays
    // without being recorded whole. False, drawing nothing, when one of them
    // is this DC's own recording.
    bool PlayMetafiles(const std::vector<const METAFILE*>& drawings, const QRect& dest, bool isotropic = false);

    // A recording takes the operations of another recording as they were
    // recorded (the same units, states and pictures), after what it holds:
    // a part drawn the same on many drawings is recorded once and put into
    // each. The DC's own attributes do not change. False unless this DC
    // records (and for a recording put into itself).
    bool AppendRecording(const METAFILE& part);
    // Makes a recording draw in the states met before where they draw alike
    // (what AppendRecording does to a part it takes): parts kept apart and
    // played together then draw in a few states, each re-targeted once by a
    // playback. What the recording draws does not change.
    static void ShareStates(const METAFILE& drawing);

    // Lets platform code paint with Qt directly, the painter mapped to this
    // DC's logical units and clip. Recorded too: the callback is kept (shared)
    // and called again at every playback.
    void Paint(const std::function<void(QPainter&)>& painter);
    // The same with a callback the caller keeps: each drawing that records
    // it holds the one callback, and drawings that hold the same callbacks
    // (with the same states) compare as the same drawing, as a kept
    // composition of a blended picture over them does. The callback must
    // therefore draw the same every time it is called.
    void Paint(const std::shared_ptr<const std::function<void(QPainter&)>>& painter);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Maps `dc` so that logical (0, 0) is the bottom-left of a surface `height`
// pixels high and y runs up, one unit per pixel: the canvases' own
// coordinates. The caller saves and restores the DC around it.
void SelectYUpMapping(DC& dc, int height);

// A rectangle from its edges as the system gives them (left, top, right,
// bottom; right and bottom are outside): width right - left, height bottom - top.
inline QRect RECTFROMEDGES(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

// Text extents for callers that may hold no surface: 0 without a DC.
int GETTXHGT(const DC* dc, const QString& text);
int GETTXLEN(const DC* dc, const QString& text);

// The screen's resolution for font heights, whatever the real screen.
constexpr int SCREENLOGPIXELS = 96;
