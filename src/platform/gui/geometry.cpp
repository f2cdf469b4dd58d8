// Conversions between the system's y-up window geometry and Qt's y-down
// one, and dialog units.
#include "platform/gui/gui_qt.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

QRect SystemToQtRect(QPoint origin, QSize size, int canvasHeight)
{
    return QRect(origin.x(), canvasHeight - origin.y() - size.height(), size.width(), size.height());
}

QPoint QtRectToSystemOrigin(const QRect& rect, int canvasHeight)
{
    return QPoint(rect.x(), canvasHeight - rect.y() - rect.height());
}

QPoint KeepInside(const QRect& frame, const QRect& area)
{
    if (!area.isValid())
        return frame.topLeft();
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

QPoint SystemToQtPoint(QPoint p, int canvasHeight) { return QPoint(p.x(), canvasHeight - p.y()); }
QPoint QtToSystemPoint(QPoint p, int canvasHeight) { return QPoint(p.x(), canvasHeight - p.y()); }

QString DialogFontFace(const QString& face)
{
    const QString f = face.trimmed();
    if (f.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || f.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0
        || f.isEmpty()) {
        // A sans face that is installed: Liberation Sans, else DejaVu Sans, else the default.
        static const QString chosen = [] {
            const QStringList families = QFontDatabase::families();
            for (const char* c : {"Liberation Sans", "DejaVu Sans", "Arial"})
                if (families.contains(QLatin1String(c)))
                    return QString::fromLatin1(c);
            return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        }();
        return chosen;
    }
    return f;
}

QFont DialogFont(const QString& face, int points)
{
    QFont f(DialogFontFace(face));
    f.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
    return f;
}

QSize DialogBaseUnits(const QString& face, int points)
{
    static std::map<std::pair<QString, int>, QSize> cache;
    const auto key = std::make_pair(face.trimmed().toUpper(), points);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    const QFont font = DialogFont(face, points);
    QFontMetrics fm(font);
    QFontMetricsF fmf(font);
    // The Windows rule: average width of the 52 letters, rounded; the height
    // of the font with its ascent and descent each rounded up, as Windows
    // measures an outline font (Qt rounds them to nearest, which makes every
    // dialog a line shorter per twelve than the templates were drawn for).
    const int total = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int avg = qMax(1, (total / 26 + 1) / 2);
    const int height = int(std::ceil(fmf.ascent() - 1e-6)) + int(std::ceil(fmf.descent() - 1e-6));
    const QSize units(avg, qMax(1, height));
    cache[key] = units;
    return units;
}

namespace {
// MulDiv(a, b, c): a * b / c rounded half away from zero.
int mulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    const long long q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<int>(q);
}
}  // namespace

QRect DialogUnitsToPixels(const QRect& du, QSize bu)
{
    return QRect(mulDiv(du.x(), bu.width(), 4), mulDiv(du.y(), bu.height(), 8),
                 mulDiv(du.width(), bu.width(), 4), mulDiv(du.height(), bu.height(), 8));
}
