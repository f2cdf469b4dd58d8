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
// be composed in an image at device resolution from what lies beneath (that
// composition is in compose.cpp; the types both share are in dc_p.h).
#include "platform/draw/dc_p.h"
#include "platform/draw/draw.h"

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
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>

using namespace cvd::draw;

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

METAFILE::METAFILE() : d(std::make_shared<Data>()) {}
METAFILE::~METAFILE() = default;
QSize METAFILE::Frame() const { return d->frame; }
int METAFILE::Count() const { return int(d->prims.size()); }
bool METAFILE::IsEmpty() const { return d->prims.empty(); }

// ---------------------------------------------------------------------------
// Rendering of primitives onto a painter

namespace cvd::draw {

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
    return TextOrigin(align, fm.ascent(), fm.descent(), width);
}

std::pair<qreal, qreal> TextOrigin(unsigned align, qreal ascent, qreal descent, qreal width)
{
    qreal x = 0, y = ascent;
    switch (align & 6) {
    case TA_RIGHT: x = -width; break;
    case TA_CENTER: x = -width / 2; break;
    default: break;
    }
    switch (align & 24) {
    case TA_BOTTOM: y = -descent; break;
    case TA_BASELINE: y = 0; break;
    default: break;
    }
    return {x, y};
}

std::optional<QGlyphRun> ShapedRun(const QFont& font, const QString& text, Qt::LayoutDirection direction)
{
    if (text.isEmpty() || font.underline() || font.strikeOut() || font.overline() || font.letterSpacing() != 0 ||
        font.wordSpacing() != 0 || font.capitalization() != QFont::MixedCase)
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return std::nullopt;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid())
        return std::nullopt;
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1)
        return std::nullopt;
    QGlyphRun run = runs.front();
    if (run.overline() || run.underline() || run.strikeOut() || run.isRightToLeft() ||
        run.glyphIndexes().size() != run.positions().size())
        return std::nullopt;
    // Every glyph on the baseline, placed from the line's left end (both in
    // 1/64 units, so the differences are exact).
    QList<QPointF> places = run.positions();
    const qreal left = line.x(), base = line.ascent();
    for (QPointF& at : places) {
        if (at.y() != base)
            return std::nullopt;
        at = QPointF(at.x() - left, 0);
    }
    run.setPositions(places);
    return run;
}

Renderer::FONTSHAPES& Renderer::Shapes(const QFont& font)
{
    for (FONTSHAPES& f : shapes)
        if (f.font == font)
            return f;
    if (shapes.size() >= 64)
        shapes.clear();   // far more fonts than a page holds
    QFontMetricsF fm(font);
    shapes.push_back(FONTSHAPES{font, fm.ascent(), fm.descent(), {}});
    return shapes.back();
}

void Renderer::RenderText(const GSTATE& s, const PText& t)
{
    if (t.text.isEmpty())
        return;
    const QFont& font = s.Font();
    FONTSHAPES& shapes = Shapes(font);
    const unsigned across = s.align & 6;
    const bool measure = across == TA_RIGHT || across == TA_CENTER || s.bkMode == OPAQUE;
    SHAPED* shaped = nullptr;
    if (measure || glyphRuns) {
        if (shapes.texts.size() >= 8192)
            shapes.texts.clear();   // far more texts than a run prints alike
        shaped = &shapes.texts[t.text];
    }
    qreal w = 0;
    if (measure) {
        if (shaped->width < 0)
            shaped->width = QFontMetricsF(font).horizontalAdvance(t.text);
        w = shaped->width;
    }
    auto [x, y] = TextOrigin(s.align, shapes.ascent, shapes.descent, w);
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
        p->fillRect(QRectF(x, y - shapes.ascent, w, shapes.ascent + shapes.descent), ToQColor(s.bk));
    if (!font_ || !(*font_ == font)) {
        p->setFont(font);
        font_ = font;
    }
    SetTextPen(ToQColor(s.text));
    if (glyphRuns && std::abs(x) < 1e6) {
        if (!shaped->runTried) {
            shaped->runTried = true;
            shaped->run = ShapedRun(font, t.text, p->layoutDirection());
        }
        if (shaped->run) {
            // drawText turns antialiasing on for a scaled or turned text on a
            // painter without it (for its decorations) and off again after,
            // which a PDF page records: the run is drawn the same way.
            const QTransform& m = p->combinedTransform();
            const bool plainQuarterTurn =
                (qFuzzyIsNull(m.m11()) && qFuzzyIsNull(m.m12() - 1) && qFuzzyIsNull(m.m21() + 1) &&
                 qFuzzyIsNull(m.m22())) ||
                (qFuzzyIsNull(m.m11() + 1) && qFuzzyIsNull(m.m12()) && qFuzzyIsNull(m.m21()) &&
                 qFuzzyIsNull(m.m22() + 1)) ||
                (qFuzzyIsNull(m.m11()) && qFuzzyIsNull(m.m12() + 1) && qFuzzyIsNull(m.m21() - 1) &&
                 qFuzzyIsNull(m.m22()));
            const bool antialias = !p->testRenderHint(QPainter::Antialiasing) &&
                                   m.type() >= QTransform::TxScale &&
                                   (m.type() >= QTransform::TxShear || !plainQuarterTurn);
            if (antialias)
                p->setRenderHint(QPainter::Antialiasing, true);
            // drawText cuts its point's x to 1/64 of a unit before it places
            // the glyphs; the run's glyphs then sit where the text's would.
            p->drawGlyphRun(QPointF(std::trunc(x * 64.0) / 64.0, y), *shaped->run);
            if (antialias)
                p->setRenderHint(QPainter::Antialiasing, false);
            return;
        }
    }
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

}  // namespace cvd::draw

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

