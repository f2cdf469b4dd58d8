/*
 * Builds the names and texts of a print. PrintFileStem turns a title into a file name stem, which
 * ProposedPrintFile puts in a folder, and PrintFileOfAnswer completes the name the user chose. The
 * other functions assemble the status bar and message lines from the shared helpers lead,
 * formRange and the two head builders, so the wording of forms and files is the same across
 * messages. Every file path is shown with the platform's native separators.
 */
#include "printing/core/printfile.h"

#include "platform/disk/names.h"

#include <QDir>

#include <algorithm>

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
    // " My: Hall. " becomes "My_ Hall". A title of only blanks and dots leaves nothing, and then
    // fallback is returned as given.
    return stem.isEmpty() ? fallback : stem;
}

QString ProposedPrintFile(const QString& folder, const QString& title, const QString& fallback)
{
    // The title "Fair" in folder F gives F/Fair.pdf.
    return QDir(folder).filePath(PrintFileStem(title, fallback) + QStringLiteral(".pdf"));
}

QString PrintFileOfAnswer(const QString& answer)
{
    const QString path = answer.trimmed();
    if (path.isEmpty())
        return QString();
    // A name in which disk::SuffixOf finds any suffix is kept as typed.
    if (disk::SuffixOf(path).isEmpty())
        return path + QStringLiteral(".pdf");
    return path;
}

