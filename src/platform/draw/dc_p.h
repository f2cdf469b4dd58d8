// Inside the drawing surface (callers include draw.h): the graphics state
// and the primitives a DC draws or records, the renderer that puts
// primitives on a painter, and the surface's own state. dc.cpp draws, records
// and plays; compose.cpp composes AND-blended pictures with what lies beneath
// them on devices without raster operations.
#pragma once

#include "platform/draw/draw.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>


// ---------------------------------------------------------------------------
// Graphics state and primitives

struct GSTATE {
    QTransform xform;           // logical -> sink units
    LOGFONT font;
    PEN pen;
    BRUSH brush;
    COLORREF text = 0;
    COLORREF bk = RGBCOLOR(255, 255, 255);
    int bkMode = OPAQUE;
    unsigned align = TA_LEFT | TA_TOP;
    bool clipped = false;
    QRectF clip;                // sink units

    // Realized font, made on first use.
    mutable std::optional<QFont> qfont;
    const QFont& Font() const
    {
        if (!qfont)
            qfont = MakeQFont(font);
        return *qfont;
    }
};
using GSTATEP = std::shared_ptr<const GSTATE>;

struct PText {
    QPointF p;
    QString text;
};
// Lines drawn one after another in one state: a card's grid lines are one
// path on the page rather than a drawing each.
struct PLine {
    QList<QLineF> lines;
};
struct PRect {
    QRectF r;
    bool ellipse = false;
};
struct PFill {
    QRectF r;
    COLORREF colour;
};
struct PPicture {
    QRectF r;                   // logical: x, y, w, h (w, h may be negative)
    PICTURE picture;
    ROP rop;
};
struct PHook {
    std::shared_ptr<const std::function<void(QPainter&)>> fn;
};

struct DCPRIM {
    GSTATEP state;
    std::variant<PText, PLine, PRect, PFill, PPicture, PHook> what;
};

struct METAFILE::Data {
    QSize frame;
    std::vector<DCPRIM> prims;
};

// ---------------------------------------------------------------------------
// Rendering of primitives onto a painter

namespace cvd::draw {

inline QColor ToQColor(COLORREF c)
{
    return QColor(GETRVALUE(c), GETGVALUE(c), GETBVALUE(c));
}

struct Renderer {
    QPainter* p = nullptr;
    GSTATEP applied;                   // state whose clip is on the painter
    QTransform base;                   // painter transform for sink units
    // What is set on the painter, so that a page of many drawings in a few
    // states does not restate them (each restatement costs a PDF page bytes).
    std::optional<QTransform> xf;
    std::optional<PEN> pen;
    std::optional<QColor> textPen;
    std::optional<BRUSH> brush;
    std::optional<QFont> font_;
    // Device pixels outside which nothing is drawn (composing a part of an
    // area again); every clip is kept within it.
    std::optional<QRect> bound;

    // Texts shaped once for the life of the renderer: a print job's surface
    // draws the same numbers, headers and titles on every form. A text keeps
    // its width and, where the painter draws a glyph run exactly as it
    // draws the text (see ShapedRun), its glyphs at their places.
    struct SHAPED {
        qreal width = -1;                  // measured on first need
        bool runTried = false;
        std::optional<QGlyphRun> run;      // from the left end of the baseline
    };
    struct FONTSHAPES {
        QFont font;
        qreal ascent = 0;
        qreal descent = 0;
        QHash<QString, SHAPED> texts;
    };
    std::vector<FONTSHAPES> shapes;
    // Whether texts are drawn as their shaped glyph runs (PDF and printer
    // output, where a run comes out byte for byte as the text would).
    bool glyphRuns = false;
    FONTSHAPES& Shapes(const QFont& font);

    // The painter was used behind the renderer's back.
    void Forget()
    {
        applied = nullptr;
        xf.reset();
        pen.reset();
        textPen.reset();
        brush.reset();
        font_.reset();
    }

    void SetTransform(const QTransform& t)
    {
        if (xf && *xf == t)
            return;
        p->setTransform(t);
        xf = t;
    }

    void SetPen(const GSTATE& s)
    {
        if (pen && *pen == s.pen)
            return;
        p->setPen(MakePen(s));
        pen = s.pen;
        textPen.reset();
    }

    void SetTextPen(const QColor& c)
    {
        if (textPen && *textPen == c)
            return;
        p->setPen(c);
        textPen = c;
        pen.reset();
    }

    void SetBrush(const GSTATE& s)
    {
        if (brush && *brush == s.brush)
            return;
        p->setBrush(MakeBrush(s));
        brush = s.brush;
    }

