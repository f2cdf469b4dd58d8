/*
 * Reads one format record of formats.dbf into a FORMATRECORD and writes its three printer
 * adjustments back. ReadFormatRecord fills every field through one FieldReader. It turns absent
 * fields and values that are no number into problem lines, and gives no record when any read
 * failed. SAVEADJUSTMENTS finds the format by id with LookUpFormat, which leaves the found record
 * current, and then writes SDEV, XDEV and YDEV with one PUTRECORD. Its overload without a table
 * opens FORMATS itself and closes it before it reports. FormatRecordFields lists the field names
 * in the order the reader reads them.
 */
#include "tables/formatrecord.h"

#include "platform/dbf/dbf.h"
#include "platform/sys/error.h"
#include "platform/sys/sys.h"
#include "tables/lookups.h"
#include "tables/tables.h"

#include <QVariant>

bool FORMATRECORD::LANDSCAPE() const
{
    // Blanks and case are ignored, so " l " counts as landscape; any other letter, or none, is
    // portrait.
    return FORI.trimmed().toUpper() == QLatin1String("L");
}

QString FORMATRECORD::SHEETFAULT() const
{
    return SheetSizeFault(FWID, FHIG);
}

bool FORMATRECORD::operator==(const FORMATRECORD& o) const
{
    // Origins are compared as exact doubles; FORI and FODE are compared untrimmed, so "L" and "L "
    // differ.
    for (int i = 0; i < ORIGINCOUNT; ++i) {
        if (ORIGINS[size_t(i)].X != o.ORIGINS[size_t(i)].X || ORIGINS[size_t(i)].Y != o.ORIGINS[size_t(i)].Y)
            return false;
    }
    return FORI == o.FORI && FHIG == o.FHIG && FWID == o.FWID && SUBH == o.SUBH && SUBW == o.SUBW && NSUB == o.NSUB
           && XDEV == o.XDEV && YDEV == o.YDEV && SDEV == o.SDEV && FODE == o.FODE;
}

bool FORMATRECORD::SAVEADJUSTMENTS(DBSERVER& formats, const QString& foid, QString* error) const
{
    // The write reports its own failure, with the cause of an error of the
    // engine; the error box never comes up in the middle of it.
    const ERRORCAPTURE capture;
    auto fail = [&](const QString& why) {
        if (error)
            *error = capture.WITHCAUSE(why);
        return false;
    };
    if (!formats.USED())
        return fail(QStringLiteral("formats.dbf is not open"));
    // A walk that could not read every record is no format missing.
    const RECORDLOOK look = LookUpFormat(formats, foid);
    // NOTREAD is checked before FOUND, so records the walk could not read are reported with their
    // cause, not as a missing format.
    if (look.NOTREAD())
        return fail(QStringLiteral("formats.dbf, format \"%1\": %2").arg(foid.trimmed(), look.CAUSE));
    if (!look.FOUND())
        return fail(QStringLiteral("formats.dbf holds no format \"%1\"").arg(foid.trimmed()));
    const DBSERVER::FIELDVALUES values = {{QStringLiteral("SDEV"), SDEV},
                                          {QStringLiteral("XDEV"), XDEV},
                                          {QStringLiteral("YDEV"), YDEV}};
    // PUTRECORD writes to the record that the lookup above left current.
    if (!formats.PUTRECORD(values))
        return fail(QStringLiteral("formats.dbf, format \"%1\": %2").arg(foid.trimmed(), formats.LASTERROR()));
    return true;
}

bool FORMATRECORD::SAVEADJUSTMENTS(const QString& foid, QString* error) const
{
    QString why;
    bool ok = false;
    {
        // This capture also spans opening and closing FORMATS, so a cause raised there joins the
        // inner call's message.
        const ERRORCAPTURE capture;
        FORMATS formats;
        ok = SAVEADJUSTMENTS(formats, foid, &why);
        // The table is closed before the result is told, so the warning box never comes up while
        // formats.dbf is open.
        formats.CLOSE();
        why = capture.WITHCAUSE(why);
    }
    if (ok)
        return true;
    if (error)
        *error = why;
    else
        ShowWarning(QStringLiteral("Printer adjustments not saved"), why);
    return false;
}

