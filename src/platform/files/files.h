// The file layer: the data folder, resolution of names from tables and from
// the system's own texts, FILESPEC, and atomic whole-file copies.
//
// The data folder is the current folder when the program starts; it always
// ends with a separator. Names may use '\' and any letter case
// ("assets\freespot.bmp", "qhfiles\QH1.rtf", "BSETS.DBF"): ResolvePath finds
// the file that exists, ignoring case, folder by folder.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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

// The answer to a question asked of the disk: yes, no, or - when a call
// failed - that it cannot tell. A failed stat, open or read is never taken
// for "absent", "empty" or "not done": whoever asked refuses what depended
// on it and tells `why` (which names the file and the cause).
struct DiskAnswer {
    enum Value { No, Yes, CannotTell };
    Value value = CannotTell;
    QString why;

    static DiskAnswer yes() { return {Yes, QString()}; }
    static DiskAnswer no() { return {No, QString()}; }
    static DiskAnswer cannotTell(const QString& why) { return {CannotTell, why}; }
    static DiskAnswer of(bool v) { return v ? yes() : no(); }
    bool isYes() const { return value == Yes; }
    bool isNo() const { return value == No; }
    bool unknown() const { return value == CannotTell; }
};

bool FileExists(const QString& name);           // resolved; a regular file
// The same question answered in three: No only when the name leads to
// nothing (or to something that is not a plain file, such as a folder);
// CannotTell when the look-up failed (why: "<path>: <cause>").
DiskAnswer FileThere(const QString& name);
bool FileErase(const QString& name);
bool FileRename(const QString& from, const QString& to);   // replaces the target
// Whether two files, named as given (not resolved), both open and hold the
// same bytes; false when either cannot be read.
bool FileSameContents(const QString& a, const QString& b);
// Whole-file copy through a temporary file in the target's folder, flushed,
// then renamed over the target. False (target untouched) on any failure.
bool FileCopyAtomic(const QString& from, const QString& to, QString* error = nullptr);
// Writes bytes to a file atomically (temporary file, flush, rename).
bool FileWriteAtomic(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Several files replaced as one unit. Each file is first staged beside its
// target under a temporary name ("<target>.cvdnew"), flushed to the disk;
// nothing that exists changes while files are staged. COMMIT then moves the
// staged files into place in the order they were staged: a file it replaces
// is first moved aside, to the name given with KEEP or else to a temporary
// name ("<target>.cvdold") removed once every file is in place. When a step
// fails, what was already moved is moved back and the staged files are
// removed: every target is as it was. A group dropped without a successful
// COMMIT removes what it staged.
class FILEGROUP {
public:
    FILEGROUP() = default;
    ~FILEGROUP();
    FILEGROUP(const FILEGROUP&) = delete;
    FILEGROUP& operator=(const FILEGROUP&) = delete;

    // A copy of `from` staged for `to`; false with the reason when it fails.
    bool STAGECOPY(const QString& from, const QString& to, QString* error = nullptr);
    // The bytes staged for `to`.
    bool STAGEBYTES(const QString& to, const QByteArray& bytes, QString* error = nullptr);
    // The staged file of a target ("" when none), to check it before COMMIT.
    QString STAGED(const QString& to) const;
    // Where the file that `to` replaces is kept (it is removed otherwise).
    void KEEP(const QString& to, const QString& kept);
    // Every staged file into place, or none; false with the reason.
    bool COMMIT(QString* error = nullptr);
    // Removes the staged files; the targets stay as they are.
    void DISCARD();

private:
    struct Entry {
        QString to, temp, kept, aside;
        bool hadOld = false;
    };
    Entry* find(const QString& to);
    Entry& entry(const QString& to);
    QList<Entry> entries_;
};

// Names in a folder matching a wildcard pattern such as "*.dbf", case ignored.
QStringList DirectoryList(const QString& folder, const QString& pattern);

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

    bool EXISTS() const;
    // Copy to a target path; replaces a file of that name; reports success.
    bool COPY(const QString& target) const;
    QDate DATECHANGED() const;
    QString TIMECHANGED() const;     // "hh:mm:ss"
    QDateTime LASTCHANGED() const;

private:
    QString drive_, path_, name_, ext_;
};