    void ApplyClip(const GSTATEP& sp)
    {
        if (applied == sp)
            return;
        const GSTATE& s = *sp;
        if (applied && applied->clipped == s.clipped && (!s.clipped || applied->clip == s.clip)) {
            applied = sp;
            return;
        }
        applied = sp;
        if (s.clipped) {
            SetTransform(base);
            p->setClipRect(s.clip, Qt::ReplaceClip);
            if (bound) {
                SetTransform(QTransform());
                p->setClipRect(*bound, Qt::IntersectClip);
            }
        } else if (bound) {
            SetTransform(QTransform());
            p->setClipRect(*bound, Qt::ReplaceClip);
        } else {
            p->setClipping(false);
        }
    }

    QPen MakePen(const GSTATE& s) const
    {
        if (s.pen.STYLE == PS_NULL)
            return Qt::NoPen;
        QPen pen(ToQColor(s.pen.COLOR));
        if (s.pen.WIDTH <= 0) {
            pen.setWidth(1);
            pen.setCosmetic(true);
        } else {
            pen.setWidthF(s.pen.WIDTH);
        }
        switch (s.pen.STYLE) {
        case PS_DASH: pen.setStyle(Qt::DashLine); break;
        case PS_DOT: pen.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
        }
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    QBrush MakeBrush(const GSTATE& s) const
    {
        if (s.brush.STYLE == BS_NULL)
            return Qt::NoBrush;
        return QBrush(ToQColor(s.brush.COLOR));
    }

    void Render(const DCPRIM& prim);
    void RenderText(const GSTATE& s, const PText& t);
    void RenderPicture(const GSTATE& s, const PPicture& pic);
};

// The glyph transform of a text at logical point p: the baseline runs along
// the escapement in logical space; glyphs stand upright in device space.
QTransform GlyphTransform(const QTransform& xf, QPointF p, int escapement);
// Where a text of the given width starts against its reference point, in
// the glyphs' own units, for the text alignment: x of its left end, y of its
// baseline.
std::pair<qreal, qreal> TextOrigin(unsigned align, const QFontMetricsF& fm, qreal width);
std::pair<qreal, qreal> TextOrigin(unsigned align, qreal ascent, qreal descent, qreal width);
// The glyph run of a text in a font, placed from the left end of its
// baseline, that QPainter::drawGlyphRun puts on a PDF page exactly as
// QPainter::drawText of a painter of the given layout direction puts the
// text at that point (the point's x cut to 1/64 of a unit, as drawText cuts
// it); none where the two could differ:
// underlined, struck-out or spaced fonts, control characters, a text in more
// than one font or read from right to left, glyphs off the baseline.
std::optional<QGlyphRun> ShapedRun(const QFont& font, const QString& text, Qt::LayoutDirection direction);
// Whether the painter's engine carries out raster operations (a raster
// image does; PDF and printer engines drop them).
bool EngineHasRasterOps(QPainter* p);

}  // namespace cvd::draw

// ---------------------------------------------------------------------------
// DC

struct DC::Impl {
    // sink
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> ownPainter;
    QPaintDevice* device = nullptr;
    METAFILE* recording = nullptr;
    bool ended = false;
    bool raster = true;
    int dpiX = SCREENLOGPIXELS, dpiY = SCREENLOGPIXELS;
    QSize deviceSize;
    cvd::draw::Renderer renderer;
    std::vector<DCPRIM> pageLog;       // vector devices: the page so far

    // attributes that are not part of the primitives' state
    struct Mapping {
        int mode = MM_TEXT;
        QPoint wOrg{0, 0};
        QSize wExt{1, 1};
        QPoint vOrg{0, 0};
        QSize vExt{1, 1};
        QTransform base;               // nested playback: recording units -> sink units
        QPointF cur;                   // current position (logical)
        int stretch = COLORONCOLOR;
    };
    Mapping map;
    std::shared_ptr<GSTATE> state = std::make_shared<GSTATE>();
    bool stateDirty = false;           // state changed since the last shared snapshot
    GSTATEP snapshot;                  // last shared snapshot

    struct Saved {
        Mapping map;
        GSTATEP state;
    };
    std::vector<Saved> stack;

    GSTATE& Edit()
    {
        if (!stateDirty) {
            state = std::make_shared<GSTATE>(*state);
            stateDirty = true;
        }
        return *state;
    }

    void EditFont(const LOGFONT& f)
    {
        GSTATE& s = Edit();
        s.font = f;
        s.qfont.reset();
    }

