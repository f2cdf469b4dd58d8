// The journals of the table engine as bytes: what a writer puts on the disk
// before it changes tables, and the checks a reader makes before it trusts
// one. Three kinds (what each opener does with each, and when each may go:
// crashsafety.h):
//
// - the unit journal (<table>.cvdunit, a change of several records, undone
//   by the next opener when its writer died) and its pointers
//   (<table>.cvdunitref, beside every other table of the unit);
// - the pair journal (<table>.cvdjournal, the two renames of a table
//   replaced with its memo file, finished by the next opener);
// - the move journal (<target>.cvdjournal beginning "move2", the delivered
//   table "_<target>" moved with its memo file into the target's place,
//   finished likewise).
//
// A journal names files by their names in its own folder, never by a path:
// two workstations reach one shared folder under different paths, and a
// journal written through one path is read through the other. A unit over
// tables of two folders has one journal per folder ("part"); each part
// records where the writer found the other folders (the only paths a journal
// holds), and the tables there by name and file number, so that a reader can
// tell whether the folder it reaches under that path holds those tables. That
// proves nothing across workstations (two machines installed alike have a
// local folder at the same path with the same file numbers): so part 0, the
// deciding one, lies in the folder every workstation shares (the network
// folder), and no opener writes into a folder other than that one and its
// own. Whoever rolls it back leaves, in that folder, a roll-back note per
// part but the deciding one (<id>-<part>.cvdrolledback), from which that
// part's own folder is rolled back when it is next opened; notes stay. Its
// writer, before it commits, leaves a commit note there (<id>.cvdcommitted),
// from which the other folders' journals are known to be left over.
//
// The readers check every field before use, against overflow and against
// the bytes there are; a journal that fails a check is not one the engine
// wrote whole. Nothing here touches a file: recovery (dbfcore_recover.cpp),
// the unit's writer (dbfcore_unit.cpp), the pair writer and the move use
// these, and the journal fuzz target feeds them any bytes.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace cvd::dbfcore::journal {

// The sum that ends a unit journal (64-bit FNV-1a of the bytes before it).
quint64 checksum(const char* data, qsizetype size);

// A name of a file in a journal's folder: not empty, at most 255 bytes of
// UTF-8, no folder separator, NUL or line break, not "." or "..".
bool isPlainName(const QString& name);

constexpr int kUnitIdSize = 16;
constexpr int kMaxParts = 8;
constexpr int kMaxTablesPerPart = 64;
constexpr int kMaxImages = 128;
constexpr int kMaxRangesPerImage = 1 << 20;
// The largest table file the engine writes (1 TiB), and so the largest old
// size a journal may record.
constexpr qint64 kMaxFileSize = qint64(1) << 40;

struct Range {
    qint64 at = 0;
    QByteArray bytes;
};

// The before-image of one file of the journal's folder.
struct Image {
    QString name;
    qint64 oldSize = 0;
    bool memo = false;       // recorded, never written back: its blocks are kept
    QList<Range> ranges;     // each lies within [0, oldSize)
};

struct PartTable {
    QString name;
    quint64 fileNo = 0;      // the inode number the writer saw
};

// One folder of a unit: where the writer found it, the journal's name
// there, and the unit's tables in it.
struct Part {
    QString folder;
    QString journal;
    QList<PartTable> tables;
};

struct Unit {
    QByteArray id;           // kUnitIdSize bytes, one per unit
    int part = 0;            // which of parts this journal is; part 0 decides
    QList<Part> parts;       // one per folder, at least this one
    QList<Image> images;     // the files of this journal's folder
    bool legacy = false;     // written by an earlier version (absolute paths)
    // Part 0's folder is the one every workstation reaches as the same
    // folder (a unit over one folder never says so). A journal over two
    // folders without it (the earlier version's) is rolled back whole by
    // whoever reaches both.
    bool sharedDecider = false;
};

QByteArray encodeUnit(const Unit& unit);
// nullopt with *why when the bytes are not a sound journal. *whole tells
// the two kinds apart: false for bytes that were never a whole journal (not
// one, cut short, a wrong sum: its writer died before it was on the disk, so
// nothing was written under it); true for a journal with a right sum whose
// fields do not hold (a field out of bounds, a name that is not a plain
// name, a range outside its file's old size), which nobody may roll back
// and nobody may take for left over. Journals of the earlier version
// ("CVDUNIT1", absolute paths of one folder) read as one part of their file
// names.
std::optional<Unit> parseUnit(const QByteArray& bytes, QString* why, bool* whole = nullptr);

// The roll-back note of a unit whose deciding folder is shared: the deciding
// folder's records are back, its journal gone, and the part named still has
// its own folder's records to put back (from its own journal). It lies in the
// deciding folder under rolledBackName(id, part), and stays there: every
// copy of the part's folder is rolled back from it.
struct RolledBack {
    QByteArray id;
    int part = 0;
};

QString rolledBackName(const QByteArray& id, int part);
QByteArray encodeRolledBack(const RolledBack& note);
std::optional<RolledBack> parseRolledBack(const QByteArray& bytes);

// The commit note of a unit whose deciding folder is shared: its writer puts
// it on the disk in the deciding folder, under committedName(id), before it
// retires the deciding journal (the commit point), and removes it once its
// own folder's journal is retired. Found there without the deciding journal
// and without a roll-back note for the part, it proves the unit committed to
// the part's folder whatever the shared tables' file numbers have become
// since (a pack, a restore, a moved share). It names the unit alone: the
// commit decides every part at once.
QString committedName(const QByteArray& id);
QByteArray encodeCommitted(const QByteArray& id);
// The unit's id, or nullopt when the bytes are not a whole commit note.
std::optional<QByteArray> parseCommitted(const QByteArray& bytes);

struct Pointer {
    QString journal;         // the journal's name in the pointer's folder
    QByteArray id;           // the unit's id; empty in a pointer of the earlier version
};

QByteArray encodePointer(const Pointer& pointer);
std::optional<Pointer> parsePointer(const QByteArray& bytes);

// The renames of a pair journal, as names: the memo file's temporary file
// and the memo file. Both versions read (the earlier held absolute paths).
struct PairRenames {
    QString memoTmp;
    QString memo;
};

QByteArray encodePair(const PairRenames& renames);
std::optional<PairRenames> parsePair(const QByteArray& bytes);

// A move journal: the source table and memo file, the target's memo file,
// and the file numbers of the two source files. The earlier version also
// held the device number, which differs from one workstation to another.
struct Move {
    QString sourceTable;
    QString sourceMemo;
    QString targetMemo;
    quint64 tableNo = 0;
    quint64 memoNo = 0;
};

QByteArray encodeMove(const Move& move);
// nullopt when the bytes are not a move journal at all; *isMove tells
// whether they begin as one (a damaged move journal is discarded, never read
// as a pair journal).
std::optional<Move> parseMove(const QByteArray& bytes, bool* isMove);

} // namespace cvd::dbfcore::journal
