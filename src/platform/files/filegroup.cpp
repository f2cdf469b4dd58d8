// FILEGROUP: several files of one folder replaced as one change, with a
// journal that the next opening of the folder follows (FileGroupSettle).
//
// The states of a group change (the rules of the table engine's replacement,
// platform/dbf/crashsafety.h, for a set of files):
//   G0  the group's journal, <folder>/filegroup.cvdgroup, made empty and
//       write-locked (F_OFD_SETLK) before the first file is staged; the lock
//       is held until the change ends. A journal whose lock can be taken is
//       a dead writer's.
//   G1  every new file staged as <target>.cvdstaged, flushed.
//       The journal then holds its header and whose change it is (WHOSE),
//       without a sum: not yet a journal to follow.
//   --  COMMIT POINT: the journal written (its header, whose change it is,
//       per target: its name, its kept name, the file numbers of the old and
//       of the staged file, then a sum) and flushed with its folder. Before
//       it the next opener removes the staged files (the targets were never
//       touched); after it the next opener finishes the renames.
//   G2  per target: the old file renamed to its kept name, the staged file
//       renamed to the target; each rename proven by the file numbers the
//       folder then shows, never by what rename() returned.
//   G3  the temporary kept files (.cvdold) removed, the folder flushed.
//   G4  the journal retired (removed, or emptied where it cannot be; where
//       it can be neither, marked finished by a line after its sum, so that
//       the next opening retires it without following it: the files may
//       have been changed since, by a set delete or a pack). The mark is
//       written with the journal, from the file's start, since an emptying
//       that landed but could not be flushed leaves the file empty: a mark
//       written where the journal had ended would stand after a hole.
// A change starts by settling the one before it, cut short; where that one's
// copies could not all be removed for good (a removal or the folder's flush
// failed), the new change is refused with the reason, and the next try
// removes them.
// A failure the writer meets after G0 settles the folder as the next opener
// would, at once: a journal not on the disk whole discards the change, a
// whole one is finished. What cannot be settled so stays for the next
// opening, and the writer says so (UNSETTLED).
//
// The journal names files by their names in its folder, never by a path. It
// is followed only while every name it holds is a plain name of that folder,
// each file it moves is a plain file (no link: nothing is renamed through
// one) and shows the file number recorded; a staged file is a single link.
// A journal that cannot be read or followed is refused and kept, its files
// untouched, with the reason: one of another version of the program, one
// whose kept names are none this program writes (a kept name is the
// target's temporary one or the restore's copy, <base>.olf or <base>.olt),
// one whose file numbers the folder does not show as it would have left
// them. A journal of this version that names no change (an earlier build
// wrote none) is read as before.
// Only the names a group stages are its own: a plain file "<target>.cvdstaged"
// (or the temporary file of its staging) whose target is of a kind a group
// replaces (a table, a memo file, a kept copy .olf or .olt, the backup's
// list). A discarded change leaves any other name alone, and removes no
// staged file while its target is missing with a kept file beside it (the
// change may have passed its commit point): that journal is refused.
#include "platform/files/files.h"
#include "platform/files/looks.h"
#include "platform/files/files_p.h"

#include "platform/disk/disk.h"
#include "platform/disk/names.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using cvd::files::setError;

namespace {
namespace group {

const QString kStaged = QStringLiteral(".cvdstaged");
const QString kAside = QStringLiteral(".cvdold");
const QByteArray kHeader = QByteArrayLiteral("cvdfilegroup 1");
// The line after the header that says whose change it is. Journals of an
// earlier build have none; earlier builds refuse (and keep) a journal
// that has one, never follow it wrongly.
const QByteArray kChange = QByteArrayLiteral("change\t");
// The line after the sum of a journal whose change was finished but which
// could be neither removed nor emptied: the next opening retires it and
// follows nothing of it (its files may have changed since).
const QByteArray kFinished = QByteArrayLiteral("finished\n");
// The backup's list of files (shell/core/backup.cpp, BackupListName).
const QString kBackupList = QStringLiteral("backupfiles.txt");
constexpr qint64 kMostJournalBytes = 1024 * 1024;

QString causeOf(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString failed(const QString& what, const QString& path, int err)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, causeOf(err));
}

void hit(const std::function<void(const char*)>& point, const char* name)
{
    if (point)
        point(name);
}

// What a name of the folder shows: nothing, a plain file (with its file
// number and links), something else (a link, a folder), or - when the
// look-up failed - cannot tell.
struct Look {
    enum Kind { Absent, Plain, Other, Failed } kind = Failed;
    dev_t dev = 0;
    ino_t ino = 0;
    nlink_t links = 0;
    QString why;

