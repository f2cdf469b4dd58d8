// Fuzzes the .ntx reader and the index key grammar. Any input is read as a
// whole index file; what reads must rebuild and read again to the same keys.
// The key text of the header (or, for short inputs, the input's first line) is
// parsed as a key and evaluated on field values cut from the input.
#include "platform/dbf/keyexpr.h"
#include "platform/dbf/ntx.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

const QList<cvd::KeyField>& fields()
{
    static const QList<cvd::KeyField> f = [] {
        QList<cvd::KeyField> l = {{"DSTAMP", 'C', 8, 0}, {"TSTAMP", 'C', 8, 0}, {"LODE", 'C', 40, 0}, {"FOID", 'C', 4, 0},
                                  {"SETN", 'C', 25, 0},  {"SETC", 'C', 3, 0},   {"CORD", 'N', 3, 0},  {"SEQ", 'N', 6, 0},
                                  {"X", 'N', 8, 2},      {"D", 'D', 8, 0},      {"OK", 'L', 1, 0},    {"OT1", 'M', 10, 0}};
        for (int i = 1; i <= 25; ++i)
            l.append({QStringLiteral("B%1").arg(i), 'N', 2, 0});
        return l;
    }();
    return f;
}

void tryKey(const QString& text, const QByteArray& values)
{
    QString error;
    const std::optional<cvd::KeyExpr> key = cvd::KeyExpr::parse(text, fields(), &error);
    if (!key) {
        if (error.isEmpty())
            std::abort();  // a refusal always says why
        return;
    }
    int at = 0;
    const QByteArray k = key->evaluate([&](const QString&) {
        const int n = values.isEmpty() ? 0 : int(uchar(values.at(at % values.size()))) % 48;
        const QByteArray v = values.mid(at, n);
        at += n + 1;
        return v;
    });
    if (k.size() != key->keyLength())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<cvd::ntx::File> file = cvd::ntx::parse(bytes, &error);
    if (!file) {
        if (error.isEmpty())
            std::abort();
        const qsizetype eol = bytes.indexOf('\n');
        const QByteArray line = eol < 0 ? bytes.left(300) : bytes.left(std::min<qsizetype>(eol, 300));
        tryKey(QString::fromLatin1(line), eol < 0 ? QByteArray() : bytes.mid(eol + 1));
        return 0;
    }
    tryKey(file->keyText, bytes.right(200));

    // What reads must rebuild, and read back to the same keys.
    const std::optional<QByteArray> rebuilt =
        cvd::ntx::build(file->keyText, file->keyLength, file->keyDecimals, false, file->entries, &error);
    if (!rebuilt)
        std::abort();
    const std::optional<cvd::ntx::File> again = cvd::ntx::parse(*rebuilt, &error);
    if (!again || again->entries.size() != file->entries.size() || again->keyText != file->keyText)
        std::abort();
    return 0;
}
