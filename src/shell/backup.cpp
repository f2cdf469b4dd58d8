#include "shell/backup.h"

#include "platform/files/files.h"
#include "shell/core/backup.h"
#include "shell/quickhelp.h"
#include "shell/shellwindow.h"

DLGBACKUP::DLGBACKUP(WINDOW* owner, int mode) : DIALOGWINDOW(owner, QStringLiteral("DlgBackup"), true)
{
    CAPTION(QStringLiteral("Backup data files"));
    POSTINIT(owner, mode);
}

void DLGBACKUP::POSTINIT(WINDOW* owner, int mode)
{
    (void)owner;
    if (mode != 2)
        return;
    CAPTION(QStringLiteral("Restore data files."));
    if (CONTROL* text = CONTROLBYNAME(QStringLiteral("FIXEDTEXT1")))
        text->TEXTVALUE(QStringLiteral("Restore data files from a previous backup?"));
}

void DLGBACKUP::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    // "&Yes" is the second button, "&Cancel" the first.
    if (OKCANCELCLICK(this, e, nullptr, QStringLiteral("PUSHBUTTON2"), QStringLiteral("PUSHBUTTON1")))
        return;
    if (e.NAME.compare(QLatin1String("PUSHBUTTON3"), Qt::CaseInsensitive) == 0)
        QUICKHELP();
}

void DLGBACKUP::QUICKHELP()
{
    QUICKHELP::SHOWPAGE(this, QStringLiteral("qhfiles\\QHBackup.rtf"), QStringLiteral("Quick help for backup/restore"));
}

// ---------------------------------------------------------------------------

DLGNEWER::DLGNEWER(WINDOW* owner) : DIALOGWINDOW(owner, QStringLiteral("DlgNewer"), true)
{
    CAPTION(QStringLiteral("Warning ! Files with more recent dates will be overwriten"));
    POSTINIT();
}

void DLGNEWER::POSTINIT()
{
    if (CONTROL* text = CONTROLBYNAME(QStringLiteral("FIXEDTEXT1")))
        text->TEXTVALUE(QStringLiteral("The dates of one or more files in your Calloverdyne directory are newer")
                        + QChar(13) + QStringLiteral("than the files to be restored. Do you wish to continue?"));
}

void DLGNEWER::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    OKCANCELCLICK(this, e, nullptr, QStringLiteral("PUSHBUTTON2"), QStringLiteral("PUSHBUTTON1"));
}

// ---------------------------------------------------------------------------
// The main window's commands

namespace {

const QString kWarning = QStringLiteral("WARNING!!!");

template <class Dialog, class... Args> int RunDialog(Args&&... args)
{
    const auto dialog = MAKEOWNED<Dialog>(std::forward<Args>(args)...);
    dialog->SHOW();
    return dialog->RESULT();
}

// The folder dialog's answer, blanks trimmed; "" when cancelled. It starts
// in the folder "backup" of the data folder. A backup makes that folder
// first when it is missing, so that it can be chosen at once; a restore
// starts in the data folder then (there is nothing to restore from).
QString ChooseFolder(WINDOW* owner, const QString& prompt, bool makeStart)
{
    return FOLDERDIALOG(owner, prompt, BackupStartFolder(makeStart)).trimmed();
}

// A closing warning with the reason below it.
QString WithReason(const QString& text, const QString& why, const QString& after)
{
    return why.isEmpty() ? text : text + QStringLiteral("\n\n") + why + QStringLiteral("\n\n") + after;
}

enum class FolderChoice { Cancelled, Refused, Chosen };

// Asks for the other folder of a backup or restore. Once one is chosen the
// busy pointer goes up; the data folder itself is refused with `sameFolder`
// as the warning, the pointer down again.
FolderChoice ChooseOtherFolder(WINDOW* owner, const QString& prompt, const QString& sameFolder, QString* folder,
                               bool makeStart)
{
    const QString answer = ChooseFolder(owner, prompt, makeStart);
    if (answer.isEmpty())
        return FolderChoice::Cancelled;
    BUSYPOINTER(true);
    *folder = ChosenFolderText(answer);
    const DiskAnswer same = SameFolder(*folder, DataFolder());
    if (!same.isNo()) {
        BUSYPOINTER(false);
        WARNINGBOX(owner, kWarning,
                   same.isYes() ? sameFolder
                                : QStringLiteral("The folder cannot be compared with the data folder:\n\n") + same.why
                                      + QStringLiteral("\n\nNothing was copied."));
        return FolderChoice::Refused;
    }
    return FolderChoice::Chosen;
}

} // namespace