    bool shows(dev_t d, ino_t i) const { return kind == Plain && dev == d && ino == i; }
};

Look look(const QString& path)
{
    Look l;
    struct stat st;
    const DiskAnswer seen = LookAt(path, &st);
    if (seen.isNo()) {
        l.kind = Look::Absent;
        return l;
    }
    if (seen.unknown()) {
        l.why = seen.why;
        return l;
    }
    l.kind = S_ISREG(st.st_mode) ? Look::Plain : Look::Other;
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.links = st.st_nlink;
    return l;
}

// A filesystem that cannot flush folders at all (EINVAL, ENOTSUP,
// EOPNOTSUPP) is no failure of the change, as for the table engine.
bool flushFolder(const QString& dir, QString* why)
{
    const DiskAnswer flushed = FlushFolder(dir);
    if (!flushed.isYes())
        *why = flushed.why;
    return flushed.isYes();
}

// The names of a folder; false (why) when it cannot be read whole.
bool listFolder(const QString& dir, QStringList* names, QString* why)
{
    const DiskAnswer listed = FolderEntries(dir, names);
    if (listed.isYes())
        return true;
    *why = listed.isNo() ? failed(QStringLiteral("Cannot read the folder"), dir, ENOENT) : listed.why;
    return false;
}

// A target of the kind a group replaces: a table, a memo file, a kept copy
// of either (.olf, .olt), the backup's list of files.
bool stagedKind(const QString& target)
{
    const QString folded = target.toCaseFolded();
    if (folded == kBackupList)
        return true;
    for (const char* ext : {".dbf", ".dbt", ".olf", ".olt"})
        if (folded.size() > 4 && folded.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

// The target whose staged file (or the temporary file of its staging cut
// short) the name is, when a group of this program stages it; "" for any
// other name.
QString leftOverTarget(const QString& name)
{
    if (name.endsWith(kStaged)) {
        const QString target = name.chopped(kStaged.size());
        return stagedKind(target) ? target : QString();
    }
    // FileWriteAtomic's temporary name: ".<file>.cvdtmp-XXXXXX".
    const QString tmp = kStaged + QStringLiteral(".cvdtmp-");
    const int at = name.lastIndexOf(tmp);
    if (!name.startsWith(QLatin1Char('.')) || at <= 1 || name.size() != at + tmp.size() + 6)
        return QString();
    const QString target = name.mid(1, at - 1);
    return stagedKind(target) ? target : QString();
}

bool isLeftOver(const QString& name) { return !leftOverTarget(name).isEmpty(); }

// A name of the folder itself: no separator, no climb, nothing a journal
// line could not hold.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\t'))
           && !name.contains(QLatin1Char('\n')) && !name.contains(QChar(0));
}

// The restore's kept name of a target (shell/core/backup.h, KeptFileName):
// "<base>.olf" for a table, "<base>.olt" for a memo file; "" for any other.
QString copyName(const QString& target)
{
    const int dot = target.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    const QString ext = target.mid(dot).toCaseFolded();
    if (ext == QLatin1String(".dbf"))
        return target.left(dot) + QStringLiteral(".olf");
    if (ext == QLatin1String(".dbt"))
        return target.left(dot) + QStringLiteral(".olt");
    return QString();
}

// A kept name a group writes for the target: its temporary one, or its
// kept copy (in any letter case).
bool keptFits(const QString& target, const QString& kept)
{
    if (kept == target + kAside)
        return true;
    const QString copy = copyName(target);
    return !copy.isEmpty() && kept.toCaseFolded() == copy.toCaseFolded();
}

// Whose change a journal's bytes say (the line after the header), "" when
// they say none.
QString changeOf(const QByteArray& bytes)
{
    const QByteArray head = kHeader + '\n' + kChange;
    if (!bytes.startsWith(head))
        return QString();
    const int end = bytes.indexOf('\n', head.size());
    return end < 0 ? QString() : QString::fromUtf8(bytes.mid(head.size(), end - head.size()));
}

// A name of a change: letters only.
bool changeName(const QString& whose)
{
    if (whose.isEmpty() || whose.size() > 40)
        return false;
    for (const QChar c : whose)
        if (c < QLatin1Char('a') || c > QLatin1Char('z'))
            return false;
    return true;
}

// The journal's bytes before its commit point: whose change it is, no sum.
QByteArray openingBytes(const QString& whose)
{
    QByteArray out = kHeader + '\n';
    if (!whose.isEmpty())
        out += kChange + whose.toUtf8() + '\n';
    return out;
}

struct Step {
    QString target, kept;   // names in the folder
    bool hadOld = false;
    dev_t oldDev = 0, newDev = 0;
    ino_t oldIno = 0, newIno = 0;
};

QByteArray journalBytes(const QString& whose, const QList<Step>& steps)
{
    QByteArray out = openingBytes(whose);
    for (const Step& s : steps) {
        out += "entry\t" + s.target.toUtf8() + '\t' + s.kept.toUtf8() + '\t'
               + (s.hadOld ? QByteArray::number(quint64(s.oldDev)) + ' ' + QByteArray::number(quint64(s.oldIno))
                           : QByteArray("-"))
               + '\t' + QByteArray::number(quint64(s.newDev)) + ' ' + QByteArray::number(quint64(s.newIno)) + '\n';
    }
    return out + "sum\t" + QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex() + '\n';
}

enum class Parsed { Whole, Finished, NotWhole, Unfit };

// The journal's steps, read from bytes that hold no finished mark: Whole;
// NotWhole for bytes that were never a whole journal of this program (none,
// nothing but the start of its header, or its header without a right sum:
// a writer that died before its commit point); Unfit (why) for any other: a
// journal of another version or of no version (which may be past its commit
// point), or a whole one whose names or numbers cannot be followed.
Parsed parseWritten(const QByteArray& bytes, QList<Step>* steps, QString* why, QString* whose)
{
    const QByteArray header = kHeader + '\n';
    // What a write cut short may leave: the start of the header, then
    // nothing or bytes never written (zeros).
    QByteArray written = bytes;
    while (written.endsWith('\0'))
        written.chop(1);
    if (written.size() < header.size() && header.startsWith(written))
        return Parsed::NotWhole;
    if (!bytes.startsWith(header)) {
        const QByteArray first = bytes.left(qMin(bytes.indexOf('\n') < 0 ? 40 : bytes.indexOf('\n'), 40));
        *why = first.startsWith("cvdfilegroup ")
                   ? QStringLiteral("it was written by another version of the program (its first line is \"%1\")")
                         .arg(QString::fromUtf8(first))
                   : QStringLiteral("it is not a journal of a group of files");
        return Parsed::Unfit;
    }
    *whose = changeOf(bytes);
    const int sumAt = bytes.lastIndexOf("\nsum\t") + 1;
    if (sumAt <= 0 || !bytes.endsWith('\n'))
        return Parsed::NotWhole;
    const QByteArray body = bytes.left(sumAt);
    const QByteArray sum = bytes.mid(sumAt + 4).trimmed();
    if (sum != QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())
        return Parsed::NotWhole;
    QSet<QString> names;
    const QList<QByteArray> lines = body.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        if (i == 1 && lines[i].startsWith(kChange)) {
            if (!changeName(*whose)) {
                *why = QStringLiteral("the change it names cannot be read");
                return Parsed::Unfit;
            }
            continue;
        }
        const QList<QByteArray> f = lines[i].split('\t');
        Step s;
        // A file number: "<device> <inode>".
        auto number = [](const QByteArray& text, dev_t* dev, ino_t* ino) {
            const QList<QByteArray> parts = text.split(' ');
            bool d = false, i = false;
            if (parts.size() == 2) {
                *dev = dev_t(parts[0].toULongLong(&d));
                *ino = ino_t(parts[1].toULongLong(&i));
            }
            return d && i;
        };
        bool ok = f.size() == 5 && f[0] == "entry";
        if (ok) {
            s.target = QString::fromUtf8(f[1]);
            s.kept = QString::fromUtf8(f[2]);
            s.hadOld = f[3] != "-";
            ok = (!s.hadOld || number(f[3], &s.oldDev, &s.oldIno)) && number(f[4], &s.newDev, &s.newIno);
        }
        if (!ok) {
            *why = QStringLiteral("a line of it cannot be read");
            return Parsed::Unfit;
        }
        if (!plainName(s.target) || !plainName(s.kept) || !plainName(s.target + kStaged)) {
            *why = QStringLiteral("it names a file outside its folder");
            return Parsed::Unfit;
        }
        if (!stagedKind(s.target)) {
            *why = QStringLiteral("it names %1, no kind of file this program replaces so").arg(s.target);
            return Parsed::Unfit;
        }
        if (!keptFits(s.target, s.kept)) {
            *why = QStringLiteral("it would keep %1 under %2, a name this program never keeps it under")
                       .arg(s.target, s.kept);
            return Parsed::Unfit;
        }
        if (s.hadOld && s.oldDev == s.newDev && s.oldIno == s.newIno) {
            *why = QStringLiteral("it gives %1 the same file number old and new").arg(s.target);
            return Parsed::Unfit;
        }
        for (const QString& name : {s.target, s.kept, s.target + kStaged}) {
            if (names.contains(name)) {
                *why = QStringLiteral("it names %1 twice").arg(name);
                return Parsed::Unfit;
            }
            names.insert(name);
        }
        *steps << s;
    }
    if (steps->isEmpty()) {
        *why = QStringLiteral("it names no file");
        return Parsed::Unfit;
    }
    return Parsed::Whole;
}

// The bytes with their ends' zeros (bytes never written) taken off.
QByteArray withoutEndZeros(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return bytes;
}

// The journal's steps, as parseWritten reads them; Finished for a journal
// marked finished: a whole one followed by the mark, or by what a write of
// it cut short leaves (its start, bytes never written); or the mark after
// nothing but bytes never written, as a writer of the version before this
// one left it where the journal had been emptied in the file (its emptying
// landed, its flush failed) before the mark was written where the journal
// had ended. Only a writer whose change was finished writes the mark, and
// only after a whole journal: bytes before it that are no whole journal (a
// journal cut short) are read as they stand, never taken for a finished
// one, and zeros alone are no mark.
Parsed parseJournal(const QByteArray& whole, QList<Step>* steps, QString* why, QString* whose)
{
    const QByteArray written = withoutEndZeros(whole);
    qsizetype mark = 0;
    for (qsizetype k = kFinished.size(); k > 0 && mark == 0; --k)
        if (written.endsWith(kFinished.left(k)))
            mark = k;
    const QByteArray before = withoutEndZeros(written.chopped(mark));
    if (before.size() < whole.size()) {
        if (before.isEmpty()) {
            if (mark > 0)
                return Parsed::Finished;
        } else {
            QList<Step> marked;
            QString markedWhy, markedWhose;
            const Parsed p = parseWritten(before, &marked, &markedWhy, &markedWhose);
            if (p == Parsed::Whole) {
                *steps = marked;
                *whose = markedWhose;
                return Parsed::Finished;
            }
            if (p == Parsed::Unfit && mark > 0) {
                *why = markedWhy;
                *whose = markedWhose;
                return Parsed::Unfit;
            }
        }
    }
    return parseWritten(whole, steps, why, whose);
}

// A rename within the folder, proven by what the folder then shows, as the
// table engine proves its renames (RenameProven, looks.h): true once
// `landed` holds; else why not (the rename's error, or what the folder shows
// instead).
bool renameProven(const QString& dir, const QString& from, const QString& to, const std::function<bool(QString*)>& landed,
                  QString* why)
{
    QString seen;
    const DiskAnswer a = RenameProven(dir + from, dir + to, [&] {
        if (landed(&seen))
            return DiskAnswer::yes();
        return seen.isEmpty() ? DiskAnswer::no() : DiskAnswer::cannotTell(seen);
    });
    if (a.isYes())
        return true;
    *why = a.unknown() ? a.why : QStringLiteral("Cannot rename %1 to %2: %3").arg(dir + from, to, a.why);
    return false;
}

// Removes a file of the folder and proves it gone.
bool removeProven(const QString& path, QString* why)
{
    const DiskAnswer removed = disk::Remove(path);
    const Look l = look(path);
    if (l.kind == Look::Absent)
        return true;
    *why = l.kind == Look::Failed ? l.why
           : removed.isYes()      ? QStringLiteral("Cannot remove %1: it is still there").arg(path)
                                  : failed(QStringLiteral("Cannot remove"), path, removed.error);
    return false;
}

// Retires the journal on fd as the table engine retires its own: removed
// and flushed with the folder, or else emptied and flushed (an empty journal
// is nothing). False when it may still hold its bytes.
bool retire(int fd, const QString& path)
{
    return RetireJournal(fd, path).retired;
}

// One step brought to its end: the target shows the new file, the old one
// is under its kept name. False (why) when the folder shows something the
// journal did not leave, or a look-up or rename fails.
bool finishStep(const QString& dir, const Step& s, const std::function<void(const char*)>& point, QString* why)
{
    const QString staged = s.target + kStaged;
    const Look t = look(dir + s.target);
    if (t.kind == Look::Failed) {
        *why = t.why;
        return false;
    }
    const Look st = look(dir + staged);
    const Look k = look(dir + s.kept);
    for (const Look* l : {&st, &k})
        if (l->kind == Look::Failed) {
            *why = l->why;
            return false;
        }
    auto unfit = [&](const QString& text) {
        *why = QStringLiteral("%1: %2").arg(dir + s.target, text);
        return false;
    };
    // In place only as the journal's renames leave it: the staged name gone
    // and the old file under its kept name (the temporary one may be gone
    // too, removed once every file was in).
    if (t.shows(s.newDev, s.newIno)) {
        if (st.kind != Look::Absent)
            return unfit(QStringLiteral("it shows the new file while %1 is still there").arg(staged));
        if (s.hadOld && !k.shows(s.oldDev, s.oldIno) && !(s.kept == s.target + kAside && k.kind == Look::Absent))
            return unfit(QStringLiteral("the old file is not under %1").arg(s.kept));
        return true;
    }
    if (!st.shows(s.newDev, s.newIno) || st.links != 1)
        return unfit(QStringLiteral("its staged file %1 is not the one the journal names").arg(staged));
    if (k.kind == Look::Other)
        return unfit(QStringLiteral("%1 is not a plain file").arg(s.kept));
    if (s.hadOld && t.shows(s.oldDev, s.oldIno)) {
        if (!renameProven(dir, s.target, s.kept, [&](QString* seen) {
                const Look a = look(dir + s.kept), b = look(dir + s.target);
                if (a.kind == Look::Failed || b.kind == Look::Failed) {
                    *seen = a.kind == Look::Failed ? a.why : b.why;
                    return false;
                }
                return a.shows(s.oldDev, s.oldIno) && b.kind == Look::Absent;
            }, why))
            return false;
        hit(point, "group:aside");
    } else if (t.kind != Look::Absent) {
        return unfit(QStringLiteral("the file there is neither the old one nor the new one"));
    } else if (s.hadOld && !k.shows(s.oldDev, s.oldIno)) {
        return unfit(QStringLiteral("the old file is not under %1").arg(s.kept));
    }
    if (!renameProven(dir, staged, s.target, [&](QString* seen) {
            const Look a = look(dir + s.target), b = look(dir + staged);
            if (a.kind == Look::Failed || b.kind == Look::Failed) {
                *seen = a.kind == Look::Failed ? a.why : b.why;
                return false;
            }
            return a.shows(s.newDev, s.newIno) && b.kind == Look::Absent;
        }, why))
        return false;
    hit(point, "group:renamed");
    return true;
}

// What an opening makes of the journal open on fd as the file holds it
// now, read back (the end of a sentence of the error log): what the calls
// that retire or mark it left is told from what they left, never from what
// they answered.
QString journalNowText(int fd, const QString& journal)
{
    struct stat st;
    if (const DiskAnswer looked = disk::LookOpen(fd, &st, journal); !looked.isYes())
        return QStringLiteral("what the file now holds cannot be told (%1)").arg(disk::CauseOf(looked.error));
    if (st.st_size > kMostJournalBytes)
        return QStringLiteral("the file now holds more than any journal of a group of files, and an opening refuses it");
    QByteArray bytes(qsizetype(st.st_size), '\0');
    const disk::Moved read = disk::ReadAt(fd, bytes.data(), st.st_size, 0, journal);
    if (!read.isYes() || read.bytes < st.st_size)
        return QStringLiteral("what the file now holds cannot be read (%1)")
            .arg(read.isYes() ? QStringLiteral("it ended early") : disk::CauseOf(read.error));
    QList<Step> steps;
    QString why, whose;
    switch (parseJournal(bytes, &steps, &why, &whose)) {
    case Parsed::Finished:
        return QStringLiteral("the file is marked finished, and an opening removes it without following it again");
    case Parsed::Whole:
        return QStringLiteral("the file holds the change whole, and an opening takes it for one cut short and "
                              "finishes it again, refusing it where its files were changed since");
    case Parsed::NotWhole:
        return withoutEndZeros(bytes).isEmpty()
                   ? QStringLiteral("the file is empty, and an opening finds no change in it")
                   : QStringLiteral("the file holds no whole journal, and an opening takes it for a change cut short "
                                    "before it moved any file");
    case Parsed::Unfit:
        break;
    }
    return QStringLiteral("an opening refuses the file: %1").arg(why);
}

// A finished change's journal that stays in its folder: it is marked
// finished, so that no opening takes it for a change cut short and follows
// it again over files changed since. The mark is written with the journal
// before it, from the file's start: whatever the emptying did (carried out
// in the file but not flushed, told failed but carried out, or not carried
// out at all) the file then holds the journal and the mark, never a hole
// before the mark. What the error log is told is what the file holds then.
QString markFinished(int fd, const QString& journal, const QByteArray& bytes, const JournalRetirement& retired)
{
    const QByteArray marked = bytes + kFinished;
    const DiskAnswer written = disk::WriteAt(fd, marked.constData(), marked.size(), 0, journal);
    const DiskAnswer flushed = written.isYes() ? disk::SyncData(fd, journal) : DiskAnswer::yes();
    auto cause = [](const DiskAnswer& a) { return a.error ? disk::CauseOf(a.error) : a.why; };
    QString text = JournalNotRetiredText(journal, retired) + QStringLiteral(" once its change was finished; ");
    if (!written.isYes())
        text += QStringLiteral("it could not be marked finished (%1)").arg(cause(written));
    else if (!flushed.isYes())
        text += QStringLiteral("it was marked finished, but the mark could not be written to the disk (%1)")
                    .arg(cause(flushed));
    else
        text += QStringLiteral("it was marked finished");
    text += QStringLiteral(". As the file holds it now, ") + journalNowText(fd, journal) + QLatin1Char('.');
    // The disk holds the marked journal once its write was flushed; else
    // what it held before, where the emptying did not reach it either.
    if (written.isYes() ? !flushed.isYes() : retired.emptiedUnflushed)
        text += QStringLiteral(" Should the disk lose what could not be written to it, an opening may find the "
                               "change whole and finish it again, refusing it where its files were changed since.");
    return text;
}

// Settles the folder's group change under its journal's lock (fd): the
// outcome, with the reason when refused.
FileGroupSettling settleLocked(const QString& dir, int fd, const std::function<void(const char*)>& point)
{
    FileGroupSettling r;
    const QString journal = dir + FileGroupJournalName();
    auto refuse = [&](const QString& why) {
        r.outcome = FileGroupSettling::Refused;
        r.why = why;
        return r;
    };
    struct stat st;
    if (const DiskAnswer looked = disk::LookOpen(fd, &st, journal); !looked.isYes())
        return refuse(failed(QStringLiteral("Cannot look at"), journal, looked.error));
    if (!S_ISREG(st.st_mode))
        return refuse(QStringLiteral("%1 is not a plain file").arg(journal));
    if (st.st_size > kMostJournalBytes)
        return refuse(QStringLiteral("%1 is larger than any journal of a group of files").arg(journal));
    QByteArray bytes(qsizetype(st.st_size), '\0');
    const disk::Moved read = disk::ReadAt(fd, bytes.data(), st.st_size, 0, journal);
    if (!read.isYes())
        return refuse(failed(QStringLiteral("Cannot read"), journal, read.error));
    if (read.bytes < st.st_size)
        return refuse(QStringLiteral("Cannot read %1: it ended early").arg(journal));
    QStringList names;
    QString why;
    const bool listed = listFolder(dir, &names, &why);

    QList<Step> steps;
    QString unfit;
    const Parsed parsed = parseJournal(bytes, &steps, &unfit, &r.change);
    if (parsed == Parsed::Unfit)
        return refuse(QStringLiteral("%1 cannot be followed: %2").arg(journal, unfit));
    if (parsed == Parsed::NotWhole) {
        // Cut short before its commit point: nothing of the folder was
        // renamed, whatever fails now. The staged files go; one that cannot
        // is left for the next opening (why says so). Only the group's own
        // names go, and none while its target is missing with a kept file
        // beside it: that change may have passed its commit point.
        QStringList own;
        bool clean = listed;
        bool unsure = false;   // a name that may be a staged file could not be looked at
        for (const QString& name : names) {
            const QString target = leftOverTarget(name);
            if (target.isEmpty())
                continue;
            const Look l = look(dir + name);
            if (l.kind == Look::Failed) {
                clean = false;
                unsure = true;
                why = l.why;
                continue;
            }
            if (l.kind != Look::Plain)
                continue;
            const Look t = look(dir + target);
            const QString copy = copyName(target);
            const Look aside = look(dir + target + kAside);
            const Look kept = [&] {
                Look none;
                none.kind = Look::Absent;
                return copy.isEmpty() ? none : look(dir + copy);
            }();
            for (const Look* m : {&t, &aside, &kept})
                if (m->kind == Look::Failed)
                    return refuse(m->why);
            if (t.kind == Look::Absent && (aside.kind != Look::Absent || kept.kind != Look::Absent))
                return refuse(QStringLiteral("%1 is not removed: %2 is missing while %3 is beside it, so the change "
                                             "that staged it may have begun to move its files")
                                  .arg(dir + name, dir + target,
                                       dir + (aside.kind != Look::Absent ? target + kAside : copy)));
            own << name;
            if (!r.targets.contains(target))
                r.targets << target;
        }
        bool any = !bytes.isEmpty() || !own.isEmpty() || unsure;
        for (const QString& name : own)
            clean = removeProven(dir + name, &why) && clean;
        if (any && clean)
            clean = flushFolder(dir, &why);
        if (!retire(fd, journal) && !bytes.isEmpty()) {
            clean = false;
            why = QStringLiteral("Cannot remove or empty %1").arg(journal);
        }
        // A folder that cannot be listed may hold staged files still.
        if (any || !listed)
            r.outcome = FileGroupSettling::Discarded;
        if (!clean)
            r.why = why;
        return r;
    }
    if (parsed == Parsed::Finished) {
        // Its change was finished by a writer that could retire the journal
        // neither way: no change is under way, and nothing of it is followed
        // again. It is retired now; where it still cannot be, that is told
        // for the error log, and it stays, followed by no opening.
        const JournalRetirement again = RetireJournal(fd, journal);
        if (again.unproven)
            r.retireFault = JournalUnprovenText(journal, again) + QStringLiteral(": it was of a change that was finished");
        else if (!again.retired)
            r.retireFault = JournalNotRetiredText(journal, again)
                            + QStringLiteral(", and it was of a change that was finished; it stays. As the file holds "
                                             "it now, ")
                            + journalNowText(fd, journal)
                            + (again.emptiedUnflushed ? QStringLiteral(" (should the disk lose the emptying, it holds "
                                                                       "the journal as this opening found it, marked "
                                                                       "finished).")
                                                      : QStringLiteral("."));
        return r;
    }
    if (!listed)
        return refuse(why);
    for (const Step& s : steps)
        r.targets << s.target;
    // A target named in another letter case than a file there would stand
    // beside it: a journal this program did not write.
    QHash<QString, QString> folded;
    for (const QString& name : names)
        folded.insert(name.toCaseFolded(), name);
    for (const Step& s : steps) {
        const QString other = folded.value(s.target.toCaseFolded());
        if (!other.isEmpty() && other != s.target)
            return refuse(QStringLiteral("%1 cannot be followed: it names %2 beside %3").arg(journal, s.target, other));
    }
    for (const Step& s : steps)
        if (!finishStep(dir, s, point, &why))
            return refuse(QStringLiteral("%1 cannot be followed: %2").arg(journal, why));
    // The temporary kept files of the old files go once every new one is in.
    for (const Step& s : steps) {
        if (!s.hadOld || s.kept != s.target + kAside)
            continue;
        const Look k = look(dir + s.kept);
        if (k.kind == Look::Failed)
            return refuse(k.why);
        if (k.shows(s.oldDev, s.oldIno) && !removeProven(dir + s.kept, &why))
            return refuse(why);
    }
    if (!flushFolder(dir, &why))
        return refuse(why);
    hit(point, "group:done");
    // Every file is in place: a journal that cannot be retired finds them so
    // again and undoes nothing; one gone but not proven gone on the disk is
    // told for the error log (a later change of these files would make a
    // journal that comes back refuse them).
    // One that stays in the folder (not removed, and not emptied on the
    // disk) may still hold the change whole: it is marked finished
    // (markFinished), and what the file then holds is told.
    const JournalRetirement retired = RetireJournal(fd, journal);
    if (retired.unproven)
        r.retireFault = JournalUnprovenText(journal, retired);
    else if (!retired.retired)
        r.retireFault = markFinished(fd, journal, bytes, retired);
    r.outcome = FileGroupSettling::Finished;
    return r;
}

enum class Locked { Yes, Busy, Failed };

// Opens the folder's journal (made when `create`) and takes its lock.
Locked lockJournal(const QString& dir, bool create, int* fd, QString* why)
{
    const QString path = dir + FileGroupJournalName();
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
    // Every run of the program on the folder opens it for writing, whoever
    // made it: the umask decides its mode, as it decides the tables'.
    const disk::Opened opened = disk::Open(path, flags, 0666);
    if (!opened.isYes()) {
        *why = opened.error == ELOOP ? QStringLiteral("%1 is not a plain file").arg(path)
                                     : failed(QStringLiteral("Cannot open"), path, opened.error);
        return Locked::Failed;
    }
    *fd = opened.fd;
    // Nothing was written through it yet: its close tells nothing.
    struct stat st;
    const DiskAnswer looked = disk::LookOpen(*fd, &st, path);
    if (!looked.isYes() || !S_ISREG(st.st_mode)) {
        *why = !looked.isYes() ? failed(QStringLiteral("Cannot look at"), path, looked.error)
                               : QStringLiteral("%1 is not a plain file").arg(path);
        disk::Drop(*fd);
        *fd = -1;
        return Locked::Failed;
    }
    const DiskAnswer locked = disk::Lock(*fd, true, 0, 0, path);
    if (!locked.isYes()) {
        disk::Drop(*fd);
        *fd = -1;
        if (locked.isNo()) {
            *why = QStringLiteral("%1 is held by another run of the program, which is changing the files of the folder")
                       .arg(path);
            return Locked::Busy;
        }
        *why = failed(QStringLiteral("Cannot lock"), path, locked.error);
        return Locked::Failed;
    }
    return Locked::Yes;
}

// Why a change is refused when the change cut short before it, settled
// now, left copies that could not all be removed for good.
QString leftOversText(const QString& folder, const QString& why)
{
    return QStringLiteral("A change of the files of %1 was cut short before it replaced any of them, and the copies it "
                          "left could not all be removed for good: %2. Nothing was changed; the next try removes them "
                          "again.")
        .arg(folder, why);
}

QString folderOf(const QString& path)
{
    QString dir = disk::FolderOf(path);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

} // namespace group
} // namespace

