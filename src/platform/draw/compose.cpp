// Composition of AND-blended pictures on devices without raster operations
// (PDF, printer): the picture's area is composed in an image at device
// resolution from the drawings of the page beneath it, black ink that nothing
// covers going over the image as vectors. A few compositions are kept, so a
// form printed again and again shows one image; a page that differs from a
// kept composition in a few drawings has only the rectangles they touch
// composed again.
//
// A large composed image lives in a mapping of its own. The PDF writer keeps each
// image it is handed (by the image's cache key) and shows it again without
// reading its pixels, so once an area has been shown on a PDF page its
// pixels go back to the system: the composition stays (its key, its size,
// the image the writer knows it by) but holds no memory. A page that
// composes its area anew then holds its own image and, while the writer
// takes it, the writer's copy, and not the areas of earlier pages as well.
#include "platform/draw/changes.h"
#include "platform/draw/dc_p.h"
#include "platform/draw/testhook_p.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include <sys/mman.h>
#include <unistd.h>

using namespace cvd::draw;

SEAM<SeamHook<CompositionFailsFn>>& cvd::draw::CompositionFails()
{
    static SEAM<SeamHook<CompositionFailsFn>> seam("CompositionFails", +[] { return false; });
    return seam;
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

// Areas of at least this many bytes are composed in a mapping of their own
// (whole pages, backgrounds); smaller ones (a free-space picture) come from
// the heap, which serves them more cheaply, and are kept as they are.
constexpr qint64 MAPPEDBYTES = qint64(1) << 20;

bool IsMapped(QSize size) { return qint64(size.width()) * size.height() * 4 >= MAPPEDBYTES; }

// A 32-bit image for a composition, null when there is no memory for it. A
// large one lies in a mapping of its own, which goes when the last copy of
// the image does.
QImage CanvasImage(QSize size)
{
    if (size.isEmpty())
        return QImage();
    if (!IsMapped(size))
        return QImage(size, QImage::Format_RGB32);
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t length = size_t(bytesPerLine) * size_t(size.height());
    void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return QImage();
    struct MAPPING {
        void* at;
        size_t length;
    };
    auto unmap = [](void* info) {
        auto* m = static_cast<MAPPING*>(info);
        munmap(m->at, m->length);
        delete m;
    };
    auto* mapping = new MAPPING{at, length};
    QImage image(static_cast<uchar*>(at), size.width(), size.height(), bytesPerLine, QImage::Format_RGB32, unmap,
                 mapping);
    if (image.isNull())
        unmap(mapping);
    return image;
}

// Gives the pixels of a composition's image in a mapping of its own back to
// the system (nothing for a smaller one): the image keeps its size and cache
// key, its pixels read as zero (black) until drawn on again.
void DiscardPixels(const QImage& image)
{
    if (!IsMapped(image.size()))
        return;
    static const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    const auto at = reinterpret_cast<uintptr_t>(image.constBits());
    if (!at || at % pageSize != 0)
        return;
    const size_t length = (size_t(image.sizeInBytes()) + pageSize - 1) / pageSize * pageSize;
    madvise(reinterpret_cast<void*>(at), length, MADV_DONTNEED);
}

// Whether the painter's engine keeps every image it is handed and shows it
// again by its cache key without reading its pixels: the PDF engine (PDF
// files and printer queues).
bool WriterKeepsImages(QPainter* painter)
{
    const QPaintEngine* e = painter->paintEngine();
    return e && e->type() == QPaintEngine::Pdf;
}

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
        // The oldest composition kept goes first, before the new one takes
        // its memory.
        if (composed.size() >= 2)
            composed.erase(composed.begin());
        QImage canvas;
        if (!CompositionFails()())
            canvas = CanvasImage(size);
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
        COMPOSED c{frame.bytes, key, canvas, {}, std::move(keys), std::move(bounds), {}, {}, 0};
        for (const DCPRIM* prim : beneath)
            c.drawings.push_back(*prim);
        composed.push_back(std::move(c));
        canvas = QImage();
        show(composed.back().image, QPoint());
        if (WriterKeepsImages(painter))
            DiscardPixels(composed.back().image);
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
