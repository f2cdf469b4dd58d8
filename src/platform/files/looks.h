// Looks at names as the folder holds them (no letter case resolved, no path
// of the program's own made of them): each answers yes, no, or - when the
// call failed - that it cannot tell, with the path and the cause. A failed
// look is never taken for an absent name.
#pragma once

#include "platform/files/files.h"

#include <QString>
#include <QStringList>

#include <functional>

struct stat;

// A look at the name (lstat; stat when followLinks): Yes with *st filled,
// No when nothing has that name (or a folder on the way is missing), else
// cannot tell ("<path> cannot be looked at: <cause>").
DiskAnswer LookAt(const QString& path, struct stat* st, bool followLinks = false);
// Whether the folder holds that name (anything of it, a link included).
DiskAnswer NameThere(const QString& path);
// Where a rename from `from` to `to` left the file, by what the folder
// shows once the call has answered (a rename on a share may be carried out
// and still report a failure, or the other way round): Yes when the name is
// at `to` alone, No when at `from` alone, else cannot tell.
DiskAnswer RenameLanded(const QString& from, const QString& to);
// Renames `from` to `to` (replacing it) and proves the outcome by what the
// folder then shows. With `landed` (the caller's own proof, such as the file
// numbers it holds open) that proof is asked whatever the call answered;
// without it a rename that answered done is done, and one that answered a
// failure is looked at (RenameLanded). On No, why is the cause of the
// failure ("it is still there" for a rename that answered done but did not
// land).
DiskAnswer RenameProven(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed = {});

// Whether the journal open on fd (the record of a change that an opening
// would settle) is still the file its name leads to: Yes; No when the name
// leads to nothing (or to another file); else cannot tell, as when the
// folder is no longer on the disk the journal lay on. Without fd (-1):
// whether the name leads to anything.
[[nodiscard]] DiskAnswer JournalStillNamed(int fd, const QString& path);

// A journal retired: removed, with the removal flushed with its folder. A
// removal reported failed may have been carried out (a share whose answer
// was lost): what the folder shows decides (JournalStillNamed). Where it
// stays, or the folder cannot be flushed, it is emptied and flushed on the
// disk instead (an empty journal is nothing to an opening), and removed
// again where the share now lets it go. An emptying that was carried out
// but could not be flushed (or that answered a failure and was carried out
// all the same) leaves the file empty while the disk may still hold its
// bytes: that is told apart (emptiedUnflushed), as the file then holds
// nothing an opening would follow.
struct JournalRetirement {
    bool retired = false;            // gone from the folder, or empty on the disk
    bool unproven = false;           // gone from the folder, but neither that on the disk nor the file emptied there
    bool emptiedUnflushed = false;   // the file is empty, but that is not proven on the disk
    QString removeWhy;               // why the removal, or its flush, did not hold
    QString emptyWhy;                // why it could not be emptied, or its emptying flushed
};
[[nodiscard]] JournalRetirement RetireJournal(int fd, const QString& path);
// What a retirement gone from the folder but not proven gone on the disk
// (unproven) did with the file, for the error log: "<journal> was removed,
// but neither the removal could be written to the disk (...) nor ...".
QString JournalUnprovenText(const QString& journal, const JournalRetirement& r);
// Why a journal still named in its folder was not retired (not retired).
QString JournalNotRetiredText(const QString& journal, const JournalRetirement& r);

// The names a folder holds, as given (not resolved), all but "." and "..",
// in the order the folder gives them: Yes with the names, No when there is
// no such folder, else cannot tell ("<folder> cannot be listed: <cause>"):
// a folder that could not be opened or read through is not an empty one.
DiskAnswer FolderEntries(const QString& dir, QStringList* entries);
// The names in a folder (resolved as ResolvePath does; "" for the data
// folder) that match a wildcard pattern such as "*.dbf", case ignored,
// sorted by name: Yes with the names, No when there is no such
// folder, cannot tell when the folder, or a name in it, could not be looked
// at or listed (why names it): a listing that failed is not an empty one.
DiskAnswer ListFolder(const QString& folder, const QString& pattern, QStringList* names);
// Whether two files, named as given (not resolved), hold the same bytes:
// No when they differ or either is not there; cannot tell when either
// cannot be opened, looked at or read, or is not a plain file (opened
// without blocking, so a pipe is told, not waited on).
DiskAnswer SameBytes(const QString& a, const QString& b);
