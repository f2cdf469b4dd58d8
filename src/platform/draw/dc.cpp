// The drawing surface and recorded drawings.
//
// Every drawing call becomes a primitive (DCPRIM) that carries a shared,
// immutable graphics state (GSTATE: transform from logical to sink units,
// font, pen, brush, colours, alignment, clip). A painting DC renders each
// primitive at once; a recording DC keeps them, in recording units; playing a
// recording re-targets each distinct state once (its transform composed with
// the frame-to-rectangle mapping, its clip intersected) and renders the same
// primitives, so a playback costs what the direct drawing costs.
//
// A painting DC on a device without raster operations (PDF, printer) also
// keeps the primitives of the current page, so that an AND-blended picture can
// be composed in an image at device resolution from what lies beneath.
#include "platform/draw/draw.h"
#include "platform/draw/changes.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

namespace {

// Compositions still to fail, for tests.
std::atomic<int> g_failCompositions{0};

QColor ToQColor(COLORREF c)
{
    return QColor(GETRVALUE(c), GETGVALUE(c), GETBVALUE(c));
}

}  // namespace

// ---------------------------------------------------------------------------
// Fonts

QString ResolveFaceName(const QString& face)
{
    const QString f = face.trimmed();
    const QString u = f.toUpper();
    if (u.isEmpty() || u == "SYSTEM" || u == "MS SHELL DLG" || u == "MS SHELL DLG 2" ||
        u == "MS SANS SERIF" || u == "ARIAL" || u == "HELVETICA" || u == "TAHOMA" ||
        u == "MICROSOFT SANS SERIF")
        return QStringLiteral("Liberation Sans");
    if (u == "TIMES NEW ROMAN" || u == "TIMES" || u == "MS SERIF")
        return QStringLiteral("Liberation Serif");
    if (u == "COURIER NEW" || u == "COURIER")
        return QStringLiteral("Liberation Mono");
    if (u == "ARIAL NARROW")
        return QStringLiteral("Liberation Sans Narrow");
    return f;
}

QStringList EnumerateFontFaces(bool symbol, bool scalableOnly)
{
    if (!QGuiApplication::instance())
        return {};
    QStringList families = QFontDatabase::families(symbol ? QFontDatabase::Symbol : QFontDatabase::Latin);
    if (scalableOnly)
        families.removeIf([](const QString& f) { return !QFontDatabase::isSmoothlyScalable(f); });
    return families;
}

QString MatchedFaceName(const QString& face)
{
    if (!QGuiApplication::instance() || face.trimmed().isEmpty())
        return {};
    QFont f(ResolveFaceName(face));
    f.setStyleStrategy(QFont::PreferOutline);
    return QFontInfo(f).family();
}

QList<FACESTYLE> FontFaceStyles(const QString& face)
{
    QList<FACESTYLE> styles;
    if (!QGuiApplication::instance())
        return styles;
    const QString family = ResolveFaceName(face);
    for (const QString& name : QFontDatabase::styles(family)) {
        const QFont f = QFontDatabase::font(family, name, 12);
        if (f.stretch() != QFont::AnyStretch && f.stretch() != QFont::Unstretched)
            continue;   // a narrow or wide cut: a spec cannot name it
        styles << FACESTYLE{name, QFontDatabase::weight(family, name), QFontDatabase::italic(family, name)};
    }
    return styles;
}

namespace {

// Pixel size of a logical height: negative is the character (em) height,
// positive the cell height (ascent + descent), 0 the default.
int PixelSizeFor(const QFont& base, int height)
{
    if (height < 0)
        return std::max(1, -height);
    if (height == 0)
        return 16;
    QFont probe(base);
    probe.setPixelSize(1000);
    QFontMetricsF fm(probe);
    const qreal cell = fm.ascent() + fm.descent();
    if (cell <= 0)
        return height;
    return std::max(1, int(std::lround(height * 1000.0 / cell)));
}

}  // namespace

namespace {

QFont RealizeFont(const LOGFONT& lf);

// Realized fonts of recent logical fonts (painting runs on one thread).
struct FontCache {
    struct Entry {
        LOGFONT lf;
        QFont font;
    };
    std::vector<Entry> entries;
    size_t next = 0;

    QFont Get(const LOGFONT& lf)
    {
        for (const Entry& e : entries)
            if (e.lf == lf)
                return e.font;
        QFont f = RealizeFont(lf);
        if (entries.size() < 64) {
            entries.push_back({lf, f});
        } else {
            entries[next] = {lf, f};
            next = (next + 1) % entries.size();
        }
        return f;
    }
};

}  // namespace

QFont MakeQFont(const LOGFONT& lf)
{
    static thread_local FontCache cache;
    return cache.Get(lf);
}

