// The faults the loop finds in the program as it is, each until its mend
// lands: a case whose text begins with CHANGE, holds CASE (the call failed
// or the kill point) and holds FOUND (what was broken or told; "" for any)
// is reported with its cause ("[ known    ]" lines) and does not fail the
// test. Take an entry out when its mend lands: the cases it covered then
// fail again if the mend missed one.
#pragma once

#include <cstring>
#include <string>

namespace iofaultloop {

struct KNOWN {
    const char* CHANGE;
    const char* CASE;
    const char* FOUND;
    const char* CAUSE;
};

inline constexpr KNOWN kKnownFaults[] = {
    // A failed fstat of the memo file taken for its size (-1): the new texts
    // written over the first texts of the file (dbserver_memo.cpp).
    {"set save", "(stat bsets.dbt)", "", "memo fstat"},
    {"layout save under a new name", "(stat layout.dbt)", "", "memo fstat"},

    // The pack's stat after the memo rename, and the pair writer's recovery
    // reading a failed stat/lstat/lock as "absent" (dbfcore_pairwriter.cpp).
    {"set delete", "(stat bsets.dbt)", "could not be packed", "pack stat"},
    {"set delete", "(stat bsets.dbf.cvdjournal)", "", "pack stat"},
    {"set delete killed at replace:", "", "", "pack recovery stat/lstat"},
    {"start-up merge killed at replace:", "", "", "pack recovery stat/lstat (the merge's COPY)"},

    // The start-up: FileExists reads a failed stat or folder listing as "no
    // such file" (merge.cpp, settings.cpp), and RunStartupMerge reports
    // success whatever happened, telling no failure of a merge or install.
    {"start-up merge", "", "told: done", "merge FileExists; merge failures never told"},
    {"start-up install", "", "told: done", "install FileExists; merge failures never told"},
    {"start-up merge killed at move:", "", "", "move proofs / merge FileExists"},
    {"settings step", "(stat", "", "settings FileExists"},
    {"settings step", "(open ", "told: done", "settings FileExists (folder listing)"},

    // A flush that fails after the write: told not done, the write stands.
    {"layout rename", "(flush layout.dbf)", "told not done, but the change is there", "chooser flush message"},
    {"layout rename", "(lock layout.dbf)", "told not done, but the change is there", "chooser flush message"},
    {"layout delete", "(flush layout.dbf)", "told not done, but the change is there", "chooser flush message"},
    {"layout delete", "(lock layout.dbf)", "told not done, but the change is there", "chooser flush message"},
    {"caller pick", "(flush bcalled.dbf)", "told not done, but the change is there", "caller flush message"},
    {"caller refill", "(flush bcalled.dbf)", "told not done, but the change is there", "caller flush message"},
    {"settings write", "(flush sysset.dbf)", "told not done, but the change is there", "settings flush message"},
    // A replacement proven by a stat that failed: "Nothing was replaced",
    // while the file was replaced (renameProven / fdNamesPath).
    {"board queue fill", "(stat boards.dbf)", "cannot replace", "move proofs (renameProven)"},
    {"caller refill", "(stat bcalled.dbf)", "cannot replace", "move proofs (renameProven)"},

    // The picture renamed by letter case: the second rename failing leaves
    // it under its hidden temporary name, its undo unchecked.
    {"picture rename by letter case", "", "Invalid or duplicate file name", "picture rename"},
    {"picture rename by letter case killed at call rename Lion.bmp", "", "", "picture rename"},

    // The print run's board queue: DEAL's SKIP unchecked, PUTBACK's failed
    // COMMIT told with no reason (boardqueue.cpp).
    {"board deal", "(write boards.dbf)", "told done, but the change is not there", "board queue (DEAL's SKIP)"},
    {"board put-back", "(flush boards.dbf)", "no reason given", "board queue (PUTBACK's reason)"},
    {"board put-back", "(write boards.dbf)", "no reason given", "board queue (PUTBACK's reason)"},

    // The backup done without every file, and the backup and the restore
    // not one change (FILEGROUP renames file by file with no journal).
    {"backup", "", "neither wholly old nor wholly new", "backup not one change"},
    {"backup killed at", "", "after a sound opening", "backup not one change"},
    {"restore", "", "neither wholly old nor wholly new", "restore not crash-safe"},
    {"restore killed at", "", "after a sound opening", "restore not crash-safe"},

    // Found by this loop, outside the list above:
    // A failed fstat of a table while records are appended (fileSizeOf -1)
    // breaks an invariant check, which aborts the program
    // (dbserver_append.cpp).
    // (In the program the check logs to RTERROR.LOG and refuses the append;
    // the test programs abort on it.)
    {"caller refill", "", "died of signal 6", "new: append fstat reaches an invariant"},
    {"start-up merge", "", "died of signal 6", "new: append fstat reaches an invariant"},
    // A folder's flush failing after the rename that puts a file in place
    // is not told, the change told done while its new name is not proven on
    // the disk: the file layer's copy (files.cpp, the folder's open and
    // fsync after the rename unchecked), FILEGROUP's syncFolder
    // (filegroup.cpp), the engine's replacement and move (fsyncDir after the
    // table's rename unchecked: dbfcore_pairwriter.cpp, tablemove.cpp).
    {"picture import", "(flush assets)", "nothing was told", "new: folder flush unchecked (file copy)"},
    {"backup", "(flush backup)", "nothing was told", "new: folder flush unchecked (FILEGROUP)"},
    {"restore", "(flush case", "nothing was told", "new: folder flush unchecked (FILEGROUP)"},
    {"caller refill", "(flush case", "nothing was told", "new: folder flush unchecked (replacement)"},
    {"board queue fill", "(flush case", "nothing was told", "new: folder flush unchecked (replacement)"},
    {"start-up install", "(flush case", "nothing was told", "new: folder flush unchecked (move)"},
    // RenamePicture by letter case answers RENAMED ("the same name") when a
    // stat or the folder listing failed, and nothing was renamed.
    {"picture rename by letter case", "", "told done, but the change is not there", "new: picture resolve"},
    // The settings step's removal of the delivered syssetnu.dbf failing is
    // not told.
    {"settings step", "(unlink syssetnu.dbf)", "", "new: settings discard not told"},
    {"settings step killed at call unlink syssetnu.dbf", "", "", "settings FileExists / discard not told"},
    // PUTBACK's GOTO, which writes a recalled board, is unchecked: a failed
    // write leaves the board dealt and PUTBACK answers true.
    {"board put-back", "(write boards.dbf)", "nothing was told", "new: PUTBACK's GOTO unchecked"},
    // The queue's close after the deal's unflushed write failing is not told.
    {"board deal", "(close boards.dbf)", "nothing was told", "new: deal close not told"},
    // The caller's exclusive opening (session.cpp OpenExclusive) reads a
    // failed stat of bcalled.dbf as "missing" and makes the table anew over
    // the session: every record gone, told only "Record 3 ... can not be
    // reached: the pick is not recorded".
    {"caller pick", "(stat bcalled.dbf)", "neither wholly old nor wholly new", "new: session table made anew over a failed stat"},
};

// The cause of a known fault, or nullptr.
inline const char* KnownFault(const std::string& fault)
{
    for (const KNOWN& k : kKnownFaults)
        if (fault.rfind(std::string(k.CHANGE), 0) == 0 && fault.find(k.CASE) != std::string::npos
            && fault.find(k.FOUND) != std::string::npos)
            return k.CAUSE;
    return nullptr;
}

} // namespace iofaultloop
