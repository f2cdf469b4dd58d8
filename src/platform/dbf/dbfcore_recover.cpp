// Settling what a dead writer's unit left (settleUnits in dbfcore.h): the
// next opener, locker or writer of any table of the unit rolls the whole
// unit back while its deciding journal holds it, or removes what is left
// over once it does not.
//
// Nothing is written without the writer lock of every table the roll-back
// writes (taken here, or held by the caller) and the lock of every journal
// of the unit: a lock held elsewhere means a live writer, or another opener
// settling the same unit, and nothing is touched. Files are known by their
// names in the folder where the journal lies, whatever path the writer used
// to reach it; only a unit's other folders are reached through the path the
// writer recorded, and then only when the tables found there are the ones
// it recorded.
//
// A path and file numbers prove nothing across workstations: two machines
// installed alike have a local folder at the same path whose files bear the
// same numbers. So a unit over two folders is decided in the folder every
// workstation shares (the network folder), and its opener there writes into
// no other folder: it rolls its own folder back, leaves a roll-back note
// there for each other part, and only then retires the deciding journal
// (the shared tables then take writes again, and the name is free for the
// next unit). The other folder's next opener reads the shared folder, known
// by what only it holds (the deciding journal or a note naming the unit):
// the deciding journal holding the unit means roll back both folders (and
// leave a note for every other part, its own included: what was opened may
// be a copy of the writer's folder); a roll-back note for its part means
// roll back its own folder; else the writer's commit note for the unit
// (written before the deciding journal went) means the unit was committed,
// whatever the shared tables' file numbers have become since; none of these
// means committed only once that folder holds the tables the writer
// recorded (a copy of the writer's folder opened after the writer removed
// its commit note, or a journal of a writer without one). The roll-back
// note outweighs the commit note: one is left only while the deciding
// journal holds the unit, and a commit note written then was never acted
// on. Notes are never removed here: each names one unit (by its random
// id), blocks nothing, and tells every copy of the part's folder too; only
// the writer removes its own commit note, once its own journal is retired.
//
// A roll-back is refused whole, before anything is written, when a journal
// or a table it would write leads outside its folder (a symbolic link out of
// it) or nowhere (a link to a name of the folder that nothing has), when a
// journal's fields do not hold or do not fit the file they name, when a
// table cannot be opened for writing, or when another folder of the
// unit cannot be reached, or when a journal, pointer or note (roll-back or
// commit) of the unit is there but cannot be looked at, opened or read, or
// holds anything but a note of that unit (it may name the unit: only
// a file proven absent, or read whole and found to name something else,
// names nothing). The refusal is told once per process and journal and the
// journals stay, untouched. A journal rolled back that can be
// neither removed nor emptied is refused too: it stays, and nothing may
// write its tables until it goes. What is told is told once every lock of
// the settling, and every writer lock of its caller, is let go.
#include "platform/dbf/dbfcore.h"
#include "platform/dbf/journal.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"
#include "platform/disk/stream.h"

#include <QMutex>
#include <QSet>

#include <cerrno>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>