namespace {

// Whether two states draw alike (the realized font aside, which follows
// from the logical one).
bool SameState(const GSTATE& a, const GSTATE& b)
{
    return a.xform == b.xform && a.font == b.font && a.pen == b.pen && a.brush == b.brush && a.text == b.text &&
           a.bk == b.bk && a.bkMode == b.bkMode && a.align == b.align && a.clipped == b.clipped &&
           (!a.clipped || a.clip == b.clip);
}

// A recorded state re-targeted by a playback: the recorded state, where the
// drawing goes (the frame-to-rectangle mapping composed with the target's
// transform) and the target's clip.
struct RETARGET {
    const GSTATE* state = nullptr;
    std::array<double, 9> outer{};
    bool clipped = false;
    std::array<double, 4> clip{};
    bool operator==(const RETARGET&) const = default;
};

size_t qHash(const RETARGET& k, size_t seed = 0)
{
    // -0.0 and 0.0 compare equal: both hash as 0.0.
    for (const double v : k.outer)
        seed = ::qHash(v + 0.0, seed);
    for (const double v : k.clip)
        seed = ::qHash(v + 0.0, seed);
    return qHashMulti(seed, quintptr(k.state), k.clipped);
}

struct RETARGETED {
    GSTATEP source;                    // kept, so that its address names it alone
    GSTATEP state;
};

// States re-targeted by playbacks (painting runs on one thread), kept so
// that a drawing played again into the same place (a card's parts on every
// form of a run) draws in the same state objects as before: its playback
// makes no states, and a drawing played from a recording of it finds its
// states re-targeted before too. Two generations: when the newer is full it
// becomes the older, and what the next playbacks take from the older moves
// to the newer, so the states every form uses stay and the rest go.
class RETARGETS {
public:
    const GSTATEP* Find(const RETARGET& key)
    {
        if (const auto k = newer_.constFind(key); k != newer_.constEnd())
            return &k->state;
        if (const auto k = older_.constFind(key); k != older_.constEnd()) {
            const RETARGETED found = *k;   // Keep may drop the older generation
            return &Keep(key, found);
        }
        return nullptr;
    }
    const GSTATEP& Keep(const RETARGET& key, const RETARGETED& state)
    {
        if (newer_.size() >= GENERATION) {
            older_ = std::move(newer_);
            newer_ = {};
        }
        return newer_.insert(key, state)->state;
    }

private:
    static constexpr qsizetype GENERATION = 256;   // more than the states a page draws in
    QHash<RETARGET, RETARGETED> newer_, older_;
};

RETARGETS& RetargetedStates()
{
    static thread_local RETARGETS kept;
    return kept;
}

}  // namespace