namespace {

QFont RealizeFont(const LOGFONT& lf)
{
    QFont f(ResolveFaceName(lf.FACENAME));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferOutline);
    int w = lf.WEIGHT <= 0 ? 400 : std::clamp(lf.WEIGHT, 1, 1000);
    f.setWeight(QFont::Weight(w));
    f.setItalic(lf.ITALIC != 0);
    f.setUnderline(lf.UNDERLINE != 0);
    f.setStrikeOut(lf.STRIKEOUT != 0);
    f.setPixelSize(PixelSizeFor(f, lf.HEIGHT));
    if (lf.WIDTH > 0) {
        QFontMetricsF fm(f);
        const qreal avg = fm.averageCharWidth();
        if (avg > 0)
            f.setStretch(std::clamp(int(std::lround(100.0 * lf.WIDTH / avg)), 1, 4000));
    }
    return f;
}

}  // namespace

int GETTXHGT(const DC* dc, const QString& text)
{
    return dc ? dc->GetTextExtent(text).height() : 0;
}

int GETTXLEN(const DC* dc, const QString& text)
{
    return dc ? dc->GetTextExtent(text).width() : 0;
}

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

METAFILE::METAFILE() : d(std::make_shared<Data>()) {}
METAFILE::~METAFILE() = default;
QSize METAFILE::Frame() const { return d->frame; }
int METAFILE::Count() const { return int(d->prims.size()); }
bool METAFILE::IsEmpty() const { return d->prims.empty(); }

// ---------------------------------------------------------------------------
// Rendering of primitives onto a painter

namespace {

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
QTransform GlyphTransform(const QTransform& xf, QPointF p, int escapement)
{
    const double th = escapement / 10.0 * M_PI / 180.0;
    // baseline and "up" directions in logical space (y-down convention)
    const QPointF bl(std::cos(th), -std::sin(th));
    const QPointF up(std::sin(th), std::cos(th));
    const QPointF d = xf.map(p);
    const QPointF bd = xf.map(p + bl) - d;
    const QPointF ud = xf.map(p + up) - d;
    const double kb = std::hypot(bd.x(), bd.y());
    const double ku = std::hypot(ud.x(), ud.y());
    const double phi = std::atan2(-bd.y(), bd.x()) * 180.0 / M_PI;   // visual angle
    QTransform g;
    g.translate(d.x(), d.y());
    g.rotate(-phi);
    g.scale(kb, ku);
    return g;
}

// Where a text of the given width starts against its reference point, in
// the glyphs' own units, for the text alignment: x of its left end, y of its
// baseline.
std::pair<qreal, qreal> TextOrigin(unsigned align, const QFontMetricsF& fm, qreal width)
{
    qreal x = 0, y = fm.ascent();
    switch (align & 6) {
    case TA_RIGHT: x = -width; break;
    case TA_CENTER: x = -width / 2; break;
    default: break;
    }
    switch (align & 24) {
    case TA_BOTTOM: y = -fm.descent(); break;
    case TA_BASELINE: y = 0; break;
    default: break;
    }
    return {x, y};
}

void Renderer::RenderText(const GSTATE& s, const PText& t)
{
    if (t.text.isEmpty())
        return;
    const QFont& font = s.Font();
    QFontMetricsF fm(font);
    const unsigned across = s.align & 6;
    const bool measure = across == TA_RIGHT || across == TA_CENTER || s.bkMode == OPAQUE;
    const qreal w = measure ? fm.horizontalAdvance(t.text) : 0;
    auto [x, y] = TextOrigin(s.align, fm, w);
    if (s.font.ESCAPEMENT == 0 && s.xform.type() <= QTransform::TxScale && s.xform.m11() > 0 &&
        s.xform.m22() != 0) {
        // Unturned text on an unturned surface: the glyphs' scale comes
        // straight from the mapping, the same for every text in that mapping.
        const QPointF d = s.xform.map(t.p);
        const qreal kx = s.xform.m11(), ky = std::abs(s.xform.m22());
        x += d.x() / kx;
        y += d.y() / ky;
        SetTransform(QTransform::fromScale(kx, ky) * base);
    } else if (const QTransform g = GlyphTransform(s.xform, t.p, s.font.ESCAPEMENT);
               g.type() <= QTransform::TxScale && g.m11() > 0 && g.m22() > 0) {
        // Upright text: the painter keeps the glyphs' scale only, and the
        // text goes to its place, so that the texts of a card share one
        // painter transform.
        x += g.dx() / g.m11();
        y += g.dy() / g.m22();
        SetTransform(QTransform::fromScale(g.m11(), g.m22()) * base);
    } else {
        SetTransform(g * base);
    }
    if (s.bkMode == OPAQUE)
        p->fillRect(QRectF(x, y - fm.ascent(), w, fm.ascent() + fm.descent()), ToQColor(s.bk));
    if (!font_ || !(*font_ == font)) {
        p->setFont(font);
        font_ = font;
    }
    SetTextPen(ToQColor(s.text));
    p->drawText(QPointF(x, y), t.text);
}

void Renderer::RenderPicture(const GSTATE& s, const PPicture& pic)
{
    const QImage& img = pic.rop == ROP::KEYTRANSPARENT ? pic.picture.KeyedImage() : pic.picture.Image();
    if (img.isNull() || pic.r.width() == 0 || pic.r.height() == 0)
        return;
    QTransform t;
    t.translate(pic.r.x(), pic.r.y());
    t.scale(pic.r.width() / img.width(), pic.r.height() / img.height());
    SetTransform(t * s.xform * base);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (pic.rop == ROP::AND)
        p->setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p->drawImage(QPointF(0, 0), img);
    if (pic.rop == ROP::AND)
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Renderer::Render(const DCPRIM& prim)
{
    const GSTATE& s = *prim.state;
    ApplyClip(prim.state);
    std::visit(
        [&](const auto& w) {
            using T = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<T, PText>) {
                RenderText(s, w);
            } else if constexpr (std::is_same_v<T, PLine>) {
                SetTransform(s.xform * base);
                SetPen(s);
                if (w.lines.size() == 1)
                    p->drawLine(w.lines.front());
                else
                    p->drawLines(w.lines.constData(), int(w.lines.size()));
            } else if constexpr (std::is_same_v<T, PRect>) {
                SetTransform(s.xform * base);
                SetPen(s);
                SetBrush(s);
                if (w.ellipse)
                    p->drawEllipse(w.r);
                else
                    p->drawRect(w.r);
            } else if constexpr (std::is_same_v<T, PFill>) {
                SetTransform(s.xform * base);
                p->fillRect(w.r, ToQColor(w.colour));
            } else if constexpr (std::is_same_v<T, PPicture>) {
                RenderPicture(s, w);
            } else if constexpr (std::is_same_v<T, PHook>) {
                p->save();
                p->setTransform(s.xform * base);
                p->setPen(ToQColor(s.text));
                p->setFont(s.Font());
                (*w.fn)(*p);
                p->restore();
                Forget();   // the hook may have changed the clip
            }
        },
        prim.what);
}

bool EngineHasRasterOps(QPainter* p)
{
    // The PDF and printer engines claim raster operations but drop them.
    QPaintEngine* e = p->paintEngine();
    return e && e->type() == QPaintEngine::Raster;
}

}  // namespace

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
    Renderer renderer;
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
        raster = EngineHasRasterOps(painter);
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
    void Play(const METAFILE& mf, const QRect& dest, bool iso);
};