const QStringList& FormatRecordFields()
{
    // Built on the first call only: with ORIGINCOUNT 10 it holds 20 origin names, then 10 more, 30
    // in all.
    static const QStringList fields = [] {
        QStringList f;
        for (int n = 1; n <= FORMATRECORD::ORIGINCOUNT; ++n)
            f << QStringLiteral("X%1UP").arg(n) << QStringLiteral("Y%1UP").arg(n);
        f << QStringLiteral("FORI") << QStringLiteral("FHIG") << QStringLiteral("FWID") << QStringLiteral("SUBH")
          << QStringLiteral("SUBW") << QStringLiteral("NSUB") << QStringLiteral("XDEV") << QStringLiteral("YDEV")
          << QStringLiteral("SDEV") << QStringLiteral("FODE");
        return f;
    }();
    return fields;
}

std::optional<FORMATRECORD> ReadFormatRecord(const DBSERVER& formats, QStringList* problems, QString* unread)
{
    QStringList missing;
    QStringList damaged;
    FieldReader reader(formats);
    auto value = [&](const QString& field) {
        // FIELDPOS 0 means the table lacks the field; the invalid QVariant returned counts as
        // blank, so it reads 0 without also being listed as damaged.
        if (formats.FIELDPOS(field) == 0) {
            missing << field;
            return QVariant();
        }
        return reader.value(field);
    };
    auto blank = [](const QVariant& v) {
        // Blank means invalid, null, or a string of spaces only; such a value reads 0 with no
        // problem line.
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
    };
    // A value that is no number (a numeric field stored as text, say) reads
    // 0, and is told.
    auto number = [&](const QString& field) {
        const QVariant v = value(field);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok && !blank(v))
            damaged << QStringLiteral("%1 holds \"%2\", which is no number: it reads as 0").arg(field, v.toString());
        return ok ? d : 0.0;
    };
    auto whole = [&](const QString& field) {
        const QVariant v = value(field);
        bool ok = false;
        // A value such as the text "abc" fails toInt, reads 0 and adds a damaged line quoting it.
        const int n = v.toInt(&ok);
        if (!ok && !blank(v))
            damaged << QStringLiteral("%1 holds \"%2\", which is no whole number: it reads as 0")
                           .arg(field, v.toString());
        return ok ? n : 0;
    };
    FORMATRECORD r;
    for (int n = 1; n <= FORMATRECORD::ORIGINCOUNT; ++n) {
        r.ORIGINS[size_t(n - 1)].X = number(QStringLiteral("X%1UP").arg(n));
        r.ORIGINS[size_t(n - 1)].Y = number(QStringLiteral("Y%1UP").arg(n));
    }
    r.FORI = value(QStringLiteral("FORI")).toString();
    r.FHIG = number(QStringLiteral("FHIG"));
    r.FWID = number(QStringLiteral("FWID"));
    r.SUBH = number(QStringLiteral("SUBH"));
    r.SUBW = number(QStringLiteral("SUBW"));
    r.NSUB = whole(QStringLiteral("NSUB"));
    r.XDEV = whole(QStringLiteral("XDEV"));
    r.YDEV = whole(QStringLiteral("YDEV"));
    r.SDEV = whole(QStringLiteral("SDEV"));
    r.FODE = value(QStringLiteral("FODE")).toString();
    // A field that could not be read leaves the record not read: nothing
    // read of it is a format.
    if (!reader.isRead()) {
        if (unread)
            *unread = reader.cause();
        return std::nullopt;
    }
    if (problems) {
        // Absent fields share one line: with only NSUB absent it names NSUB alone; with NSUB and
        // FODE it lists "NSUB, FODE" in read order.
        if (missing.size() == 1)
            *problems << QStringLiteral("the table has no field %1: it reads as 0 or blank").arg(missing.first());
        else if (!missing.isEmpty())
            *problems << QStringLiteral("the table has no fields %1: they read as 0 or blank")
                             .arg(missing.join(QStringLiteral(", ")));
        *problems << damaged;
    }
    return r;
}
