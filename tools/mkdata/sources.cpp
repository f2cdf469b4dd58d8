/*
 * Builds the full contents of a fresh data folder in memory from text sources, checking each one
 * as it is read. loadDataSet runs the steps in a fixed order: the delivery date, formats.csv,
 * sysset.csv, the set files (then bsets.dbf from all sets), the two generated board tables, and
 * the layouts, which come last because they are checked against the formats and sets already read.
 * CSV cells become typed field values through recordsFromCsv and convert, using each field's dBASE
 * type, length and decimals. The first failure ends the load with nothing returned, and *error
 * names the source and, where known, the line.
 */
#include "sources.h"

#include "platform/sys/cp1252.h"

#include "boards.h"
#include "setboxes.h"
#include "csv.h"
#include "freespot.h"
#include "layouts.h"
#include "structures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

#include <cmath>

namespace mkdata {

namespace {

// Column letters in board order, used as set-file column headers, as the TTH value of each bsets
// record and in messages.
const char* const kLetters[5] = {"B", "I", "N", "G", "O"};

// Always returns false, so a bool function can write return setError(...). A null error pointer is
// allowed and leaves only the false result.
bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The text of a number as the field would hold it; empty when it does not fit.
bool fitsNumeric(double v, int len, int dec)
{
    // The length check counts the sign and the decimal point, so for LEN 6 and DEC 2, 123.45 gives
    // "123.45" and fits, but -123.45 needs 7 characters and fails.
    const QString text = QString::number(v, 'f', dec);
    if (text.size() > len)
        return false;
    // No more decimals than the field keeps.
    const double scale = std::pow(10.0, dec);
    // Rejects values with more decimals than DEC: for 1.234 with DEC 2, the scaled value is 123.4,
    // which is 0.4 away from 123, so it fails. The 1e-6 tolerance absorbs binary rounding, so a
    // value like 0.1 still counts as exact.
    return std::fabs(v * scale - std::round(v * scale)) < 1e-6;
}

// Turns one CSV cell into the QVariant stored for field f, by the field's TYPE letter. On failure
// it returns nothing and writes the reason to *why, which is dereferenced without a check and so
// must not be null.
std::optional<QVariant> convert(const QString& cell, const DBSTRUCTROW& f, QString* why)
{
    const QChar type = f.TYPE;
    if (type == QLatin1Char('C')) {
        // LEN is compared with the count of UTF-16 units in the cell.
        if (cell.size() > f.LEN) {
            *why = QStringLiteral("%1 holds at most %2 characters").arg(f.NAME).arg(f.LEN);
            return std::nullopt;
        }
        // Line breaks are refused here, although fitsWindows1252 lets them through, because a CSV
        // character field holds one line.
        if (!fitsWindows1252(cell) || cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'))) {
            *why = QStringLiteral("%1 has characters outside Windows-1252 or a line break").arg(f.NAME);
            return std::nullopt;
        }
        return QVariant(cell);
    }
    if (type == QLatin1Char('N')) {
        // An empty numeric cell is stored as 0, not left blank.
        if (cell.isEmpty())
            return QVariant(0.0);
        bool ok = false;
        // The C locale always reads '.' as the decimal point, whatever locale the tool runs under.
        // Infinity and NaN are refused even when they parse.
        const double v = QLocale::c().toDouble(cell, &ok);
        if (!ok || !std::isfinite(v)) {
            *why = QStringLiteral("%1 is not a number: \"%2\"").arg(f.NAME, cell);
            return std::nullopt;
        }
        if (!fitsNumeric(v, f.LEN, f.DEC)) {
            *why = QStringLiteral("%1 does not fit %2 digits with %3 decimals: %4")
                       .arg(f.NAME).arg(f.LEN).arg(f.DEC).arg(cell);
            return std::nullopt;
        }
        return QVariant(v);
    }
    if (type == QLatin1Char('L')) {
        // The upper-case comparison makes "yes", "Yes" and "YES" equal. An empty cell counts as
        // false.
        const QString u = cell.toUpper();
        if (u.isEmpty() || u == QLatin1String("F") || u == QLatin1String("N") || u == QLatin1String("FALSE")
            || u == QLatin1String("NO"))
            return QVariant(false);
        if (u == QLatin1String("T") || u == QLatin1String("Y") || u == QLatin1String("TRUE") || u == QLatin1String("YES"))
            return QVariant(true);
        *why = QStringLiteral("%1 is not a logical value (T or F): \"%2\"").arg(f.NAME, cell);
        return std::nullopt;
    }
    if (type == QLatin1Char('D')) {
        if (cell.isEmpty())
            return QVariant(QDate());
        const QDate d = QDate::fromString(cell, Qt::ISODate);
        if (!d.isValid()) {
            *why = QStringLiteral("%1 is not a date (YYYY-MM-DD): \"%2\"").arg(f.NAME, cell);
            return std::nullopt;
        }
        return QVariant(d);
    }
    *why = QStringLiteral("%1: memo fields are not read from CSV").arg(f.NAME);
    return std::nullopt;
}

// Looks up a field by name for each call. The name must be a field of s, because the index goes
// straight into rec.
double num(const QList<QVariant>& rec, const DBSTRUCTURE& s, const char* name)
{
    return rec[fieldIndex(s, QLatin1String(name))].toDouble();
}

QString text(const QList<QVariant>& rec, const DBSTRUCTURE& s, const char* name)
{
    return rec[fieldIndex(s, QLatin1String(name))].toString();
}

// Reads a whole source file as text. Size is checked after reading, so a file over 4 MiB is still
// read in full before it is refused.
std::optional<QString> readText(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: cannot read: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.size() > 4 * 1024 * 1024) {
        setError(error, QStringLiteral("%1: too large for a data source").arg(path));
        return std::nullopt;
    }
    QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to U+FFFD, so its presence is taken as a decode failure. A file that
    // really holds U+FFFD is refused too.
    if (text.contains(QChar::ReplacementCharacter)) {
        setError(error, QStringLiteral("%1: not UTF-8 text").arg(path));
        return std::nullopt;
    }
    // A leading byte-order mark is dropped, so the first header name or key is not prefixed by it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Copies the plain files of a source folder (no hidden files, no subfolders).
bool addFolder(const QString& sourceFolder, const QString& name, DataSet& out, QString* error)
{
    // The folder name is recorded before the existence check, so a missing source folder still
    // yields an empty folder in the output.
    out.folders << name;
    const QDir dir(sourceFolder + QLatin1Char('/') + name);
    if (!dir.exists())
        return true;
    // Without QDir::Hidden, hidden entries are not listed. Subfolders and symlinks are listed and
    // stop the load, rather than being skipped.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                    QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (!fi.isFile() || fi.isSymLink())
            return setError(error, QStringLiteral("%1: only plain files are delivered").arg(fi.filePath()));
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            return setError(error, QStringLiteral("%1: cannot read: %2").arg(fi.filePath(), f.errorString()));
        // Paths are stored as folder/name with '/' and are sorted by name, following the
        // QDir::Name sort.
        out.files << FileData{name + QLatin1Char('/') + fi.fileName(), f.readAll()};
    }
    return true;
}

// layout.dbf: the SAMPLE layouts of layouts/*.txt in file-name order, each
// on a delivered format and set, no two of one format with the same name.
std::optional<TableData> readLayouts(const QString& dir, const TableData& formats, const QList<SetSource>& sets,
                                     QString* error)
{
    // The record from readLayout is read through LayoutsStructure, so its field order must match
    // that structure.
    TableData t{QStringLiteral("layout.dbf"), LayoutsStructure(), {}};
    const QDir layoutsDir(dir + QStringLiteral("/layouts"));
    QSet<QString> formatIds, setNames, seen;
    for (const auto& rec : formats.records)
        formatIds.insert(text(rec, formats.structure, "FOID").trimmed());
    for (const SetSource& set : sets)
        setNames.insert(set.name.trimmed().toCaseFolded());
    const QStringList files = layoutsDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        const QString source = QStringLiteral("layouts/") + name;
        const auto content = readText(layoutsDir.filePath(name), error);
        if (!content)
            return std::nullopt;
        const auto rec = readLayout(*content, source, error);
        if (!rec)
            return std::nullopt;
        const QString foid = text(*rec, t.structure, "FOID");
        const QString lode = text(*rec, t.structure, "LODE");
        if (!formatIds.contains(foid)) {
            setError(error, QStringLiteral("%1: the format %2 is not in formats.csv").arg(source, foid));
            return std::nullopt;
        }
        if (!setNames.contains(text(*rec, t.structure, "XTRA").toCaseFolded())) {
            setError(error, QStringLiteral("%1: the set is not in sets/").arg(source));
            return std::nullopt;
        }
        // Case-folding LODE makes "Sample" and "sample" the same name within one format. Two
        // different formats can still reuse a name.
        const QString key = foid + QLatin1Char('/') + lode.toCaseFolded();
        if (seen.contains(key)) {
            setError(error, QStringLiteral("%1: another layout of %2 is named \"%3\"").arg(source, foid, lode));
            return std::nullopt;
        }
        seen.insert(key);
        t.records << *rec;
    }
    return t;
}

} // namespace