DC::DC(QPainter* painter, int dpiX, int dpiY) : m(std::make_unique<Impl>())
{
    if (painter && painter->isActive())
        m->InitPainter(painter, dpiX, dpiY);
    else
        m->ended = true;
}

DC::DC(QImage* image) : m(std::make_unique<Impl>())
{
    if (!image || image->isNull()) {
        m->ended = true;
        return;
    }
    m->ownPainter = std::make_unique<QPainter>();
    if (!m->ownPainter->begin(image)) {
        m->ended = true;
        return;
    }
    m->InitPainter(m->ownPainter.get(), 0, 0);
}

DC::DC(QPaintDevice* device) : m(std::make_unique<Impl>())
{
    if (!device) {
        m->ended = true;
        return;
    }
    m->ownPainter = std::make_unique<QPainter>();
    if (!m->ownPainter->begin(device)) {
        m->ended = true;
        return;
    }
    m->InitPainter(m->ownPainter.get(), 0, 0);
}

DC::DC(METAFILE* into, QSize frame) : m(std::make_unique<Impl>())
{
    if (!into) {
        m->ended = true;
        return;
    }
    // A recording always starts afresh.
    into->d = std::make_shared<METAFILE::Data>();
    into->d->frame = frame;
    m->recording = into;
    m->deviceSize = frame;
    m->UpdateTransform();
}

DC::~DC()
{
    End();
}

void DC::End()
{
    if (m->ended)
        return;
    m->ended = true;
    if (m->painter) {
        m->painter->restore();
        if (m->ownPainter)
            m->ownPainter->end();
    }
    m->pageLog.clear();
}

bool DC::TakeCompositionFailure()
{
    return std::exchange(m->compositionFailed, false);
}

void FailCompositionsForTests(int count)
{
    g_failCompositions.store(std::max(0, count));
}

bool DC::NewPage()
{
    if (!m->Active() || !m->painter)
        return false;
    auto* paged = dynamic_cast<QPagedPaintDevice*>(m->device);
    if (!paged || !paged->newPage())
        return false;
    m->pageLog.clear();
    m->renderer.Forget();
    return true;
}

bool DC::IsValid() const { return m->Active(); }
bool DC::IsRecording() const { return m->recording != nullptr; }
bool DC::IsRaster() const { return !m->recording && m->raster; }
int DC::LogPixelsX() const { return m->dpiX; }
int DC::LogPixelsY() const { return m->dpiY; }
QSize DC::DeviceSize() const { return m->deviceSize; }
QPainter* DC::Painter() const { return m->ended ? nullptr : m->painter; }

int DC::SaveDC()
{
    m->stack.push_back({m->map, m->Snapshot()});
    return int(m->stack.size());
}