namespace cvd::dbfcore {

namespace {

QString unitJournalOf(const QString& table) { return table + QStringLiteral(".cvdunit"); }
QString pointerOf(const QString& table) { return table + QStringLiteral(".cvdunitref"); }
QString inFolder(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// A pointer naming an empty journal that a share would not let go (with its
// journal, or after it): this process passes it by while it stays as it is
// (its folder entry, size and time), so that it costs other openers nothing.
// Any change of it (a new unit's pointer) is looked at again.
QString leftoverKey(const QString& pointer)
{
    struct stat st;
    if (!disk::Look(pointer, &st).isYes())
        return QString();
    return QStringLiteral("%1\n%2 %3 %4 %5")
        .arg(pointer)
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec);
}

QMutex& leftoverMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& leftoversTried()
{
    static QSet<QString> tried;
    return tried;
}

bool leftoverTriedBefore(const QString& pointer)
{
    const QString key = leftoverKey(pointer);
    const QMutexLocker lock(&leftoverMutex());
    return !key.isEmpty() && leftoversTried().contains(key);
}

void noteLeftoverTried(const QString& pointer)
{
    const QString key = leftoverKey(pointer);
    const QMutexLocker lock(&leftoverMutex());
    if (!key.isEmpty())
        leftoversTried().insert(key);
}

// Whether the open file fd is the file st describes; a look at fd that
// fails cannot tell (why: the file and the cause), and is never "another
// file": a descriptor of this settling taken for another would have its
// own lock met by a second one, and the settling taken for a busy one.
DiskAnswer sameFile(int fd, const struct stat& st, const QString& path)
{
    struct stat a;
    if (const DiskAnswer looked = disk::LookOpen(fd, &a, path); !looked.isYes())
        return looked;
    return DiskAnswer::of(a.st_dev == st.st_dev && a.st_ino == st.st_ino);
}

// Where a path leads, every symbolic link followed; empty when it leads
// nowhere (a link to nothing).
QString resolvedPath(const QString& p)
{
    return disk::QtLook(p).real();
}

// Where a file named in a folder lies, as it is opened there.
enum class Place {
    Inside,    // *resolved: the file it is, every link followed, in the folder
    Outside,   // a link out of the folder, or to nothing out of it (*outside: where it leads)
    Nowhere,   // a link to a name of the folder that nothing has (*outside: that name)
    Absent,    // no file of that name
    Unknown,   // the look at the name failed (*why)
};

// Where a link that leads to nothing ends: each link on the way followed to
// the name nothing has; "" when the links go round (or on past any a folder
// would hold).
QString linkEnd(const QString& link)
{
    constexpr int kMostLinks = 40;   // as the system follows them (ELOOP)
    QString at = disk::QtLook(link).linkTarget();
    for (int i = 0; i < kMostLinks && !at.isEmpty(); ++i) {
        const disk::QtLook next(at);
        if (!next.isLink())
            return at;
        at = next.linkTarget();
    }
    return QString();
}

// Whether a name that nothing has would lie in the folder or below it: the
// nearest folder on its path that is there, every link followed, is the
// folder or one inside it, and each name between them is simply missing (a
// link there, to nothing or out, or a look that fails, places it nowhere
// known: no).
bool missingNameInFolder(const QString& end, const QString& resolvedFolder)
{
    if (resolvedFolder.isEmpty())
        return false;
    for (QString at = disk::FolderOf(end); !at.isEmpty();) {
        const QString real = resolvedPath(at);
        if (!real.isEmpty())
            return real == resolvedFolder || real.startsWith(resolvedFolder + QLatin1Char('/'));
        struct stat st;
        if (!disk::Look(at, &st).isNo())
            return false;
        const QString up = disk::FolderOf(at);
        if (up == at)
            return false;
        at = up;
    }
    return false;
}

// A name that leads nowhere as it is followed is looked at itself: nothing
// there is absent; a link is one to nothing, told as such where the name it
// ends at would lie in the folder (in it, or in a folder of it that is
// missing), else a link out; a file that is no
// link was removed as it was followed and made anew since (a writer's
// commit removes its journal, and the next writer makes its own under the
// same name at once): it is followed again, never taken for a link. One
// made anew at every look cannot be placed, and is told so.
Place placeInFolder(const QString& file, const QString& folder, QString* resolved, QString* outside, QString* why)
{
    constexpr int kLooks = 3;
    const QString resolvedFolder = resolvedPath(folder);
    for (int look = 0; look < kLooks; ++look) {
        const QString target = resolvedPath(file);
        if (!target.isEmpty()) {
            if (!resolvedFolder.isEmpty() && disk::FolderOf(target) == resolvedFolder) {
                *resolved = target;
                return Place::Inside;
            }
            *outside = target;
            return Place::Outside;
        }
        struct stat st;
        const DiskAnswer looked = disk::Look(file, &st);
        if (looked.isNo())
            return Place::Absent;
        if (looked.unknown()) {
            *why = disk::CauseOf(looked.error);
            return Place::Unknown;
        }
        if (S_ISLNK(st.st_mode)) {
            const QString end = linkEnd(file);
            if (!end.isEmpty() && missingNameInFolder(end, resolvedFolder)) {
                *outside = end;
                return Place::Nowhere;
            }
            *outside = disk::QtLook(file).linkTarget();
            return Place::Outside;
        }
    }
    *why = QStringLiteral("it was removed and made anew each of the %1 times it was looked at").arg(kLooks);
    return Place::Unknown;
}

QString leadsOutText(const QString& journal, const QString& file, const QString& folder, const QString& target)
{
    return QStringLiteral("%1 was not rolled back: %2 leads outside its folder %3%4. Nothing was written "
                          "through it, and the journal was left where it is.")
        .arg(journal, file, folder, target.isEmpty() ? QString() : QStringLiteral(" (to %1)").arg(target));
}

QString leadsNowhereText(const QString& journal, const QString& file, const QString& target)
{
    return QStringLiteral("%1 was not rolled back: %2 leads nowhere: it is a symbolic link to %3, and nothing has that "
                          "name. Nothing was written through it, and the journal was left where it is.")
        .arg(journal, file, target);
}

QString notRolledBackText(const QString& journal, const QString& why)
{
    return QStringLiteral("%1 was not rolled back: %2. Nothing was written, and the journal was left where it is.")
        .arg(journal, why);
}

QString unreadableText(const QString& file, const QString& why)
{
    return QStringLiteral("A change that was cut short was not settled: %1 cannot be read (%2). Nothing was written, "
                          "every journal and pointer of the change was left where it is, and its tables take no "
                          "writes until an opening can read it.")
        .arg(file, why);
}

// A folder of the unit not reached at the path its writer recorded. With
// no folder at that path at all (a share mounted elsewhere since), no
// workstation settles it until that folder is found at that path again:
// the journals there, or its notes, are what decide the change.
QString unreachableText(const QString& journal, const QString& folder)
{
    struct stat st;
    // (Only a look that proves nothing is there says so; one that failed
    // keeps the message that the folder cannot be reached.)
    const bool gone = disk::Look(folder, &st).isNo();
    if (gone)
        return notRolledBackText(journal, QStringLiteral("it belongs to a change that also wrote the folder %1, and no "
                                                         "folder is at that path now: it is settled once the folder "
                                                         "the change wrote can be reached at %1 again (mounted there, "
                                                         "or that path linked to where it lies now) and the table is "
                                                         "opened again")
                                              .arg(folder));
    return notRolledBackText(journal, QStringLiteral("it belongs to a change that also wrote the folder %1, which cannot "
                                                     "be reached from here (it is settled where both folders can be "
                                                     "reached)")
                                          .arg(folder));
}

// What a settling has to tell waits here, per thread, until the caller has
// let go of its locks (tellSettled): a box shown while a table's writer lock
// is held would keep every other workstation waiting on it, and told
// "being changed" in place of the true reason.
struct Telling {
    QString journal;
    QString text;
    QString operation;   // a change in place but not proven on the disk (tellUnproven): its operation
};
thread_local QList<Telling> tPending;
thread_local int tHolds = 0;

// Tells a refusal once per journal and reason in this process (the opening
// and every lock and write after it meet the same journal).
void tellOnce(const QString& journal, const QString& text, size_t contents = 0)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        const QString key = text + QLatin1Char('\n') + QString::number(contents);
        if (told.contains(key))
            return;
        told.insert(key);
    }
    tPending.append({journal, text, QString()});
}

Settled worse(Settled a, Settled b)
{
    return int(a) > int(b) ? a : b;
}

// What a look at a name proves: a file there, none (the name is free:
// ENOENT), or nothing at all (the call failed otherwise, as on a disk or a
// share that fails). Recovery concludes only from the first two: a file it
// cannot look at, open or read may hold what it looks for.
enum class Seen { There, Absent, Unknown };

Seen seenAt(const QString& path, QString* why = nullptr)
{
    struct stat st;
    const DiskAnswer looked = disk::Look(path, &st);
    if (looked.isYes())
        return Seen::There;
    if (why)
        *why = disk::CauseOf(looked.error);
    return looked.error == ENOENT ? Seen::Absent : Seen::Unknown;
}

// The largest journal, pointer or note read: a journal holds at most the
// before-images of one change, far below it.
constexpr qint64 kMostRead = qint64(1) << 30;

// A journal, pointer or note read whole; nullopt, with why, when it cannot
// be: the look at it failed, it is not a plain file (a FIFO, a device, a
// folder), it is larger than any the engine writes, or the read failed.
std::optional<QByteArray> readAll(int fd, QString* why)
{
    struct stat st;
    if (const DiskAnswer looked = disk::LookOpen(fd, &st, QString()); !looked.isYes()) {
        *why = disk::CauseOf(looked.error);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = QStringLiteral("it is not a plain file");
        return std::nullopt;
    }
    const qint64 size = qint64(st.st_size);
    if (size > kMostRead) {
        *why = QStringLiteral("it is %1 bytes long, more than any journal, pointer or note of a change").arg(size);
        return std::nullopt;
    }
    QByteArray all(size, '\0');
    if (size > 0 && !disk::ReadExactly(fd, all.data(), size, 0, QString()).isYes()) {
        *why = errnoText();
        return std::nullopt;
    }
    return all;
}