bool fitsWindows1252(const QString& text)
{
    for (QChar ch : text) {
        // CR and LF are skipped because item texts keep "\r\n" line breaks.
        const char16_t u = ch.unicode();
        if (u == '\r' || u == '\n')
            continue;
        // Control characters (C0, DEL and the C1 ones the unassigned bytes
        // decode to) are no text of a delivered record.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || cp1252::FromChar(ch) < 0)
            return false;
    }
    return true;
}

std::optional<QList<QList<QVariant>>> recordsFromCsv(const QString& csvText, const DBSTRUCTURE& s,
                                                     const QString& source, QString* error)
{
    QString why;
    // parseCsv reports its own fault in why, which is then prefixed with the source name.
    const auto rows = parseCsv(csvText, &why);
    if (!rows) {
        setError(error, source + QStringLiteral(": ") + why);
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        setError(error, source + QStringLiteral(": no header row"));
        return std::nullopt;
    }
    const CsvRow& header = rows->first();
    QList<int> columns;
    for (const QString& name : header.fields) {
        // The name must also equal the field's NAME exactly, so only the exact spelling of a field
        // name is taken as a header.
        const int at = fieldIndex(s, name);
        if (at < 0 || s[at].NAME != name) {
            setError(error, QStringLiteral("%1: line %2: no field named \"%3\"").arg(source).arg(header.line).arg(name));
            return std::nullopt;
        }
        // columns maps each CSV column to its field index. For a header "FOID,FODE", columns is
        // {index of FOID, index of FODE}.
        if (columns.contains(at)) {
            setError(error, QStringLiteral("%1: line %2: field %3 named twice").arg(source).arg(header.line).arg(name));
            return std::nullopt;
        }
        columns << at;
    }
    QList<QList<QVariant>> records;
    for (qsizetype r = 1; r < rows->size(); ++r) {
        const CsvRow& row = rows->at(r);
        if (row.fields.size() != columns.size()) {
            setError(error, QStringLiteral("%1: line %2: %3 values for %4 columns")
                                .arg(source).arg(row.line).arg(row.fields.size()).arg(columns.size()));
            return std::nullopt;
        }
        // Each record starts with one invalid QVariant per field. A field missing from the header
        // stays invalid, and so blank in the table.
        QList<QVariant> rec(s.size());
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const auto v = convert(row.fields[c], s[columns[c]], &why);
            if (!v) {
                setError(error, QStringLiteral("%1: line %2: %3").arg(source).arg(row.line).arg(why));
                return std::nullopt;
            }
            rec[columns[c]] = *v;
        }
        records << rec;
    }
    return records;
}