    QTransform Mapping() const
    {
        QTransform t;
        if (map.mode == MM_ISOTROPIC || map.mode == MM_ANISOTROPIC) {
            double sx = map.wExt.width() ? double(map.vExt.width()) / map.wExt.width() : 1.0;
            double sy = map.wExt.height() ? double(map.vExt.height()) / map.wExt.height() : 1.0;
            if (map.mode == MM_ISOTROPIC) {
                const double a = std::min(std::abs(sx), std::abs(sy));
                sx = sx < 0 ? -a : a;
                sy = sy < 0 ? -a : a;
            }
            t = QTransform(sx, 0, 0, sy, map.vOrg.x() - map.wOrg.x() * sx,
                           map.vOrg.y() - map.wOrg.y() * sy);
        }
        return t * map.base;
    }

    void UpdateTransform()
    {
        Edit().xform = Mapping();
    }

    GSTATEP Snapshot()
    {
        if (stateDirty || !snapshot) {
            snapshot = state;
            stateDirty = false;
        }
        return snapshot;
    }

    bool Active() const { return !ended && (painter || recording); }

    void Emit(DCPRIM&& prim)
    {
        if (recording) {
            recording->d->prims.push_back(std::move(prim));
            return;
        }
        renderer.Render(prim);
        if (!raster)
            pageLog.push_back(std::move(prim));
    }

    void EmitWithState(std::variant<PText, PLine, PRect, PFill, PPicture, PHook>&& what)
    {
        if (!Active())
            return;
        Emit(DCPRIM{Snapshot(), std::move(what)});
    }

    void InitPainter(QPainter* p, int dx, int dy)
    {
        painter = p;
        painter->save();
        renderer.p = painter;
        renderer.base = painter->transform();
        device = painter->device();
        raster = cvd::draw::EngineHasRasterOps(painter);
        // PDF and printer output draw each text as its shaped glyph run.
        renderer.glyphRuns = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Pdf;
        const bool paged = dynamic_cast<QPagedPaintDevice*>(device) != nullptr;
        if (device) {
            deviceSize = QSize(device->width(), device->height());
            if (paged || !raster) {
                dpiX = device->logicalDpiX();
                dpiY = device->logicalDpiY();
            } else if (device->devType() == QInternal::Image) {
                const QImage* img = static_cast<const QImage*>(device);
                if (img->dotsPerMeterX() > 0 && std::lround(img->dotsPerMeterX() * 0.0254) != 72)
                    dpiX = int(std::lround(img->dotsPerMeterX() * 0.0254));
                if (img->dotsPerMeterY() > 0 && std::lround(img->dotsPerMeterY() * 0.0254) != 72)
                    dpiY = int(std::lround(img->dotsPerMeterY() * 0.0254));
                // QImage's own default is 96; keep the screen value for it.
                if (std::abs(dpiX - SCREENLOGPIXELS) <= 1) dpiX = SCREENLOGPIXELS;
                if (std::abs(dpiY - SCREENLOGPIXELS) <= 1) dpiY = SCREENLOGPIXELS;
            }
        }
        if (dx > 0) dpiX = dx;
        if (dy > 0) dpiY = dy;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // PDF and printer output: pictures stored exactly (the default would be JPEG).
        painter->setRenderHint(QPainter::LosslessImageRendering, true);
        UpdateTransform();
    }

    // Areas composed for the AND blend, by what they were composed of.
    struct COMPOSED {
        QByteArray frame;              // the mapping, the area, its resolution, the picture
        QByteArray key;                // the frame and every drawing composed
        QImage image;
        std::vector<DCPRIM> drawings;
        std::vector<QByteArray> keys;  // each drawing's
        std::vector<QRectF> bounds;    // each drawing's marks, in the image's pixels
        // Where the parts of the area that a page changes are composed again
        // (the image's size; memory is taken only where it is drawn on).
        QImage scratch;
        // Parts composed so far, by their place and the drawings in them
        // (the same number in the same square on another form), and their
        // pixels in all.
        QHash<QByteArray, QImage> parts;
        qint64 partPixels = 0;
    };
    std::vector<COMPOSED> composed;
    bool compositionFailed = false;    // since the last TakeCompositionFailure

    void ComposeAnd(const GSTATE& s, const PPicture& pic);
    bool ComposeChanges(COMPOSED& ground, const DCPRIM& self, const std::vector<const DCPRIM*>& beneath,
                        const std::vector<QByteArray>& keys, const std::vector<QRectF>& bounds,
                        const QTransform& toImage, std::vector<std::pair<QPoint, QImage>>* parts);
    // Plays count recordings one after another, as one recording holding
    // their operations in turn (each with its own frame mapped onto dest).
    void Play(const METAFILE* const* drawings, size_t count, const QRect& dest, bool iso);
};
