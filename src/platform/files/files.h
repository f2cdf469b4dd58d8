// The file layer: the data folder, resolution of names from tables and from
// the system's own texts, FILESPEC, and atomic whole-file copies.
//
// The data folder is the current folder when the program starts; it always
// ends with a separator. Names may use '\' and any letter case
// ("assets\freespot.bmp", "qhfiles\QH1.rtf", "BSETS.DBF"): ResolvePath finds
// the file that exists, ignoring case, folder by folder.
#pragma once

#include "platform/disk/disk.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Data folder (absolute, native separators, trailing '/').
QString DataFolder();
void SetDataFolder(const QString& folder);      // called once at start (and by tests)

// Turns a name from a table or from the system's texts into a path that
// exists when one matches ignoring case. Relative names are taken against the
// data folder. '\' becomes '/'. A Windows drive path ("C:\pics\lion.jpg") has
// no meaning here: it is returned with its folders converted so that callers'
// own fall-backs (look the bare file name up in "assets\") apply.
// When nothing exists the path is still returned (the expected location, with
// the existing parent folders' real case), so it can be created.
QString ResolvePath(const QString& name);
// The same, with *unresolved saying what failed ("<path> cannot be looked
// at: <cause>", "<folder> cannot be listed: <cause>") when a look or a
// listing of a folder on the way failed, "" when every folder answered: a
// name returned as given may then be there in another letter case, and is
// never taken for a missing one. Kept from the one resolution, so that
// what failed is told even when the next look would answer.
QString ResolvePath(const QString& name, QString* unresolved);

// The name a table keeps for a file: a file inside the data folder by its
// path from there, with '\' between folders ("assets\kit_photo.bmp"), which
// stays true when the data folder is copied or moved; any other name (a file
// elsewhere, a name of another system, one that climbs out of the folder) as
// given.
QString DataRelativeName(const QString& name);

// The file-name part of a name in either separator style ("C:\pics\lion.jpg" -> "lion.jpg").
QString BareFileName(const QString& name);

// True for names that cannot exist on this system: a Windows drive path
// ("C:\pics\lion.jpg", "C:lion.jpg") or a network name ("\\server\share\x").
// ResolvePath returns them with '/' separators and nothing else changed; the
// file functions below treat them as missing files.
bool IsForeignPath(const QString& name);

// Relative names may climb with ".." only as long as they never leave the data
// folder ("assets\..\qhfiles\QH1.rtf" is fine, "..\secret" is not). Such a
// name resolves to an empty string, which every file function treats as a
// missing file. Absolute names are the user's own choice and may go anywhere.
bool IsEscapingName(const QString& name);

// Whether the name (resolved) is a regular file, in three answers: No only
// when the name leads to nothing (or to something that is not a plain file,
// such as a folder); CannotTell when the look-up failed (why: "<path>:
// <cause>"). There is no yes/no form: a failed look is never "no file".
DiskAnswer FileThere(const QString& name);
// Removes the file (resolved): Yes when removed; No when there is no such
// file (FileThere); cannot tell when it could not be looked at or removed
// (why, error). A removal reported failed may still have been carried out
// (a share): a caller that must know looks again.
[[nodiscard]] DiskAnswer FileErase(const QString& name);
// Renames the file (resolved) to `to`, replacing the target; across file
// systems it is copied (FileCopyAtomic) and then removed. Yes when renamed;
// No when there is no such file, or `to` cannot be a file's name (a folder,
// a name of another system); cannot tell when a look, the rename, the copy
// or the removal failed (why, error).
[[nodiscard]] DiskAnswer FileRename(const QString& from, const QString& to);
// The temporary files FileCopyAtomic and FileWriteAtomic write beside their
// target (".<name>.cvdtmp-XXXXXX", held locked while their writer lives):
// IsLeftTemporaryName tells the name; RemoveLeftTemporaries removes from a
// folder those that a writer killed before it was done left behind, each
// only while no live writer holds it. One that cannot be listed, opened,
// locked or removed stays where it is, for the next call.
bool IsLeftTemporaryName(const QString& name);
void RemoveLeftTemporaries(const QString& dir);
// Flushes a folder to the disk (what it names: files made, renamed or
// removed in it), in three answers (disk::SyncFolder): Yes when flushed,
// and also when the folder's filesystem cannot flush folders at all
// (FolderFlushUnsupported): nothing more can be done there, and it is no
// failure of a change. CannotTell, why and error from the failing call,
// when the folder could not be opened or its flush failed otherwise (EIO):
// what was done in it is in place but not proven on the disk.
[[nodiscard]] DiskAnswer FlushFolder(const QString& dir);
// Whole-file copy through a temporary file in the target's folder, flushed,
// then renamed over the target. False (target untouched) on any failure.
// True once the target is the copy; when the folder could not be flushed
// after the rename, the copy is in place but not proven on the disk, and
// *unproven says so (for the caller to tell; left as it was otherwise).
bool FileCopyAtomic(const QString& from, const QString& to, QString* error = nullptr, QString* unproven = nullptr);
// Writes bytes to a file atomically (temporary file, flush, rename); *unproven
// as FileCopyAtomic's.
bool FileWriteAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                     QString* unproven = nullptr);