QString FileGroupJournalName()
{
    return QStringLiteral("filegroup.cvdgroup");
}

FileGroupSettling FileGroupSettle(const QString& folder, const std::function<void(const char*)>& point)
{
    FileGroupSettling r;
    QString dir = ResolvePath(folder);
    if (dir.isEmpty())
        return r;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    auto refuse = [&](const QString& why) {
        r.outcome = FileGroupSettling::Refused;
        r.why = why;
        return r;
    };
    auto unread = [&](const QString& why) {
        r.unread = true;
        return refuse(why);
    };
    int fd = -1;
    QString why;
    const group::Look j = group::look(dir + FileGroupJournalName());
    if (j.kind == group::Look::Failed)
        return unread(j.why);
    if (j.kind == group::Look::Absent) {
        // No change under way; staged files are left by one that died
        // while staging (its journal is made before its first file).
        QStringList names;
        if (!group::listFolder(dir, &names, &why))
            return unread(why);
        bool any = false;
        for (const QString& name : names)
            any = any || (group::isLeftOver(name) && group::look(dir + name).kind != group::Look::Other);
        if (!any)
            return r;
    }
    switch (group::lockJournal(dir, j.kind == group::Look::Absent, &fd, &why)) {
    case group::Locked::Yes: break;
    case group::Locked::Busy: r.live = true; return refuse(why);
    case group::Locked::Failed: return unread(why);
    }
    r = group::settleLocked(dir, fd, point);
    // A journal made here only to hold the lock goes again when the folder
    // is refused: the folder is left as it was found.
    if (r.outcome == FileGroupSettling::Refused && j.kind == group::Look::Absent)
        (void)group::retire(fd, dir + FileGroupJournalName());
    // What the journal holds was flushed where it had to be (retire): its
    // close tells nothing more.
    disk::Drop(fd);
    return r;
}