void DC::Impl::Play(const METAFILE* const* drawings, size_t count, const QRect& dest, bool iso)
{
    const GSTATE& here = *state;
    RETARGETS& kept = RetargetedStates();
    // Each distinct recorded state is re-targeted once (a drawing holds a
    // few states: looked up in a short list), or taken from an earlier
    // playback into the same place. Drawings of one frame share the list.
    std::vector<std::pair<const GSTATE*, GSTATEP>> derived;
    RETARGET key;
    QTransform outer;
    QSize placed;
    for (size_t k = 0; k < count; ++k) {
        const METAFILE::Data& mf = *drawings[k]->d;
        const QSize frame = mf.frame;
        if (frame.width() <= 0 || frame.height() <= 0 || dest.width() == 0 || dest.height() == 0)
            continue;
        if (frame != placed) {
            placed = frame;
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
            outer = place * here.xform;
            key.outer = {outer.m11(), outer.m12(), outer.m13(), outer.m21(), outer.m22(),
                         outer.m23(), outer.m31(), outer.m32(), outer.m33()};
            key.clipped = here.clipped;
            if (here.clipped)
                key.clip = {here.clip.x(), here.clip.y(), here.clip.width(), here.clip.height()};
            derived.clear();
        }
        const GSTATE* lastFrom = nullptr;
        GSTATEP last;
        for (const DCPRIM& prim : mf.prims) {
            const GSTATE* from = prim.state.get();
            if (from != lastFrom) {
                const auto seen = std::find_if(derived.begin(), derived.end(),
                                               [from](const auto& d) { return d.first == from; });
                if (seen != derived.end()) {
                    last = seen->second;
                } else {
                    key.state = from;
                    if (const GSTATEP* k = kept.Find(key)) {
                        last = *k;
                    } else {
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
                        last = n;
                        kept.Keep(key, RETARGETED{prim.state, last});
                    }
                    derived.emplace_back(from, last);
                }
                lastFrom = from;
            }
            const GSTATEP& ds = last;
            if (!recording && !raster && std::holds_alternative<PPicture>(prim.what) &&
                std::get<PPicture>(prim.what).rop == ROP::AND) {
                ComposeAnd(*ds, std::get<PPicture>(prim.what));
                pageLog.push_back(DCPRIM{ds, prim.what});
                continue;
            }
            Emit(DCPRIM{ds, prim.what});
        }
    }
}

bool DC::PlayMetafile(const METAFILE& drawing, const QRect& dest, bool isotropic)
{
    if (!m->Active())
        return false;
    if (drawing.d.get() == (m->recording ? m->recording->d.get() : nullptr))
        return false;   // a recording cannot play into itself
    const METAFILE* one = &drawing;
    m->Play(&one, 1, dest, isotropic);
    return true;
}

bool DC::PlayMetafiles(const std::vector<const METAFILE*>& drawings, const QRect& dest, bool isotropic)
{
    if (!m->Active())
        return false;
    for (const METAFILE* drawing : drawings)
        if (!drawing || drawing->d.get() == (m->recording ? m->recording->d.get() : nullptr))
            return false;   // a recording cannot play into itself
    m->Play(drawings.data(), drawings.size(), dest, isotropic);
    return true;
}

namespace {

// The states of the parts put into recordings (painting runs on one thread):
// each drawn in the first state met that draws alike.
class SHAREDSTATES {
public:
    GSTATEP Share(const GSTATEP& s)
    {
        if (const auto k = known_.constFind(s.get()); k != known_.constEnd())
            return k->second;
        if (known_.size() >= 1024) {   // far more than the parts of a few sets draw in
            known_.clear();
            distinct_.clear();
        }
        GSTATEP same = s;
        for (const GSTATEP& d : distinct_)
            if (SameState(*d, *s)) {
                same = d;
                break;
            }
        if (same == s) {
            distinct_.push_back(s);
            if (distinct_.size() > 256)
                distinct_.erase(distinct_.begin());
        }
        // Each state is kept with the one it is drawn in, so that its
        // address names it alone.
        known_.insert(s.get(), {s, same});
        known_.insert(same.get(), {same, same});
        return same;
    }

private:
    QHash<const GSTATE*, std::pair<GSTATEP, GSTATEP>> known_;
    std::vector<GSTATEP> distinct_;
};

SHAREDSTATES& SharedStates()
{
    static thread_local SHAREDSTATES shared;
    return shared;
}

}  // namespace

void DC::ShareStates(const METAFILE& drawing)
{
    SHAREDSTATES& shared = SharedStates();
    for (DCPRIM& prim : drawing.d->prims)
        prim.state = shared.Share(prim.state);
}

bool DC::AppendRecording(const METAFILE& part)
{
    if (!m->Active() || !m->recording || part.d == m->recording->d)
        return false;
    // The part draws in the states met before where they draw alike (it
    // draws the same): the parts recorded apart and put into one drawing (a
    // card's frame and the texts of its cells) then draw in a few states,
    // which each playback re-targets once.
    ShareStates(part);
    std::vector<DCPRIM>& prims = m->recording->d->prims;
    prims.insert(prims.end(), part.d->prims.begin(), part.d->prims.end());
    return true;
}

void DC::Paint(const std::function<void(QPainter&)>& fn)
{
    if (!fn)
        return;
    m->EmitWithState(PHook{std::make_shared<const std::function<void(QPainter&)>>(fn)});
}

void DC::Paint(const std::shared_ptr<const std::function<void(QPainter&)>>& fn)
{
    if (!fn || !*fn)
        return;
    m->EmitWithState(PHook{fn});
}
