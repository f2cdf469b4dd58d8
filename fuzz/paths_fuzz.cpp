// Fuzzes the file layer's handling of names as they come from tables: the input
// (as Windows-1252 text, then again as UTF-8) is resolved against a small data
// folder and split by FILESPEC. A relative name must stay in the data folder or
// be refused; FILESPEC must give back the text it was made from.
#include "platform/files/files.h"
#include "platform/files/looks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* folder()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        QDir().mkpath(d->path() + "/Assets/Sub");
        QDir().mkpath(d->path() + "/qhfiles");
        for (const char* f : {"/Assets/FreeSpot.BMP", "/Assets/freespot.bmp", "/qhfiles/QH1.rtf", "/LAYOUT.DBF"}) {
            QFile file(d->path() + f);
            file.open(QIODevice::WriteOnly);
        }
        SetDataFolder(d->path());
        return d;
    }();
    return dir;
}

void check(const QString& name)
{
    const QString data = DataFolder();
    const QString r = ResolvePath(name);
    QString slashed = name;
    slashed.replace('\\', '/');
    const bool absolute = slashed.startsWith('/');
    if (!name.isEmpty() && !IsForeignPath(name) && !absolute) {
        if (IsEscapingName(name)) {
            if (!r.isEmpty())
                std::abort();
        } else if (!r.startsWith(data)) {
            std::abort();
        }
    }
    // A name that climbs out of the data folder never leads to a file.
    const DiskAnswer there = FileThere(name);
    if (IsEscapingName(name) && there.isYes())
        std::abort();
    // A look that cannot tell says why.
    if (there.unknown() && there.why.isEmpty())
        std::abort();
    FILESPEC spec(name);
    if (spec.FULLPATH() != name)
        std::abort();
    (void)BareFileName(name);
    QStringList names;
    (void)ListFolder(name, name, &names);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    folder();
    if (size > 512)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    check(QString::fromLatin1(raw));
    check(QString::fromUtf8(raw));
    return 0;
}