FILEGROUP::~FILEGROUP()
{
    DISCARD();
}

void FILEGROUP::WRITEPOINTS(std::function<void(const char*)> point)
{
    point_ = std::move(point);
}

void FILEGROUP::WHOSE(const QString& change)
{
    whose_ = change;
}

bool FILEGROUP::begin(const QString& to, QString* error)
{
    const QString dir = group::folderOf(to);
    if (lockFd_ >= 0) {
        if (dir == folder_)
            return true;
        setError(error, QStringLiteral("%1 is not in the folder %2 of the other files").arg(to, folder_));
        return false;
    }
    // A change of the folder cut short is settled before a new one starts;
    // one whose left-overs could not be removed for good (a removal or the
    // folder's flush failed) refuses it, told: the next try removes them.
    const FileGroupSettling earlier = FileGroupSettle(dir, point_);
    if (earlier.outcome == FileGroupSettling::Refused) {
        setError(error, earlier.why);
        return false;
    }
    // A journal of that change whose retirement is not proven is told with
    // this change's (RETIREFAULT), however this one ends.
    retireFault_ = earlier.retireFault;
    if (!earlier.why.isEmpty()) {
        setError(error, group::leftOversText(dir, earlier.why));
        return false;
    }
    if (!whose_.isEmpty() && !group::changeName(whose_)) {
        setError(error, QStringLiteral("A change of files cannot be named \"%1\"").arg(whose_));
        return false;
    }
    QString why;
    int fd = -1;
    if (group::lockJournal(dir, true, &fd, &why) != group::Locked::Yes) {
        setError(error, why);
        return false;
    }
    // Whose change it is, on the disk before the first file is staged, so
    // that a start that removes what a change cut short left can say whose
    // it was. Without a sum it is no journal to follow yet.
    const QByteArray opening = group::openingBytes(whose_);
    const QString journal = dir + FileGroupJournalName();
    DiskAnswer written = disk::Truncate(fd, 0, journal);
    if (written.isYes())
        written = disk::WriteAt(fd, opening.constData(), opening.size(), 0, journal);
    if (!written.isYes()) {
        setError(error, group::failed(QStringLiteral("Cannot write"), journal, written.error));
        group::retire(fd, journal);
        disk::Drop(fd);
        return false;
    }
    lockFd_ = fd;
    folder_ = dir;
    return true;
}

