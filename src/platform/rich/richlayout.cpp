// The layout of a rich text for drawing (RICHDOC::FORMATRANGE): only what
// shows in the rectangle is laid out, and the layouts are kept while the
// document stays as it was.
#include "platform/rich/rich.h"
#include "platform/rich/richdoc_p.h"
#include "platform/rich/testhook_p.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

SEAM<SeamHook<cvd::rich::LayoutWorkFn>>& cvd::rich::RichLayoutWork()
{
    static SEAM<SeamHook<LayoutWorkFn>> seam("RichLayoutWork", +[](int, long long) {});
    return seam;
}

RichDocPrivate::LaidOut* RichDocPrivate::findLayout(int first, int end, QRect textTwips, int dpiX, int dpiY)
{
    const QTextOption option = doc.defaultTextOption();
    for (auto it = laidOut.rbegin(); it != laidOut.rend(); ++it) {
        if (it->generation == generation && it->revision == doc.revision() && it->first == first && it->end == end
            && it->widthTwips == textTwips.width() && it->heightTwips == textTwips.height() && it->dpiX == dpiX
            && it->dpiY == dpiY && it->font == doc.defaultFont() && it->option.alignment() == option.alignment()
            && it->option.wrapMode() == option.wrapMode() && it->option.flags() == option.flags()
            && it->option.tabStopDistance() == option.tabStopDistance()
            && it->option.textDirection() == option.textDirection()
            && it->option.useDesignMetrics() == option.useDesignMetrics())
            return &*it;
    }
    return nullptr;
}