// Beyond the per-cell checks, checks each format as a whole: id shape and uniqueness, orientation
// against sheet size, the NSUB form positions, and the canvas shape. Then it requires the five
// formats BI10 to BI50.
std::optional<TableData> readFormats(const QString& csvText, QString* error)
{
    const QString source = QStringLiteral("formats.csv");
    TableData t{QStringLiteral("formats.dbf"), FormatsStructure(), {}};
    const auto recs = recordsFromCsv(csvText, t.structure, source, error);
    if (!recs)
        return std::nullopt;
    const DBSTRUCTURE& s = t.structure;
    QSet<QString> ids;
    int n = 0;
    for (const auto& rec : *recs) {
        ++n;
        // Messages name the format by its 1-based row number and its trimmed FOID, e.g.
        // "formats.csv: format 3 (BI30): ...".
        auto bad = [&](const QString& why) -> std::optional<TableData> {
            setError(error, QStringLiteral("%1: format %2 (%3): %4")
                                .arg(source).arg(n).arg(text(rec, s, "FOID").trimmed(), why));
            return std::nullopt;
        };
        const QString id = text(rec, s, "FOID");
        // A valid id is four characters with no blank, such as "BI10".
        if (id.size() != 4 || !id.startsWith(QLatin1String("BI")) || id.contains(QLatin1Char(' ')))
            return bad(QStringLiteral("FOID must be \"BI\" and two more characters"));
        if (ids.contains(id))
            return bad(QStringLiteral("FOID given twice"));
        ids.insert(id);
        if (text(rec, s, "FODE").trimmed().isEmpty())
            return bad(QStringLiteral("FODE (the description) is empty"));
        const QString ori = text(rec, s, "FORI");
        if (ori != QLatin1String("L") && ori != QLatin1String("P"))
            return bad(QStringLiteral("FORI must be L (landscape) or P (portrait)"));
        const double fhig = num(rec, s, "FHIG"), fwid = num(rec, s, "FWID");
        const double subh = num(rec, s, "SUBH"), subw = num(rec, s, "SUBW");
        if (fhig <= 0 || fwid <= 0 || subh <= 0 || subw <= 0)
            return bad(QStringLiteral("sheet and form sizes must be above 0"));
        // The sheet must be strictly wider than it is high to be landscape. A square sheet is
        // accepted only as P.
        if ((ori == QLatin1String("L")) != (fwid > fhig))
            return bad(QStringLiteral("a landscape sheet is wider than high, a portrait one higher than wide"));
        const double nsubValue = num(rec, s, "NSUB");
        const int nsub = int(nsubValue);
        // The comparison with the unrounded value refuses fractions: 2.5 truncates to 2, and 2 !=
        // 2.5.
        if (nsub < 1 || nsub > 10 || nsub != nsubValue)
            return bad(QStringLiteral("NSUB must be 1 to 10"));
        constexpr double eps = 1e-9;
        // Forms 1..NSUB must lie inside the sheet (within eps) and must not overlap. Slots above
        // NSUB must be left at 0,0.
        for (int k = 1; k <= 10; ++k) {
            const double x = rec[fieldIndex(s, QStringLiteral("X%1UP").arg(k))].toDouble();
            const double y = rec[fieldIndex(s, QStringLiteral("Y%1UP").arg(k))].toDouble();
            if (k > nsub) {
                if (x != 0 || y != 0)
                    return bad(QStringLiteral("form %1 is placed but NSUB is %2").arg(k).arg(nsub));
                continue;
            }
            if (x < 0 || y < 0 || x + subw > fwid + eps || y + subh > fhig + eps)
                return bad(QStringLiteral("form %1 does not lie inside the sheet").arg(k));
            for (int j = 1; j < k; ++j) {
                const double xj = rec[fieldIndex(s, QStringLiteral("X%1UP").arg(j))].toDouble();
                const double yj = rec[fieldIndex(s, QStringLiteral("Y%1UP").arg(j))].toDouble();
                // The overlap test is strict, so forms that only touch are allowed. With SUBW 4,
                // forms at x 0 and x 4 on the same row give 4 < 0 + 4 - eps, which is false, so
                // there is no overlap.
                if (x < xj + subw - eps && xj < x + subw - eps && y < yj + subh - eps && yj < y + subh - eps)
                    return bad(QStringLiteral("forms %1 and %2 overlap").arg(j).arg(k));
            }
        }
        const double shig = num(rec, s, "SHIG"), swid = num(rec, s, "SWID");
        if (shig < 1 || swid < 1)
            return bad(QStringLiteral("the canvas (SHIG, SWID) must be at least 1 x 1 pixels"));
        // The canvas must have the form's aspect ratio within 1%. For a 4 x 3 form, a 800 x 600
        // canvas gives 800*3 = 600*4 = 2400 and passes. A 800 x 620 canvas differs by 80, above
        // the 24.8 allowed, and fails.
        if (std::fabs(swid * subh - shig * subw) > 0.01 * shig * subw)
            return bad(QStringLiteral("the canvas %1 x %2 has not the shape of the form %3 x %4")
                           .arg(swid).arg(shig).arg(subw).arg(subh));
        t.records << rec;
    }
    // Checked after all rows, so a missing format is reported only once the other rows are sound.
    for (const char* need : {"BI10", "BI20", "BI30", "BI40", "BI50"}) {
        if (!ids.contains(QLatin1String(need))) {
            setError(error, QStringLiteral("%1: format %2 is missing (the program opens its families with it)")
                                .arg(source, QLatin1String(need)));
            return std::nullopt;
        }
    }
    return t;
}