FILEGROUP::Entry* FILEGROUP::find(const QString& to)
{
    const QString path = ResolvePath(to);
    for (Entry& e : entries_)
        if (e.to == path)
            return &e;
    return nullptr;
}

FILEGROUP::Entry& FILEGROUP::entry(const QString& to)
{
    if (Entry* e = find(to))
        return *e;
    Entry e;
    e.to = ResolvePath(to);
    e.temp = e.to + group::kStaged;
    e.aside = e.to + group::kAside;
    entries_ << e;
    return entries_.last();
}

bool FILEGROUP::STAGECOPY(const QString& from, const QString& to, QString* error)
{
    if (ResolvePath(to).isEmpty() || IsForeignPath(to)) {
        setError(error, QStringLiteral("Invalid file name: %1").arg(to));
        return false;
    }
    if (!group::stagedKind(disk::NameOf(ResolvePath(to)))) {
        setError(error, QStringLiteral("%1 is no kind of file a group of files replaces").arg(ResolvePath(to)));
        return false;
    }
    const group::Look there = group::look(ResolvePath(to));
    if (there.kind == group::Look::Failed) {
        setError(error, there.why);
        return false;
    }
    if (there.kind == group::Look::Other) {
        setError(error, QStringLiteral("A folder is in the way of %1").arg(ResolvePath(to)));
        return false;
    }
    if (!begin(ResolvePath(to), error))
        return false;
    Entry& e = entry(to);
    if (!FileCopyAtomic(from, e.temp, error))
        return false;
    group::hit(point_, "group:staged");
    return true;
}

