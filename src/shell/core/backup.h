// Backup and restore of the data files: every table (.dbf) and memo file
// (.dbt) of a folder, with formats.dbf, layout.dbf and layout.dbt required.
// The window side (dialogs, folder choice, messages) is in shell/backup.h;
// everything here works on folders and files only.
#pragma once

#include <QString>
#include <QMap>
#include <QStringList>

// The required files, in the order they are always handled.
QStringList RequiredDataFiles();

// The data files of a folder other than the three required ones: the
// "*.dbf" names, then the "*.dbt" names, each that exists and is none of
// LAYOUT.DBF, LAYOUT.DBT and FORMATS.DBF in any letter case. An empty folder
// text means the data folder.
QStringList _GETFILES(const QString& folder = QString());

// True when both files exist and file1 changed later than file2 (date, then
// the time text "hh:mm:ss"); false when either date is not set.
bool NEWERDATE(const QString& file1, const QString& file2);

// The folder dialog's answer as a folder text: blanks trimmed and a final
// separator added; empty stays empty.
QString ChosenFolderText(const QString& answer);

// True when two folder texts name one and the same folder: both exist and,
// after their links are resolved, have the same device and inode. A name is
// found ignoring letter case, as every name of the program is.
bool SameFolder(const QString& a, const QString& b);

// The first of the required files missing from the folder, or "" when all
// three are there.
QString MissingRequiredFile(const QString& folder);

// Backup: copies the required files and then every name of _GETFILES() from
// the data folder into `target` (made when missing) as one unit, with the
// backup's list of files (BackupListName) written last. Every copy is first
// staged beside its target; only when all succeeded are they put in place.
// On any failure nothing in `target` changes (an earlier backup there stays
// whole) and *error says why.
bool CopyDataFilesTo(const QString& target, QString* error = nullptr);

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

// True when one of the data folder's formats.dbf, layout.dbf and layout.dbt
// is newer than the file of the same name in `source` (tested in that order).
bool LocalDesignFilesNewer(const QString& source);

// Restore: copies the required files and every name of _GETFILES(source)
// into the data folder as one unit. Every file is first copied to a
// temporary name in the data folder and the copies are checked
// (BackupFolderProblem); only when all copies succeeded and passed are they
// renamed into place, each replaced file kept beside it as .olf (a memo file
// as .olt). When anything fails the temporary files are removed, renames
// already made are undone and the data folder's tables stay as they were.
// False with a reason in *error on failure.
bool RestoreDataFilesFrom(const QString& source, QString* error = nullptr);

// The name under which a replaced file is kept: "bsets.dbf" -> "bsets.olf",
// "bsets.dbt" -> "bsets.olt".
QString KeptFileName(const QString& name);