// A name that may not be a plain file opened without waiting on it (a FIFO
// opened blocks until a writer comes): -1 with why when it cannot be, with
// *absent when the open proves no file of the name. What is opened is a
// plain file, or refused and closed.
int openPlain(const QString& path, int flags, QString* why, bool* absent = nullptr, int mode = 0644)
{
    if (absent)
        *absent = false;
    const disk::Opened opened = disk::Open(path, flags | O_NONBLOCK, mode_t(mode));
    if (!opened.isYes()) {
        if (absent)
            *absent = opened.error == ENOENT;
        // A FIFO nobody reads refuses a writer (ENXIO); a link where none
        // is followed refuses any opener (ELOOP): say what stands there.
        *why = opened.error == ENXIO    ? QStringLiteral("it is not a plain file")
               : opened.error == ELOOP ? QStringLiteral("it is a symbolic link")
                                       : disk::CauseOf(opened.error);
        return -1;
    }
    const int fd = opened.fd;
    struct stat st;
    const DiskAnswer looked = disk::LookOpen(fd, &st, path);
    if (!looked.isYes() || !S_ISREG(st.st_mode)) {
        *why = looked.isYes() ? QStringLiteral("it is not a plain file") : disk::CauseOf(looked.error);
        disk::Drop(fd);
        return -1;
    }
    return fd;
}

// A file read whole: There with its bytes; Absent when the open proves no
// file of the name; Unknown (why says what failed) when it is there but
// cannot be opened or read, or is not a plain file.
Seen readWhole(const QString& path, QByteArray* bytes, QString* why, int flags = O_RDONLY)
{
    QString cause;
    bool absent = false;
    const int fd = openPlain(path, flags, &cause, &absent);
    if (fd < 0) {
        if (why)
            *why = cause;
        return absent ? Seen::Absent : Seen::Unknown;
    }
    std::optional<QByteArray> all = readAll(fd, &cause);
    disk::Drop(fd);             // only read
    if (!all) {
        if (why)
            *why = cause;
        return Seen::Unknown;
    }
    *bytes = std::move(*all);
    return Seen::There;
}

// What a pointer or journal read whole says of a unit: it names (holds) it,
// it does not (proven absent, or read whole and found to name something
// else), or it cannot be told (there, but unreadable): never taken for "not".
enum class Names { Yes, No, Unknown };

// Whether the folder a unit's part names holds the tables the writer
// recorded there, by name and file number: No (why: one is missing, or
// another file) or cannot tell (a look that failed). That it is the writer's
// folder follows only where every workstation means one folder by that
// path, and only while its tables are the ones of the change: a pack or a
// restore since gives them new numbers. So the shared deciding folder is
// known first by what only it can hold (the deciding journal, a roll-back
// note or a commit note that names the unit); this proves it only where it
// holds none of them.
DiskAnswer reaches(const journal::Part& part)
{
    if (part.tables.isEmpty())
        return {DiskAnswer::No, QStringLiteral("no table of it is recorded")};
    for (const journal::PartTable& t : part.tables) {
        const QString table = inFolder(part.folder, t.name);
        struct stat st;
        if (const DiskAnswer looked = disk::Look(table, &st, true); !looked.isYes()) {
            if (looked.isNo())
                return {DiskAnswer::No, QStringLiteral("%1 is not there").arg(table), looked.error};
            return looked;
        }
        if (t.fileNo != 0 && quint64(st.st_ino) != t.fileNo)
            return {DiskAnswer::No, QStringLiteral("%1 is not the file the change wrote").arg(table)};
    }
    return DiskAnswer::yes();
}

// A roll-back note on the disk, its folder too, before the deciding journal
// it stands for goes.
bool writeNote(const QString& path, const journal::RolledBack& note, QString* why)
{
    const int fd = openPlain(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, why);
    if (fd < 0)
        return false;
    const QByteArray bytes = journal::encodeRolledBack(note);
    bool ok = disk::WriteAt(fd, bytes.constData(), bytes.size(), 0, path).isYes() && disk::Sync(fd, path).isYes();
    if (!ok)
        *why = errnoText();
    disk::Drop(fd);             // flushed, or failed and told
    ok = ok && flushFolderOf(path).isYes();
    if (!ok && why->isEmpty())
        *why = errnoText();
    return ok;
}

// What a roll-back note holds (empty for an emptied one, retired where the
// share would not let it go): There, Absent or Unknown as readWhole.
Seen readNote(const QString& path, QByteArray* bytes, QString* why)
{
    return readWhole(path, bytes, why, O_RDONLY | O_NOFOLLOW);
}

// Whether the commit note at path names the unit: Yes when it is read whole
// and does; No when it is proven absent, or empty (a note whose writer died
// making it: never a commit); cannot tell (why says what and why) when it is there but cannot
// be read, is not a plain file or a link, is larger than any note, or holds
// anything else. A note under the unit's random id that holds another is
// none the writer made whole, and nothing is concluded from it.
Names committedAt(const QString& path, const QByteArray& id, QString* why)
{
    QByteArray bytes;
    QString cause;
    switch (readNote(path, &bytes, &cause)) {
    case Seen::Absent:
        return Names::No;
    case Seen::Unknown:
        *why = QStringLiteral("the note of its commit %1 cannot be read: %2").arg(path, cause);
        return Names::Unknown;
    case Seen::There:
        break;
    }
    if (bytes.isEmpty())
        return Names::No;
    const std::optional<QByteArray> named = journal::parseCommitted(bytes);
    if (named && *named == id)
        return Names::Yes;
    *why = QStringLiteral("the note of its commit %1 cannot be read: it is not a note of that change").arg(path);
    return Names::Unknown;
}

// One settling: the files it opened and the locks it took, let go at its end.
class Settle {
public:
    explicit Settle(const QList<int>& held) : held_(held) {}
    ~Settle()
    {
        // Each was written back and flushed (rollBack), or only read and
        // locked: the closes tell nothing more.
        for (int fd : std::as_const(opened_))
            disk::Drop(fd);
    }
    Settle(const Settle&) = delete;
    Settle& operator=(const Settle&) = delete;

