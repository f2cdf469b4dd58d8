// Where a print into a PDF file goes, without a window: the file name a save
// dialog proposes, the name the user's answer stands for, and the status bar
// lines that say where the sheets went.
#pragma once

#include <QString>

// A file name made of a title (a layout's or a set's name, the caption of a
// window): characters a file name cannot or should not hold become "_",
// blanks and dots at either end go; "fallback" when nothing is left. Never a
// path: the result holds no "/" or "\".
QString PrintFileStem(const QString& title, const QString& fallback);

// The proposal of the save dialog: stem + ".pdf" in the folder (the folder
// last printed into).
QString ProposedPrintFile(const QString& folder, const QString& title, const QString& fallback);

// The file an answer of the save dialog names: the answer with ".pdf" added
// when it has no suffix at all ("cards" -> "cards.pdf", "cards.PDF" kept);
// "" for an empty answer (the dialog was cancelled).
QString PrintFileOfAnswer(const QString& answer);

// The status bar lines after a print: "<What> printed to <file>." for a PDF
// file, "<What> sent to the printer <queue>." for a queue (the first letter
// upper-cased); "Printing cancelled: <what> ..." when the operator cancelled.
QString PrintedToFileText(const QString& what, const QString& file, bool cancelled = false);
QString PrintedToQueueText(const QString& what, const QString& queue, bool cancelled = false);
// The line when the save dialog was cancelled: nothing was printed.
QString NothingPrintedText(const QString& what);
// The line after a run that printed no form (refused, stopped or cancelled
// before its first form): it names no file and no printer.
QString NoFormPrintedText(bool cancelled = false);
// "1 form", "3 forms".
QString FormsText(int forms);

// A run whose printer queue did not take one of its jobs (the queue rejects
// jobs, or refused that one): the forms before that job (`sent`, from form 1)
// went to the printer, the others of the `requested` were not printed. The
// message names the printer and the queue's reason ("The printer Hall did
// not take the print job: not accepting jobs (Rejecting Jobs). Forms 1 to 2
// were sent to it; forms 3 to 4 were not printed."), the status bar line
// says what was sent ("Printing stopped: 2 forms sent to the printer Hall,
// 2 not printed.", "Printing stopped: nothing was sent to the printer Hall.").
// When some forms went to the printer, the message goes on to say why the
// rest must not be printed by a new run (each run deals the board queue again
// from its first board: it would repeat the cards of the forms printed) and
// what to do instead (RunAgainText).
QString QueueRefusedText(const QString& queue, const QString& reason, int sent, int requested);
// " Do not print the rest in a new run: every run deals the boards again from
// the first one, so it would repeat the cards of the 2 forms already printed.
// Instead, once the printer takes jobs again, print all 4 forms in one run
// and destroy the 2 forms already printed."; empty when none was printed.
QString RunAgainText(int printed, int requested);
QString QueueRefusedStatusText(const QString& queue, int sent, int requested);
// The same for a print of one document (`what`: "the set listing"): "The
// printer Hall did not take the print job: Quota limit reached. The set
// listing was not printed."
QString QueueRefusedDocumentText(const QString& queue, const QString& reason, const QString& what);

// A run whose PDF file could not be written (or put in place): nothing of it
// was printed, the file named was not replaced. The message names the file
// and the cause ("The PDF file /home/me/fair.pdf could not be written: No
// space left on device. None of the 2 forms was printed."), the status bar
// line says so without telling anything printed ("Printing stopped:
// /home/me/fair.pdf could not be written; nothing was printed."); for a
// print of one document (`what`: "the set listing"): "... The set listing
// was not printed.".
QString FileNotWrittenText(const QString& file, const QString& reason, int requested);
QString FileNotWrittenStatusText(const QString& file);
QString FileNotWrittenDocumentText(const QString& file, const QString& reason, const QString& what);

// A run whose PDF file's putting in place answered a failure, after which
// its folder could not show where the file is: it may be in place, holding
// the `forms` forms printed into it, whose boards therefore stay dealt. The
// message names the file and why it cannot be told ("Whether the PDF file
// /home/me/fair.pdf was written cannot be told: <why>. If it is in place,
// it holds forms 1 to 20: their boards stay dealt, so that no card is
// printed twice. Look at the file before you print these forms again."),
// the status bar line tells nothing printed and nothing not printed
// ("Printing stopped: whether /home/me/fair.pdf was written cannot be
// told."); for a print of one document (`what`: "the set listing"): "...
// The set listing may be in it: look at the file before you print it
// again.".
QString FileUnsureText(const QString& file, const QString& reason, int forms);
QString FileUnsureStatusText(const QString& file);
QString FileUnsureDocumentText(const QString& file, const QString& reason, const QString& what);

// The layout's name in a layout window's caption ("Bingo Card  -  Name",
// "Bingo Card 4UP  -  Name"): what follows the last "  -  ", else the whole
// caption.
QString LayoutNameOfCaption(const QString& caption);