bool STANDARDSHELLWINDOW::SAVEDATAFILES()
{
    if (RunDialog<DLGBACKUP>(this, 1) != 1)
        return false;
    QString folder;
    switch (ChooseOtherFolder(this, QStringLiteral("Select folder to which data files will be copied."),
                              QStringLiteral("Backup FAILED! Destination folder can not be the same as the source folder. "
                                             "Choose another destination."),
                              &folder, true)) {
    case FolderChoice::Cancelled: return true;
    case FolderChoice::Refused: return false;
    case FolderChoice::Chosen: break;
    }
    QString lookup;
    if (!MissingRequiredFile(DataFolder(), &lookup).isEmpty()) {
        BUSYPOINTER(false);
        WARNINGBOX(this, kWarning,
                   lookup.isEmpty() ? QStringLiteral("Data file missing, backup is unusable and will be terminated.")
                                    : WithReason(QStringLiteral("A data file cannot be looked at, backup is unusable "
                                                                "and will be terminated."),
                                                 lookup, QStringLiteral("Nothing in the backup folder was changed.")));
        return true;
    }
    QString why;
    bool unsettled = false;
    const bool ok = CopyDataFilesTo(folder, &why, &unsettled);
    BUSYPOINTER(false);
    if (!ok) {
        WARNINGBOX(this, kWarning,
                   WithReason(QStringLiteral("An error has occurred, backup is unusable and will be terminated."), why,
                              unsettled ? QStringLiteral("The backup folder holds part of the new backup. The next "
                                                         "backup into it, or a restore from it, finishes this one first.")
                                        : QStringLiteral("Nothing in the backup folder was changed.")));
        return true;
    }
    INFOBOX(this, QStringLiteral("Backup is complete"),
            QStringLiteral("Data files have been successfully copied to ") + folder + QLatin1Char('.'));
    return true;
}

bool STANDARDSHELLWINDOW::GETDATAFILES()
{
    // The layout, set, caller and table windows hold the tables open; a
    // restore under them would mix old and new records.
    for (DATAWINDOW* child : CHILDREN()) {
        if (!child->ISDESTROYED()) {
            WARNINGBOX(this, kWarning,
                       QStringLiteral("Restore can not start while a layout, set, caller or table window is open. "
                                      "Close those windows and choose Restore again."));
            return false;
        }
    }
    if (RunDialog<DLGBACKUP>(this, 2) != 1)
        return false;
    QString folder;
    switch (ChooseOtherFolder(this, QStringLiteral("Select folder from which data files will be taken"),
                              QStringLiteral("Restore FAILED! Destination folder can not be the same as the source folder. "
                                             "Choose another source."),
                              &folder, false)) {
    case FolderChoice::Cancelled: return true;
    case FolderChoice::Refused: return false;
    case FolderChoice::Chosen: break;
    }
    QString lookup;
    if (!MissingRequiredFile(folder, &lookup).isEmpty()) {
        BUSYPOINTER(false);
        WARNINGBOX(this, kWarning,
                   lookup.isEmpty() ? QStringLiteral("Data file missing, restore can not continue.")
                                    : WithReason(QStringLiteral("A data file of the backup cannot be looked at, restore "
                                                                "can not continue."),
                                                 lookup, QStringLiteral("The data files were left as they were.")));
        return true;
    }
    // Asked with the busy pointer still up. Dates that cannot be compared
    // are told, and nothing is restored over files that may be newer.
    const DiskAnswer newer = LocalDesignFilesNewer(folder);
    if (newer.unknown()) {
        BUSYPOINTER(false);
        WARNINGBOX(this, kWarning,
                   WithReason(QStringLiteral("The dates of the data files cannot be compared with those of the "
                                             "backup, restore can not continue."),
                              newer.why, QStringLiteral("The data files were left as they were.")));
        return true;
    }
    if (newer.isYes() && RunDialog<DLGNEWER>(this) != 1) {
        BUSYPOINTER(false);
        return false;
    }
    QString why;
    bool unsettled = false;
    const bool ok = RestoreDataFilesFrom(folder, &why, &unsettled);
    BUSYPOINTER(false);
    if (!ok && unsettled) {
        // Past its commit point: the restore is finished now, or the
        // handler tells why it cannot be (and no table opens until it is).
        WARNINGBOX(this, kWarning,
                   WithReason(QStringLiteral("An error has occurred, restore could not be completed."), why,
                              QStringLiteral("The restore could not be settled at once: it is finished, or taken "
                                             "back, next, and you are told which.")));
        if (SettleRestore() == RestoreSettling::Restored)
            GETLAST5();
        return true;
    }
    if (!ok) {
        WARNINGBOX(this, kWarning,
                   WithReason(QStringLiteral("An error has occurred, restore could not be completed."), why,
                              QStringLiteral("The data files were left as they were.")));
        return true;
    }
    // The recent selections come from the restored layouts.
    GETLAST5();
    INFOBOX(this, QStringLiteral("Restore is complete"),
            QStringLiteral("Data files have been successfully restored from ") + folder + QLatin1Char('.'));
    return true;
}
