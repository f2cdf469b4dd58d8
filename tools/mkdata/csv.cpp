/*
 * Splits CSV text into records of fields, each record tagged with the line it starts on. One loop
 * walks the text by index. Blank and '#' lines are skipped before a record begins. Inside a
 * record, the flags inQuotes, quoted and afterQuote decide what each character means, until an
 * unquoted line feed ends the record.
 */
#include "csv.h"

namespace mkdata {

std::optional<QList<CsvRow>> parseCsv(const QString& text, QString* error)
{
    QList<CsvRow> rows;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    auto fail = [&](int at, const QString& why) -> std::optional<QList<CsvRow>> {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(at).arg(why);
        return std::nullopt;
    };

    while (i < n) {
        // A comment or blank line at the start of a record.
        qsizetype j = i;
        // A line holding only spaces, tabs, a CR, or anything after a leading '#' is dropped
        // whole, and the line counter still advances.
        while (j < n && (text[j] == QLatin1Char(' ') || text[j] == QLatin1Char('\t')))
            ++j;
        if (j >= n || text[j] == QLatin1Char('\n') || text[j] == QLatin1Char('\r') || text[j] == QLatin1Char('#')) {
            while (j < n && text[j] != QLatin1Char('\n'))
                ++j;
            i = j + 1;
            ++line;
            continue;
        }

        CsvRow row;
        row.line = line;
        QString field;
        bool inQuotes = false;
        bool quoted = false;        // the current field was quoted
        bool afterQuote = false;    // the closing quote was seen
        bool endOfRecord = false;
        while (i < n && !endOfRecord) {
            const QChar ch = text[i];
            if (inQuotes) {
                if (ch == QLatin1Char('"')) {
                    // A doubled quote inside quotes adds one quote and skips both characters.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    inQuotes = false;
                    afterQuote = true;
                } else {
                    if (ch == QLatin1Char('\n'))
                        ++line;
                    // CRs inside quotes are dropped, so a quoted CR LF becomes a single LF.
                    if (ch != QLatin1Char('\r'))
                        field += ch;
                }
                ++i;
                continue;
            }
            if (ch == QLatin1Char(',')) {
                // Unquoted fields are trimmed; quoted ones keep their spaces.
                row.fields << (quoted ? field : field.trimmed());
                field.clear();
                quoted = afterQuote = false;
            } else if (ch == QLatin1Char('\n')) {
                endOfRecord = true;
                ++line;
            } else if (ch == QLatin1Char('\r')) {
                // part of a CR LF line end
            } else if (ch == QLatin1Char('"') && field.trimmed().isEmpty() && !quoted) {
                field.clear();
                inQuotes = quoted = true;
            } else if (afterQuote) {
                if (!ch.isSpace())
                    return fail(line, QStringLiteral("text after a closing quote"));
            } else {
                field += ch;
            }
            ++i;
        }
        if (inQuotes)
            return fail(row.line, QStringLiteral("a quote is never closed"));
        // The last field is added even when empty, so "a," yields two fields.
        row.fields << (quoted ? field : field.trimmed());
        rows << row;
    }
    return rows;
}

} // namespace mkdata
