// The layout "Every Kind" that the real-window print test and the end-to-end
// run of every object kind share: on the custom format BI50 (a canvas of
// 612 x 792 design pixels, one letter-size portrait form) a rich text on a
// coloured background, text turned right and left, a serial and a random
// number field, a plain picture, a frame picture with its key colour, two
// card grids and the background picture (assets\plain.bmp, frame.bmp and
// backdrop.bmp, which the users write).
#pragma once

#include "layout/descriptor.h"
#include "support/objectspec.h"

#include <QStringList>

struct EVERYKINDLAYOUT {
    QStringList OB;   // OB1.. of the layout record
    QStringList OT;   // OT1..
};

inline EVERYKINDLAYOUT EveryKindLayout()
{
    const QString font = QStringLiteral("14-1370000Arial");
    OBJECTSPEC rich(Spec(QStringLiteral(".RTF"), 60, 680, 492, 70, QStringLiteral("C0000000"), QLatin1Char('R')));
    SetRichBackground(rich, RGBVALUE{255, 230, 150});
    EVERYKINDLAYOUT l;
    l.OB = QStringList{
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
    l.OT = QStringList{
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
    return l;
}