bool DC::RestoreDC(int level)
{
    if (m->stack.empty())
        return false;
    size_t keep;
    if (level < 0) {
        const size_t back = size_t(-qint64(level));   // -INT_MIN does not fit an int
        if (back > m->stack.size())
            return false;
        keep = m->stack.size() - back;
    } else {
        if (level == 0 || size_t(level) > m->stack.size())
            return false;
        keep = size_t(level) - 1;
    }
    Impl::Saved s = m->stack[keep];
    m->stack.resize(keep);
    m->map = s.map;
    m->state = std::const_pointer_cast<GSTATE>(s.state);
    m->snapshot = s.state;
    m->stateDirty = false;
    return true;
}

int DC::SetMapMode(int mode)
{
    const int old = m->map.mode;
    if (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)
        return 0;
    m->map.mode = mode;
    if (mode == MM_TEXT) {
        m->map.wExt = QSize(1, 1);
        m->map.vExt = QSize(1, 1);
    }
    m->UpdateTransform();
    return old;
}
int DC::GetMapMode() const { return m->map.mode; }

QPoint DC::SetWindowOrg(int x, int y)
{
    const QPoint old = m->map.wOrg;
    m->map.wOrg = QPoint(x, y);
    m->UpdateTransform();
    return old;
}

QSize DC::SetWindowExt(int cx, int cy)
{
    const QSize old = m->map.wExt;
    if (m->map.mode == MM_TEXT || cx == 0 || cy == 0)
        return old;
    m->map.wExt = QSize(cx, cy);
    m->UpdateTransform();
    return old;
}

QPoint DC::SetViewportOrg(int x, int y)
{
    const QPoint old = m->map.vOrg;
    m->map.vOrg = QPoint(x, y);
    m->UpdateTransform();
    return old;
}

QSize DC::SetViewportExt(int cx, int cy)
{
    const QSize old = m->map.vExt;
    if (m->map.mode == MM_TEXT || cx == 0 || cy == 0)
        return old;
    m->map.vExt = QSize(cx, cy);
    m->UpdateTransform();
    return old;
}

QPoint DC::GetWindowOrg() const { return m->map.wOrg; }
QSize DC::GetWindowExt() const { return m->map.wExt; }
QPoint DC::GetViewportOrg() const { return m->map.vOrg; }
QSize DC::GetViewportExt() const { return m->map.vExt; }

void SelectYUpMapping(DC& dc, int height)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, height);
    dc.SetWindowExt(1, -1);
    dc.SetViewportOrg(0, 0);
    dc.SetViewportExt(1, 1);
}

QPointF DC::LPtoDP(QPointF p) const
{
    return m->state->xform.map(p);
}

QPointF DC::DPtoLP(QPointF p) const
{
    bool ok = false;
    const QTransform inv = m->state->xform.inverted(&ok);
    return ok ? inv.map(p) : p;
}

LOGFONT DC::SelectFont(const LOGFONT& font)
{
    LOGFONT old = m->state->font;
    if (!(old == font))
        m->EditFont(font);
    return old;
}

PEN DC::SelectPen(const PEN& pen)
{
    PEN old = m->state->pen;
    if (!(old == pen))
        m->Edit().pen = pen;
    return old;
}

BRUSH DC::SelectBrush(const BRUSH& brush)
{
    BRUSH old = m->state->brush;
    if (!(old == brush))
        m->Edit().brush = brush;
    return old;
}

LOGFONT DC::GetFont() const { return m->state->font; }
PEN DC::GetPen() const { return m->state->pen; }
BRUSH DC::GetBrush() const { return m->state->brush; }

COLORREF DC::SetTextColor(COLORREF c)
{
    COLORREF old = m->state->text;
    if (old != c)
        m->Edit().text = c;
    return old;
}
COLORREF DC::GetTextColor() const { return m->state->text; }

COLORREF DC::SetBkColor(COLORREF c)
{
    COLORREF old = m->state->bk;
    if (old != c)
        m->Edit().bk = c;
    return old;
}

int DC::SetBkMode(int mode)
{
    int old = m->state->bkMode;
    if ((mode == TRANSPARENT || mode == OPAQUE) && old != mode)
        m->Edit().bkMode = mode;
    return old;
}

unsigned DC::SetTextAlign(unsigned align)
{
    unsigned old = m->state->align;
    if (old != align)
        m->Edit().align = align;
    return old;
}
unsigned DC::GetTextAlign() const { return m->state->align; }

int DC::SetStretchBltMode(int mode)
{
    int old = m->map.stretch;
    m->map.stretch = mode;
    return old;
}

bool DC::TextOut(int x, int y, const QString& text)
{
    if (!m->Active())
        return false;
    m->EmitWithState(PText{QPointF(x, y), text});
    return true;
}

QSize DC::GetTextExtent(const QString& text) const
{
    if (!QGuiApplication::instance())
        return QSize();
    const QFont& f = m->state->Font();
    QFontMetricsF fm(f);
    return QSize(int(std::lround(fm.horizontalAdvance(text))),
                 int(std::lround(fm.ascent() + fm.descent())));
}

TEXTMETRIC DC::GetTextMetrics() const
{
    TEXTMETRIC t;
    if (!QGuiApplication::instance())
        return t;
    QFontMetricsF fm(m->state->Font());
    t.ASCENT = int(std::lround(fm.ascent()));
    t.DESCENT = int(std::lround(fm.descent()));
    t.HEIGHT = t.ASCENT + t.DESCENT;
    t.AVECHARWIDTH = int(std::lround(fm.averageCharWidth()));
    return t;
}