std::optional<TableData> readSysset(const QString& csvText, QString* error)
{
    TableData t{QStringLiteral("sysset.dbf"), syssetStructure(), {}};
    const auto recs = recordsFromCsv(csvText, t.structure, QStringLiteral("sysset.csv"), error);
    if (!recs)
        return std::nullopt;
    if (recs->size() != 1) {
        setError(error, QStringLiteral("sysset.csv: the settings table holds exactly one record, not %1").arg(recs->size()));
        return std::nullopt;
    }
    t.records = *recs;
    return t;
}

// Parses one set file line by line. "key = value" lines come first. Each [B]..[O] header then
// starts a column, and every later line that is not blank or a comment is an item of that column.
// Once a column has started, a "name = x" line is read as an item text.
std::optional<SetSource> readSet(const QString& setText, const QString& source, QString* error)
{
    SetSource set;
    // The header and item specs get their defaults before parsing, so a file without "items" gets
    // text items.
    set.headerSpec = headerTextSpec();
    set.itemSpec = itemTextSpec();
    int column = -1;
    std::array<bool, 5> seen{};
    bool haveName = false, haveStandard = false;
    const QStringList lines = setText.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming drops the '\r' of CRLF files, along with any leading or trailing blanks of an
        // item.
        const QString line = lines[i].trimmed();
        auto bad = [&](const QString& why) -> std::optional<SetSource> {
            setError(error, QStringLiteral("%1: line %2: %3").arg(source).arg(i + 1).arg(why));
            return std::nullopt;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return bad(QStringLiteral("a column is named as [B], [I], [N], [G] or [O]"));
            const QString letter = line.mid(1, line.size() - 2).trimmed();
            // Reset before the search, so an unknown letter leaves column at -1 and is reported.
            column = -1;
            for (int c = 0; c < 5; ++c)
                if (letter == QLatin1String(kLetters[c]))
                    column = c;
            if (column < 0)
                return bad(QStringLiteral("unknown column [%1]; the columns are B, I, N, G and O").arg(letter));
            if (seen[column])
                return bad(QStringLiteral("column [%1] given twice").arg(letter));
            seen[column] = true;
            continue;
        }
        if (column < 0) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                return bad(QStringLiteral("expected \"key = value\" or a column such as [B]"));
            // Only the key is lower-cased. Values are compared exactly, so "standard = Yes" is
            // refused.
            const QString key = line.left(eq).trimmed().toLower();
            const QString value = line.mid(eq + 1).trimmed();
            if (key == QLatin1String("name")) {
                if (value.isEmpty() || value.size() > 25)
                    return bad(QStringLiteral("a set name has 1 to 25 characters"));
                if (!fitsWindows1252(value) || value.contains(QLatin1Char('\r')))
                    return bad(QStringLiteral("the set name has characters outside Windows-1252"));
                set.name = value;
                haveName = true;
            } else if (key == QLatin1String("standard")) {
                if (value == QLatin1String("yes"))
                    set.standard = true;
                else if (value == QLatin1String("no"))
                    set.standard = false;
                else
                    return bad(QStringLiteral("standard is yes or no"));
                haveStandard = true;
            } else if (key == QLatin1String("items")) {
                if (value == QLatin1String("numbers"))
                    set.itemSpec = numberTextSpec();
                else if (value == QLatin1String("text"))
                    set.itemSpec = itemTextSpec();
                else
                    return bad(QStringLiteral("items is numbers (one large number a box) or text"));
            } else if (key == QLatin1String("boxes")) {
                bool ok = false;
                set.boxes = value.toInt(&ok);
                // The only value boxes accepts is 52. A full set leaves boxes at 0.
                if (!ok || set.boxes != 52)
                    return bad(QStringLiteral("boxes marks a set of 52 boxes (the one short set the program "
                                              "prints); leave it out for a full set"));
            } else {
                return bad(QStringLiteral("unknown key \"%1\" (name, standard, items, boxes)").arg(key));
            }
            continue;
        }
        // Checked before the item is read, so a sixteenth line is refused as soon as it appears.
        if (set.items[column].size() >= 15)
            return bad(QStringLiteral("a column holds at most 15 items"));
        QString item;
        // Item escapes: "\n" becomes CR LF and "\\" becomes one backslash. Any other backslash is
        // kept. For example, "Free\nspace" becomes "Free", CR, LF, "space".
        for (qsizetype k = 0; k < line.size(); ++k) {
            if (line[k] == QLatin1Char('\\') && k + 1 < line.size()) {
                const QChar next = line[k + 1];
                if (next == QLatin1Char('n')) {
                    item += QStringLiteral("\r\n");
                    ++k;
                    continue;
                }
                if (next == QLatin1Char('\\')) {
                    item += QLatin1Char('\\');
                    ++k;
                    continue;
                }
            }
            item += line[k];
        }
        // The 200-character limit applies after unescaping, so each "\n" counts as two characters.
        if (item.size() > 200)
            return bad(QStringLiteral("an item text holds at most 200 characters"));
        if (!fitsWindows1252(item))
            return bad(QStringLiteral("the item has characters outside Windows-1252"));
        set.items[column] << item;
    }
    // These checks concern the whole file, so messages carry no line number.
    auto bad = [&](const QString& why) -> std::optional<SetSource> {
        setError(error, source + QStringLiteral(": ") + why);
        return std::nullopt;
    };
    if (!haveName)
        return bad(QStringLiteral("no name"));
    if (!haveStandard)
        return bad(QStringLiteral("say standard = yes or standard = no"));
    for (int c = 0; c < 5; ++c)
        if (!seen[c])
            return bad(QStringLiteral("column [%1] is missing").arg(QLatin1String(kLetters[c])));
    // A 52-box set needs, in each column, the item count that boards52Spec gives for that column.
    if (set.boxes == 52) {
        const BoardSpec spec = boards52Spec();
        for (int c = 0; c < 5; ++c)
            if (set.items[c].size() != spec.columnItems[c])
                return bad(QStringLiteral("a set of 52 boxes has %1 items in column [%2] (as its board table), not %3")
                               .arg(spec.columnItems[c]).arg(QLatin1String(kLetters[c])).arg(set.items[c].size()));
    } else {
        for (int c = 0; c < 5; ++c)
            if (set.items[c].size() != 15)
                return bad(QStringLiteral("a full set has 15 items in column [%1], not %2")
                               .arg(QLatin1String(kLetters[c])).arg(set.items[c].size()));
    }
    return set;
}

