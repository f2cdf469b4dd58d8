/*
 * Turns inch positions into printer dots by truncation and gives the text's edge back in inches,
 * using one helper for each direction.
 */
#include "printing/core/inchhelpers.h"

#include <cmath>

namespace {

int dots(double inches, int dpi)
{
    // This truncates instead of rounding, so 1.999 inches at 300 dpi is 599 dots.
    return static_cast<int>(std::trunc(inches * dpi));
}

double inches(int dots, int dpi)
{
    // A zero or negative dpi gives 0 inches instead of dividing.
    return dpi > 0 ? double(dots) / dpi : 0.0;
}

} // namespace

INCHTEXT PRNCPOS(double x, double y, int dpiX, int dpiY, int textWidth)
{
    const int X = dots(x, dpiX);
    // Integer halving drops an odd dot: a 101-dot text starts 50 dots left of x, and its edge is
    // 50 dots right.
    const int h = textWidth / 2;
    return {X - h, dots(y, dpiY), inches(X + h, dpiX)};
}

INCHTEXT PRNLPOS(double x, double y, int dpiX, int dpiY, int textWidth)
{
    const int X = dots(x, dpiX);
    return {X, dots(y, dpiY), inches(X + textWidth, dpiX)};
}

INCHTEXT PRNRPOS(double x, double y, int dpiX, int dpiY, int textWidth)
{
    const int X = dots(x, dpiX);
    return {X - textWidth, dots(y, dpiY), inches(X - textWidth, dpiX)};
}

INCHLINE LINLPOS(double x, double y, double length, int dpiX, int dpiY, int penWidth)
{
    const int X = dots(x, dpiX);
    return {X, X + dots(length, dpiX), dots(y, dpiY), penWidth > 0 ? penWidth : 1};
}

int PrnWeight(bool bold)
{
    return bold ? 700 : 400;
}
