/*
 * Maps formats.dbf field names to 1-based APRINTS element numbers, and lists the adjustment fields
 * with their elements.
 */
#include "editor/core/printsetup.h"

const QStringList& AprintsFields()
{
    static const QStringList fields = [] {
        QStringList f;
        // Each pass adds two names, so X1UP to Y10UP take elements 1 to 20 and FORI takes 21.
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
    // indexOf gives -1 for an unknown name, which becomes 0. For example, "xdev" upper-cased is at
    // index 27, which is element 28.
    return int(AprintsFields().indexOf(field.toUpper())) + 1;
}

const QList<ADJUSTFIELD>& AdjustmentFields()
{
    static const QList<ADJUSTFIELD> fields = {
        {"SDEV", aprints::SDEV}, {"XDEV", aprints::XDEV}, {"YDEV", aprints::YDEV}};
    return fields;
}
