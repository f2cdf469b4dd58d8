// .ntx index files (the Clipper layout): writer and validating reader.
//
// The file is a sequence of 1024-byte pages. Page 0 is the header: signature
// 0x0006, version, offset of the root page, offset of the first free page,
// item size (key length + 8), key length, key decimals, the most items a page
// holds and half of it, the key text (256 bytes, NUL-terminated) and the unique
// flag. Every other page is a B-tree node: item count N, a table of item
// offsets, and the items, each a left-page offset (4 bytes), a record number
// (4 bytes) and the key bytes. A node with N keys has N + 1 items: the last
// carries only the offset of the rightmost child. Leaves have left offsets 0.
// All numbers are little-endian.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cvd::ntx {

constexpr int PageSize = 1024;
// The largest index file written or read (1 GiB, far above any table of the
// program); a larger file is refused before its bytes are read.
constexpr qint64 MaxFileSize = qint64(1) << 30;

struct Entry {
    QByteArray key;
    quint32 recno;
    bool operator==(const Entry&) const = default;
};

// Writes a complete .ntx file atomically (temporary file in the target folder, fsync, rename). Entries in any order; the writer sorts by key bytes, equal keys by ascending recno; unique keeps only the first (lowest recno) entry per key.
// False with a message in *error (when given) for a key length outside 1..256,
// an entry whose key is not keyLength bytes, a record number 0, a key text that
// does not fit the header, or a failed write; the target is then left as it was.
// With sync false (an index rebuilt from its table whenever it is needed) the
// file still replaces the old one whole, by rename, but is not forced to disk.
bool write(const QString& path, const QString& keyText, int keyLength, int keyDecimals, bool unique, QList<Entry> entries, QString* error,
           bool sync = true);

struct File {
    QString keyText;
    int keyLength = 0;
    int keyDecimals = 0;
    bool unique = false;
    QList<Entry> entries; /* in index order */
    int depth = 0;        // levels of the tree: 1 when the root is a leaf
};

// Reads and validates a whole .ntx; nullopt with *error on any inconsistency (bad signature, page offsets outside the file, cycles, key length not matching, truncated file): never crashes, never loops forever.
std::optional<File> read(const QString& path, QString* error);

// The same on the bytes of a whole file already in memory.
std::optional<File> parse(const QByteArray& data, QString* error);

// The bytes write() puts in the file (entries sorted and, for a unique index,
// thinned out as write() does); nullopt with *error on the same faults.
std::optional<QByteArray> build(const QString& keyText, int keyLength, int keyDecimals, bool unique,
                                QList<Entry> entries, QString* error);

} // namespace cvd::ntx
