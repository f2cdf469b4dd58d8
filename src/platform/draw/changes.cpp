// What changed between two compositions of one area.
#include "platform/draw/changes.h"

#include <QHash>

#include <algorithm>

DRAWINGMATCH MatchDrawings(const std::vector<QByteArray>& before, const std::vector<QByteArray>& after,
                           std::size_t cellLimit)
{
    DRAWINGMATCH m;
    m.BEFORE.assign(before.size(), false);
    m.AFTER.assign(after.size(), false);
    std::vector<size_t> hb(before.size()), ha(after.size());
    for (size_t i = 0; i < before.size(); ++i)
        hb[i] = qHash(before[i]);
    for (size_t j = 0; j < after.size(); ++j)
        ha[j] = qHash(after[j]);
    auto same = [&](size_t i, size_t j) { return hb[i] == ha[j] && before[i] == after[j]; };

    // Equal at the start and at the end.
    size_t lo = 0;
    while (lo < before.size() && lo < after.size() && same(lo, lo)) {
        m.BEFORE[lo] = m.AFTER[lo] = true;
        ++lo;
    }
    size_t endB = before.size(), endA = after.size();
    while (endB > lo && endA > lo && same(endB - 1, endA - 1)) {
        --endB, --endA;
        m.BEFORE[endB] = m.AFTER[endA] = true;
    }
    const size_t n = endB - lo, k = endA - lo;
    if (n == 0 || k == 0 || n * k > cellLimit)
        return m;

    // Between them, the longest common subsequence: lengths of the common
    // subsequences of the suffixes, then one walk from the front.
    std::vector<unsigned> len((n + 1) * (k + 1), 0);
    auto at = [&](size_t i, size_t j) -> unsigned& { return len[i * (k + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = k; j-- > 0;)
            at(i, j) = same(lo + i, lo + j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n && j < k) {
        if (same(lo + i, lo + j)) {
            m.BEFORE[lo + i] = m.AFTER[lo + j] = true;
            ++i, ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    return m;
}

std::vector<QRect> JoinRects(std::vector<QRect> rects)
{
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const QRect& r) { return r.isEmpty(); }), rects.end());
    // Touching counts: grown by one pixel, two rectangles that share an edge
    // overlap.
    auto meet = [](const QRect& a, const QRect& b) { return a.adjusted(-1, -1, 1, 1).intersects(b); };
    // Each rectangle in turn takes in every other it meets, again while it
    // grows; one taken in earlier never grows after, so none meets another
    // at the end.
    for (size_t a = 0; a < rects.size(); ++a) {
        bool grew = true;
        while (grew) {
            grew = false;
            for (size_t b = 0; b < rects.size(); ++b) {
                if (b == a || !meet(rects[a], rects[b]))
                    continue;
                rects[a] |= rects[b];
                rects.erase(rects.begin() + std::ptrdiff_t(b));
                if (b < a)
                    --a;
                --b;
                grew = true;
            }
        }
    }
    return rects;
}
