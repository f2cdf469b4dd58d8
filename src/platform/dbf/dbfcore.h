// Inner parts of the table engine, shared by its source files only (callers
// include dbf.h; Windows-1252 is platform/sys/cp1252.h): number and date texts, the table
// header, descriptors and open-file-description locks, the atomic replacement
// of a table with its memo file, and the error reports.
//
// The files on disk (dBASE III; every number little-endian):
//
// .dbf  the table
//   header, 32 bytes
//     0      version: 0x03, or 0x83 when the table has memo fields
//     1..3   date of the last change: year - 1900, month, day
//     4..7   count of records
//     8..9   header length: 32 + 32 per field + 1 (one more byte is read too)
//     10..11 record length: 1 (the deletion flag) + the widths of the fields
//     29     code page mark: 0x03, Windows-1252
//     others 0
//   field descriptors, 32 bytes each, one a field in record order
//     0..10  name, ASCII, NUL-padded (10 characters at most are written)
//     11     type: C, N (F reads as N), L, D, M
//     12..15 offset of the field in the record (written; read from the widths)
//     16     width (D: 8, M: 10)
//     17     decimals; of a C field the high byte of its width (Clipper's wide
//            character fields)
//   0x0D     the end of the descriptors
//   records, record length each, from the header length on
//     0      ' ' or '*' (deleted); then the fields as text, side by side:
//            C left-aligned, blank-padded; N right-aligned; L 'T' or 'F'
//            (Y, N and lower case read too); D "YYYYMMDD"; M the number of
//            the memo's first block, right-aligned, blanks for none
//   0x1A     the end of the file after the last record
//
// .dbt  the memo file, in blocks of 512 bytes
//   block 0  the header: 0..3 the next free block, 16 the version 0x03,
//            the rest 0
//   block n  a memo text from its first block: the text, 0x1A 0x1A, zero
//            padding to the end of its last block; a text is never rewritten
//            in place (a changed memo goes to the next free block)
#pragma once

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"
#include "platform/sys/softcheck.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include <sys/types.h>

#include <optional>

namespace cvd::dbfcore {

// ---------------------------------------------------------------------------
// Number and date texts of fields.

// The text of a numeric field: right-aligned in `width`, `decimals` places,
// rounded half away from zero on the shortest decimal form of the value.
// False when the value (or a NaN or infinity) does not fit the width.
bool formatNumber(double value, int width, int decimals, char* field);
// The value of a numeric field. Blanks read 0. Anything that is not a plain
// decimal number (garbage, asterisks of an overflow) reads 0 with *clean false.
double parseNumber(const char* field, int width, bool* clean = nullptr);
// Date fields: "YYYYMMDD"; anything else reads as an invalid date.
QDate parseDate(const char* field, int width);
bool formatDate(const QDate& date, char* field);   // 8 bytes; false (blanks) when invalid

// ---------------------------------------------------------------------------
// Field names: found ignoring ASCII case, without allocating (reads by name
// are the hottest path of the engine).

class FieldLookup {
public:
    void clear();
    void add(const QString& upperName, int index);   // a name added before wins
    // -1 when missing. A name given again from the same string is answered
    // inline, without the table.
    int find(QStringView name) const
    {
        const RecentSet& set = recentSet(name);
        for (const Recent& r : set.way)
            if (r.chars == name.data() && r.size == name.size()
                && sameChars(r.text, reinterpret_cast<const char16_t*>(name.data()), r.size))
                return r.index;
        return findInTable(name);
    }

private:
    struct Slot {
        QString name;
        int index = -1;
    };
    static quint32 hash(QStringView s);
    static bool equal(QStringView given, const QString& upper);
    void grow();
    QList<Slot> slots_;
    quint32 mask_ = 0;
    int used_ = 0;
    // Names given again and again from the same string (a caller's list of
    // field names): the index found last for that string, trusted only while
    // the string still holds the same characters.
    struct Recent {
        const QChar* chars = nullptr;
        qsizetype size = 0;
        int index = -1;
        char16_t text[12] = {};
    };
    // Sets of two by the string's address, so that two names of a list
    // whose addresses meet in one set do not push each other out.
    struct RecentSet {
        Recent way[2];
        int victim = 0;
    };
    static constexpr int kRecentBits = 6;
    mutable RecentSet recent_[1 << kRecentBits];

