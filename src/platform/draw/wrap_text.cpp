/*
 * Wraps text the way an edit control shows it. The text is cut to the edit limit and split at hard
 * breaks. Each paragraph is then laid out by QTextLayout in the realized font, one output line per
 * layout line, stopping once maxLines is reached.
 */
#include "platform/draw/wrap_text.h"

#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

QStringList WrapTextLines(const QString& text, const LOGFONT& font, int width, int maxLines)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    // Cutting before splitting means breaks past the limit never count; an empty text still yields
    // one empty paragraph.
    QStringList paragraphs = text.left(EDITTEXTLIMIT).split(breaks);
    if (maxLines > 0 && paragraphs.size() > maxLines)
        paragraphs.resize(maxLines);
    if (!QGuiApplication::instance())
        return paragraphs;
    auto full = [&] { return maxLines > 0 && lines.size() >= maxLines; };
    const QFont f = MakeQFont(font);
    // A width of 0 or -5 becomes 1, so each line still takes at least one character.
    const qreal lineWidth = std::max(1, width);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& para : paragraphs) {
        if (full())
            break;
        if (para.isEmpty()) {
            // Keeps the blank line a doubled break makes, counted toward maxLines.
            lines << QString();
            continue;
        }
        QTextLayout layout(para, f);
        layout.setTextOption(option);
        layout.beginLayout();
        // Checked per line, so a long paragraph stops midway at maxLines.
        while (!full()) {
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