QPoint DC::MoveTo(int x, int y)
{
    const QPoint old = m->map.cur.toPoint();
    m->map.cur = QPointF(x, y);
    return old;
}

bool DC::LineTo(int x, int y)
{
    if (!m->Active())
        return false;
    const QPointF a = m->map.cur;
    m->map.cur = QPointF(x, y);
    if (m->state->pen.STYLE == PS_NULL)
        return true;
    // A recording joins a line to the lines just drawn in the same state.
    if (m->recording && !m->stateDirty && !m->recording->d->prims.empty()) {
        DCPRIM& last = m->recording->d->prims.back();
        if (last.state == m->snapshot)
            if (auto* lines = std::get_if<PLine>(&last.what)) {
                lines->lines.append(QLineF(a, QPointF(x, y)));
                return true;
            }
    }
    m->EmitWithState(PLine{{QLineF(a, QPointF(x, y))}});
    return true;
}

bool DC::Rectangle(int left, int top, int right, int bottom)
{
    if (!m->Active())
        return false;
    m->EmitWithState(PRect{QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), false});
    return true;
}

bool DC::Ellipse(int left, int top, int right, int bottom)
{
    if (!m->Active())
        return false;
    m->EmitWithState(PRect{QRectF(QPointF(left, top), QPointF(right, bottom)).normalized(), true});
    return true;
}

bool DC::FillRect(const QRect& r, COLORREF colour)
{
    if (!m->Active())
        return false;
    m->EmitWithState(PFill{QRectF(r).normalized(), colour});
    return true;
}

bool DC::IntersectClipRect(int left, int top, int right, int bottom)
{
    const QRectF dev = m->state->xform.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)).normalized());
    GSTATE& s = m->Edit();
    s.clip = s.clipped ? s.clip.intersected(dev) : dev;
    s.clipped = true;
    return !s.clip.isEmpty();
}

void DC::ResetClip()
{
    if (m->state->clipped)
        m->Edit().clipped = false;
}

namespace {

// Black ink: a drawing whose every mark is black (text without a background
// box, lines, black fills, unfilled outlines). The AND blend keeps black
// black, so such marks come out the same drawn over a composed area as
// composed into it.
bool IsBlackInk(const DCPRIM& prim)
{
    const GSTATE& s = *prim.state;
    return std::visit(
        [&](const auto& w) -> bool {
            using T = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<T, PText>)
                return s.text == 0 && s.bkMode == TRANSPARENT;
            else if constexpr (std::is_same_v<T, PLine>)
                return s.pen.STYLE == PS_NULL || s.pen.COLOR == 0;
            else if constexpr (std::is_same_v<T, PRect>)
                return s.brush.STYLE == BS_NULL && (s.pen.STYLE == PS_NULL || s.pen.COLOR == 0);
            else if constexpr (std::is_same_v<T, PFill>)
                return w.colour == 0;
            else
                return false;
        },
        prim.what);
}

// Where a drawing can leave marks, in device pixels (generously: a text's
// box grows by its em on every side, a line's by its pen).
QRectF DeviceBounds(const DCPRIM& prim, const QTransform& base)
{
    const GSTATE& s = *prim.state;
    const double penPad = std::max(1, s.pen.WIDTH) + 1.0;
    QRectF r = std::visit(
        [&](const auto& w) -> QRectF {
            using T = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<T, PText>) {
                QFontMetricsF fm(s.Font());
                const qreal width = fm.horizontalAdvance(w.text);
                const auto [x, y] = TextOrigin(s.align, fm, width);
                // Overhangs (italics, wide glyphs) stay within a quarter em.
                const qreal pad = fm.height() / 4;
                const QRectF glyphs(x - pad, y - fm.ascent() - pad, width + 2 * pad, fm.height() + 2 * pad);
                return (GlyphTransform(s.xform, w.p, s.font.ESCAPEMENT) * base).mapRect(glyphs);
            } else if constexpr (std::is_same_v<T, PLine>) {
                QRectF b;
                for (const QLineF& l : w.lines)
                    b |= QRectF(l.p1(), l.p2()).normalized();
                return (s.xform * base).mapRect(b.adjusted(-penPad, -penPad, penPad, penPad));
            } else if constexpr (std::is_same_v<T, PRect>) {
                return (s.xform * base).mapRect(w.r.adjusted(-penPad, -penPad, penPad, penPad));
            } else if constexpr (std::is_same_v<T, PFill> || std::is_same_v<T, PPicture>) {
                return (s.xform * base).mapRect(w.r.normalized());
            } else {
                return QRectF(-1e9, -1e9, 2e9, 2e9);   // anything
            }
        },
        prim.what);
    if (s.clipped)
        r = r.intersected(base.mapRect(s.clip));
    return r.adjusted(-2, -2, 2, 2);
}