    Settled table(const QString& tablePath, QString* told);
    // True once a refusal came before the unit's records were put back:
    // its tables may hold the dead change.
    bool keepsReadersOut() const { return readersOut_; }

private:
    // A journal of the unit: its path, its descriptor (locked here), what it holds.
    struct Piece {
        QString folder;
        QString path;
        int fd = -1;
        journal::Unit unit;
    };
    Settled journalAt(const QString& folder, const QString& name, QString* told);
    // fromNote: the shared deciding folder was rolled back by its opener,
    // whose note asks this part to roll back its own folder.
    Settled rollBack(Piece own, QString* told, bool fromNote = false);
    // A journal whose unit is done (committed, or rolled back whole
    // elsewhere): retired, with the pointers that name it.
    Settled retireCommitted(const Piece& own);
    bool settleNotes(const Piece& own, QString* told);
    Settled refuse(const QString& journal, const QString& text, QString* told)
    {
        if (!putBack_)
            readersOut_ = true;
        tellOnce(journal, text, contents_);
        if (told && told->isEmpty())
            *told = text;
        return Settled::Refused;
    }
    // A file there that cannot be looked at, opened or read: told once,
    // whichever opening meets it (no journal's contents play a part).
    Settled refuseUnread(const QString& journal, const QString& file, const QString& why, QString* told)
    {
        const size_t contents = std::exchange(contents_, 0);
        const Settled s = refuse(journal, unreadableText(file, why), told);
        contents_ = contents;
        return s;
    }
    enum class Take { Ok, Busy, Settling, Missing, Failed };
    // The writer lock of a table: held by the caller, or taken here on a
    // descriptor of its own (with a shared hold on its use, so that no
    // exclusive user is written behind).
    Take lockTable(const QString& path, int* fd, QString* why);
    // A journal opened and locked here; Busy when its lock is held elsewhere;
    // Failed, with why, when it cannot be opened or is not a plain file.
    Take lockJournal(const QString& path, int* fd, QString* why);
    Names journalHolds(const QString& path, const QByteArray& id, QString* why);
    Names pointerNames(const QString& table, const QString& journalName, const QByteArray& id, QString* why = nullptr);
    void removePointer(const QString& table);
    bool removeEmptyJournal(const QString& folder, const QString& name);

    QList<int> held_;
    QList<int> opened_;
    QList<int> journals_;     // of opened_, the journals
    size_t contents_ = 0;     // of the journal read last: another journal under one name is told anew
    bool putBack_ = false;    // the records of the unit being rolled back are back in its tables
    bool readersOut_ = false;
};

Settle::Take Settle::lockTable(const QString& path, int* fd, QString* why)
{
    struct stat st;
    if (const DiskAnswer looked = disk::Look(path, &st, true); !looked.isYes()) {
        const bool missing = looked.error == ENOENT;
        *why = missing ? QStringLiteral("%1 cannot be opened for writing: %2").arg(path, errnoText())
                       : QStringLiteral("%1 cannot be looked at: %2").arg(path, errnoText());
        return missing ? Take::Missing : Take::Failed;
    }
    for (const QList<int>* list : {&held_, &opened_})
        for (int h : *list) {
            const DiskAnswer same = sameFile(h, st, path);
            if (same.unknown()) {
                *why = same.why;
                return Take::Failed;
            }
            if (same.isYes()) {
                *fd = h;
                return Take::Ok;
            }
        }
    const disk::Opened opened = disk::Open(path, O_RDWR | O_NOFOLLOW);
    if (!opened.isYes()) {
        *why = QStringLiteral("%1 cannot be opened for writing: %2").arg(path, disk::CauseOf(opened.error));
        return Take::Failed;
    }
    const int f = opened.fd;
    // Only a lock held elsewhere is busy; a lock call that fails cannot
    // tell, and the table is not written.
    LockResult lr = lockRegion(f, true, kWriterLockPos, 1);
    if (lr == LockResult::Ok) {
        lr = lockRegion(f, false, kOpenLockPos, 1);
        if (lr == LockResult::Error)
            *why = QStringLiteral("%1 cannot be locked: %2").arg(path, errnoText());
    } else if (lr == LockResult::Error) {
        *why = QStringLiteral("%1 cannot be locked: %2").arg(path, errnoText());
    }
    if (lr != LockResult::Ok) {
        disk::Drop(f);
        return lr == LockResult::Busy ? Take::Busy : Take::Failed;
    }
    // Replaced since it was looked at: another writer is at work there.
    const DiskAnswer same = fdNamesPathAnswer(f, path);
    if (!same.isYes()) {
        disk::Drop(f);
        if (same.unknown()) {
            *why = same.why;
            return Take::Failed;
        }
        return Take::Busy;
    }
    opened_.append(f);
    *fd = f;
    return Take::Ok;
}

Settle::Take Settle::lockJournal(const QString& path, int* fd, QString* why)
{
    // A journal locked here already (the deciding one, read before its
    // unit is rolled back) is used again: a second lock of this process
    // would meet the first. A look that fails cannot tell which it is.
    struct stat st;
    const DiskAnswer looked = disk::Look(path, &st, true);
    if (looked.isYes()) {
        for (int j : std::as_const(journals_)) {
            const DiskAnswer same = sameFile(j, st, path);
            if (same.unknown()) {
                *why = same.why;
                return Take::Failed;
            }
            if (same.isYes()) {
                *fd = j;
                return Take::Ok;
            }
        }
    } else if (looked.unknown()) {
        *why = QStringLiteral("it cannot be looked at: %1").arg(errnoText());
        return Take::Failed;
    }
    bool absent = false;
    const int f = openPlain(path, O_RDWR | O_NOFOLLOW, why, &absent);
    if (f < 0)
        return absent ? Take::Missing : Take::Failed;
    // Its writer holds the first byte while it lives; an opener settling it
    // holds both bytes, taken in one call, so that nobody finds the first
    // held without the second while a settling begins (a reader would take
    // the settler for a live writer, and read what it puts back). Held
    // elsewhere: the first byte alone is a live writer; anything else (a
    // settler, or another opener's test of the bytes, a moment long) is
    // waited out as a settling. A lock call that fails (not one held
    // elsewhere) cannot tell either: it is no writer and no settler.
    auto failedLock = [&]() {
        *why = QStringLiteral("it cannot be locked: %1").arg(errnoText());
        disk::Drop(f);
        return Take::Failed;
    };
    const LockResult both = lockRegion(f, true, 0, 2);
    if (both == LockResult::Error)
        return failedLock();
    if (both == LockResult::Busy) {
        const LockResult first = lockRegion(f, false, 0, 1);
        if (first == LockResult::Error)
            return failedLock();
        const LockResult second = lockRegion(f, false, 1, 1);
        if (second == LockResult::Error)
            return failedLock();
        disk::Drop(f);
        return first == LockResult::Busy && second != LockResult::Busy ? Take::Busy : Take::Settling;
    }
    const DiskAnswer named = fdNamesPathAnswer(f, path);
    if (!named.isYes()) {
        disk::Drop(f);
        if (named.unknown()) {
            *why = named.why;
            return Take::Failed;
        }
        return Take::Settling;
    }
    opened_.append(f);
    journals_.append(f);
    *fd = f;
    return Take::Ok;
}