// Makes five records per set, one per column, in the order the sets are given. SETN and SETC ("1"
// to "5") identify each record. SETX and XSIZ are set only on the column-1 record.
std::optional<TableData> makeBsets(const QList<SetSource>& sets, QString* error)
{
    TableData t{QStringLiteral("bsets.dbf"), BsetsStructure(), {}};
    const DBSTRUCTURE& s = t.structure;
    QSet<QString> names;
    for (const SetSource& set : sets) {
        // Names are compared trimmed and case-folded, the same key readLayouts uses for XTRA.
        const QString key = set.name.trimmed().toCaseFolded();
        if (names.contains(key)) {
            setError(error, QStringLiteral("sets: two sets are named \"%1\" (names are compared without regard to case)")
                                .arg(set.name));
            return std::nullopt;
        }
        names.insert(key);
        for (int c = 0; c < 5; ++c) {
            QList<QVariant> rec(s.size());
            auto put = [&](const QString& field, const QVariant& v) { rec[fieldIndex(s, field)] = v; };
            put(QStringLiteral("SETN"), set.name.trimmed());
            put(QStringLiteral("SETC"), QString::number(c + 1));
            if (c == 0 && set.standard)
                put(QStringLiteral("SETX"), QStringLiteral("1"));
            if (c == 0 && set.boxes > 0)
                put(QStringLiteral("XSIZ"), double(set.boxes));
            put(QStringLiteral("THD"), set.headerSpec);
            put(QStringLiteral("TTH"), QString::fromLatin1(kLetters[c]));
            // Item i goes to TT(i+1) and gets the set's item spec in TO(i+1). With 15 items this
            // fills TO1..TO15 and TT1..TT15.
            for (qsizetype i = 0; i < set.items[c].size(); ++i) {
                put(QStringLiteral("TO%1").arg(i + 1), set.itemSpec);
                put(QStringLiteral("TT%1").arg(i + 1), set.items[c][i]);
            }
            t.records << rec;
        }
    }
    // The lookup uses the case-folded key, so a set named "Numbers (default)" in any letter case
    // satisfies it.
    if (!names.contains(QStringLiteral("numbers (default)"))) {
        setError(error, QStringLiteral("sets: the set \"Numbers (default)\" is missing (new layouts use it)"));
        return std::nullopt;
    }
    return t;
}