    // The strings of a caller's name list lie close together in memory: the
    // address is spread over the sets by a multiplicative hash.
    RecentSet& recentSet(QStringView name) const
    {
        return recent_[(quint64(quintptr(name.data())) * 0x9E3779B97F4A7C15ULL) >> (64 - kRecentBits)];
    }
    // n (at most 12) characters alike, compared a word at a time.
    static bool sameChars(const char16_t* a, const char16_t* b, qsizetype n)
    {
        for (; n >= 4; a += 4, b += 4, n -= 4) {
            quint64 x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            if (x != y)
                return false;
        }
        if (n >= 2) {
            quint32 x, y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            if (x != y)
                return false;
            a += 2;
            b += 2;
            n -= 2;
        }
        return n == 0 || *a == *b;
    }
    int findInTable(QStringView name) const;
};

// ---------------------------------------------------------------------------
// The table header.

struct Field {
    QString name;      // upper case
    char type = 'C';   // C N L D M (F is read as N)
    int len = 0;
    int dec = 0;
    int offset = 0;    // of the field's first byte in the record (the deleted flag is byte 0)
};

struct Header {
    quint8 version = 0x03;
    quint32 count = 0;
    int headerLen = 0;
    int recordLen = 0;
    QList<Field> fields;
    bool hasMemo() const;
};

// Little-endian integers of the header and the memo file.
inline quint32 le32(const char* p)
{
    const uchar* u = reinterpret_cast<const uchar*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

inline quint16 le16(const char* p)
{
    const uchar* u = reinterpret_cast<const uchar*>(p);
    return quint16(u[0] | (u[1] << 8));
}

inline void put32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void put16(char* p, quint16 v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>(v >> 8);
}

constexpr int kFileHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kMaxFields = 1024;
constexpr int kMemoBlock = 512;

// Parses the header bytes (at least the first 32; `bytes` may hold more) of
// a table file of `fileSize` bytes. With too few bytes for the descriptors,
// *needed is set to the header length and nullopt returned with no error.
std::optional<Header> parseHeader(const QByteArray& bytes, qint64 fileSize, QString* error, int* needed);
// The header of the table open on fd, as its bytes hold it: *header set
// when it parses, left empty for a file too short or too damaged for one
// (the table's opening tells that); *size the file's length. False, with
// *why naming the table and the cause, when the length or a read failed:
// nothing is concluded of the table.
bool readHeader(int fd, const QString& table, std::optional<Header>* header, qint64* size, QString* why);
// Checks a structure and turns it into fields with offsets; nullopt and *error on a fault.
std::optional<QList<Field>> fieldsFromStructure(const DBSTRUCTURE& structure, QString* error);
// The bytes of a header (with the 0x0D terminator) for these fields and count.
QByteArray buildHeader(const QList<Field>& fields, quint32 count);
// The 32-byte file header alone, for rewrites of the count and the date.
void putCountAndDate(char* header32, quint32 count);
QDate headerDate();

// ---------------------------------------------------------------------------
// Descriptors and locks.

// Lock regions, far above any data (Clipper's convention): the record lock of
// record n is the byte at kLockBase + n, the append lock (header lock) the
// byte at kLockBase, the file lock the range [kLockBase, kLockBase + kLockSpan).
// Shared opens hold a read lock, exclusive opens a write lock, on the byte at
// kOpenLockPos. The memo file's next-block counter is guarded by the byte at
// kLockBase of the memo file.
constexpr off_t kLockBase = 1000000000LL;
constexpr off_t kLockSpan = 1000000000LL;
constexpr off_t kOpenLockPos = 3000000000LL;

enum class LockResult { Ok, Busy, Error };
LockResult lockRegion(int fd, bool write, off_t start, off_t len);
LockResult lockRegionWait(int fd, bool write, off_t start, off_t len, int timeoutMs);
// The wait itself: `attempt` tried until it is not Busy or timeoutMs have
// passed, pausing longer each time (the "lock:waiting" write point between
// tries). Lock takers of more than one byte pass their own attempt.
LockResult waitForLock(const std::function<LockResult()>& attempt, int timeoutMs);
// The same, told to the user: when the lock is held elsewhere the wait shows
// the busy pointer and "Waiting for <file name>, locked by another
// workstation …" in the status bar for its length (BUSYWAIT).
LockResult lockRegionWaitTold(int fd, const QString& path, bool write, off_t start, off_t len, int timeoutMs);
void unlockRegion(int fd, off_t start, off_t len);

// The reads, writes, sizes and opens of the engine's files are the disk
// layer's (platform/disk/disk.h), each answered in three. The folder of a
// path flushed to the disk (FlushFolder, files.h): Yes also where its
// filesystem cannot flush folders at all; else cannot tell, error kept (EIO).
DiskAnswer flushFolderOf(const QString& path);
// Questions answered in three (DiskAnswer), by the file layer's looks
// (looks.h): No only for a name that leads to nothing; a look-up that failed
// cannot tell, with the path and the cause in `why`.
DiskAnswer pathThere(const QString& path);   // NameThere
// The look itself (LookAt): Yes with the status in *st, No for a name that
// leads to nothing (ENOENT, ENOTDIR), else cannot tell ("<path> cannot be
// looked at: <cause>"). A link is looked at itself unless followLinks.
DiskAnswer lookAt(const QString& path, struct stat* st, bool followLinks = false);
// Whether the path leads to the file open on fd: No when it leads to
// nothing or to another file.
DiskAnswer fdNamesPathAnswer(int fd, const QString& path);
// A rename proven by what the folder then holds, never by what rename()
// returned, in three answers: Yes once `landed` shows the rename in place; No
// (why: the rename's error, or "it is still there") when the folder shows it
// did not land; CannotTell when the folder could not be looked at. A rename
// reported failed may still have been carried out (a share), and one
// reported done proves nothing until the folder shows it (RenameProven).
DiskAnswer renameProvenAnswer(const QString& from, const QString& to, const std::function<DiskAnswer()>& landed);
QString errnoText();
// A journal (a replacement's or a move's) read as a plain file of its
// folder, never waiting on what may be no plain file (a FIFO opened for
// reading waits for a writer): opened without blocking and without
// following a link, then checked to be a plain file. Its first `most` bytes
// (all of a shorter one) in *bytes; false, with why, when it cannot be
// opened (*absent: the open proves no file of the name), is not a plain
// file, or cannot be read.
bool readPlainJournal(const QString& path, qint64 most, QByteArray* bytes, QString* why, bool* absent = nullptr);

// ---------------------------------------------------------------------------
// Reading a shared table through a mapping (filemap.cpp).
//
// A read-only shared mapping of the table file gives the bytes a read of the
// file gives at that moment (both see the one page cache of a local file
// system), without a system call per record. Network file systems check
// their cache on reads, not on a mapping: there, and wherever a mapping
// cannot be made, at() returns nullptr and the caller reads the file. A file
// made shorter under the mapping by another program does not crash the
// reader: the missing pages read as zeros and truncated() turns true, and
// the caller reads the file instead (which reports the fault).
class FileMap {
public:
    FileMap() = default;
    ~FileMap() { reset(); }
    FileMap(const FileMap&) = delete;
    FileMap& operator=(const FileMap&) = delete;

    // The bytes [offset, offset + len) of the file open on fd, mapped again
    // when the file has grown; nullptr when they lie past its end or the
    // file cannot be mapped.
    const char* at(int fd, qint64 offset, qint64 len);
    bool truncated() const;
    void giveUp();     // unmaps; at() returns nullptr from now on
    void forget();     // unmaps; the next at() looks at the file afresh (another file)

private:
    void reset();
    char* base_ = nullptr;
    qint64 size_ = 0;
    int slot_ = -1;
    int state_ = 0;    // 0 not yet known, 1 mappable, -1 read the file
};

// ---------------------------------------------------------------------------
// Names.

// A table name as callers give it: ".dbf" added when the bare name has no
// extension, resolved in the data folder ignoring case. Empty when the name is
// unusable. *unresolved (when asked for) says what failed and why ("<path>
// cannot be looked at: <cause>") when a look or a listing of a folder on the
// way failed, so that a name that then leads to no file may be there under
// another letter case (cannot tell, never "no such file"); empty when the
// folders answered. It is this resolution's answer, never a later one's.
QString resolveTableName(const QString& name, const QString& defaultExt, QString* unresolved = nullptr);
// The memo file of a table: same folder and base name, ".dbt" (case of the
// table's extension), an existing file of that name in any case preferred;
// *unresolved as resolveTableName's.
QString memoPathFor(const QString& tablePath, QString* unresolved = nullptr);
// Whether two names lead to one file, answered in three (DiskAnswer): a
// look-up that failed cannot tell.
DiskAnswer sameFileAnswer(const QString& a, const QString& b);
// Yes when a table with memo fields of the same base name and the extension
// .dbf stands beside the table ("t.dbf" beside "t.bak"): the memo file
// (t.dbt) belongs to it. CannotTell when that table cannot be looked at,
// opened or read.
DiskAnswer memoOfAnotherTableAnswer(const QString& tablePath, const QString& memoPath);
// Yes when the file is a table with memo fields (dBASE III version byte
// 0x83); No when there is no such file, or it is not a plain file or is
// empty; CannotTell when it cannot be opened or read.
DiskAnswer memoTableAnswer(const QString& path);

// ---------------------------------------------------------------------------
// Memo texts.

// Reads the memo text at block `block` (terminated by 0x1A, or the end of the
// file). False with *error when the block lies outside the file.
bool readMemo(int fd, quint32 block, QByteArray* text, QString* error);
// The bytes of one memo text laid out in whole blocks (text, 0x1A 0x1A, zero padding).
QByteArray memoBlocks(const QByteArray& text);
// A fresh memo header block with the next free block.
QByteArray memoHeader(quint32 nextFree);
// Parses the 10-byte pointer of a memo field: 0 for blanks, -1 for garbage.
qint64 parseMemoPointer(const char* field, int width);
void formatMemoPointer(quint32 block, char* field, int width);

// ---------------------------------------------------------------------------
// Atomic replacement of a table and its memo file.
//
// A writer holds the table's exclusive open lock (the byte at kOpenLockPos of
// the table file being replaced) from before it makes anything until the new
// table is in place: PACK and ZAP hold it already as exclusive users, COPYTO
// and CREATE onto an existing table take it in begin(). Both new files are
// written under fixed temporary names beside the targets (<table>.cvdnew,
// <memo>.cvdnew), the table's temporary file carrying an exclusive open lock
// from its creation (the new table keeps it once renamed, until the writer
// lets it go); then the journal (<table>.cvdjournal), the memo file's
// rename, the table's, and the journal retired. The states, the commit point
// and what recover() does with what a killed writer left: crashsafety.h.
//
// recover() returns false, with the refusal in *refused (told once), while
// the pair cannot be made whole: a journal that stays with a rename still to
// do; the table is then not opened. It returns true with *refused set for a
// move journal refused whole: the target's own pair is whole and opens, and
// no replacement or move goes over the journal.
// A change whose last rename put its files in place, but whose folder could
// not be flushed after it: "<file> was <done>, but the folder could not be
// flushed to the disk (<cause>): ... not proven ...". No journal is kept for
// it (nothing is left to finish); tellUnproven tells it through the error
// handler as a warning with what settling tells: at the end of the opening
// or change (TellSettledAtEnd), once it has let go of its locks and no
// caller holds a writer lock back (holdSettleTellings).
QString unprovenText(const QString& file, const QString& done, const QString& cause);
void tellUnproven(const QString& operation, const QString& file, const QString& text);

class PairWriter {
public:
    PairWriter(const QString& tablePath, const QString& memoPath);   // memoPath empty: no memo
    ~PairWriter();
    // Takes the table's lock (unless tableLocked: the caller holds it),
    // finishes a crashed replacement, creates and locks the temporary files.
    bool begin(QString* error, bool tableLocked = false);
    bool busy() const { return busy_; }   // begin() failed: the table is in use elsewhere
    int tableFd() const { return tfd_; }
    int memoFd() const { return mfd_; }
    bool commit(QString* error);          // flushes and renames; tableFd stays open and locked
    // commit() failed after its commit point: the journal stays and the
    // next opening of the table finishes the replacement (*error says so).
    bool pending() const { return pending_; }
    // commit() put the new pair in place, but the folder could not be
    // flushed after the table's rename: the replacement is not proven on
    // the disk. The text says so; it is told through the error handler as a
    // warning once the writer has let go of its files.
    const QString& unproven() const { return unproven_; }
    int releaseTableFd();                 // hands the descriptor (and its lock) to the caller
    void abort();

    static bool recover(const QString& tablePath, bool tableLocked = false, QString* refused = nullptr);

private:
    bool lockTable(QString* error);
    void unlockTable();
    bool discard(const QString& text, QString* error);
    bool leavePending();
    bool voidJournal(QString* why);

    QString table_, memo_, tableTmp_, memoTmp_, journal_;
    int tfd_ = -1, mfd_ = -1;
    int lfd_ = -1;                        // the replaced table, holding its exclusive open lock
    bool committed_ = false;
    bool busy_ = false;
    bool pending_ = false;
    QString unproven_;
};

// Moving the delivered table "_<name>" with its memo file into the place of
// "<name>" (tablemove.cpp); any other move is refused.
// *unproven: the move is done, but the folder could not be flushed after its
// last rename (unprovenText): the caller tells it once the move returned.
// heldTargetFd: the descriptor of the caller's exclusive use of the target
// (-1: the move takes its own hold of it).
bool moveTable(const QString& from, const QString& to, QString* error, QString* unproven = nullptr,
               int heldTargetFd = -1);
// Follows, discards or refuses the journal of a move onto tablePath that a
// killed mover left; false when the journal is not a move's. A refusal is
// told once and given in *refused; *unfinished: the move is still to be
// finished, and the target is not opened meanwhile.
bool recoverMove(const QString& tablePath, const QString& journal, QString* refused = nullptr, bool* unfinished = nullptr);

// ---------------------------------------------------------------------------
// A change of several records as one unit (dbfcore_unit.cpp), and the
// recovery of a unit whose writer died (dbfcore_recover.cpp). The bytes of
// the journals are journal.h's; the locks and their order, the states of a
// unit up to its commit point, what an opener does with its journals and
// what two folders add are crashsafety.h's.
//
// The writer lock: the byte at kWriterLockPos of the table file, held by
// every writer of a shared table while it writes, and by a unit on every one
// of its tables from before it reads their before-images until its journal
// can no longer roll it back. A writer that takes it and finds a journal or
// a pointer beside the table settles it before it writes.
constexpr off_t kWriterLockPos = kOpenLockPos + 1;
// The bytes that keep the waits of readers and writers fair, for the two
// locks readers share and writers take whole (crashsafety.h, section 2): a
// pending byte per lock, held whole by a writer while it waits for that
// lock, through which readers take it shared; and a turn byte per lock,
// held shared by readers while they wait for it, which a writer that has
// not begun looks at before it takes the lock.
constexpr off_t kWriterPendingPos = kWriterLockPos + 1;
constexpr off_t kAppendPendingPos = kWriterLockPos + 2;
constexpr off_t kAppendTurnPos = kWriterLockPos + 3;
constexpr off_t kWriterTurnPos = kWriterLockPos + 4;

struct UnitImage {
    QString path;
    int fd = -1;                 // the writer's descriptor (in-process roll-back, flushing)
    qint64 oldSize = 0;
    bool memo = false;           // a memo file: recorded, its blocks are kept
    QList<QPair<qint64, QByteArray>> ranges;
};

class UnitJournal {
public:
    UnitJournal() = default;
    ~UnitJournal();              // an unfinished journal stays on the disk for recovery
    UnitJournal(const UnitJournal&) = delete;
    UnitJournal& operator=(const UnitJournal&) = delete;
    // images.first() is a table; its folder's journal decides, unless the
    // images span two folders: then sharedTable (one of the tables) names
    // the folder every workstation reaches as the same folder, whose journal
    // decides, and a unit over two folders without it is refused. The
    // caller holds the writer lock of every table. False with *error,
    // nothing of the unit left on the disk, when a journal cannot be written.
    bool begin(const QList<UnitImage>& images, QString* error, const QString& sharedTable = QString());
    bool active() const { return !journals_.isEmpty(); }
    // Every file flushed, then (over two folders) the commit note on the
    // disk in the shared folder, then the deciding journal emptied on the
    // disk (or removed, proven by the name gone whatever the removal
    // answered): only then is the change done, and true. False with *error
    // when a flush, the note or the retirement failed: the journal still
    // holds the change (active() stays true, for rollBack), or, where it can
    // be told neither gone nor whole, undecided().
    bool finish(QString* error);
    // Puts every table's before-image back through the writer's descriptors
    // and retires the journals. False (with the tables that could not be put
    // back) leaves the journals for the next opener. *journalStays: the
    // records are back, but the deciding journal could not be retired, so
    // the next opening puts them back once more.
    // Once finish could not tell whether the unit was committed (the
    // deciding journal's retirement failed, and the journal is neither
    // proven gone nor proven whole), rollBack writes nothing and returns
    // false with no file named: the next opening settles the unit.
    bool rollBack(QStringList* failedFiles, bool* journalStays = nullptr);
    bool undecided() const { return undecided_; }
    void release();              // closes, the journals staying where they are
    const QList<UnitImage>& images() const { return images_; }

private:
    struct Written {
        QString path;
        int fd = -1;
    };
    bool writeFile(const QString& path, const QByteArray& bytes, bool pointer, QString* error);
    bool removeWritten();
    void dropDecider();
    QList<UnitImage> images_;
    QList<Written> journals_;    // the deciding journal first
    QList<Written> pointers_;
    // Over two folders: the commit note's path in the shared folder, its
    // bytes, and whether this writer may have made it (finish, rollBack).
    bool writeCommitNote(QString* why);
    QString commitNote_;
    QByteArray commitNoteBytes_;
    bool commitNoted_ = false;
    bool undecided_ = false;     // finish could not tell whether the unit was committed
};

// What settling a table's dead units came to.
enum class Settled {
    Clear,        // nothing of a dead writer's unit (any leftover files removed)
    RolledBack,   // a dead writer's unit was rolled back
    Live,         // a journal in use by its writer, alive
    Settling,     // another opener is settling it now
    Refused,      // a unit that must not or cannot be rolled back from here: told, kept
};

// Settles the units of a dead writer that name the table: its own journal
// and the one its pointer names. heldFds: descriptors of tables the caller
// holds the writer lock (or exclusive use) of; every other table the
// roll-back writes is locked here, and a lock held elsewhere is Settling. A
// refusal (a journal or a table leading out of its folder, a journal that
// does not fit its files, a table that cannot be written, a folder of the
// unit that cannot be reached, a journal rolled back that can be neither
// removed nor emptied: nothing may be written to its tables while it stays)
// is told through the error handler once per process and journal, and
// given in *told. The telling comes once the settling has let its locks go,
// and not while a caller holds them back (holdSettleTellings).
// *readersOut (when given): refused before the unit's records were put back,
// so its tables may hold the dead change and no reader may read them (a
// refusal after they were put back, a journal that cannot be retired, keeps
// only the writes off).
Settled settleUnits(const QString& tablePath, const QList<int>& heldFds, QString* told, bool* readersOut = nullptr);
// True when a journal that holds anything, or a pointer naming one (or
// naming a journal that is gone), lies beside the table. An empty journal
// (one a share would not let go of) is nothing.
bool hasUnitFiles(const QString& tablePath);
// A caller that holds a table's writer lock holds back what settling tells
// on this thread (one hold per lock); the last release tells it, as does
// tellSettled() with no hold left.
void holdSettleTellings();
void releaseSettleTellings();
void tellSettled();
// Tells what is waiting at the end of a scope (an opening, a pack, a move),
// once everything the scope took is let go.
struct TellSettledAtEnd {
    TellSettledAtEnd() = default;
    ~TellSettledAtEnd() { tellSettled(); }
    TellSettledAtEnd(const TellSettledAtEnd&) = delete;
    TellSettledAtEnd& operator=(const TellSettledAtEnd&) = delete;
};
// settleUnits without held tables; true when records were put back.
bool recoverUnits(const QString& tablePath, QString* refused = nullptr);

// A journal done with: emptied on the disk, then removed (a share that lets
// a user write but not delete keeps an empty file, which no reader takes for
// a journal). False with *why when neither could be made so.
bool retireJournal(int fd, const QString& path, QString* why);
// The same for a journal by its path (a replacement's or a move's); true
// when there is none.
bool retireJournalAt(const QString& path, QString* why);
// Whether a journal of that name holds anything: No for none there and for
// an empty plain file (a share would not let a retired one go); Yes for
// bytes, or anything but a plain file; cannot tell when it cannot be looked
// at (never "nothing": whoever asked reads it, or refuses and tells).
DiskAnswer journalHoldsBytes(const QString& path);

// Tells a refused journal (a replacement's or a move's, as a unit's) once
// per process, journal and contents.
void tellJournalRefusal(const QString& journal, const QString& text, size_t contents);

// Whether another holder has the table open (any open lock on it): No also
// when there is no such table; cannot tell when it cannot be opened or its
// locks asked.
DiskAnswer tableInUse(const QString& path);

// ---------------------------------------------------------------------------
// Invariants.
//
// DBF_INVARIANT(cond, what) states a property the engine's own bookkeeping
// guarantees at its core writes: a record number within the count, a count
// the file holds, the append lock or the memo file's lock held by a shared
// writer, a memo text placed past the blocks already in the memo file. The
// checks are the program's soft check (CVD_CHECK, platform/sys/softcheck.h):
// the test programs and the fuzz targets abort on a broken one, so no test
// passes over it; in the program it is logged and the expression is false,
// and the caller refuses the operation through the engine's normal error path
// before it writes anything. A damaged file or another program must never
// get that far: files are checked where they are read, and such a fault is
// an ordinary error.
#define DBF_INVARIANT(cond, what) CVD_CHECK(cond, what)

// ---------------------------------------------------------------------------
// Reports.

// A named point of a write ("pack:files-written"): calls the test hook when a
// test installed one (testhook_p.h), nothing otherwise.
void writePoint(const char* point);

// Raises an error through the central handler (always ignorable). args: the
// failing call's arguments, when no ERRORFRAME of that function gives them.
ErrorChoice raise(int gencode, int subcode, const QString& operation, const QString& func,
                  const QString& file, const QString& description, bool canRetry = false,
                  const QStringList& args = {});

// General codes (Clipper's).
constexpr int EG_ARG = 1;
constexpr int EG_CREATE = 20;
constexpr int EG_OPEN = 21;
constexpr int EG_CLOSE = 22;
constexpr int EG_READ = 23;
constexpr int EG_WRITE = 24;
constexpr int EG_CORRUPTION = 32;
constexpr int EG_DATAWIDTH = 34;
constexpr int EG_NOORDER = 36;
constexpr int EG_SHARED = 37;
constexpr int EG_READONLY = 39;

} // namespace cvd::dbfcore