// Whether the journal holds the unit of that id (any, for an empty id): an
// emptied (retired) or missing journal holds none.
Names Settle::journalHolds(const QString& path, const QByteArray& id, QString* why)
{
    QByteArray bytes;
    switch (readWhole(path, &bytes, why)) {
    case Seen::Absent:
        return Names::No;
    case Seen::Unknown:
        return Names::Unknown;
    case Seen::There:
        break;
    }
    const std::optional<journal::Unit> u = journal::parseUnit(bytes, nullptr);
    return u && (id.isEmpty() || u->id == id) ? Names::Yes : Names::No;
}

// Whether the table's pointer names the journal (by its name in the folder)
// for this unit; a pointer of the earlier version names no unit.
Names Settle::pointerNames(const QString& table, const QString& journalName, const QByteArray& id, QString* why)
{
    QByteArray bytes;
    switch (readWhole(pointerOf(table), &bytes, why)) {
    case Seen::Absent:
        return Names::No;
    case Seen::Unknown:
        return Names::Unknown;
    case Seen::There:
        break;
    }
    const std::optional<journal::Pointer> p = journal::parsePointer(bytes);
    return p && p->journal == journalName && (p->id.isEmpty() || p->id == id) ? Names::Yes : Names::No;
}

// A pointer goes only under its table's writer lock: a writer making a unit
// holds it while it writes the pointer.
void Settle::removePointer(const QString& table)
{
    int fd = -1;
    QString why;
    const Take t = lockTable(table, &fd, &why);
    // A pointer left over is harmless (its journal is gone): one that
    // stays goes at a later opening.
    if (t == Take::Ok || t == Take::Missing) {
        (void)disk::Remove(pointerOf(table));
        (void)flushFolderOf(table);
    }
}

// An empty journal a pointer names holds no change: its writer was killed
// after writing its pointers and making it, before writing it (no data is
// written before the journal is whole), or it was retired on a share that
// kept it emptied. It goes under the writer lock of its table, which a live
// writer making it holds (then nothing is touched), and its own lock. True
// once it is gone, or emptied where the share keeps it.
bool Settle::removeEmptyJournal(const QString& folder, const QString& name)
{
    const QString path = inFolder(folder, name);
    int fd = -1;
    QString why;
    const Take table = lockTable(inFolder(folder, name.chopped(int(qstrlen(".cvdunit")))), &fd, &why);
    if (table != Take::Ok && table != Take::Missing)
        return false;
    const Take own = lockJournal(path, &fd, &why);
    if (own == Take::Missing)
        return true;
    if (own != Take::Ok)
        return false;
    const disk::Sized sized = disk::SizeOf(fd, path);
    if (!sized.isYes() || sized.size != 0)
        return false;
    return retireJournal(fd, path, nullptr);
}

Settled Settle::table(const QString& tablePath, QString* told)
{
    const QString folder = disk::FolderOf(tablePath);
    Settled result = Settled::Clear;
    QString why;
    const QString own = unitJournalOf(tablePath);
    // A journal that cannot even be looked at is settled (or refused) as one
    // that holds bytes: journalAt tells which.
    if (!journalHoldsBytes(own).isNo() || seenAt(own) == Seen::Unknown)
        result = journalAt(folder, disk::NameOf(tablePath) + QStringLiteral(".cvdunit"), told);
    const QString pointer = pointerOf(tablePath);
    switch (seenAt(pointer, &why)) {
    case Seen::Absent:
        return result;
    case Seen::Unknown:
        return worse(result, refuseUnread(pointer, pointer, why, told));
    case Seen::There:
        break;
    }
    // A pointer read whole names its journal, or nothing (cut short, or a
    // link to nothing: left over). One that cannot be read may name a unit
    // still to roll back: nothing is concluded from it.
    QByteArray bytes;
    const Seen read = readWhole(pointer, &bytes, &why);
    if (read == Seen::Unknown)
        return worse(result, refuseUnread(pointer, pointer, why, told));
    const std::optional<journal::Pointer> p = read == Seen::There ? journal::parsePointer(bytes) : std::nullopt;
    const QString named = p ? inFolder(folder, p->journal) : QString();
    auto holdsNow = [&]() {
        if (!p)
            return Names::No;
        switch (seenAt(named, &why)) {
        case Seen::Absent:
            return Names::No;
        case Seen::Unknown:
            return Names::Unknown;
        case Seen::There:
            break;
        }
        if (journalHoldsBytes(named).isNo())
            return Names::No;       // emptied: retired
        return journalHolds(named, p->id, &why);
    };
    Names holds = holdsNow();
    // Unread, the journal may hold the unit: it is settled (or refused) as
    // one that does.
    if (holds != Names::No) {
        result = worse(result, journalAt(folder, p->journal, told));
        holds = holdsNow();
        if (holds == Names::Unknown)
            return worse(result, refuseUnread(named, named, why, told));
    }
    // Left over once its journal no longer holds the unit; an empty journal
    // it names goes first (a pointer left alone names a journal that is gone,
    // and goes at the next opening).
    if ((result == Settled::Clear || result == Settled::RolledBack) && holds == Names::No) {
        const bool empty = p && seenAt(named) == Seen::There && journalHoldsBytes(named).isNo();
        const bool retired = empty && removeEmptyJournal(folder, p->journal);
        if (!empty || retired)
            removePointer(tablePath);
        // A share that kept them: this process passes them by from now on.
        if (retired && seenAt(named) != Seen::Absent && seenAt(pointer) != Seen::Absent)
            noteLeftoverTried(pointer);
    }
    return result;
}

