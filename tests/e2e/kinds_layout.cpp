// cvd_e2e_kinds_layout <data folder>
//
// Adds to a data folder made by the data tool the custom layout "Every Kind"
// (format BI50, one letter-size portrait form, a canvas of 612 x 792 design
// pixels) holding every kind of object: the rich text on a coloured
// background, text turned right and left, a serial and a random number
// field, a plain picture, a frame picture with its key colour, two card
// grids and the background picture; and the two pictures it names in
// assets/. The layout is stamped as saved last, so the chooser of the custom
// family offers it first. Written through the program's own table classes.
#include "layout/descriptor.h"
#include "layout/layoutstore.h"
#include "freespot.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "support/everykind.h"
#include "tables/tables.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

// A 16 x 16 picture from a colour per pixel (red, green, blue), rows from the top.
bool WritePicture(const QString& path, const std::function<std::array<int, 3>(int, int)>& colour)
{
    QByteArray rgb;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c : colour(x, y))
                rgb.append(char(c));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(mkdata::bmp24(16, 16, rgb)) == 16 * 16 * 3 + 54 && f.flush();
}

int Fail(const char* what)
{
    std::fprintf(stderr, "cvd_e2e_kinds_layout: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cvd_e2e_kinds_layout <data folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QFile::exists(folder + QStringLiteral("/layout.dbf")))
        return Fail("no layout.dbf in the data folder");

    // A red and blue picture; a frame whose key-coloured middle lets what
    // lies beneath show through a green border.
    if (!WritePicture(folder + QStringLiteral("/assets/plain.bmp"),
                      [](int x, int) { return x < 8 ? std::array{200, 0, 0} : std::array{0, 0, 200}; })
        || !WritePicture(folder + QStringLiteral("/assets/frame.bmp"), [](int x, int y) {
               return x < 3 || y < 3 || x > 12 || y > 12 ? std::array{0, 160, 0} : std::array{220, 196, 223};
           }))
        return Fail("cannot write the pictures");

    const EVERYKINDLAYOUT layout = EveryKindLayout();

    SetDataFolder(folder);
    SETDELETED(true);
    LAYOUTS t(std::nullopt, true, false);
    if (!t.USED() || !t.APPEND())
        return Fail("cannot add a record to layout.dbf");
    const RECORDVALUES values = SetValues(QStringLiteral("Numbers (default)"))
                                + StampValues(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)))
                                + SlotFieldValues({layout.OB, layout.OT});
    bool ok = t.FOID(QStringLiteral("BI50")) && t.LODE(QStringLiteral("Every Kind"))
              && PutValues(values, [&t](const QString& f, const QVariant& v) { return t.FIELDPUT(f, v); });
    ok = ok && t.COMMIT();
    t.CLOSE();
    return ok ? 0 : Fail("cannot write the layout record");
}