std::optional<QDate> readDelivery(const QString& iniText, QString* error)
{
    QDate date;
    const QStringList lines = iniText.split(QLatin1Char('\n'));
    // Every line that is not blank or a comment must be a "date" line, with the key matched
    // case-sensitively. When several are given, the last one wins.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? QString() : line.left(eq).trimmed();
        if (key != QLatin1String("date")) {
            setError(error, QStringLiteral("delivery.ini: line %1: expected \"date = YYYY-MM-DD\"").arg(i + 1));
            return std::nullopt;
        }
        date = QDate::fromString(line.mid(eq + 1).trimmed(), Qt::ISODate);
        // A dBASE header keeps the year as years since 1900 in one byte.
        if (!date.isValid() || date.year() < 1900 || date.year() > 2155) {
            setError(error, QStringLiteral("delivery.ini: line %1: not a date from 1900 to 2155").arg(i + 1));
            return std::nullopt;
        }
    }
    if (!date.isValid()) {
        setError(error, QStringLiteral("delivery.ini: no date"));
        return std::nullopt;
    }
    return date;
}

// The board values are stored in order, followed by the running SEQ. The record is built by
// position, so it relies on the field order of boardStructure.
std::optional<TableData> makeBoardTable(const QString& file, bool fiftyTwo, QString* error)
{
    QString why;
    const auto boards = makeBoards(fiftyTwo ? boards52Spec() : standardBoardSpec(), &why);
    if (!boards) {
        setError(error, file + QStringLiteral(": ") + why);
        return std::nullopt;
    }
    TableData t{file, boardStructure(), {}};
    int seq = 0;
    for (const Board& b : *boards) {
        QList<QVariant> rec;
        // Values are stored as doubles because numeric fields are held as double everywhere in
        // these tables.
        for (int v : b)
            rec << QVariant(double(v));
        rec << QVariant(double(++seq));
        t.records << rec;
    }
    return t;
}

