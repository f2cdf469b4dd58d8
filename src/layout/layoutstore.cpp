/*
 * Moves a layout model into and out of a layout record's fields through get and put functions.
 * Loading reads OB1..OB42 and OT1..OT42 into LAYOUTFIELDS, hands them to the document's LOAD and
 * takes the set from XTRA. Saving takes the document's fields, then lists the slot values, the
 * stamps and the set in that writing order, for PutValues to write.
 */
#include "layout/layoutstore.h"

#include "layout/layoutdoc.h"

QString SlotSpecField(int n)
{
    return QStringLiteral("OB%1").arg(n);
}

QString SlotTextField(int n)
{
    return QStringLiteral("OT%1").arg(n);
}

int SlotOfField(const QString& field)
{
    // Either field name of a slot matches in any letter case, so "ot7" gives 7; "OB43" gives 0.
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
        if (field.compare(SlotSpecField(n), Qt::CaseInsensitive) == 0 ||
            field.compare(SlotTextField(n), Qt::CaseInsensitive) == 0)
            return n;
    return 0;
}

QString SaveDateStamp(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString SaveTimeStamp(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

LAYOUTFIELDS ReadSlotFields(const RECORDGET& get)
{
    LAYOUTFIELDS out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        out.OB << get(SlotSpecField(n)).toString();
        out.OT << get(SlotTextField(n)).toString();
    }
    return out;
}

RECORDVALUES SlotFieldValues(const LAYOUTFIELDS& fields)
{
    RECORDVALUES out;
    // Slots beyond 42 are dropped; an OT list shorter than OB gives empty texts through value().
    const int count = int(std::min<qsizetype>(fields.OB.size(), LAYOUTSLOTS::COUNT));
    for (int n = 1; n <= count; ++n) {
        out.append({SlotSpecField(n), fields.OB.at(n - 1)});
        // A kept slot gets no OT value, so the memo the record holds is left as it is.
        if (!fields.KEPTTEXTS.contains(n))
            out.append({SlotTextField(n), fields.OT.value(n - 1)});
    }
    return out;
}

RECORDVALUES StampValues(const QDateTime& when)
{
    return {{QStringLiteral("DSTAMP"), SaveDateStamp(when.date())}, {QStringLiteral("TSTAMP"), SaveTimeStamp(when.time())}};
}

RECORDVALUES SetValues(const QString& set)
{
    return {{QStringLiteral("XTRA"), set}};
}

bool PutValues(const RECORDVALUES& values, const RECORDPUT& put)
{
    // Values before a refused field are already written; nothing is undone.
    for (const auto& [field, value] : values)
        if (!put(field, value))
            return false;
    return true;
}

LAYOUTFIELDS LoadLayoutRecord(const RECORDGET& get, LAYOUTDOC& doc)
{
    const LAYOUTFIELDS fields = ReadSlotFields(get);
    doc.LOAD(fields);
    doc.CSETN = TrimBlanks(get(QStringLiteral("XTRA")).toString());
    return fields;
}

RECORDVALUES SaveLayoutValues(LAYOUTDOC& doc, const QDateTime& when)
{
    LAYOUTFIELDS fields = doc.SAVEFIELDS();
    // All 42 slots are written, a free slot as empty fields.
    while (fields.OB.size() < LAYOUTSLOTS::COUNT)
        fields.OB << QString();
    return SlotFieldValues(fields) + StampValues(when) + SetValues(doc.CSETN);
}