// Several files of one folder replaced as one change, which a kill or a
// failing call leaves wholly old or wholly new for the next opening of the
// folder (FileGroupSettle). Each file is first staged beside its target
// under a temporary name ("<target>.cvdstaged"), flushed to the disk;
// nothing that exists changes while files are staged. COMMIT then writes
// the group's journal (FileGroupJournalName) and flushes it with the
// folder, its commit point, and moves the staged files into place in the
// order they were staged: a file it replaces is first moved aside, to the
// name given with KEEP or else to a temporary name ("<target>.cvdold")
// removed once every file is in place. Each rename is proven by the file
// numbers the folder then shows. A failure before the commit point leaves
// every target as it was and removes the staged files; after it, the
// change is finished at once, or, when that fails too, its journal stays
// for the next opening of the folder to finish (UNSETTLED). A group dropped
// without a COMMIT removes what it staged. The staging takes the journal's
// lock: one change of a folder at a time, and no settling under it.
class FILEGROUP {
public:
    FILEGROUP() = default;
    ~FILEGROUP();
    FILEGROUP(const FILEGROUP&) = delete;
    FILEGROUP& operator=(const FILEGROUP&) = delete;

    // A group replaces tables (.dbf), memo files (.dbt), their copies (.olf,
    // .olt) and the backup's list (backupfiles.txt): staging any other name
    // is refused, so that a "*.cvdstaged" of any other name is never taken
    // for one of its own.
    // A copy of `from` staged for `to`; false with the reason when it fails.
    bool STAGECOPY(const QString& from, const QString& to, QString* error = nullptr);
    // The bytes staged for `to`.
    bool STAGEBYTES(const QString& to, const QByteArray& bytes, QString* error = nullptr);
    // The staged file of a target ("" when none), to check it before COMMIT.
    QString STAGED(const QString& to) const;
    // Where the file that `to` replaces is kept (it is removed otherwise):
    // its copy's name, "<base>.olf" for a table "<base>.dbf", "<base>.olt"
    // for a memo file "<base>.dbt"; COMMIT refuses any other name.
    void KEEP(const QString& to, const QString& kept);
    // Whose change it is ("restore", "merge": letters a to z), written into
    // the journal so that the next opening can say what it settled
    // (FileGroupSettling::change). Named before the first file is staged.
    void WHOSE(const QString& change);
    // Every staged file into place, or none; false with the reason. True
    // only once every file is in place and flushed with its folder.
    bool COMMIT(QString* error = nullptr);
    // After a COMMIT that failed: true when the change passed its commit
    // point and could not be finished, so that its journal and files stay
    // for the next opening of the folder (which finishes it, or refuses and
    // tells); false when every target is as it was.
    bool UNSETTLED() const;
    // What the retirement of a journal left unproven (FileGroupSettling::
    // retireFault): of this change's, once COMMIT has run (whether it
    // succeeded or not), and of an earlier change's that the first staging
    // settled; "" when none. Its writer logs it however the change ends.
    QString RETIREFAULT() const;
    // Removes the staged files; the targets stay as they are.
    void DISCARD();
    // Called at the named points of the change (test seams plug in here):
    // group:staged (each file staged), group:journal (the commit point),
    // group:aside (each old file moved aside), group:renamed (each new file
    // in place), group:done (every file in place and flushed, the journal
    // not yet retired).
    void WRITEPOINTS(std::function<void(const char*)> point);

private:
    struct Entry {
        QString to, temp, kept, aside;
    };
    bool begin(const QString& to, QString* error);
    Entry* find(const QString& to);
    Entry& entry(const QString& to);
    QList<Entry> entries_;
    QString folder_;      // with its '/'
    int lockFd_ = -1;     // the journal, write-locked while files are staged
    bool unsettled_ = false;
    QString retireFault_;
    QString whose_;
    std::function<void(const char*)> point_;
};