// The bytes that tell one composition from another: every drawing composed
// (its kind, geometry, state and picture handles), the area and the mapping.
class KEYWRITER {
public:
    QByteArray bytes;
    void Raw(const void* p, size_t n) { bytes.append(static_cast<const char*>(p), qsizetype(n)); }
    template <typename T> void Put(const T& v) { Raw(&v, sizeof v); }
    void Put(const QString& v)
    {
        Put(v.size());
        Raw(v.constData(), size_t(v.size()) * sizeof(QChar));
    }
    void Put(const QRectF& r) { Put(r.x()), Put(r.y()), Put(r.width()), Put(r.height()); }
    void Put(const QTransform& t)
    {
        for (double v : {t.m11(), t.m12(), t.m13(), t.m21(), t.m22(), t.m23(), t.m31(), t.m32(), t.m33()})
            Put(v);
    }
    // The parts of the state that the drawing's marks depend on: a fill does
    // not change with the pen selected, so a page that selected another pen
    // before it still composes it the same.
    void Put(const GSTATE& s, bool text, bool pen, bool brush)
    {
        Put(s.xform);
        if (text) {
            const LOGFONT& f = s.font;
            for (int v : {f.HEIGHT, f.WIDTH, f.ESCAPEMENT, f.ORIENTATION, f.WEIGHT, f.ITALIC, f.UNDERLINE,
                          f.STRIKEOUT, f.CHARSET, f.CLIPPRECISION})
                Put(v);
            Put(f.FACENAME);
            for (int v : {int(s.text), int(s.bk), s.bkMode, int(s.align)})
                Put(v);
        }
        if (pen)
            for (int v : {s.pen.STYLE, s.pen.WIDTH, int(s.pen.COLOR)})
                Put(v);
        if (brush)
            for (int v : {s.brush.STYLE, int(s.brush.COLOR)})
                Put(v);
        Put(int(s.clipped));
        if (s.clipped)
            Put(s.clip);
    }
    void Put(const DCPRIM& prim)
    {
        Put(prim.what.index());
        std::visit(
            [&](const auto& w) {
                using T = std::decay_t<decltype(w)>;
                constexpr bool hook = std::is_same_v<T, PHook>, rect = std::is_same_v<T, PRect>;
                Put(*prim.state, std::is_same_v<T, PText> || hook, std::is_same_v<T, PLine> || rect || hook,
                    rect || hook);
                if constexpr (std::is_same_v<T, PText>) {
                    Put(w.p.x()), Put(w.p.y()), Put(w.text);
                } else if constexpr (std::is_same_v<T, PLine>) {
                    for (const QLineF& l : w.lines)
                        Put(l.x1()), Put(l.y1()), Put(l.x2()), Put(l.y2());
                } else if constexpr (std::is_same_v<T, PRect>) {
                    Put(w.r), Put(w.ellipse);
                } else if constexpr (std::is_same_v<T, PFill>) {
                    Put(w.r), Put(w.colour);
                } else if constexpr (std::is_same_v<T, PPicture>) {
                    Put(w.r), Put(w.picture.Handle()), Put(int(w.rop));
                } else {
                    Put(static_cast<const void*>(w.fn.get()));
                }
            },
            prim.what);
    }
};

}  // namespace

