/*
 * Decides what the main window's file, web and help commands need: whether a name is a table file,
 * the address a web command opens, read from a KEY=address file, the page file for a help entry,
 * and whether a page's bytes can be shown. WebPageAddress finds its file through FileThere and
 * ResolvePath and reads it through disk::Stream. The help and quick-help checks share LooksBinary.
 */
#include "shell/core/helpcmds.h"

#include "platform/files/files.h"

#include "platform/disk/stream.h"

#include <algorithm>

bool IsDbfFileName(const QString& file)
{
    return file.size() > 3 && file.right(4).toUpper() == QLatin1String(".DBF");
}

QString NotDbfMessage(const QString& file)
{
    return QStringLiteral("Cannot open ") + file + QStringLiteral(" - Not a DBF file");
}

QStringList WebCommands()
{
    QStringList out{QStringLiteral("WEBFAQS")};
    for (int n = 1; n <= 11; ++n)
        out << QStringLiteral("WEB%1").arg(n);
    return out;
}

QString WebPageKey(const QString& command)
{
    const QString c = command.trimmed().toUpper();
    // WEB7 is turned into WEB6 before the list check, so both commands read the same line of the
    // file.
    if (c == QLatin1String("WEB7"))
        return QStringLiteral("WEB6");
    // Case and outer blanks are dropped first, so " web3" and "Web3" both give WEB3; an unknown
    // command gives "", which WebPageAddress returns at once.
    return WebCommands().contains(c) ? c : QString();
}

QString WebPageAddress(const QString& command, const QString& iniFile, QString* why)
{
    const QString key = WebPageKey(command);
    if (key.isEmpty())
        return QString();
    const DiskAnswer there = FileThere(iniFile);
    // A missing file gives "" with *why untouched; only a look-up that failed sets it.
    if (there.unknown() && why)
        *why = there.why;
    if (!there.isYes())
        return QString();
    disk::Stream f(ResolvePath(iniFile));
    if (!f.open(QIODevice::ReadOnly).isYes()) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(f.path(), f.cause());
        return QString();
    }
    // A file over 64 KiB gives "" and sets no cause.
    if (f.size() > 64 * 1024)
        return QString();
    const disk::Bytes read = f.readAll();
    if (!read.isYes()) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(f.path(), f.cause());
        return QString();
    }
    const QStringList lines = QString::fromUtf8(read.bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('[')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines with no '=' or with an empty key; the first matching line wins, even
        // when its value is empty.
        if (eq <= 0 || line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QString OpenFailedMessage(const QString& what, const QString& target, const QString& why)
{
    return QStringLiteral("The %1 %2 could not be opened: %3.").arg(what, target, why);
}

QString HelpFolderName() { return QStringLiteral("cvd_help"); }

QString HelpEntryPage(const QString& entry)
{
    QString name;
    // Only ASCII letters and digits are kept, lowered: "Quick Help!" gives "quickhelp.html"; an
    // entry with none of them gives "".
    for (const QChar c : entry.trimmed())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c.toLower();
    return name.isEmpty() ? QString() : name + QStringLiteral(".html");
}

QList<QUICKHELPPAGE> QuickHelpPages()
{
    return {
        {QStringLiteral("qhfiles\\bingo_card_layout_New.rtf"), QStringLiteral("Quick help")},
        {QStringLiteral("qhfiles\\bingo_card_layout_Open.rtf"), QStringLiteral("Quick help")},
        {QStringLiteral("qhfiles\\bingo_sets_New.rtf"), QStringLiteral("Quick help")},
        {QStringLiteral("qhfiles\\bingo_sets_Open.rtf"), QStringLiteral("Quick help")},
        {QStringLiteral("qhfiles\\bingo_set_edit_box_SELECT.rtf"), QStringLiteral("Quick help - Edit box")},
        {QStringLiteral("qhfiles\\bingo_set_edit_box_TEXT.rtf"), QStringLiteral("Quick help - Edit box")},
        {QStringLiteral("qhfiles\\image_help.rtf"), QStringLiteral("Quick help - Select image")},
        {QStringLiteral("qhfiles\\bingo_caller.rtf"), QStringLiteral("Quick help - Bingo Caller")},
        {QStringLiteral("qhfiles\\QHBackup.rtf"), QStringLiteral("Quick help for backup/restore")},
        {QStringLiteral("qhfiles\\QH1.rtf"), QStringLiteral("Quick help")},
    };
}

namespace {

// Bytes that text never holds: NUL, and control characters other than tab,
// line feed, form feed and carriage return (escape is allowed as some
// editors write it). A few in a large file are tolerated; binary data holds
// them throughout.
bool LooksBinary(const QByteArray& bytes)
{
    // Only the first 64 KiB are looked at, and n is also the sample size in the ratio below.
    const qsizetype n = std::min<qsizetype>(bytes.size(), 64 * 1024);
    qsizetype odd = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(bytes[i]);
        if (c == 0)
            return true;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B)
            ++odd;
    }
    // Example: 10,000 bytes with 100 odd control bytes give 100*100 >= 10,000, so binary; with 99
    // they pass as text.
    return odd > 0 && odd * 100 >= n;   // one byte in a hundred or more
}

} // namespace

QString HelpPageFault(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("the file is empty");
    if (LooksBinary(bytes))
        return QStringLiteral("the file is not HTML (it holds binary data)");
    // An HTML page names one of its elements early on.
    const QByteArray head = bytes.left(16 * 1024).toLower();
    static const char* const marks[] = {"<!doctype html", "<html", "<head", "<body", "<title", "<p>", "<h1", "<div"};
    for (const char* m : marks)
        if (head.contains(m))
            return {};
    return QStringLiteral("the file is not HTML (no HTML element in it)");
}

QString QuickHelpPageFault(const QByteArray& bytes)
{
    // Unlike HelpPageFault, an empty file passes here: LooksBinary finds nothing in it.
    if (LooksBinary(bytes))
        return QStringLiteral("the file is not rich text (RTF) but binary data");
    return {};
}

QString PageFaultMessage(const QString& what, const QString& file, const QString& why)
{
    return QStringLiteral("The %1 %2 cannot be shown: %3.").arg(what, file, why);
}
