#include "platform/draw/wrap_text.h"

#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

QStringList WrapTextLines(const QString& text, const LOGFONT& font, int width)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList paragraphs = text.left(EDITTEXTLIMIT).split(breaks);
    if (!QGuiApplication::instance())
        return paragraphs;
    const QFont f = MakeQFont(font);
    const qreal lineWidth = std::max(1, width);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(para, f);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            lines << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}
