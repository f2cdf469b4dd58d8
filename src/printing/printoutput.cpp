#include "printing/printoutput.h"

#include "platform/files/looks.h"
#include "platform/gui/gui.h"
#include "platform/print/print.h"
#include "platform/sys/error.h"
#include "printing/core/printfile.h"

#include "platform/disk/names.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

QString& PRINTFILEFOLDER()
{
    static QString folder;
    return folder;
}

namespace {

// Whether `path` is a folder. Only the dialog's proposal hangs on it, and
// nothing is written or chosen from it, so a folder that cannot be looked at
// is passed over like one that is not there (the next one is proposed).
bool proposableFolder(const QString& path)
{
    struct stat st;
    return !path.isEmpty() && LookAt(path, &st, true).isYes() && S_ISDIR(st.st_mode);
}

QString proposedFolder()
{
    const QString last = PRINTFILEFOLDER();
    if (proposableFolder(last))
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (proposableFolder(documents))
        return documents;
    return QDir::homePath();
}

}  // namespace

bool CHOOSEPRINTFILE(WINDOW* owner, PRINTINGDEVICE& device, const QString& title, const QString& what)
{
    if (!device.ASKSFILE())
        return true;
    QString proposal = ProposedPrintFile(proposedFolder(), title, QStringLiteral("Bingo cards"));
    for (;;) {
        const QString answer = SAVEFILEDIALOG(owner, QStringLiteral("Print to PDF file"), proposal,
                                              {QStringLiteral("PDF files (*.pdf)")});
        const QString file = PrintFileOfAnswer(answer);
        if (file.isEmpty()) {
            PRINTSTATUS(owner, NothingPrintedText(what));
            return false;
        }
        const QString absolute = disk::AbsoluteOf(file);
        // The dialog asked about the name it was given; a ".pdf" added to it
        // names another file, asked about here.
        const bool asked = disk::AbsoluteOf(answer.trimmed()) == absolute;
        // A file that cannot be looked at may be there: it is not printed
        // into unasked (nor is the dialog's own question trusted to have
        // seen it); the user is told and chooses again.
        struct stat st;
        const DiskAnswer there = LookAt(absolute, &st, true);
        if (there.unknown()) {
            WARNINGBOX(owner, QStringLiteral("Print to PDF file"),
                       QStringLiteral("%1\nNothing is printed into it; choose the file again or another one.")
                           .arg(there.why));
            proposal = absolute;
            continue;
        }
        if (!asked && there.isYes()
            && QUESTIONBOX(owner, QStringLiteral("Print to PDF file"),
                           QStringLiteral("%1 already exists.\nDo you want to replace it?")
                               .arg(QDir::toNativeSeparators(absolute)),
                           BUTTONYESNO) != BOXREPLYYES) {
            proposal = absolute;
            continue;
        }
        device.OUTPUTFILE(absolute);
        PRINTFILEFOLDER() = disk::FolderOf(absolute);
        return true;
    }
}

namespace {

STATUSBAR* barAbove(WINDOW* owner)
{
    for (WINDOW* w = owner; w; w = w->OWNER())
        if (auto* frame = dynamic_cast<SHELLWINDOW*>(w))
            return frame->GETSTATUSBAR();
    return nullptr;
}

// The print texts windows wrote, each with its window (an entry whose window
// is gone is dropped on the next write).
struct SAIDTEXT {
    WINDOWREF OWNER;
    QString TEXT;
};
std::vector<SAIDTEXT>& saidTexts()
{
    static std::vector<SAIDTEXT> said;
    return said;
}

}  // namespace

void PRINTSTATUS(WINDOW* owner, const QString& text)
{
    STATUSBAR* bar = barAbove(owner);
    if (!bar)
        return;
    bar->SETMESSAGE(text);
    std::vector<SAIDTEXT>& said = saidTexts();
    std::erase_if(said, [owner](const SAIDTEXT& s) { return !s.OWNER.GET() || s.OWNER.GET() == owner; });
    said.push_back(SAIDTEXT{owner, text});
}

void FORGETPRINTSTATUS(WINDOW* owner)
{
    std::vector<SAIDTEXT>& said = saidTexts();
    const auto it = std::find_if(said.begin(), said.end(),
                                 [owner](const SAIDTEXT& s) { return s.OWNER.GET() == owner; });
    if (it == said.end())
        return;
    if (STATUSBAR* bar = barAbove(owner); bar && bar->MESSAGE() == it->TEXT)
        bar->SETMESSAGE(QString());
    said.erase(it);
}

void SAYWHEREPRINTED(WINDOW* owner, const PRINTINGDEVICE& device, const QString& what, bool cancelled)
{
    if (device.ISIMAGES())
        return;
    PRINTSTATUS(owner, device.ISPDF() ? PrintedToFileText(what, device.OUTPUTFILE(), cancelled)
                                      : PrintedToQueueText(what, device.DEVICE(), cancelled));
}

void LogQueueRefusal(const QString& queue, const QUEUEANSWER& answer, const QString& function,
                     const QString& jobName, const QString& message)
{
    ERRORINFO e;
    e.SUBSYSTEM = QStringLiteral("PRINT");
    e.SUBCODE = answer.STATUS;
    e.OPERATION = QStringLiteral("PRINT");
    e.FUNCNAME = function;
    e.ARGS = {jobName, queue};
    e.DESCRIPTION = message;
    e.CANDEFAULT = true;
    e.WARNING = true;
    AppendErrorLog(WithCallContext(e));
}

QString UnsurePrintTitle()
{
    return QStringLiteral("Print outcome cannot be told");
}

bool TELLIFNOTSENT(WINDOW* owner, const PRINTER& job, const QString& function, const QString& jobName,
                   const QString& title, const QString& what)
{
    const QUEUEANSWER answer = job.SENT();
    if (answer.TAKEN)
        return true;
    if (answer.UNSURE) {
        // A PDF file that may be in place: neither told printed nor told
        // not printed.
        const QString text = FileUnsureDocumentText(answer.FILE, answer.REASON, what);
        LogQueueRefusal(answer.FILE, answer, function, jobName, text);
        WARNINGBOX(owner, UnsurePrintTitle(), text);
        PRINTSTATUS(owner, FileUnsureStatusText(answer.FILE));
        return false;
    }
    if (!answer.FILE.isEmpty()) {
        // A PDF file that could not be written: nothing of it was printed.
        const QString text = FileNotWrittenDocumentText(answer.FILE, answer.REASON, what);
        LogQueueRefusal(answer.FILE, answer, function, jobName, text);
        WARNINGBOX(owner, title, text);
        PRINTSTATUS(owner, FileNotWrittenStatusText(answer.FILE));
        return false;
    }
    const QString queue = job.DEVICE() ? job.DEVICE()->DEVICE() : QString();
    const QString text = QueueRefusedDocumentText(queue, answer.REASON, what);
    LogQueueRefusal(queue, answer, function, jobName, text);
    WARNINGBOX(owner, title, text);
    PRINTSTATUS(owner, QueueRefusedStatusText(queue, 0, 1));
    return false;
}
