// The rules of the table engine's crash safety, written once. Every other
// file of the engine that takes a lock, writes a journal or reads one points
// here; where a file says less, this says what holds.
//
// A change is safe when a writer killed at any point (or a disk that fails
// a call) leaves each table wholly old or wholly new for the next opener, a
// reader that holds off the writers never sees half of it, and nothing is
// reported done that can still be undone. What a reader waits for:
// HOLDWRITERS waits (bounded) for every change under way and every
// roll-back, and reads the table wholly before or after each change;
// LOCKRECORDS waits for the records another holder has locked, and
// HOLDAPPENDS for an append in progress and a unit that appends; RLOCK and
// FLOCK take their locks at once or give up (NETERR), never waiting. These,
// and an opening, wait for a dead writer's change that another opener is
// rolling back, and roll back one that nobody is settling; none of them
// waits for a live writer's change that holds none of the locks it takes (a
// unit rewriting records: its writer lock, and the records its caller
// locked, alone). So an opening, RLOCK, FLOCK, HOLDAPPENDS and LOCKRECORDS
// of other records, like a plain GOTO or SKIP, read what the file holds at
// that moment, a live unit's records included, which its writer or the next
// opener may still roll back, as any reader of a shared dBASE table does; a
// reader that must not see them holds off the writers (HOLDWRITERS) for its
// read. Three kinds of change reach for safety in two ways:
//
//   a unit      several records of one or more tables (PUTRECORD(S), DBUNIT):
//               a before-image journal, ROLLED BACK by the next opener while
//               it still holds the change (SQLite's rollback journal);
//   a replacement  a table and its memo file written anew (PACK, ZAP,
//               COPYTO, CREATE onto a table): new files under temporary
//               names, then two renames, ROLLED FORWARD by the next opener
//               once its journal is on the disk;
//   a move      the delivered table "_<name>" with its memo file moved into
//               the place of "<name>" (the start-up merge is the only mover):
//               two renames, ROLLED FORWARD likewise.
//
// A failed call is never an answer. Every question asked of the disk
// (exists, size, file number, same file, same folder, is a memo table, holds
// bytes, did the rename land) answers yes, no or cannot tell (DiskAnswer and
// every call of the disk layer, platform/disk/disk.h; pathThere,
// fdNamesPathAnswer and renameProvenAnswer, dbfcore.h). No is only a name that leads to nothing
// (ENOENT, ENOTDIR); any other failure of a stat, open, read, lock or flush
// cannot tell, and cannot tell refuses what depended on it, keeps what is
// on the disk and tells, as a journal that cannot be read does. A call
// reported failed may still have been carried out (a rename on a share), and
// one reported done proves nothing: its effect is proven by what the folder
// then shows. A file that may not be a plain file (a journal, pointer or
// note someone planted) is opened without blocking, without following a
// link, and checked to be a plain file before it is read (a replacement's
// and a move's journal by readPlainJournal, dbfcore.h; a unit's files and
// notes and the restore's journal alike), whatever an earlier look at its
// name showed; a journal is written through an open that does not block
// either.
//
// 1. FILES
//
//   <table>.cvdunit      a unit's journal (journal.h): the before-image of
//                        every file of its folder the unit writes, the unit's
//                        id, its parts (one per folder), a sum at its end.
//   <table>.cvdunitref   a pointer beside every other table of the unit in
//                        that folder, naming the journal and the unit's id.
//   <table>.cvdjournal   a replacement's journal (the memo file's temporary
//                        name and the memo file's name) or a move's ("move2":
//                        source table, source memo, target memo, and the
//                        file numbers of the two source files).
//   <file>.cvdnew        a replacement's new table and memo file.
//   <id>-<part>.cvdrolledback  a note in the shared folder of a unit over
//                        two folders: that part of the unit is to be
//                        rolled back (section 5). Notes stay.
//   <id>.cvdcommitted    a note in the shared folder of a unit over two
//                        folders: the unit was committed (section 5). Its
//                        writer removes it once its own journal is retired;
//                        one left by a writer killed before that stays.
//
// A journal names files by their names in its own folder, never by a path:
// two workstations reach one share under different paths. Tables and
// journals are matched by what they are (the same folder, the same file
// number), never by the text of a path. Only a unit's other folders are
// reached through the path its writer recorded; there the shared folder is
// known by its deciding journal or a note naming the unit (section 5), and
// the file numbers the writer recorded serve only to conclude a commit where
// none is found.
//
// 2. LOCKS AND THEIR ORDER
//
// All are open-file-description locks (F_OFD_SETLK) on bytes far above the
// data (dbfcore.h names them): a lock belongs to one open of one file, and
// closing any other descriptor of the file never drops it.
//
//   open lock     the byte at kOpenLockPos of the table: read for a shared
//                 use, write for an exclusive use, a replacement and a move
//                 (held from before their first file until the new pair is
//                 in place), and the recovery of a replacement or a move.
//   append lock   the byte at kLockBase: a shared appender, from its first
//                 appended record until its count is written (a unit's
//                 appender from the unit's beginning, or from its first
//                 append to a table the unit named with records, until the
//                 unit ends); held shared by a reader that holds off
//                 appends (HOLDAPPENDS).
//   record locks  kLockBase + n (FLOCK: the whole range): a caller's own
//                 (RLOCK, LOCKRECORDS), shared for readers of a unit.
//   writer lock   the byte at kWriterLockPos: every writer of a shared table
//                 while it writes; a unit on each of its tables from before
//                 it reads the before-images until its commit point; a
//                 roll-back on every table it writes back. Exclusive use
//                 needs none: the use is the lock. Held shared by a reader
//                 that reads the table as one snapshot (HOLDWRITERS), after
//                 its append and record locks; a dead writer's unit is
//                 settled with that hold let go, since its roll-back takes
//                 the lock whole, and while the hold lasts its object
//                 settles nothing (no unit can start under it). A reader
//                 holds it only for its read: it writes nothing it would
//                 force to the disk meanwhile (the set list's usets.ntx is
//                 written under it unflushed, being made anew each time).
//   pending bytes one for each of the two locks that readers hold shared and
//                 writers take whole, the append lock and the writer lock
//                 (kAppendPendingPos, kWriterPendingPos), as SQLite's PENDING
//                 lock: a writer that finds the lock held takes its pending
//                 byte whole (once no reader waits its turn, below) for as
//                 long as it waits, and a reader takes the lock shared only
//                 through it, held shared for the moment it takes the lock.
//                 Once a writer waits no reader that asks after it is let in:
//                 the holders finish and the writer goes next, so a stream of
//                 readers cannot keep it out past its wait. It is held only
//                 while waiting for its lock, never with it: a writer lets it
//                 go once it has the lock or gives up, and a writer waiting
//                 behind another waiting writer takes it once that one is
//                 through. None is taken by a settler, which takes the writer
//                 lock whole without waiting, by a try that may not wait
//                 (below), or by a hold given back shared after the holder's
//                 own write.
//   turn bytes    one for each of those two locks (kAppendTurnPos,
//                 kWriterTurnPos): a reader whose first try failed holds
//                 the lock's turn byte shared from its next try (or the one
//                 after, when a writer was looking at it just then) until it
//                 has the lock or gives up. A writer that has not announced
//                 itself looks at the turn byte before each try (takes it
//                 whole and lets it go at once): while readers hold it, it
//                 neither takes its pending byte nor tries the lock. So the
//                 readers that waited behind one writer go in before the
//                 next writer, and a stream of writers cannot keep a reader
//                 out past its wait. A writer that holds its pending byte
//                 looks no more: it was first. A writer passes the turn by
//                 where readers waiting their turn may be waiting for what
//                 it holds: one that holds the lock shared itself (its own
//                 HOLDAPPENDS or HOLDWRITERS), and, for the append lock,
//                 one that holds the writer lock (a unit's append, or its
//                 own HOLDWRITERS).
//   memo lock     the byte at kLockBase of the memo file: its next free
//                 block, held while new texts are appended.
//   journal lock  a unit's writer holds a write lock on each of its journals
//                 while it lives: a journal whose lock can be taken is a
//                 dead writer's (or one being made, still empty).
//
// One order for every taker: open lock; the append lock's turn byte,
// pending byte and lock; record locks; the writer lock's turn byte,
// pending byte and lock; memo lock. A unit takes the append locks of the
// tables it appends to, then the writer locks of all its tables, each in
// the order of their file numbers. No call of the engine waits for a lock
// while it holds one later in that order, but for two waits: record locks
// are taken in the order their caller names them, and a unit that appends
// to a table it named with records waits for that table's append lock
// under its writer lock (no change of the program does; against a reader
// holding off appends that waits for that writer lock, both give up at
// their waits). A caller keeps the order across its calls: HOLDAPPENDS and
// LOCKRECORDS before HOLDWRITERS, its record locks before its write. A
// writer that holds append locks tries its writer locks once; when one is
// busy it lets the append locks go and waits for the writer locks holding
// none, then tries the append locks once under them, and when one of
// those is busy lets all go and begins again. A journal's lock is waited
// for a moment under the writer locks, and a settler takes its locks
// without waiting, so a wait for either closes no ring.
//
// Why the turns close no ring: a reader waiting its turn holds the turn
// byte (and, for the writer lock, its own append and record locks) and
// waits only for the pending byte or the lock, whose holder waits for
// nothing a reader holds: a writer holding the writer lock waits only for
// the memo lock (or, in the exception above, an append lock), one holding
// the append lock only for the writer lock once, without waiting, and one
// holding a pending byte only for that lock, held by readers past their
// wait or by such a writer. A writer waits for a turn byte only while it
// holds no part of that lock and, for the append lock, no writer lock. The
// two locks have a turn byte each, not one between them: a reader waiting
// its turn for the append lock may wait behind an appender that waits for
// a reader that holds off appends and waits for a record lock, held by a
// writer of records that must not wait for it.
//
// A taker that finds a lock held elsewhere waits for it (bounded by the
// wait, told in the status bar) or gives up and lets go of every lock it
// took for that call; a writer that gave up writes nothing, then or later
// (a COMMIT that gave up on the writer lock leaves its changes unwritten
// and says so). A lock that cannot be had is never broken. A wait for the
// append lock or the writer lock that gives up says who kept it out, as
// the lock's holders were last seen: a writer kept out by another writer
// that holds the lock, that the table is being changed (being appended
// to); by readers that hold it or wait their turn, that it is being read
// by a workstation that holds off its writers (its appends); a reader kept
// out by a writer that holds the lock, as a writer is told, and by one
// announced while others read, that it is about to be changed (appended
// to) by a workstation that goes before new readers. Holders that cannot
// be asked about are said to be so. The cause is told once, by the call
// that gave up.
//
// 3. THE STATES OF A CHANGE
//
// A unit (dbfcore_unit.cpp, dbserver_unit.cpp):
//   U1  the writer locks of every table are held; nothing is on the disk.
//   U2  per folder, the journal with the before-images and a pointer beside
//       every other table, each written and flushed with its folder; the
//       deciding journal last.
//   U3  the records, appends and memo texts are written.
//   U4  every written file is flushed.
//   --  COMMIT POINT: the deciding journal is removed, its folder flushed;
//       where the share will not let it go (or the folder cannot be
//       flushed), it is emptied on the disk instead (retireJournal: the
//       removal first, the emptying only after it failed). Before it every
//       opener rolls the unit back; after it none does. A removal reported
//       failed is proven by what the folder then shows: the name gone (a
//       share whose reply was lost) is the commit. Where the journal could
//       be neither removed nor emptied it is read again: still there and
//       whole, the commit failed, and it is rolled back; where that cannot
//       be told (the look fails, or the journal is found cut or gone
//       meanwhile) nothing more is written, no roll-back included: the
//       journals, pointers and commit note stay, the writer says that
//       whether the change was saved cannot be told, and the next opening
//       settles it whole (the journal there: rolled back; gone or emptied:
//       committed, the data on the disk since U4, and over two folders told
//       so by the commit note). Nothing is reported saved before it.
//   U5  the other journals and the pointers are removed (left-overs, decided
//       by the deciding journal's absence); the writer locks are let go.
//   A failure the writer sees before the commit point is rolled back by the
//   writer through its own descriptors; a record that cannot be put back
//   leaves the journal for the next opener (LASTWRITE says so). A roll-back
//   puts the records, the table's old size and header back; memo files keep
//   their blocks (texts appended under the unit are named by no record once
//   the records are back, and blocks after them are another writer's).
//
// A replacement (dbfcore_pairwriter.cpp), under the table's exclusive open
// lock and the lock of <table>.cvdnew, held from its creation:
//   R1  <table>.cvdnew, then <memo>.cvdnew, written and flushed.
//   --  COMMIT POINT: <table>.cvdjournal written and flushed with its
//       folder. Before it the next opener removes the temporary files;
//       after it the next opener finishes the renames.
//   R2  the memo file renamed into place.
//   R3  the table renamed into place (the writer keeps it open and locked).
//   R4  the journal retired: removed and its folder flushed; where the
//       share will not let it go, emptied and flushed (and removed once
//       more); where not even that, its bytes overwritten with zeros, so
//       that no opening follows it.
//   Each rename is proven by the file the name then shows; a rename that
//   cannot be proven (the look fails) is neither done nor undone: the
//   journal stays and the failure says that the next opening finishes the
//   replacement. A failure the writer sees before R2 is done discards the
//   change once no opening can follow the journal (retired; else its bytes
//   overwritten; else its new table removed, the new memo file staying
//   beside the journal as the sign that the table was never replaced);
//   where none of that holds, and after a table rename that fails, the
//   journal stays for the next opener, the new files stay, and the failure
//   says that the next opening finishes the replacement. A replacement
//   without a memo file has no journal: it commits by its one rename,
//   proven likewise; one that cannot be proven leaves the table whole, old
//   or new, and says that the next opening shows which. A
//   pack or zap that ends so closes its table object first: a write to the
//   old table would be taken back by that opening.
//
// A move (tablemove.cpp), under the exclusive open locks of both tables:
//   --  COMMIT POINT: <target>.cvdjournal ("move2") written and flushed
//       with its folder, naming "_<target>" and its memo file by name and
//       file number.
//   M1  the memo file renamed into the target's memo, M2 the table into the
//       target; M3 the journal retired.
//   A move is refused before anything is written unless its source is the
//   target's delivered table: "_" followed by the target's file name,
//   letter case ignored as the file layer resolves names.
//
// 4. WHAT AN OPENER DOES WITH A JOURNAL
//
// Every opening of a table (and every locker of its records, every writer
// that takes its writer lock, DbRecoverTable at start-up) looks beside the
// table first. Recovery concludes only what it has proven: it reads the
// result of every rename and removal, and proves a rename by the file
// numbers the folder then shows, before a journal goes.
//
//   An empty journal, a unit's or a pair's, is nothing (a share that would
//   not let it be removed): a reader takes no lock for it and writes
//   nothing, nor does a writer; an empty pair journal is removed only with
//   left-over temporary files, under the locks their removal takes anyway,
//   and an empty unit journal only with a pointer that names it (a writer
//   killed after its pointers, before its journal held anything): the
//   journal under its table's writer lock and its own lock, then the
//   pointer under its table's; a share that keeps them is passed by for the
//   rest of the process while they stay as they are.
//   A pair journal beside a whole pair (it names no temporary file) that a
//   share would not let go is retired by a reader once per process under
//   the table's exclusive lock; while it stays as it was, the readers of
//   that process pass it by, and a writer retires it before its own
//   replacement.
//
//   A unit's journal or pointer: settled under the writer lock of every
//   table the roll-back writes and the lock of every journal of the unit. A
//   lock held elsewhere is a live writer or another settler, and nothing is
//   touched: a writer waits for either as for a lock; a reader waits for a
//   settler, and passes a live writer's journal by (it reads the table as it
//   stands, above). Bytes that were never a
//   whole journal (cut short, a wrong sum) are a writer that died before
//   writing anything: removed. A whole journal is rolled back whole while
//   the deciding journal holds the unit, and the deciding journal is retired
//   first; once it no longer holds it, the rest is removed. Refused, kept
//   and told (nothing written): a journal or a table that leads outside its
//   folder, or nowhere (a link to a name of its folder that nothing has),
//   fields that do not fit the files they name, a table that cannot be
//   opened for writing, a folder of the unit that cannot be reached. A
//   journal that stays (refused, or not retired after its roll-back) keeps
//   every write of its tables off until it goes; one refused before its
//   records were put back keeps every opening of its tables out too (the
//   table may hold the dead change): the opening fails, told once. A lock
//   call that fails (not one held elsewhere) is no live writer and no
//   settler: it cannot tell, and refuses.
//
//   A replacement's journal: followed under the table's exclusive open lock
//   and the lock of <table>.cvdnew (either held elsewhere: a live writer or
//   users of a whole pair, and nothing is touched). Without a journal the
//   temporary files are left-overs, removed. A journal cut short (or naming
//   another table's memo file) is a writer that died before renaming: the
//   temporary files are removed. Refused, kept and told, with nothing
//   renamed through it: a journal that is not a plain file, or a new file
//   that is not (a link, in or out of the folder); a journal naming the
//   memo file in other letter case than the table's own (unless it is that
//   very file, with one link); a temporary file, journal or memo file that
//   cannot be looked at; and a journal that can no longer be followed once
//   a new file was removed from outside (a memo pointer of the table past
//   the end of the memo file in place, or a new table whose last text does
//   not end where that memo file's header says): never retired. (A removal
//   that leaves every old pointer inside the new memo file cannot be told
//   from a whole pair: the journal records no file numbers of its files.) Otherwise the memo file
//   goes in, then the table, each proven. A rename that fails keeps the
//   journal, is told, and keeps the table closed to every opener (an
//   opening refuses, naming the journal and the file) until an opening
//   finishes the pair: never is a table opened beside another table's memo
//   file, nor is an old pair written that the journal will still replace. A
//   <memo>.cvdnew without <table>.cvdnew means the table was never replaced:
//   it is removed. Once both are in place the journal is retired; one that
//   cannot be removed names no temporary file (the pair is whole and opens)
//   but keeps every later replacement and move of the table off while it
//   holds bytes.
//
//   A move's journal: followed only when its source is the target's
//   delivered table with that table's memo file, and the target memo the
//   target's; any other is refused, kept and told (the target's own pair
//   is whole and opens, and no replacement or move goes over the journal):
//   a source that is not a plain file (a link), a target memo named in other
//   letter case, a file number that cannot be looked up, and a journal
//   whose memo file went in while the moved table is no longer the one it
//   recorded (never retired). One cut short is discarded. It is followed under the exclusive open
//   locks of both tables (held elsewhere: a live mover), and only while the
//   recorded file numbers stand where it left them; once they no longer
//   can be followed (or the move is complete) it is retired. A rename that
//   fails keeps it, is told, and keeps the target closed, as above.
//
//   Told: a refusal goes to the error handler once per process, journal and
//   contents (tellJournalRefusal, dbfcore.h), after the locks are let go;
//   its text names the journal and the file that failed, and says only what
//   is true of the disk. An opening it keeps closed fails with no report
//   of its own (STATUS and LASTERROR say why; NETERR stays off).
//
// 5. WHAT TWO FOLDERS ADD
//
// A unit over tables of two folders (layouts in NETPATH beside the local
// tables) has one journal per folder (a "part"), each recording where the
// writer found every folder and the tables there by name and file number.
// The deciding journal lies in the shared folder: the one every workstation
// reaches (NETPATH's, where layout.dbf is). The unit has one commit point,
// that journal's, and both folders honour it. A missing journal proves a
// commit only in that shared folder: a local folder at the same path on
// another machine, even with the same file numbers, is not the writer's.
// The folders and file numbers the writer records are looked up when the
// unit begins; one that cannot be looked up refuses the unit before
// anything is written (two failed look-ups are never one folder).
//
// Whoever rolls the unit back rolls back the shared folder's part and its
// own, never writing another folder on the strength of a path and a file
// number; before it retires the deciding journal it puts a roll-back note
// for every part but the shared one on the disk in the shared folder
// (<id>-<part>.cvdrolledback, flushed with its folder), its own part's
// included: the folder it opened may be a copy of the writer's (a backup, a
// cloned disk, whose sysset.dbf carries NETPATH with it), and the writer's
// own folder is still to be rolled back. An opener of a part's folder reads
// the shared folder, which it knows by what only that folder can hold, the
// deciding journal or a note naming the unit (its id is 128 random bits),
// not by the file numbers of its tables, which a pack, a restore or a move
// of the share changes: the deciding journal holding the unit means roll
// back the shared folder and its own; a note for its part means roll back
// its own folder and retire its journal. Else a commit note naming the unit
// means the unit was committed: its journal and pointers are retired,
// whatever the shared tables' file numbers are now (a pack, a restore or a
// move of the share since). None of these means the unit was committed,
// once the tables at that path are the ones the writer recorded; where they
// are missing it is refused as out of reach, and where they are other files
// (replaced since, or another folder at that path) it is refused, since
// only the writer's shared folder could prove the commit.
//
// The commit note: once the unit's data is on the disk and before it
// retires the deciding journal (the COMMIT POINT), the writer writes
// <id>.cvdcommitted in the shared folder (made anew, never over a file
// there) and flushes it with its folder; an empty one (its writer died
// making it) is none. A note that cannot be written leaves the unit
// uncommitted (the deciding journal still holds it): the save fails and
// is rolled back, and the writer's roll-back removes the
// note before it retires the deciding journal (where the removal cannot be
// proven, the journal stays, and the next opening rolls back and leaves a
// roll-back note). A roll-back note outweighs a commit note: the one is
// left only while the deciding journal holds the unit, and a commit note
// written then was never acted on. Once its own folder's journal is
// retired the writer removes its commit note as a tidy-up; a removal that
// fails leaves a small file naming one unit and fails no save. A copy of
// the writer's folder made while the change was under way (a backup
// holding its journal) and opened after that removal meets neither journal
// nor note: it is settled by the recorded tables as above, committed while
// they are the writer's, refused and told once they were replaced. Only
// units over two folders (NETPATH set) write or read a commit note.
//
// Notes are never removed by an opener: each names one unit (and part),
// blocks nothing, and is the only record, once the deciding journal is
// gone, of what became of the unit, for every copy of the part's folder. A
// deciding journal or a note that exists but cannot be read (a look or a
// read that failed, a file that is not a plain file or is a link, one
// larger than any the engine writes, one that holds anything but a note of
// that unit) is never taken for an absent one: the settling is refused,
// kept and told with that cause. Journals, pointers and notes are opened without
// waiting on what may not be a plain file (a FIFO). A unit over two folders
// names its shared table (DBUNIT::BEGIN); one that does not is refused
// before anything is written. Replacements and moves stay within one folder.
//
// 6. THE RESTORE
//
// A restore of the data files (platform/files/filegroup.cpp, FILEGROUP) is
// one change of every file it copies, outside the engine but on the same
// rules: the files are staged as <file>.cvdstaged and flushed under the lock
// of filegroup.cvdgroup in the data folder; the COMMIT POINT is that journal
// written (each target, where its old file goes, both file numbers, a sum)
// and flushed with its folder; then each old file is set aside and each
// staged file renamed in, every rename proven by the file numbers the folder
// then shows; then the journal goes. The next start (FileGroupSettle)
// removes the staged files of a journal never written whole and finishes
// one that is; a journal it cannot follow is refused, kept and told, and no
// table is opened while it stays.
#pragma once