Settled Settle::journalAt(const QString& folder, const QString& name, QString* told)
{
    const QString path = inFolder(folder, name);
    // A journal that is a link out of its folder is not even opened. One
    // gone as it is followed was retired by its writer's commit; one there
    // again is the next writer's, looked at as any other.
    writePoint("settle:journal-found");
    QString resolved, outside, why;
    switch (placeInFolder(path, folder, &resolved, &outside, &why)) {
    case Place::Inside:
        break;
    case Place::Absent:
        return Settled::Clear;
    case Place::Unknown:
        return refuseUnread(path, path, why, told);
    case Place::Outside:
        return refuse(path, leadsOutText(path, path, folder, outside), told);
    case Place::Nowhere:
        return refuse(path, leadsNowhereText(path, path, outside), told);
    }
    Piece own;
    own.folder = folder;
    own.path = path;
    switch (lockJournal(resolved, &own.fd, &why)) {
    case Take::Ok:
        break;
    case Take::Missing:
        return Settled::Clear;
    case Take::Busy:
        return Settled::Live;
    case Take::Settling:
        return Settled::Settling;
    case Take::Failed:
        return refuseUnread(path, path, why, told);
    }
    const std::optional<QByteArray> bytes = readAll(own.fd, &why);
    if (!bytes)
        return refuseUnread(path, path, why, told);
    contents_ = qHash(*bytes);
    bool whole = false;
    std::optional<journal::Unit> unit = journal::parseUnit(*bytes, &why, &whole);
    if (!unit && whole)
        return refuse(path, notRolledBackText(path, why), told);
    if (!unit) {
        // Never on the disk whole: its writer died before writing any data
        // under it. It goes, unless the writer of its table is making it now.
        int fd = -1;
        const QString table = inFolder(folder, name.chopped(int(qstrlen(".cvdunit"))));
        const Take t = lockTable(table, &fd, &why);
        if (t == Take::Busy)
            return Settled::Settling;
        // Whether its writer is making it cannot be told: it stays.
        if (t == Take::Failed)
            return refuse(path, notRolledBackText(path, why), told);
        retireJournal(own.fd, path, nullptr);
        return Settled::Clear;
    }
    // A journal of the earlier version names its folder's files by path:
    // it is the journal of the folder it lies in.
    if (unit->legacy)
        unit->parts[0].journal = name;
    if (unit->parts.at(unit->part).journal != name)
        return refuse(path, notRolledBackText(path, QStringLiteral("it is written as %1").arg(unit->parts.at(unit->part).journal)),
                      told);
    own.unit = *unit;
    if (own.unit.part == 0)
        return rollBack(own, told);
    // Another folder's journal decides. One of the earlier version, whose
    // deciding folder need not be shared, is read there only once that
    // folder holds the tables the writer recorded. The shared deciding
    // folder is known by what only it can hold: the deciding journal, or a
    // note, naming this unit (its id is drawn at random, one per change).
    const journal::Part& deciding = own.unit.parts.first();
    auto notReached = [&](const DiskAnswer& reached) {
        if (reached.unknown())
            return refuse(path, notRolledBackText(path, QStringLiteral("whether the folder %1 holds the tables of the "
                                                                       "change cannot be told: %2")
                                                            .arg(deciding.folder, reached.why)),
                          told);
        return refuse(path, unreachableText(path, deciding.folder), told);
    };
    if (!own.unit.sharedDecider) {
        const DiskAnswer reached = reaches(deciding);
        if (!reached.isYes())
            return notReached(reached);
    }
    const QString decider = inFolder(deciding.folder, deciding.journal);
    // Only a deciding journal proven absent lets this one go as done.
    if (seenAt(decider) != Seen::Absent) {
        int dfd = -1;
        QString dwhy;
        const Take t = lockJournal(decider, &dfd, &dwhy);
        if (t == Take::Busy)
            return Settled::Live;
        if (t == Take::Settling)
            return Settled::Settling;
        if (t == Take::Failed)
            return refuse(path, notRolledBackText(path, QStringLiteral("its deciding journal %1 cannot be opened: %2")
                                                            .arg(decider, dwhy)),
                          told);
        if (t == Take::Ok) {
            const std::optional<QByteArray> db = readAll(dfd, &dwhy);
            if (!db)
                return refuse(path, notRolledBackText(path, QStringLiteral("its deciding journal %1 cannot be read: %2")
                                                                .arg(decider, dwhy)),
                              told);
            // One never on the disk whole was made after any data was
            // written; one whole but unsound decides nothing here.
            bool dwhole = false;
            const std::optional<journal::Unit> d = journal::parseUnit(*db, &dwhy, &dwhole);
            if (!d && dwhole)
                return refuse(path, notRolledBackText(path, QStringLiteral("its deciding journal %1 is damaged: %2")
                                                                .arg(decider, dwhy)),
                              told);
            if (d && d->id == own.unit.id)
                return rollBack(own, told);
        }
    }
    // Decided in the shared folder, whose opener rolled that folder back:
    // its note asks this folder's records back. Notes stay: a copy of this
    // folder (a backup, a cloned disk) settled from one leaves it for the
    // folder the writer wrote.
    if (own.unit.sharedDecider) {
        const QString note = inFolder(deciding.folder, journal::rolledBackName(own.unit.id, own.unit.part));
        QByteArray nb;
        QString why;
        const Seen seen = readNote(note, &nb, &why);
        if (seen == Seen::Unknown)
            return refuse(path, notRolledBackText(path, QStringLiteral("the note of its roll-back %1 cannot be read: %2")
                                                            .arg(note, why)),
                          told);
        if (seen == Seen::There) {
            const std::optional<journal::RolledBack> n = journal::parseRolledBack(nb);
            if (n && n->id == own.unit.id && n->part == own.unit.part)
                return rollBack(own, told, true);
            if (!nb.isEmpty())
                return refuse(path, notRolledBackText(path, QStringLiteral("the note of its roll-back %1 cannot be read")
                                                                .arg(note)),
                              told);
        }
        // The writer's commit note: it put it there before it retired the
        // deciding journal, so without that journal and without a roll-back
        // note it proves the change committed, whatever the shared tables'
        // file numbers are now. It stays: a copy of this folder may be
        // opened later and is told by it too.
        switch (committedAt(inFolder(deciding.folder, journal::committedName(own.unit.id)), own.unit.id, &why)) {
        case Names::Yes:
            return retireCommitted(own);
        case Names::Unknown:
            return refuse(path, notRolledBackText(path, why), told);
        case Names::No:
            break;
        }
        // None there: the change was finished, provided that folder is
        // the one it wrote. Only its tables, as the writer recorded them,
        // can tell: a folder at that path that holds other files (another
        // folder there, or the tables packed or restored since) may be
        // missing a journal that the writer's holds.
        const DiskAnswer reached = reaches(deciding);
        if (reached.isNo() && seenAt(inFolder(deciding.folder, deciding.tables.first().name)) == Seen::There)
            return refuse(path, notRolledBackText(path, QStringLiteral("the folder %1 holds neither its deciding journal "
                                                                       "nor a note of its roll-back, but its tables are "
                                                                       "not the ones the change wrote (%2), so whether "
                                                                       "the change was finished cannot be told here")
                                                            .arg(deciding.folder, reached.why)),
                          told);
        if (!reached.isYes())
            return notReached(reached);
    }
    // The change is done (or was rolled back whole): this journal is left
    // over, and so are the pointers that name it.
    return retireCommitted(own);
}