RichDocPrivate::LaidOut& RichDocPrivate::makeLayout(int first, int end, QRect textTwips, int dpiX, int dpiY)
{
    cvd::rich::RichLayoutWork()(1, 0);
    const int len = std::max(0, doc.characterCount() - 1);
    // The text is laid out in 96-dpi pixels and scaled to the surface.
    const double sx = dpiX / 96.0;
    const double sy = dpiY / 96.0;
    const double widthPx = textTwips.width() * dpiX / 1440.0;
    const double heightPx = textTwips.height() * dpiY / 1440.0;

    // Only what can show in the rectangle is laid out: the range is cut
    // after `cap` characters, and the cut is widened until the first line
    // that does not fit lies before the line the cut falls in (lines before
    // that one break and stand as they would in the whole range). A very
    // long paragraph in a small box is so laid out only as far as it shows.
    const double limit = heightPx / sy;   // in layout pixels
    std::shared_ptr<QTextDocument> layout;
    int fitPos = 0;
    double fitBottom = 0;
    for (int cap = 4096;; cap = cap > (end - first) / 2 ? end - first : cap * 2) {
        const int cutEnd = (end - first > cap) ? first + cap : end;
        const bool cut = cutEnd < end;
        layout = std::shared_ptr<QTextDocument>(doc.clone());
        layout->setDocumentMargin(0);
        {
            QTextCursor c(layout.get());
            if (cutEnd < len) {
                c.setPosition(cutEnd);
                c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
            if (first > 0) {
                c.setPosition(0);
                c.setPosition(first, QTextCursor::KeepAnchor);
                c.removeSelectedText();
            }
        }
        cvd::rich::RichLayoutWork()(0, layout->characterCount());
        // The lines keep their shaped glyphs, so that drawing the layout (at
        // every playback of every recording that holds it) does not shape
        // the text again.
        for (QTextBlock b = layout->begin(); b.isValid(); b = b.next()) {
            if (b.layout())
                b.layout()->setCacheEnabled(true);
        }
        layout->setTextWidth(widthPx / sx);

        // The last full line that fits, and the position after it.
        QAbstractTextDocumentLayout* dl = layout->documentLayout();
        (void)dl->documentSize();
        fitPos = 0;
        fitBottom = 0;
        bool stop = false;
        bool overflowOnCutLine = false;
        for (QTextBlock b = layout->begin(); b.isValid() && !stop; b = b.next()) {
            const QRectF br = dl->blockBoundingRect(b);
            QTextLayout* tl = b.layout();
            for (int i = 0; tl && i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const double bottom = br.top() + line.y() + line.height();
                if (bottom > limit + 0.01) {
                    stop = true;
                    overflowOnCutLine = !b.next().isValid() && i == tl->lineCount() - 1;
                    break;
                }
                fitBottom = bottom;
                fitPos = b.position() + line.textStart() + line.textLength();
                if (i == tl->lineCount() - 1 && b.next().isValid())
                    fitPos = b.next().position();   // the paragraph mark fits with its line
            }
        }
        if (!cut || (stop && !overflowOnCutLine))
            break;
    }

    LaidOut entry;
    entry.generation = generation;
    entry.revision = doc.revision();
    entry.font = doc.defaultFont();
    entry.option = doc.defaultTextOption();
    entry.first = first;
    entry.end = end;
    entry.widthTwips = textTwips.width();
    entry.heightTwips = textTwips.height();
    entry.dpiX = dpiX;
    entry.dpiY = dpiY;
    entry.layout = std::move(layout);
    entry.fitPos = fitPos;
    entry.fitBottom = fitBottom;
    if (laidOut.size() >= KEPTLAYOUTS)
        laidOut.erase(laidOut.begin());
    laidOut.push_back(std::move(entry));
    return laidOut.back();
}

int RICHDOC::FORMATRANGE(DC& dc, QRect textTwips, int first, int last, bool render, int* bottomTwips) const
{
    QTextDocument* doc = &d_->doc;
    const int len = TEXTLENGTH();
    if (bottomTwips)
        *bottomTwips = textTwips.top();
    if (!doc || first >= len || !dc.IsValid())
        return std::clamp(first, 0, len);
    first = std::max(0, first);
    const int end = (last < 0 || last > len) ? len : last;
    const int dpiX = std::max(1, dc.LogPixelsX());
    const int dpiY = std::max(1, dc.LogPixelsY());
    // The text is laid out in 96-dpi pixels and scaled to the surface.
    const double sx = dpiX / 96.0;
    const double sy = dpiY / 96.0;
    const double widthPx = textTwips.width() * dpiX / 1440.0;
    const double heightPx = textTwips.height() * dpiY / 1440.0;
    if (widthPx <= 0 || heightPx <= 0)
        return first;

    RichDocPrivate::LaidOut* laid = d_->findLayout(first, end, textTwips, dpiX, dpiY);
    if (!laid)
        laid = &d_->makeLayout(first, end, textTwips, dpiX, dpiY);
    const std::shared_ptr<QTextDocument> layout = laid->layout;
    const int fitPos = laid->fitPos;
    const double fitBottom = laid->fitBottom;
    const int result = first + fitPos;
    if (bottomTwips)
        *bottomTwips = textTwips.top() + int(std::lround(fitBottom * sy * 1440.0 / dpiY));
    if (render && fitPos > 0) {
        // One drawing callback for each place of the layout, recorded again
        // by every drawing of it there: drawings of the same forms hold the
        // same callback and compare as the same.
        if (!laid->hook || laid->hookAt != textTwips.topLeft()) {
            const double left = textTwips.left() * dpiX / 1440.0;
            const double top = textTwips.top() * dpiY / 1440.0;
            const double clipH = fitBottom;
            const double clipW = widthPx / sx;
            // The surface saves the painter before the call and restores it
            // after.
            laid->hook = std::make_shared<const std::function<void(QPainter&)>>(
                [layout, left, top, sx, sy, clipW, clipH](QPainter& p) {
                    p.translate(left, top);
                    p.scale(sx, sy);
                    const QRectF clip(0, 0, clipW, clipH);
                    p.setClipRect(clip, Qt::IntersectClip);
                    QAbstractTextDocumentLayout::PaintContext ctx;
                    ctx.clip = clip;
                    ctx.palette.setColor(QPalette::Text, Qt::black);
                    layout->documentLayout()->draw(&p, ctx);
                });
            laid->hookAt = textTwips.topLeft();
        }
        dc.Paint(laid->hook);
    }
    return result;
}
