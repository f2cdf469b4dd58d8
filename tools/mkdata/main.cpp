// cvd_mkdata <data-source-folder> <output-folder>
//
// Makes a fresh data folder (the delivered tables, assets/ and qhfiles/)
// from the readable sources. The output is the same, byte for byte, at every
// run. An existing output folder must be empty; on any failure nothing is
// left behind.
#include "writer.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: cvd_mkdata <data-source-folder> <output-folder>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QString error;
    if (!mkdata::makeDataFolder(source, target, &error)) {
        std::fprintf(stderr, "cvd_mkdata: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