Settled Settle::retireCommitted(const Piece& own)
{
    const QString name = disk::NameOf(own.path);
    retireJournal(own.fd, own.path, nullptr);
    // A pointer that cannot be read stays: it is left over (its journal is
    // gone), and goes at a later opening that reads it.
    for (const journal::PartTable& t : std::as_const(own.unit.parts.at(own.unit.part).tables))
        if (pointerNames(inFolder(own.folder, t.name), name, own.unit.id) == Names::Yes)
            removePointer(inFolder(own.folder, t.name));
    return Settled::Clear;
}

// Over a shared deciding folder, once the records are back and before the
// deciding journal goes: a note on the disk there for every part but the
// deciding one, this opener's own included (a copy of its folder may be
// what was opened: the folder the writer wrote is still to be rolled back
// from it). Notes are never removed: each names one unit, and once the
// deciding journal is gone, a note is the only thing that tells a part's
// folder its change was rolled back. False, told, when one cannot be
// written: the journals stay, and the next opening puts the same records
// back and tries again.
bool Settle::settleNotes(const Piece& own, QString* told)
{
    const journal::Unit& unit = own.unit;
    const QString shared = unit.part == 0 ? own.folder : unit.parts.first().folder;
    QString why;
    for (int k = 1; k < unit.parts.size(); ++k) {
        const QString note = inFolder(shared, journal::rolledBackName(unit.id, k));
        if (!writeNote(note, {unit.id, k}, &why)) {
            refuse(own.path,
                   QStringLiteral("%1 was rolled back in its folder, but the note for the folder %2 cannot be written "
                                  "(%3: %4). The journal was left where it is, and the next opening tries again.")
                       .arg(own.path, unit.parts.at(k).folder, note, why),
                   told);
            return false;
        }
    }
    writePoint("rollback:noted");
    return true;
}

Settled Settle::rollBack(Piece own, QString* told, bool fromNote)
{
    const journal::Unit& unit = own.unit;
    // Every journal of the unit, read under its lock; a folder's journal
    // that is not there (or holds another unit) had no data written under it.
    // A unit decided in a shared folder is written here only in that folder
    // and the opener's own: another folder found at a recorded path may only
    // look like the writer's, and is told through a note instead.
    QList<Piece> pieces;
    for (int p = 0; p < unit.parts.size(); ++p) {
        if (p == unit.part) {
            pieces.append(own);
            continue;
        }
        if (unit.sharedDecider && (p != 0 || fromNote))
            continue;
        // The shared deciding folder was found by its journal, which holds
        // this unit (journalAt); any other is reached as the writer reached
        // it, its tables by their numbers.
        const journal::Part& part = unit.parts.at(p);
        if (!unit.sharedDecider) {
            const DiskAnswer reached = reaches(part);
            if (reached.unknown())
                return refuse(own.path, notRolledBackText(own.path, QStringLiteral("whether the folder %1 holds the "
                                                                                   "tables of the change cannot be "
                                                                                   "told: %2")
                                                                        .arg(part.folder, reached.why)),
                              told);
            if (!reached.isYes())
                return refuse(own.path, unreachableText(own.path, part.folder), told);
        }
        Piece piece;
        piece.folder = part.folder;
        piece.path = inFolder(part.folder, part.journal);
        QString resolved, outside, why;
        switch (placeInFolder(piece.path, part.folder, &resolved, &outside, &why)) {
        case Place::Inside:
            break;
        case Place::Absent:
            continue;
        case Place::Unknown:
            return refuseUnread(own.path, piece.path, why, told);
        case Place::Outside:
            return refuse(own.path, leadsOutText(own.path, piece.path, part.folder, outside), told);
        case Place::Nowhere:
            return refuse(own.path, leadsNowhereText(own.path, piece.path, outside), told);
        }
        const Take t = lockJournal(resolved, &piece.fd, &why);
        if (t == Take::Busy)
            return Settled::Live;
        if (t == Take::Settling)
            return Settled::Settling;
        // Only a journal proven absent had no data written under it.
        if (t == Take::Failed)
            return refuseUnread(own.path, piece.path, why, told);
        if (t != Take::Ok)
            continue;
        const std::optional<QByteArray> bytes = readAll(piece.fd, &why);
        if (!bytes)
            return refuseUnread(own.path, piece.path, why, told);
        bool whole = false;
        const std::optional<journal::Unit> u = bytes ? journal::parseUnit(*bytes, &why, &whole) : std::nullopt;
        if (!u && whole)
            return refuse(own.path, notRolledBackText(own.path, QStringLiteral("%1 of the same change: %2").arg(piece.path, why)),
                          told);
        if (!u || u->id != unit.id)
            continue;
        piece.unit = *u;
        pieces.append(piece);
    }
    // The deciding journal is among them (it holds the unit, or this is it).
    if (!fromNote && (pieces.isEmpty() || pieces.first().unit.part != 0))
        return Settled::Settling;
    // What is written back, checked whole before the first write.
    struct Write {
        QString path;
        int fd = -1;
        const journal::Image* image = nullptr;
    };
    QList<Write> writes;
    for (const Piece& piece : std::as_const(pieces)) {
        for (const journal::Image& im : piece.unit.images) {
            if (im.memo)
                continue;
            const QString table = inFolder(piece.folder, im.name);
            // Only into the table the journal lies beside, or one whose
            // pointer names it: a planted journal writes into no other.
            // A pointer that cannot be read refuses the roll-back whole: the
            // table may be the unit's, and would keep its dead change.
            const QString journalName = disk::NameOf(piece.path);
            if (im.name + QStringLiteral(".cvdunit") != journalName) {
                QString why;
                const Names names = pointerNames(table, journalName, unit.id, &why);
                if (names == Names::Unknown)
                    return refuseUnread(own.path, pointerOf(table), why, told);
                if (names == Names::No)
                    continue;
            }
            QString resolved, outside, why;
            switch (placeInFolder(table, piece.folder, &resolved, &outside, &why)) {
            case Place::Inside:
                break;
            case Place::Unknown:
                return refuseUnread(own.path, table, why, told);
            case Place::Absent:
                return refuse(own.path, notRolledBackText(own.path, QStringLiteral("%1 is missing").arg(table)), told);
            case Place::Outside:
                return refuse(own.path, leadsOutText(own.path, table, piece.folder, outside), told);
            case Place::Nowhere:
                return refuse(own.path, leadsNowhereText(own.path, table, outside), told);
            }
            Write w{resolved, -1, &im};
            switch (lockTable(resolved, &w.fd, &why)) {
            case Take::Ok:
                break;
            case Take::Busy:
            case Take::Settling:
                return Settled::Settling;
            case Take::Missing:
            case Take::Failed:
                return refuse(own.path, notRolledBackText(own.path, why), told);
            }
            const disk::Sized sized = disk::SizeOf(w.fd, table);
            if (!sized.isYes())
                return refuse(own.path, notRolledBackText(own.path, sized.why), told);
            const qint64 size = sized.size;
            if (size < im.oldSize)
                return refuse(own.path,
                              notRolledBackText(own.path, QStringLiteral("it records %1 as %2 bytes long before the change, "
                                                                         "but the file holds %3 bytes")
                                                              .arg(table)
                                                              .arg(im.oldSize)
                                                              .arg(size)),
                              told);
            writes.append(w);
        }
    }
    for (const Write& w : std::as_const(writes)) {
        bool ok = true;
        for (const journal::Range& range : w.image->ranges)
            ok = ok && disk::WriteAt(w.fd, range.bytes.constData(), range.bytes.size(), off_t(range.at), w.path).isYes();
        // A length that cannot be read is never taken for one that needs no
        // cut: the write back is not done.
        qint64 now = 0;
        if (ok) {
            const disk::Sized sized = disk::SizeOf(w.fd, w.path);
            ok = sized.isYes();
            now = sized.size;
        }
        if (ok && now > w.image->oldSize)
            ok = disk::Truncate(w.fd, w.image->oldSize, w.path).isYes();
        ok = ok && disk::SyncData(w.fd, w.path).isYes();
        if (!ok) {
            // What was written is written again by the next opener, from
            // the same journal: it stays.
            return refuse(own.path,
                          QStringLiteral("%1 was not rolled back whole: %2 could not be written back: %3. The journal "
                                         "was left where it is, and the next opening tries again; until then nothing "
                                         "is written to its tables.")
                              .arg(own.path, w.path, errnoText()),
                          told);
        }
        writePoint("settle:image-written");
    }
    writePoint("rollback:written");
    // What is refused from here on leaves the records back: readers read
    // them, and only writes wait for the journal to go.
    const struct PutBack {
        bool& flag;
        explicit PutBack(bool& f) : flag(f) { flag = true; }
        ~PutBack() { flag = false; }
    } putBack(putBack_);
    if (unit.sharedDecider && !fromNote && !settleNotes(own, told))
        return Settled::Refused;
    // The deciding journal first: once it no longer holds the unit, no part
    // of it is ever written back again. One that stays (a share that lets
    // it be neither removed nor emptied) is rolled back again at each
    // opening: nothing may be written to the tables of its unit meanwhile,
    // or the next opening would put the old records back over it. Its other
    // journals and pointers stay with it.
    QString why;
    if (!retireJournal(pieces.first().fd, pieces.first().path, &why))
        return refuse(pieces.first().path,
                      QStringLiteral("%1 was rolled back, but cannot be retired: %2. Until it is, nothing is written "
                                     "to the tables of its change, and each opening puts the same records back.")
                          .arg(pieces.first().path, why),
                      told);
    for (int i = 1; i < pieces.size(); ++i)
        retireJournal(pieces.at(i).fd, pieces.at(i).path, nullptr);
    for (const Piece& piece : std::as_const(pieces)) {
        const QString journalName = disk::NameOf(piece.path);
        for (const journal::PartTable& t : std::as_const(unit.parts.at(piece.unit.part).tables))
            if (pointerNames(inFolder(piece.folder, t.name), journalName, unit.id) == Names::Yes)
                removePointer(inFolder(piece.folder, t.name));
    }
    return writes.isEmpty() ? Settled::Clear : Settled::RolledBack;
}

} // namespace