void DC::Impl::ComposeAnd(const GSTATE& s, const PPicture& pic)
{
    // The picture's area in sink units, then in device pixels.
    QTransform t;
    t.translate(pic.r.x(), pic.r.y());
    t.scale(pic.r.width(), pic.r.height());
    QRectF area = (t * s.xform).mapRect(QRectF(0, 0, 1, 1));
    if (s.clipped)
        area = area.intersected(s.clip);
    const QRectF devArea = renderer.base.mapRect(area);
    QRect px = devArea.toAlignedRect().intersected(QRect(QPoint(0, 0), deviceSize));
    if (px.isEmpty())
        return;
    // Very large areas (a whole page on a fine printer) are composed at a
    // lower resolution rather than dropped.
    const double pixels = double(px.width()) * px.height();
    const double f = pixels > double(MAXPICTUREPIXELS) ? std::sqrt(double(MAXPICTUREPIXELS) / pixels) : 1.0;

    // What lies beneath, in the area: black ink that nothing else drawn
    // later covers goes over the composed area, as vectors; the rest is
    // composed with the picture. A form printed again and again (the same
    // frames, headers and pictures, other numbers) then composes its area
    // once and every page shows the same image, which a PDF holds once.
    const DCPRIM self{std::make_shared<GSTATE>(s), pic};
    std::vector<const DCPRIM*> beneath, ink;
    std::vector<QRectF> covered;   // areas of the composed drawings after the one looked at (device pixels)
    const QRectF within(px);
    for (auto it = pageLog.rbegin(); it != pageLog.rend(); ++it) {
        const QRectF b = DeviceBounds(*it, renderer.base);
        if (!b.intersects(within))
            continue;
        const bool over = IsBlackInk(*it) &&
                          std::none_of(covered.begin(), covered.end(), [&](const QRectF& c) { return c.intersects(b); });
        if (over) {
            ink.push_back(&*it);
        } else {
            beneath.push_back(&*it);
            covered.push_back(b);
        }
    }
    std::reverse(beneath.begin(), beneath.end());
    std::reverse(covered.begin(), covered.end());
    std::reverse(ink.begin(), ink.end());

    const QTransform toImage = QTransform::fromTranslate(-px.x(), -px.y()) * QTransform::fromScale(f, f);
    KEYWRITER frame;
    frame.Put(renderer.base);
    frame.Put(QRectF(px));
    frame.Put(f);
    frame.Put(self);
    QByteArray key = frame.bytes;
    std::vector<QByteArray> keys;
    std::vector<QRectF> bounds;   // in the image's pixels
    keys.reserve(beneath.size());
    bounds.reserve(beneath.size());
    for (size_t j = 0; j < beneath.size(); ++j) {
        KEYWRITER one;
        one.Put(*beneath[j]);
        key.append(QByteArray::number(one.bytes.size())).append(':').append(one.bytes);
        keys.push_back(std::move(one.bytes));
        bounds.push_back(toImage.mapRect(covered[j]));
    }
    COMPOSED* found = nullptr;
    COMPOSED* ground = nullptr;   // the latest composition of this area and picture
    for (COMPOSED& c : composed) {
        if (c.key == key)
            found = &c;
        if (c.frame == frame.bytes)
            ground = &c;
    }
    const QSize size(std::max(1, int(std::ceil(px.width() * f))), std::max(1, int(std::ceil(px.height() * f))));
    auto show = [&](const QImage& image, QPoint at) {
        // In device pixels, exactly over itself.
        if (f == 1.0) {
            painter->drawImage(px.topLeft() + at, image);
        } else {
            const double sx = double(px.width()) / size.width(), sy = double(px.height()) / size.height();
            painter->drawImage(QRectF(px.x() + at.x() * sx, px.y() + at.y() * sy, image.width() * sx,
                                      image.height() * sy),
                               image);
        }
    };
    painter->setTransform(QTransform());
    painter->setClipping(false);
    renderer.Forget();
    if (!found && ground) {
        // The same area and picture over other drawings: the parts that the
        // drawings changed are composed again and shown over the kept image.
        std::vector<std::pair<QPoint, QImage>> parts;
        if (ComposeChanges(*ground, self, beneath, keys, bounds, toImage, &parts)) {
            show(ground->image, QPoint());
            for (const auto& [at, image] : parts)
                show(image, at);
            found = ground;
        }
    } else if (found) {
        show(found->image, QPoint());
    }
    if (!found) {
        QImage canvas;
        if (g_failCompositions.load() > 0)
            g_failCompositions.fetch_sub(1);
        else
            canvas = QImage(size, QImage::Format_RGB32);
        if (canvas.isNull()) {
            compositionFailed = true;
            return;
        }
        canvas.fill(Qt::white);   // paper
        {
            QPainter cp(&canvas);
            cp.setRenderHint(QPainter::TextAntialiasing, true);
            Renderer r;
            r.p = &cp;
            r.base = renderer.base * toImage;
            for (const DCPRIM* prim : beneath)
                r.Render(*prim);
            r.Render(self);
        }
        // A few compositions are kept, with the drawings they were made of
        // (which keeps their pictures, and so the handles in the keys, alive).
        if (composed.size() >= 2)
            composed.erase(composed.begin());
        COMPOSED c{frame.bytes, key, canvas, {}, std::move(keys), std::move(bounds), {}, {}, 0};
        for (const DCPRIM* prim : beneath)
            c.drawings.push_back(*prim);
        composed.push_back(std::move(c));
        show(composed.back().image, QPoint());
    }
    // The black ink over the composed area.
    renderer.Forget();
    for (const DCPRIM* prim : ink)
        renderer.Render(*prim);
}

// Pixels of the parts kept for showing again, for each kept composition.
constexpr qint64 PARTPIXELS = qint64(1) << 22;

