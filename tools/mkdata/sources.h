// The contents of a fresh data folder, read from the readable sources under
// data/ and completed with what the tool makes itself (board tables, the
// free-space picture, the empty tables).
//
// Sources:
//   delivery.ini        date = YYYY-MM-DD: the last-update date written into
//                       the header of every delivered table
//   formats.csv         formats.dbf, one format a row, columns named by field
//   sysset.csv          sysset.dbf, its one record
//   sets/*.txt          bsets.dbf, one set a file, in file-name order
//   assets/, qhfiles/   files copied as they are (optional)
#pragma once

#include "platform/dbf/dbf.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace mkdata {

struct TableData {
    QString file;                         // name in the data folder, e.g. "formats.dbf"
    DBSTRUCTURE structure;
    QList<QList<QVariant>> records;       // values in field order; an invalid QVariant stays blank
};

struct FileData {
    QString path;                         // relative, '/' separators
    QByteArray bytes;
};

struct DataSet {
    QDate date;
    QList<TableData> tables;
    QList<FileData> files;
    QStringList folders;                  // made even when empty
};

// One bingo set as read from a set file.
struct SetSource {
    QString name;
    bool standard = false;
    int boxes = 0;                        // XSIZ of column 1; 0 for a full set
    QString headerSpec;
    QString itemSpec;
    std::array<QStringList, 5> items;     // item texts of B, I, N, G, O
};

// Each reader returns nothing and sets *error ("formats.csv: line 4: ...")
// when the source is not sound.
std::optional<QList<QList<QVariant>>> recordsFromCsv(const QString& text, const DBSTRUCTURE& s,
                                                     const QString& source, QString* error);
std::optional<TableData> readFormats(const QString& text, QString* error);
std::optional<TableData> readSysset(const QString& text, QString* error);
std::optional<SetSource> readSet(const QString& text, const QString& source, QString* error);
// Checks the sets together (unique names) and makes bsets.dbf.
std::optional<TableData> makeBsets(const QList<SetSource>& sets, QString* error);
std::optional<QDate> readDelivery(const QString& text, QString* error);

// The board tables, numbered by SEQ 1..n in their physical order.
std::optional<TableData> makeBoardTable(const QString& file, bool fiftyTwo, QString* error);

// Every table and file of a fresh data folder.
std::optional<DataSet> loadDataSet(const QString& sourceFolder, QString* error);

// True when every character of text is a printable character of Windows-1252
// (line breaks allowed, other control characters not).
bool fitsWindows1252(const QString& text);

} // namespace mkdata