bool FILEGROUP::STAGEBYTES(const QString& to, const QByteArray& bytes, QString* error)
{
    const group::Look there = group::look(ResolvePath(to));
    if (ResolvePath(to).isEmpty() || IsForeignPath(to) || there.kind == group::Look::Other) {
        setError(error, QStringLiteral("Invalid file name: %1").arg(to));
        return false;
    }
    if (!group::stagedKind(disk::NameOf(ResolvePath(to)))) {
        setError(error, QStringLiteral("%1 is no kind of file a group of files replaces").arg(ResolvePath(to)));
        return false;
    }
    if (there.kind == group::Look::Failed) {
        setError(error, there.why);
        return false;
    }
    if (!begin(ResolvePath(to), error) || !FileWriteAtomic(entry(to).temp, bytes, error))
        return false;
    group::hit(point_, "group:staged");
    return true;
}

QString FILEGROUP::STAGED(const QString& to) const
{
    const QString path = ResolvePath(to);
    for (const Entry& e : entries_)
        if (e.to == path)
            return group::look(e.temp).kind == group::Look::Plain ? e.temp : QString();
    return QString();
}

void FILEGROUP::KEEP(const QString& to, const QString& kept)
{
    Entry& e = entry(to);
    e.kept = ResolvePath(kept);
}

