// Names that only look like file calls: comments (::open(, fsync(fd)),
// strings, members, other namespaces, declarations, name conversions.
#pragma once

#include <QFile>
#include <QString>

#include <unistd.h>

namespace ntx {
bool write(const QString& path);   // a function of the program, declared
}

struct Channel {
    void close();
    bool read(char* data);
};

inline QString what(Channel& c, Channel* p, const QString& path)
{
    /* ::unlink(path) */
    c.close();
    p->read(nullptr);
    ntx::write(path);
    const char* text = "fsync(fd) and ::rename(a, b)";
    (void)text;
    return QFile::decodeName(QFile::encodeName(path)) + QStringLiteral("::stat(");
}

inline void report(QString* out)
{
    auto write = [&](const QString& line) { *out += line; };
    write(QStringLiteral("a line of the program's own"));
}
