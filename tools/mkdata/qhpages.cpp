/*
 * Turns quick-help sources into RTF pages and gathers the HTML help files into the data set.
 * quickHelpRtf first parses the lines into Blocks. It then builds a QTextDocument with one
 * paragraph per block and hands it to DocumentToRtf. addQuickHelpPages reads each .qh file, checks
 * its encoding and adds the resulting page. addHelpPages copies the cvd_help files and
 * webpages.ini unchanged. Each adder adds its folder to data.folders if it is not listed yet.
 */
#include "qhpages.h"

#include "platform/rich/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace mkdata {

namespace {

enum class Kind { Title, Heading, Bullet, Step, Text };

struct Block {
    Kind kind = Kind::Text;
    QString text;
    QString mark;     // "1." of a step
};

// Returns false so that callers can write "return fail(...)".
bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

QTextCharFormat charFormat(int points, bool bold, QColor colour)
{
    QTextCharFormat f;
    RtfSetFormatFace(f, QStringLiteral("Arial"));
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(colour);
    return f;
}

// Writes text with **bold** stretches in the base format.
bool writeInline(QTextCursor& c, const QString& text, const QTextCharFormat& base, QString* error)
{
    // Even-numbered pieces stay in the base format and odd-numbered pieces are bold. "a **b** c"
    // gives three pieces; "a **b" gives two, which is an error.
    const QStringList parts = text.split(QStringLiteral("**"));
    if (parts.size() % 2 == 0)
        return fail(error, QStringLiteral("an unclosed ** in \"%1\"").arg(text));
    for (int i = 0; i < parts.size(); ++i) {
        QTextCharFormat f = base;
        if (i % 2)
            f.setFontWeight(QFont::Bold);
        c.insertText(parts.at(i), f);
    }
    return true;
}

} // namespace

std::optional<QByteArray> quickHelpRtf(const QString& source, const QString& name, QString* error)
{
    // The whole source is checked, comment lines included.
    if (!fitsWindows1252(source)) {
        fail(error, name + QStringLiteral(": a character that Windows-1252 does not hold"));
        return std::nullopt;
    }
    QList<Block> blocks;
    bool open = false;    // the last block takes continuation lines
    static const QRegularExpression step(QStringLiteral("^(\\d+\\.)\\s+(.*)$"));
    const QStringList lines = QString(source).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Tested on the raw line, so only "//" in the first column marks a comment; an indented
        // "//" is text.
        if (raw.startsWith(QStringLiteral("//")))
            continue;
        // A blank line closes the last block, so the next line always starts a new one.
        if (line.isEmpty()) {
            open = false;
            continue;
        }
        Block b;
        QRegularExpressionMatch m;
        if (line.startsWith(QStringLiteral("## "))) {
            b.kind = Kind::Heading;
            b.text = line.mid(3).trimmed();
        } else if (line.startsWith(QStringLiteral("# "))) {
            b.kind = Kind::Title;
            b.text = line.mid(2).trimmed();
        } else if (line.startsWith(QStringLiteral("- "))) {
            b.kind = Kind::Bullet;
            b.text = line.mid(2).trimmed();
        } else if ((m = step.match(line)).hasMatch()) {
            b.kind = Kind::Step;
            b.mark = m.captured(1);
            b.text = m.captured(2).trimmed();
        } else if (open && !blocks.isEmpty()
                   && (blocks.last().kind == Kind::Text || raw.startsWith(QLatin1Char(' ')))) {
            blocks.last().text += QLatin1Char(' ') + line;
            continue;
        } else {
            b.kind = Kind::Text;
            b.text = line;
        }
        blocks << b;
        open = b.kind != Kind::Title && b.kind != Kind::Heading;
    }
    // Blank and comment lines may come before the title, but the first block must be the title.
    if (blocks.isEmpty() || blocks.first().kind != Kind::Title) {
        fail(error, name + QStringLiteral(": a page starts with its title (# Title)"));
        return std::nullopt;
    }

    QTextDocument doc;
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    const QColor ink(0, 0, 0), blue(0, 51, 153);
    bool first = true;
    for (const Block& b : blocks) {
        QTextBlockFormat bf;
        QTextCharFormat cf = charFormat(10, false, ink);
        QString text = b.text;
        switch (b.kind) {
        case Kind::Title:
            cf = charFormat(14, true, blue);
            bf.setBottomMargin(6);
            break;
        case Kind::Heading:
            cf = charFormat(11, true, blue);
            bf.setTopMargin(8);
            bf.setBottomMargin(2);
            break;
        case Kind::Bullet:
        case Kind::Step:
            // The negative first-line indent makes the bullet or number hang left of the wrapped
            // lines.
            bf.setLeftMargin(30);
            bf.setTextIndent(-14);
            bf.setBottomMargin(2);
            break;
        case Kind::Text:
            bf.setBottomMargin(4);
            break;
        }
        // The document already has one empty block. The first block reuses it instead of inserting
        // a new one, so the page does not start with an empty paragraph.
        if (first) {
            c.setBlockFormat(bf);
            c.setBlockCharFormat(cf);
            first = false;
        } else {
            c.insertBlock(bf, cf);
        }
        if (b.kind == Kind::Bullet)
            c.insertText(QString(QChar(0x2022)) + QStringLiteral("  "), cf);
        else if (b.kind == Kind::Step)
            c.insertText(b.mark + QLatin1Char(' '), charFormat(10, true, ink));
        // writeInline's message gets the page name put in front of it.
        if (!writeInline(c, text, cf, error)) {
            if (error)
                *error = name + QStringLiteral(": ") + *error;
            return std::nullopt;
        }
    }
    return DocumentToRtf(&doc);
}