std::optional<DataSet> loadDataSet(const QString& sourceFolder, QString* error)
{
    // An absolute path makes every file path in the messages below independent of the working
    // directory.
    const QString dir = QDir(sourceFolder).absolutePath();
    if (!QFileInfo(dir).isDir()) {
        setError(error, QStringLiteral("%1: no such folder").arg(sourceFolder));
        return std::nullopt;
    }
    DataSet out;

    const auto delivery = readText(dir + QStringLiteral("/delivery.ini"), error);
    if (!delivery)
        return std::nullopt;
    const auto date = readDelivery(*delivery, error);
    if (!date)
        return std::nullopt;
    out.date = *date;

    const auto formatsText = readText(dir + QStringLiteral("/formats.csv"), error);
    if (!formatsText)
        return std::nullopt;
    auto formats = readFormats(*formatsText, error);
    if (!formats)
        return std::nullopt;

    const auto syssetText = readText(dir + QStringLiteral("/sysset.csv"), error);
    if (!syssetText)
        return std::nullopt;
    auto sysset = readSysset(*syssetText, error);
    if (!sysset)
        return std::nullopt;

    const QDir setsDir(dir + QStringLiteral("/sets"));
    const QStringList setFiles = setsDir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    QList<SetSource> sets;
    for (const QString& name : setFiles) {
        const auto setText = readText(setsDir.filePath(name), error);
        if (!setText)
            return std::nullopt;
        const auto set = readSet(*setText, QStringLiteral("sets/") + name, error);
        if (!set)
            return std::nullopt;
        sets << *set;
    }
    auto bsets = makeBsets(sets, error);
    if (!bsets)
        return std::nullopt;

    auto bboards = makeBoardTable(QStringLiteral("bboards.dbf"), false, error);
    if (!bboards)
        return std::nullopt;
    auto bboards52 = makeBoardTable(QStringLiteral("bboards52.dbf"), true, error);
    if (!bboards52)
        return std::nullopt;

    // Runs last because layouts are checked against the formats and the sets read above.
    auto layouts = readLayouts(dir, *formats, sets, error);
    if (!layouts)
        return std::nullopt;

    // Adds bcalled.dbf and analyze.dbf with no records. analyze.dbf uses the board structure.
    out.tables << *formats << *bsets << *layouts << *sysset
               << TableData{QStringLiteral("bcalled.dbf"), bcalledStructure(), {}}
               << TableData{QStringLiteral("analyze.dbf"), boardStructure(), {}} << *bboards << *bboards52;

    if (!addFolder(dir, QStringLiteral("assets"), out, error) || !addFolder(dir, QStringLiteral("qhfiles"), out, error))
        return std::nullopt;
    // Both bitmaps are generated and appended below. A same-named source file, matched regardless
    // of case, would give two entries with one path, so it stops the load.
    for (const FileData& f : out.files) {
        if (f.path.compare(QLatin1String("assets/freespot.bmp"), Qt::CaseInsensitive) == 0) {
            setError(error, QStringLiteral("assets/freespot.bmp: the free-space picture is drawn by the tool; "
                                           "remove the file from the sources"));
            return std::nullopt;
        }
    }
    for (const FileData& f : out.files) {
        if (f.path.compare(QLatin1String("assets/backdrop.bmp"), Qt::CaseInsensitive) == 0) {
            setError(error, QStringLiteral("assets/backdrop.bmp: the samples' background is drawn by the tool; "
                                           "remove the file from the sources"));
            return std::nullopt;
        }
    }
    out.files << FileData{QStringLiteral("assets/freespot.bmp"), freespotBmp()};
    out.files << FileData{QStringLiteral("assets/backdrop.bmp"), backdropBmp()};
    return out;
}

} // namespace mkdata