// The name of a group change's journal in its folder.
QString FileGroupJournalName();

// What an opening of a folder found of a group change cut short.
struct FileGroupSettling {
    enum Outcome {
        Nothing,     // no change was under way
        Discarded,   // cut short before its commit point: every target as it was, the staged files
                     // removed (why, when some could not be: the next opening removes them)
        Finished,    // cut short after it: every staged file put in place
        Refused,     // a journal that cannot be read or followed, or a change under way in another
                     // run: kept, nothing moved; why names the file and the cause
    };
    Outcome outcome = Nothing;
    QString why;
    // Refused for a cause other than the journal itself: a live change in
    // another run holds the journal (live), or the folder or the journal
    // could not be looked at, opened or locked (unread: why names the file
    // and the cause). Neither says that a change was cut short.
    bool live = false;
    bool unread = false;
    // Whose change it was, as its journal says (FILEGROUP::WHOSE); "" when
    // it says none (a journal of an earlier build, or none that could be read).
    QString change;
    // The names in the folder of the files it put in place (Finished), of
    // those whose staged files it removed (Discarded), or that it names
    // (Refused, when it could be read).
    QStringList targets;
    // Finished, its journal gone from the folder, but neither that removal
    // proven on the disk (the folder could not be flushed) nor the journal's
    // emptying; or its journal neither removed nor emptied on the disk (then
    // marked finished, so that the next opening retires it and follows
    // nothing of it; told with what the file holds once the mark was tried,
    // read back); or, with Nothing, a journal marked finished that still
    // cannot be retired: what to log ("" when it was retired for good).
    // Should the disk lose the removal, the next opening finds the journal
    // again.
    QString retireFault;
};

// Settles a group change of the folder that was cut short (a kill, a
// failing disk): before its commit point the staged files are removed,
// after it the renames are finished, each proven. A journal that cannot be
// read (one of another version), names a file outside the folder or a kept
// name a group never writes, finds a link or a file it did not leave, or is
// held by a live writer, is refused: kept, nothing moved. A journal not
// written whole whose staged file's target is missing with a kept file
// beside it is refused too. Only a group's own staged names are removed.
// `point` as FILEGROUP::WRITEPOINTS.
FileGroupSettling FileGroupSettle(const QString& folder, const std::function<void(const char*)>& point = {});

// FILESPEC: made from a path text: drive, folder, name and
// extension can be read and set; FULLPATH joins them. Paths are kept in the
// system's own style: drive "C:" (empty on Linux paths), PATH with leading and
// trailing separators, FILENAME without extension, EXTENSION with its dot.
class FILESPEC {
public:
    FILESPEC() = default;
    explicit FILESPEC(const QString& path);

    QString DRIVE() const { return drive_; }
    void DRIVE(const QString& v) { drive_ = v; }
    QString PATH() const { return path_; }
    void PATH(const QString& v);
    QString FILENAME() const { return name_; }
    void FILENAME(const QString& v) { name_ = v; }
    QString EXTENSION() const { return ext_; }
    void EXTENSION(const QString& v) { ext_ = v; }
    QString FULLPATH() const;
    void FULLPATH(const QString& v);

    // Copy to a target path; replaces a file of that name; reports success.
    bool COPY(const QString& target) const;
    QDate DATECHANGED() const;
    QString TIMECHANGED() const;     // "hh:mm:ss"
    QDateTime LASTCHANGED() const;

private:
    QString drive_, path_, name_, ext_;
};
