// RTF between text and QTextDocument: what the reader (rtfreader.cpp) and the
// writer (rtfwriter.cpp) share, the face of a character format kept as one
// family name.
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
    // A string property: Qt's format collection hashes strings by value, but
    // lists all alike, which makes many faces slow to store.
    format.clearProperty(QTextFormat::FontFamilies);
    if (face.isEmpty())
        format.clearProperty(QTextFormat::FontFamily);
    else
        format.setProperty(QTextFormat::FontFamily, face);
}
