// A small CSV reader for the data sources: fields separated by commas,
// optionally quoted with '"' ("" inside quotes is one quote), records
// separated by line ends. Blank lines and lines starting with '#' are
// comments.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mkdata {

struct CsvRow {
    int line = 0;            // 1-based line where the record starts
    QStringList fields;
};

// Parses text. Empty with a message ("line 3: ...") in *error on a quote that
// is never closed or text after a closing quote.
std::optional<QList<CsvRow>> parseCsv(const QString& text, QString* error = nullptr);

} // namespace mkdata
