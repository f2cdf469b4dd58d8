#include "printing/core/composition.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

bool isPicture(const FORMSLOT& s)
{
    return s.KIND == FORMOBJECT::PICTURE || s.KIND == FORMOBJECT::FRAMEPICTURE;
}

int whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

bool HasBackground(const QList<FORMSLOT>& layout)
{
    for (const FORMSLOT& s : layout)
        if (isPicture(s) && s.LAYER == QLatin1Char('B'))
            return true;
    return false;
}

QList<FORMSTEP> FormSteps(const QList<FORMSLOT>& layout)
{
    QList<FORMSTEP> steps;
    const int n = int(layout.size());
    const bool background = HasBackground(layout);
    auto down = [&](int layer, const std::function<bool(const FORMSLOT&)>& take) {
        for (int i = n; i >= 1; --i)
            if (take(layout.at(i - 1)))
                steps.append({layer, i, layout.at(i - 1).KIND});
    };
    auto up = [&](int layer, const std::function<bool(const FORMSLOT&)>& take) {
        for (int i = 1; i <= n; ++i)
            if (take(layout.at(i - 1)))
                steps.append({layer, i, layout.at(i - 1).KIND});
    };
    auto picturesOf = [](char layer) {
        return [layer](const FORMSLOT& s) { return isPicture(s) && s.FILEEXISTS && s.LAYER == QLatin1Char(layer); };
    };
    auto kind = [](FORMOBJECT k) { return [k](const FORMSLOT& s) { return s.KIND == k; }; };
    down(1, picturesOf('U'));
    if (background)
        up(2, kind(FORMOBJECT::CARDGRID));
    down(3, picturesOf('B'));
    down(4, picturesOf('O'));
    down(5, kind(FORMOBJECT::ROTATABLETEXT));
    down(6, kind(FORMOBJECT::NUMBER));
    up(7, kind(FORMOBJECT::RICHTEXT));
    if (!background)
        up(8, kind(FORMOBJECT::CARDGRID));
    return steps;
}

TWIPRECT FormFrame(int nendx, int ntopy, int horzres, int vertres, int horzsize, int vertsize)
{
    if (horzres <= 0 || vertres <= 0 || horzsize <= 0 || vertsize <= 0)
        return {};
    return {0, 0, whole(nendx / (double(horzres) / horzsize) * 100), whole(ntopy / (double(vertres) / vertsize) * 100)};
}

QString AdjustText(ADJUSTBOX box, int position)
{
    const QString n = QString::number(std::abs(position));
    if (box == ADJUSTBOX::SCALE) {
        if (position == 0)
            return QStringLiteral("0%");
        return n + (position > 0 ? QStringLiteral("% larger than normal") : QStringLiteral("% smaller than normal"));
    }
    if (position == 0)
        return QStringLiteral("0");
    const bool horizontal = box == ADJUSTBOX::HORIZONTAL;
    const QString way = position > 0 ? (horizontal ? QStringLiteral("Right ") : QStringLiteral("Up "))
                                     : (horizontal ? QStringLiteral("Left ") : QStringLiteral("Down "));
    return way + n + QStringLiteral("/32 Inch");
}

DIAGRAMSIZE ScaledDiagram(int scale)
{
    return {whole(40 + 40 * scale / 100.0), whole(60 + 60 * scale / 100.0)};
}
