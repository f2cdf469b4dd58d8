// Backup and restore of the data files: every table (.dbf) and memo file
// (.dbt) of a folder, with formats.dbf, layout.dbf and layout.dbt required.
// The window side (dialogs, folder choice, messages) is in shell/backup.h;
// everything here works on folders and files only.
#pragma once

#include "platform/files/files.h"

#include <QString>
#include <QMap>
#include <QStringList>

// The required files, in the order they are always handled.
QStringList RequiredDataFiles();

// The data files of a folder other than the three required ones: the
// "*.dbf" names, then the "*.dbt" names, each that exists and is none of
// LAYOUT.DBF, LAYOUT.DBT and FORMATS.DBF in any letter case. An empty folder
// text means the data folder. A folder that cannot be read whole gives the
// names found before the failure: the backup and the restore ask
// DataFilesOf, which tells the failure.
QStringList _GETFILES(const QString& folder = QString());
// The same names, each looked at: false (why names the file or folder) when
// the folder cannot be read or a name cannot be looked at, so that no file
// is left out for a look-up that failed.
bool DataFilesOf(const QString& folder, QStringList* names, QString* why);

// Yes when both files exist and file1 changed later than file2 (date, then
// the time text "hh:mm:ss"); No when it did not or either is missing;
// CannotTell (why names the file and the cause) when either cannot be
// looked at.
DiskAnswer NEWERDATE(const QString& file1, const QString& file2);

// The folder dialog's answer as a folder text: blanks trimmed and a final
// separator added; empty stays empty.
QString ChosenFolderText(const QString& answer);

// The folder the backup's and the restore's folder chooser starts in: the
// folder "backup" of the data folder when it is one, else the data folder.
// With `make` (a backup) it is made first when a look shows nothing of that
// name; one that cannot be looked at is neither made nor started in (the
// chosen folder is looked at again, and told, by the backup itself).
QString BackupStartFolder(bool make);

// Whether two folder texts name one and the same folder: Yes when both
// exist and, after their links are resolved, have the same device and
// inode; No when they differ or either is missing; CannotTell (why) when a
// look-up failed. A name is found ignoring letter case, as every name of
// the program is.
DiskAnswer SameFolder(const QString& a, const QString& b);

// The first of the required files missing from the folder, or "" when all
// three are there. A file that cannot be looked at is named too, with the
// cause in *why (left as it is for a missing one).
QString MissingRequiredFile(const QString& folder, QString* why = nullptr);

// Backup: copies the required files and then every other table and memo
// file of the data folder into `target` (made when missing) as one change
// (FILEGROUP), with the backup's list of files (BackupListName) written
// last. Every copy is first staged beside its target; only when all
// succeeded are they put in place. A folder or a file that cannot be looked
// at refuses the backup: it is done only when every file is in it. On a
// failure before the group's commit point nothing in `target` changes (an
// earlier backup there stays whole) and *error says why, unless *unsettled
// is set: the change passed its commit point and could not be finished; the
// next backup into that folder, or restore from it, finishes it first.
bool CopyDataFilesTo(const QString& target, QString* error = nullptr, bool* unsettled = nullptr);

// The file a backup writes into its folder after its tables: one line a
// file with its size and SHA-256 checksum, so that a restore knows the
// files belong to one backup.
QString BackupListName();

// What a restore checks before it changes anything: "" when the folder's
// data files can be restored together, else why not. With a backup list,
// every file listed must be there with its size and checksum, and no table
// or memo file beside one listed may be unlisted; in every folder a table
// with memo fields needs its memo file, and each memo it points to must lie
// inside that file; a memo file needs its table. `files` maps each name to
// the file that is to be checked (a staged copy); a name without an entry
// is checked in the folder.
QString BackupFolderProblem(const QString& folder, const QStringList& names,
                            const QMap<QString, QString>& files = {});

// A backup into `folder` that was cut short, settled as a restore from the
// folder settles it before it reads any file there (finished, or its copies
// removed): "" when the folder holds one whole backup, else why not (a
// journal that cannot be followed, or copies that could not all be removed
// for good); the folder's files are then not read.
QString SettleBackupFolder(const QString& folder);

// Yes when one of the data folder's formats.dbf, layout.dbf and layout.dbt
// is newer than the file of the same name in `source` (tested in that order);
// CannotTell (why) when one of them, here or there, cannot be looked at: it
// can be told neither older nor newer, and the restore is not made.
DiskAnswer LocalDesignFilesNewer(const QString& source);

// Restore: copies the required files and every name of DataFilesOf(source)
// into the data folder as one change (FILEGROUP, with its journal in the
// data folder). A restore of the data folder or a backup into `source` cut
// short is settled first. Every file is first copied to a temporary name in
// the data folder and the copies are checked (BackupFolderProblem); only
// when all copies succeeded and passed is the journal written and are they
// renamed into place, each replaced file kept beside it as .olf (a memo
// file as .olt). False with a reason in *error on failure: the data
// folder's tables are then as they were, unless *unsettled is set: the
// change passed its commit point and could not be finished, its journal
// stays, and SettleRestore (or the next start) finishes it or tells why not.
bool RestoreDataFilesFrom(const QString& source, QString* error = nullptr, bool* unsettled = nullptr);

// What SettleRestore found.
enum class RestoreSettling {
    Nothing,          // no change of the data files was cut short
    AsItWas,          // a restore cut short before it changed anything: the data files as they were (told);
                      // also one whose journal says not whose it was
    Restored,         // a restore cut short after its commit point: finished now (told)
    Refused,          // one that can be neither finished nor taken back: kept, told, and the user
                      // chose to end the program (nothing may open the tables)
    MergeUndone,      // the start-up merge's copying of the user's tables (.olf, .olt) cut short
                      // before its commit point: the copies as they were (told, as the merge's)
    ChangeFinished,   // a change that was no restore (the start-up merge's copies, told as such, or
                      // one whose journal says not whose) cut short after its commit point: finished
};

// The names a restore's and the start-up merge's journals give their
// changes (FILEGROUP::WHOSE), so that the next start tells which it settled.
QString RestoreChangeName();
// A file group's journal gone from its folder but not proven gone on the
// disk (FileGroupSettling::retireFault, FILEGROUP::RETIREFAULT): written to
// the error log, without a box, as the table engine logs its own; nothing
// for "" .
void LogRetireFault(const QString& fault);
QString MergeChangeName();

// Settles a change of the data folder's files that was cut short (a kill, a
// failing disk) before any table is opened: a restore, or the start-up
// merge's copying of the user's tables; at every start, and after a restore
// that could not be finished. The user is told once which way the data
// files went, and whose change it was (a warning box); a journal that cannot
// be read or followed is told through the central error handler, with Retry
// (settle again) and Abort (end the program) only.
RestoreSettling SettleRestore();

// The name under which a replaced file is kept: "bsets.dbf" -> "bsets.olf",
// "bsets.dbt" -> "bsets.olt".
QString KeptFileName(const QString& name);