bool hasUnitFiles(const QString& tablePath)
{
    // An empty journal is nothing: a share that would not let a retired
    // journal be removed keeps it so. A pointer counts while the journal it
    // names holds anything, or is gone (the pointer is left over, and goes),
    // or is empty (a writer killed between the two: both go), unless a share
    // kept them when this process removed them before. Any file that cannot
    // be looked at or read counts: the settling refuses what it cannot read.
    const QString own = unitJournalOf(tablePath);
    if (!journalHoldsBytes(own).isNo() || seenAt(own) == Seen::Unknown)
        return true;
    QByteArray bytes;
    switch (readWhole(pointerOf(tablePath), &bytes, nullptr)) {
    case Seen::Absent:
        return seenAt(pointerOf(tablePath)) != Seen::Absent;   // a link to nothing is left over
    case Seen::Unknown:
        return true;
    case Seen::There:
        break;
    }
    const std::optional<journal::Pointer> p = journal::parsePointer(bytes);
    if (!p)
        return true;
    const QString named = inFolder(disk::FolderOf(tablePath), p->journal);
    return !journalHoldsBytes(named).isNo() || seenAt(named) != Seen::There || !leftoverTriedBefore(pointerOf(tablePath));
}

Settled settleUnits(const QString& tablePath, const QList<int>& heldFds, QString* told, bool* readersOut)
{
    if (readersOut)
        *readersOut = false;
    if (!hasUnitFiles(tablePath))
        return Settled::Clear;
    Settled settled = Settled::Clear;
    {
        Settle settle(heldFds);
        settled = settle.table(tablePath, told);
        if (readersOut)
            *readersOut = settled == Settled::Refused && settle.keepsReadersOut();
    }
    // Every lock of the settling is let go here; the caller's own, if it
    // holds any, hold the telling back (holdSettleTellings).
    tellSettled();
    return settled;
}

void holdSettleTellings()
{
    ++tHolds;
}

void releaseSettleTellings()
{
    if (tHolds > 0)
        --tHolds;
    tellSettled();
}

void tellSettled()
{
    if (tHolds > 0 || tPending.isEmpty())
        return;
    const QList<Telling> pending = std::exchange(tPending, {});
    for (const Telling& t : pending) {
        if (t.operation.isEmpty()) {
            raise(EG_CORRUPTION, 1013, QStringLiteral("ROLLBACK"), QStringLiteral("DBSERVER:RECOVER"), t.journal, t.text);
            continue;
        }
        ERRORINFO e;
        e.GENCODE = EG_WRITE;
        e.SUBSYSTEM = QStringLiteral("DBFNTX");
        e.SUBCODE = 1011;
        e.OPERATION = t.operation;
        e.FILENAME = t.journal;
        e.DESCRIPTION = t.text;
        e.CANDEFAULT = true;
        e.WARNING = true;
        RaiseError(e);
    }
}

void tellUnproven(const QString& operation, const QString& file, const QString& text)
{
    tPending.append({file, text, operation});
}

bool recoverUnits(const QString& tablePath, QString* refused)
{
    return settleUnits(tablePath, {}, refused) == Settled::RolledBack;
}

void tellJournalRefusal(const QString& journal, const QString& text, size_t contents)
{
    tellOnce(journal, text, contents);
}

} // namespace cvd::dbfcore
