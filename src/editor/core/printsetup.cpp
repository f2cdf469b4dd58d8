#include "editor/core/printsetup.h"

#include <cmath>
#include <limits>

const QStringList& AprintsFields()
{
    static const QStringList fields = [] {
        QStringList f;
        for (int n = 1; n <= 10; ++n)
            f << QStringLiteral("X%1UP").arg(n) << QStringLiteral("Y%1UP").arg(n);
        f << QStringLiteral("FORI") << QStringLiteral("FHIG") << QStringLiteral("FWID") << QStringLiteral("SUBH")
          << QStringLiteral("SUBW") << QStringLiteral("NSUB") << QStringLiteral("SCAL") << QStringLiteral("XDEV")
          << QStringLiteral("YDEV") << QStringLiteral("SDEV") << QStringLiteral("FODE") << QStringLiteral("FSCL");
        return f;
    }();
    return fields;
}

int AprintsElement(const QString& field)
{
    return int(AprintsFields().indexOf(field.toUpper())) + 1;
}

const QList<ADJUSTFIELD>& AdjustmentFields()
{
    static const QList<ADJUSTFIELD> fields = {
        {"SDEV", aprints::SDEV}, {"XDEV", aprints::XDEV}, {"YDEV", aprints::YDEV}};
    return fields;
}

PAPERCHOICE PaperChoice(int length, int width)
{
    const int legalShort = int(8.5 * 254);   // 2159
    const int legalLong = 14 * 254;          // 3556
    if ((length == legalShort && width == legalLong) || (length == legalLong && width == legalShort))
        return {true, 0, 0};
    return {false, length, width};
}

namespace {

int Tenths(double inches)
{
    const double v = inches * 254;
    if (!std::isfinite(v) || v <= 0)
        return 0;
    return v >= std::numeric_limits<short>::max() ? std::numeric_limits<short>::max() : int(v);
}

} // namespace

PAPERCHOICE SheetPaper(double fhig, double fwid, bool landscape)
{
    const int h = Tenths(fhig);
    const int w = Tenths(fwid);
    return landscape ? PaperChoice(w, h) : PaperChoice(h, w);
}
