// RTF between text and QTextDocument: what the reader (rtfreader.cpp) and the
// writer (rtfwriter.cpp) share, the face of a character format.
#include "platform/rich/rtf.h"

#include <QStringList>
#include <QVariant>

QString RtfFormatFace(const QTextCharFormat& format)
{
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList fams = format.property(QTextFormat::FontFamilies).toStringList();
        if (!fams.isEmpty() && !fams.first().isEmpty())
            return fams.first();
    }
    return format.property(QTextFormat::FontFamily).toString();
}

void RtfSetFormatFace(QTextCharFormat& format, const QString& face)
{
    // Qt picks the font for layout and drawing from the families list only.
    // The single family string is kept beside it: Qt's format collection
    // hashes a string by its value but every list alike, so the string keeps
    // formats that differ only in their face quick to store.
    if (face.isEmpty()) {
        format.clearProperty(QTextFormat::FontFamilies);
        format.clearProperty(QTextFormat::FontFamily);
    } else {
        format.setFontFamilies(QStringList{face});
        format.setProperty(QTextFormat::FontFamily, face);
    }
}
