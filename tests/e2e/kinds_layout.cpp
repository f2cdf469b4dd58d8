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
#include "editor/core/descriptor.h"
#include "freespot.h"
#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "tables/tables.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

QString Spec(const QString& style, int x, int y, int w, int h, const QString& flags, QChar kind)
{
    OBJECTSPEC s;
    s.SETCOLUMNS(1, 51, style);
    s.SETGEOMETRY({x, y, w, h}, false);
    s.SETCOLUMNS(72, 8, flags);
    s.SETCOLUMN(80, kind);
    return s.TEXT();
}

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

    const QString font = QStringLiteral("14-1370000Arial");
    OBJECTSPEC rich(Spec(QStringLiteral(".RTF"), 60, 680, 492, 70, QStringLiteral("C0000000"), QLatin1Char('R')));
    SetRichBackground(rich, RGBVALUE{255, 230, 150});
    const QStringList ob{
        rich.TEXT(),
        Spec(font, 8, 200, 40, 380, QStringLiteral("CRD00000"), QLatin1Char('D')),      // turned right
        Spec(font, 564, 200, 40, 380, QStringLiteral("CLD00000"), QLatin1Char('D')),    // turned left
        Spec(font, 60, 40, 200, 36, QStringLiteral("LCA00000"), QLatin1Char('N')),      // serial
        Spec(font, 352, 40, 200, 36, QStringLiteral("RCAR0000"), QLatin1Char('N')),     // random
        Spec(QString(), 60, 600, 60, 60, QStringLiteral("OB      "), QLatin1Char('I')), // plain picture
        Spec(QString(), 492, 600, 60, 60, QStringLiteral("OBT     "), QLatin1Char('I')), // frame picture
        Spec(NewBoardFontSpec(), 60, 150, 240, 300, QStringLiteral("V0000000"), QLatin1Char('B')),
        Spec(NewBoardFontSpec(), 312, 150, 240, 300, QStringLiteral("V0000000"), QLatin1Char('B')),
        Spec(QString(), 20, 20, 572, 752, QStringLiteral("B       "), QLatin1Char('I')),  // background
    };
    const QStringList ot{
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue128;}"
                       "\\f0\\fs40\\cf1 Grand Prize \\b Jackpot\\b0\\par}"),
        QStringLiteral("Rightwards Words"),
        QStringLiteral("Leftwards Words"),
        QString(),
        QString(),
        QStringLiteral("assets\\plain.bmp"),
        QStringLiteral("assets\\frame.bmp"),
        BoardSlotText(QStringLiteral("freespot.bmp"), NewBoardFontSpec()),
        BoardSlotText(QStringLiteral("freespot.bmp"), NewBoardFontSpec()),
        QStringLiteral("assets\\backdrop.bmp"),
    };

    SetDataFolder(folder);
    SETDELETED(true);
    LAYOUTS t(std::nullopt, true, false);
    if (!t.USED() || !t.APPEND())
        return Fail("cannot add a record to layout.dbf");
    bool ok = t.FOID(QStringLiteral("BI50")) && t.LODE(QStringLiteral("Every Kind"))
              && t.XTRA(QStringLiteral("Numbers (default)")) && t.DSTAMP(QStringLiteral("20991231"))
              && t.TSTAMP(QStringLiteral("23:59:59"));
    for (int n = 1; ok && n <= ob.size(); ++n)
        ok = t.FIELDPUT(QStringLiteral("OB%1").arg(n), ob.at(n - 1))
             && t.FIELDPUT(QStringLiteral("OT%1").arg(n), ot.at(n - 1));
    ok = ok && t.COMMIT();
    t.CLOSE();
    return ok ? 0 : Fail("cannot write the layout record");
}