bool addQuickHelpPages(const QString& sourceFolder, DataSet& data, QString* error)
{
    const QDir dir(QDir(sourceFolder).filePath(QStringLiteral("quickhelp")));
    if (!dir.exists())
        return true;
    // The folder is listed even if there are no .qh files in it.
    if (!data.folders.contains(QStringLiteral("qhfiles")))
        data.folders << QStringLiteral("qhfiles");
    // Name order keeps the output the same from run to run.
    const QStringList names = dir.entryList({QStringLiteral("*.qh")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("quickhelp/%1: cannot read").arg(name));
        const QByteArray bytes = f.readAll();
        const QString text = QString::fromUtf8(bytes);
        // Invalid UTF-8 bytes decode to replacement characters, so they do not encode back to the
        // same bytes.
        if (text.toUtf8() != bytes)
            return fail(error, QStringLiteral("quickhelp/%1: not UTF-8 text").arg(name));
        const auto rtf = quickHelpRtf(text, QStringLiteral("quickhelp/") + name, error);
        if (!rtf)
            return false;
        // completeBaseName drops only the last suffix, so "a.b.qh" gives "qhfiles/a.b.rtf".
        const QString page = QStringLiteral("qhfiles/") + QFileInfo(name).completeBaseName() + QStringLiteral(".rtf");
        // Compared without case against every file added so far, including earlier quick-help
        // pages; "A.qh" and "a.qh" therefore clash.
        for (const FileData& existing : data.files)
            if (existing.path.compare(page, Qt::CaseInsensitive) == 0)
                return fail(error, page + QStringLiteral(": given both as a file and as a quickhelp source"));
        data.files << FileData{page, *rtf};
    }
    return true;
}

bool addHelpPages(const QString& sourceFolder, DataSet& data, QString* error)
{
    const QString folder = QStringLiteral("cvd_help");
    const QDir dir(QDir(sourceFolder).filePath(folder));
    if (!dir.exists())
        return true;
    // Folders and hidden entries are listed too, so that the check below rejects them instead of
    // skipping them silently.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    bool contents = false;
    for (const QFileInfo& fi : files) {
        if (!fi.isFile() || fi.isSymLink() || fi.fileName().startsWith(QLatin1Char('.')))
            return fail(error, QStringLiteral("%1/%2: only plain files are delivered").arg(folder, fi.fileName()));
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("%1/%2: cannot read").arg(folder, fi.fileName()));
        // The name must match exactly, including case.
        contents = contents || fi.fileName() == QLatin1String("contents.html");
        data.files << FileData{folder + QLatin1Char('/') + fi.fileName(), f.readAll()};
    }
    if (!contents)
        return fail(error, folder + QStringLiteral("/contents.html: the help's first page is missing"));
    // The addresses of the web pages, delivered as they are.
    QFile web(QDir(sourceFolder).filePath(QStringLiteral("webpages.ini")));
    // webpages.ini is optional, and is looked for only when cvd_help exists.
    if (web.exists()) {
        if (!web.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("webpages.ini: cannot read"));
        data.files << FileData{QStringLiteral("webpages.ini"), web.readAll()};
    }
    if (!data.folders.contains(folder))
        data.folders << folder;
    return true;
}

} // namespace mkdata
