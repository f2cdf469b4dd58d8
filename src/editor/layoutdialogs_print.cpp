// The printer adjustments written back to formats.dbf.
#include "editor/layoutdialogs.h"

#include "tables/formatrecord.h"

// Fills only SDEV, XDEV and YDEV of a default record; the result is whatever SAVEADJUSTMENTS
// returns for the format.
bool UpdateFormatAdjustments(const QString& format, int sdev, int xdev, int ydev)
{
    FORMATRECORD record;
    record.SDEV = sdev;
    record.XDEV = xdev;
    record.YDEV = ydev;
    return _UPDATEADJ(record, format);
}

bool _UPDATEADJ(const FORMATRECORD& record, const QString& format)
{
    return record.SAVEADJUSTMENTS(format);
}
