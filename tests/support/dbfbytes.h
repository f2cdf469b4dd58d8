// Reading a table's records straight from its bytes, for checks made while
// the table is held by a run for itself (no table object may open it then).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Records of a dBASE table not marked deleted; -1 when the file cannot be
// read or is shorter than a header.
inline int LiveRecordsOnDisk(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    if (b.size() < 32)
        return -1;
    auto u = [&](int at, int n) {
        quint32 v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v * 256 + quint8(b[at + i]);
        return int(v);
    };
    const int count = u(4, 4), header = u(8, 2), length = u(10, 2);
    int live = 0;
    for (int r = 0; r < count && header + (r + 1) * length <= b.size(); ++r)
        live += b[header + r * length] == '*' ? 0 : 1;
    return live;
}

// Where one record of a dBASE table stands in its file, for a read of it
// that a test fails (iofaults::FailingRead of LENGTH bytes at OFFSET).
struct RECORDREAD {
    qint64 OFFSET = 0;
    int LENGTH = 0;      // 0: the table could not be read
};

// A shared reader reads a table through a mapping, with no call the fault
// injector sees, but for a record whose flag byte is neither blank nor "*":
// that one it reads from the file, one record at its offset. The record
// given gets such a flag (it reads as before while its read works); where
// its read stands.
inline RECORDREAD FlagRecordForFileRead(const QString& table, int recno)
{
    QFile f(table);
    if (!f.open(QIODevice::ReadWrite))
        return {};
    const QByteArray head = f.read(12);
    if (head.size() < 12)
        return {};
    const int header = int(uchar(head.at(8))) | (int(uchar(head.at(9))) << 8);
    const int length = int(uchar(head.at(10))) | (int(uchar(head.at(11))) << 8);
    const qint64 at = header + qint64(recno - 1) * length;
    if (length <= 0 || !f.seek(at) || f.write("#", 1) != 1)
        return {};
    return {at, length};
}

// The memo block a memo field of a record points to (0: none, or the table
// could not be read).
inline qint64 MemoBlockOf(const QString& table, int recno, const QString& field)
{
    QFile f(table);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 32)
        return 0;
    const int header = int(uchar(bytes.at(8))) | (int(uchar(bytes.at(9))) << 8);
    const int length = int(uchar(bytes.at(10))) | (int(uchar(bytes.at(11))) << 8);
    int offset = 1;
    for (int at = 32; at + 32 <= header && bytes.at(at) != '\r'; at += 32) {
        const int width = int(uchar(bytes.at(at + 16)));
        if (QString::fromLatin1(bytes.mid(at, 11).constData()).trimmed() == field)
            return bytes.mid(header + (recno - 1) * length + offset, width).trimmed().toLongLong();
        offset += width;
    }
    return 0;
}
