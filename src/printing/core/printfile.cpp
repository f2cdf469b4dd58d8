#include "printing/core/printfile.h"

#include <QDir>
#include <QFileInfo>

QString PrintFileStem(const QString& title, const QString& fallback)
{
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    QString stem;
    stem.reserve(title.size());
    for (const QChar c : title)
        stem += c.unicode() < 0x20 || c.unicode() == 0x7f || unsafe.contains(c) ? QLatin1Char('_') : c;
    auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    qsizetype from = 0, to = stem.size();
    while (from < to && trimmable(stem[from]))
        ++from;
    while (to > from && trimmable(stem[to - 1]))
        --to;
    stem = stem.mid(from, to - from);
    return stem.isEmpty() ? fallback : stem;
}

QString ProposedPrintFile(const QString& folder, const QString& title, const QString& fallback)
{
    return QDir(folder).filePath(PrintFileStem(title, fallback) + QStringLiteral(".pdf"));
}

QString PrintFileOfAnswer(const QString& answer)
{
    const QString path = answer.trimmed();
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).suffix().isEmpty())
        return path + QStringLiteral(".pdf");
    return path;
}

namespace {
// "Printing cancelled: " before the line, else its first letter upper-cased.
QString lead(const QString& what, bool cancelled)
{
    if (cancelled)
        return QStringLiteral("Printing cancelled: ") + what;
    return what.isEmpty() ? what : what.left(1).toUpper() + what.mid(1);
}
}  // namespace

QString PrintedToFileText(const QString& what, const QString& file, bool cancelled)
{
    return lead(what, cancelled) + QStringLiteral(" printed to ") + QDir::toNativeSeparators(file)
           + QLatin1Char('.');
}

QString PrintedToQueueText(const QString& what, const QString& queue, bool cancelled)
{
    return lead(what, cancelled) + QStringLiteral(" sent to the printer ") + queue + QLatin1Char('.');
}

QString NothingPrintedText(const QString& what)
{
    return QStringLiteral("Nothing was printed: no file was chosen for ") + what + QLatin1Char('.');
}

QString NoFormPrintedText(bool cancelled)
{
    return cancelled ? QStringLiteral("Printing cancelled: nothing was printed.")
                     : QStringLiteral("Nothing was printed.");
}

QString FormsText(int forms)
{
    return forms == 1 ? QStringLiteral("1 form") : QStringLiteral("%1 forms").arg(forms);
}

QString LayoutNameOfCaption(const QString& caption)
{
    static const QString dash = QStringLiteral("  -  ");
    const qsizetype at = caption.lastIndexOf(dash);
    return (at < 0 ? caption : caption.mid(at + dash.size())).trimmed();
}