namespace {
// "Printing cancelled: " before the line, else its first letter upper-cased.
QString lead(const QString& what, bool cancelled)
{
    // With the prefix, what follows a colon and keeps its case as given.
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
    // Only exactly 1 is singular: 0 reads "0 forms".
    return forms == 1 ? QStringLiteral("1 form") : QStringLiteral("%1 forms").arg(forms);
}

namespace {
// "form 3", "forms 3 to 5" (first upper-cased when asked).
QString formRange(int first, int last, bool upper)
{
    const QString word = upper ? QStringLiteral("Form") : QStringLiteral("form");
    // A range of one form, or a reversed range, names just the first form.
    if (first >= last)
        return QStringLiteral("%1 %2").arg(word).arg(first);
    return QStringLiteral("%1s %2 to %3").arg(word).arg(first).arg(last);
}
}  // namespace

QString QueueRefusedText(const QString& queue, const QString& reason, int sent, int requested)
{
    sent = std::max(0, sent);
    // requested is raised to at least sent + 1, so the unprinted range always holds the refused
    // job's form. For example, sent 2 with requested 2 reads "Forms 1 to 2 were sent to it; form 3
    // was not printed."
    requested = std::max(sent + 1, requested);
    const QString head = QStringLiteral("The printer %1 did not take the print job: %2.").arg(queue, reason);
    if (sent == 0) {
        return head + (requested == 1 ? QStringLiteral(" Nothing was sent to it: the form was not printed.")
                                      : QStringLiteral(" Nothing was sent to it: none of the %1 forms was printed.")
                                            .arg(requested));
    }
    // one picks "was" when a single form is left unprinted.
    const bool one = sent + 1 == requested;
    return head
        + QStringLiteral(" %1 %2 sent to it; %3 %4 not printed.")
              .arg(formRange(1, sent, true), sent == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                   formRange(sent + 1, requested, false), one ? QStringLiteral("was") : QStringLiteral("were"))
        + RunAgainText(sent, requested);
}

QString RunAgainText(int printed, int requested)
{
    if (printed <= 0)
        return QString();
    const QString those = printed == 1 ? QStringLiteral("the form already printed")
                                       : QStringLiteral("the %1 forms already printed").arg(printed);
    // %1 appears twice and one arg fills both places; the second arg then fills %2 with the total.
    return QStringLiteral(" Do not print the rest in a new run: every run deals the boards again from the first "
                          "one, so it would repeat the cards of %1. Instead, once the printer takes jobs again, "
                          "print all %2 forms in one run and destroy %1.")
        .arg(those)
        .arg(requested);
}

QString QueueRefusedDocumentText(const QString& queue, const QString& reason, const QString& what)
{
    // An empty what stays empty; only its first letter is raised.
    const QString document = what.isEmpty() ? what : what.left(1).toUpper() + what.mid(1);
    return QStringLiteral("The printer %1 did not take the print job: %2. %3 was not printed.")
        .arg(queue, reason, document);
}

QString QueueRefusedStatusText(const QString& queue, int sent, int requested)
{
    // The unprinted count is at least 1: 2 sent of 4 reads "2 forms sent to the printer P, 2 not
    // printed."
    if (sent <= 0)
        return QStringLiteral("Printing stopped: nothing was sent to the printer %1.").arg(queue);
    return QStringLiteral("Printing stopped: %1 sent to the printer %2, %3 not printed.")
        .arg(FormsText(sent), queue)
        .arg(std::max(1, requested - sent));
}

namespace {
QString fileNotWrittenHead(const QString& file, const QString& reason)
{
    return QStringLiteral("The PDF file %1 could not be written: %2.").arg(QDir::toNativeSeparators(file), reason);
}
}  // namespace

QString FileNotWrittenText(const QString& file, const QString& reason, int requested)
{
    return fileNotWrittenHead(file, reason)
        + (requested <= 1 ? QStringLiteral(" The form was not printed.")
                          : QStringLiteral(" None of the %1 forms was printed.").arg(requested));
}

QString FileNotWrittenStatusText(const QString& file)
{
    return QStringLiteral("Printing stopped: %1 could not be written; nothing was printed.")
        .arg(QDir::toNativeSeparators(file));
}

QString FileNotWrittenDocumentText(const QString& file, const QString& reason, const QString& what)
{
    const QString document = what.isEmpty() ? what : what.left(1).toUpper() + what.mid(1);
    return fileNotWrittenHead(file, reason) + QStringLiteral(" %1 was not printed.").arg(document);
}

namespace {
QString fileUnsureHead(const QString& file, const QString& reason)
{
    return QStringLiteral("Whether the PDF file %1 was written cannot be told: %2.")
        .arg(QDir::toNativeSeparators(file), reason);
}
}  // namespace

QString FileUnsureText(const QString& file, const QString& reason, int forms)
{
    // With no forms in the file, the message stops after the head.
    if (forms <= 0)
        return fileUnsureHead(file, reason) + QStringLiteral(" No form was printed into it.");
    // 20 forms read "it holds forms 1 to 20: their boards ... print these forms again"; 1 form
    // reads "form 1: its boards ... this form".
    return fileUnsureHead(file, reason)
        + QStringLiteral(" If it is in place, it holds %1: %2 boards stay dealt, so that no card is printed twice. "
                         "Look at the file before you print %3 again.")
              .arg(formRange(1, forms, false), forms == 1 ? QStringLiteral("its") : QStringLiteral("their"),
                   forms == 1 ? QStringLiteral("this form") : QStringLiteral("these forms"));
}

QString FileUnsureStatusText(const QString& file)
{
    return QStringLiteral("Printing stopped: whether %1 was written cannot be told.")
        .arg(QDir::toNativeSeparators(file));
}

QString FileUnsureDocumentText(const QString& file, const QString& reason, const QString& what)
{
    const QString document = what.isEmpty() ? what : what.left(1).toUpper() + what.mid(1);
    return fileUnsureHead(file, reason)
        + QStringLiteral(" %1 may be in it: look at the file before you print it again.").arg(document);
}

QString LayoutNameOfCaption(const QString& caption)
{
    static const QString dash = QStringLiteral("  -  ");
    // Searching from the end takes only the text after the last separator: "A  -  B  -  C" gives
    // "C".
    const qsizetype at = caption.lastIndexOf(dash);
    return (at < 0 ? caption : caption.mid(at + dash.size())).trimmed();
}