bool DC::Impl::ComposeChanges(COMPOSED& ground, const DCPRIM& self, const std::vector<const DCPRIM*>& beneath,
                              const std::vector<QByteArray>& keys, const std::vector<QRectF>& bounds,
                              const QTransform& toImage, std::vector<std::pair<QPoint, QImage>>* parts)
{
    // Every pixel away from the drawings that are not in both compositions
    // (the same drawings in the same order) comes out the same.
    const DRAWINGMATCH match = MatchDrawings(ground.keys, keys);
    const QRect whole = ground.image.rect();
    std::vector<QRect> changed;
    auto add = [&](const QRectF& b) {
        const QRect r = b.toAlignedRect().intersected(whole);
        if (!r.isEmpty())
            changed.push_back(r);
    };
    for (size_t i = 0; i < ground.keys.size(); ++i)
        if (!match.BEFORE[i])
            add(ground.bounds[i]);
    for (size_t j = 0; j < keys.size(); ++j)
        if (!match.AFTER[j])
            add(bounds[j]);
    changed = JoinRects(std::move(changed));
    // When most of the area changed, composing it whole costs no more.
    qint64 area = 0;
    for (const QRect& r : changed)
        area += qint64(r.width()) * r.height();
    if (area * 2 > qint64(whole.width()) * whole.height())
        return false;
    // Each part is drawn where it lies in the whole image, within its own
    // bounds, so its pixels come out as composing the whole makes them. A
    // part composed before with the same drawings is shown again: the same
    // image, which a PDF holds once.
    std::optional<QPainter> cp;
    Renderer r;
    for (const QRect& part : changed) {
        std::vector<size_t> under;
        KEYWRITER partKey;
        partKey.Put(QRectF(part));
        for (size_t j = 0; j < beneath.size(); ++j)
            if (bounds[j].intersects(QRectF(part))) {
                under.push_back(j);
                partKey.Put(keys[j].size());
                partKey.Raw(keys[j].constData(), size_t(keys[j].size()));
            }
        if (const auto kept = ground.parts.constFind(partKey.bytes); kept != ground.parts.constEnd()) {
            parts->emplace_back(part.topLeft(), *kept);
            continue;
        }
        if (!cp) {
            if (ground.scratch.isNull())
                ground.scratch = QImage(ground.image.size(), QImage::Format_RGB32);
            if (ground.scratch.isNull())
                return false;   // composed whole instead
            cp.emplace(&ground.scratch);
            cp->setRenderHint(QPainter::TextAntialiasing, true);
            r.p = &*cp;
            r.base = renderer.base * toImage;
        }
        r.Forget();
        r.bound = part;
        cp->setTransform(QTransform());
        cp->setClipRect(part);
        cp->fillRect(part, Qt::white);   // paper
        for (size_t j : under)
            r.Render(*beneath[j]);
        r.Render(self);
        const QImage image = ground.scratch.copy(part);
        const qint64 pixels = qint64(part.width()) * part.height();
        if (ground.partPixels + pixels > PARTPIXELS) {
            ground.parts.clear();
            ground.partPixels = 0;
        }
        ground.parts.insert(partKey.bytes, image);
        ground.partPixels += pixels;
        parts->emplace_back(part.topLeft(), image);
    }
    return true;
}

bool DC::DrawPicture(int x, int y, int w, int h, const PICTURE& picture, ROP rop)
{
    if (!m->Active() || picture.IsNull() || w == 0 || h == 0)
        return false;
    PPicture pic{QRectF(x, y, w, h), picture, rop};
    if (rop == ROP::AND && !m->recording && !m->raster) {
        GSTATEP st = m->Snapshot();
        m->ComposeAnd(*st, pic);
        m->pageLog.push_back(DCPRIM{st, pic});
        return true;
    }
    m->EmitWithState(std::move(pic));
    return true;
}

void DC::Impl::Play(const METAFILE& mf, const QRect& dest, bool iso)
{
    const QSize frame = mf.d->frame;
    if (frame.width() <= 0 || frame.height() <= 0 || dest.width() == 0 || dest.height() == 0)
        return;
    double sx = double(dest.width()) / frame.width();
    double sy = double(dest.height()) / frame.height();
    double ox = dest.x(), oy = dest.y();
    if (iso) {
        const double a = std::min(std::abs(sx), std::abs(sy));
        const double nsx = sx < 0 ? -a : a, nsy = sy < 0 ? -a : a;
        ox += (dest.width() - frame.width() * nsx) / 2;
        oy += (dest.height() - frame.height() * nsy) / 2;
        sx = nsx;
        sy = nsy;
    }
    const QTransform place(sx, 0, 0, sy, ox, oy);
    const QTransform outer = place * state->xform;
    const GSTATE& here = *state;
    // Each distinct recorded state is re-targeted once.
    std::unordered_map<const GSTATE*, GSTATEP> derived;
    for (const DCPRIM& prim : mf.d->prims) {
        GSTATEP& ds = derived[prim.state.get()];
        if (!ds) {
            auto n = std::make_shared<GSTATE>(*prim.state);
            n->xform = prim.state->xform * outer;
            if (prim.state->clipped) {
                n->clip = outer.mapRect(prim.state->clip);
                if (here.clipped)
                    n->clip = n->clip.intersected(here.clip);
            } else {
                n->clipped = here.clipped;
                n->clip = here.clip;
            }
            ds = n;
        }
        if (!recording && !raster && std::holds_alternative<PPicture>(prim.what) &&
            std::get<PPicture>(prim.what).rop == ROP::AND) {
            ComposeAnd(*ds, std::get<PPicture>(prim.what));
            pageLog.push_back(DCPRIM{ds, prim.what});
            continue;
        }
        Emit(DCPRIM{ds, prim.what});
    }
}

bool DC::PlayMetafile(const METAFILE& drawing, const QRect& dest, bool isotropic)
{
    if (!m->Active())
        return false;
    if (drawing.d.get() == (m->recording ? m->recording->d.get() : nullptr))
        return false;   // a recording cannot play into itself
    m->Play(drawing, dest, isotropic);
    return true;
}

void DC::Paint(const std::function<void(QPainter&)>& fn)
{
    if (!fn)
        return;
    m->EmitWithState(PHook{std::make_shared<const std::function<void(QPainter&)>>(fn)});
}
