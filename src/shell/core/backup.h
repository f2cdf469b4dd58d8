// Backup and restore of the data files: every table (.dbf) and memo file
// (.dbt) of a folder, with formats.dbf, layout.dbf and layout.dbt required.
// The window side (dialogs, folder choice, messages) is in shell/backup.h;
// everything here works on folders and files only.
#pragma once

#include <QString>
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
// the data folder into `target` (made when missing), each through a
// temporary file renamed into place. A failed copy does not stop the others.
// True when every copy succeeded; the names that failed go to *failed.
bool CopyDataFilesTo(const QString& target, QStringList* failed = nullptr);

// True when one of the data folder's formats.dbf, layout.dbf and layout.dbt
// is newer than the file of the same name in `source` (tested in that order).
bool LocalDesignFilesNewer(const QString& source);

// Restore: copies the required files and every name of _GETFILES(source)
// into the data folder as one unit. Every file is first copied to a
// temporary name in the data folder; only when all copies succeeded are they
// renamed into place, each replaced file kept beside it as .olf (a memo file
// as .olt). When anything fails the temporary files are removed, renames
// already made are undone and the data folder's tables stay as they were.
// False with a reason in *error on failure.
bool RestoreDataFilesFrom(const QString& source, QString* error = nullptr);

// The name under which a replaced file is kept: "bsets.dbf" -> "bsets.olf",
// "bsets.dbt" -> "bsets.olt".
QString KeptFileName(const QString& name);