void FILEGROUP::DISCARD()
{
    if (!unsettled_) {
        // A staged file that stays is removed by the next change or
        // opening of the folder (FileGroupSettle): it is the group's own.
        for (const Entry& e : entries_)
            (void)disk::Remove(e.temp);
        if (lockFd_ >= 0)
            group::retire(lockFd_, folder_ + FileGroupJournalName());
    }
    entries_.clear();
    if (lockFd_ >= 0)
        disk::Drop(lockFd_);
    lockFd_ = -1;
}

QString FILEGROUP::RETIREFAULT() const
{
    return retireFault_;
}

bool FILEGROUP::UNSETTLED() const
{
    return unsettled_;
}

bool FILEGROUP::COMMIT(QString* error)
{
    unsettled_ = false;
    if (entries_.isEmpty())
        return true;
    auto refuse = [&](const QString& why) {
        setError(error, why);
        DISCARD();
        return false;
    };
    // Before the commit point: what each name shows, the old files by their
    // numbers; anything in the way refuses the change with nothing moved.
    QList<group::Step> steps;
    QSet<QString> names;
    for (const Entry& e : entries_) {
        group::Step s;
        s.target = disk::NameOf(e.to);
        s.kept = e.kept.isEmpty() ? s.target + group::kAside : disk::NameOf(e.kept);
        if (group::folderOf(e.to) != folder_ || (!e.kept.isEmpty() && group::folderOf(e.kept) != folder_))
            return refuse(QStringLiteral("%1 is not in the folder %2 of the other files").arg(e.to, folder_));
        if (!group::keptFits(s.target, s.kept))
            return refuse(QStringLiteral("Cannot keep %1 as %2: a group keeps a file only under its own copy's name")
                              .arg(e.to, folder_ + s.kept));
        for (const QString& name : {s.target, s.kept, s.target + group::kStaged}) {
            if (names.contains(name))
                return refuse(QStringLiteral("%1 is named twice").arg(folder_ + name));
            names.insert(name);
        }
        const group::Look staged = group::look(e.temp), old = group::look(e.to), kept = group::look(folder_ + s.kept);
        for (const group::Look* l : {&staged, &old, &kept})
            if (l->kind == group::Look::Failed)
                return refuse(l->why);
        if (staged.kind != group::Look::Plain || staged.links != 1)
            return refuse(QStringLiteral("Nothing was staged for %1").arg(e.to));
        if (old.kind == group::Look::Other)
            return refuse(QStringLiteral("Cannot replace %1: it is not a plain file").arg(e.to));
        if (kept.kind == group::Look::Other)
            return refuse(QStringLiteral("Cannot keep %1 as %2: a folder or link is in the way")
                              .arg(e.to, folder_ + s.kept));
        s.newDev = staged.dev;
        s.newIno = staged.ino;
        s.hadOld = old.kind == group::Look::Plain;
        s.oldDev = old.dev;
        s.oldIno = old.ino;
        steps << s;
    }
    // The commit point: the journal whole on the disk with its folder.
    const QString journal = folder_ + FileGroupJournalName();
    const QByteArray bytes = group::journalBytes(whose_, steps);
    QString why;
    DiskAnswer written = disk::Truncate(lockFd_, 0, journal);
    if (written.isYes())
        written = disk::WriteAt(lockFd_, bytes.constData(), bytes.size(), 0, journal);
    bool committed = false;
    DiskAnswer synced;
    if (!written.isYes())
        why = group::failed(QStringLiteral("Cannot write"), journal, written.error);
    else if (synced = disk::Sync(lockFd_, journal); !synced.isYes())
        why = group::failed(QStringLiteral("Cannot flush"), journal, synced.error);
    else if (!group::flushFolder(folder_, &why)) {
    } else {
        committed = true;
        group::hit(point_, "group:journal");
        for (const group::Step& s : steps)
            if (!group::finishStep(folder_, s, point_, &why))
                break;
    }
    // A journal not proven on the disk never passes the commit point: it is
    // cut back to nothing (as one never written), so the change is
    // discarded; only where even that fails is it finished from what it
    // holds, as the next opener would.
    if (!committed)
        (void)disk::Truncate(lockFd_, 0, journal);
    // Finished (or refused) as the next opener would: one journal, one way
    // of reading it.
    const FileGroupSettling settled = group::settleLocked(folder_, lockFd_, point_);
    const bool done = settled.outcome == FileGroupSettling::Finished;
    if (!settled.retireFault.isEmpty())
        retireFault_ = retireFault_.isEmpty() ? settled.retireFault
                                              : retireFault_ + QStringLiteral("; ") + settled.retireFault;
    if (settled.outcome == FileGroupSettling::Refused) {
        unsettled_ = true;
        setError(error, why.isEmpty() ? settled.why : why);
    } else if (!done) {
        setError(error, why);
    }
    entries_.clear();
    disk::Drop(lockFd_);
    lockFd_ = -1;
    return done;
}
