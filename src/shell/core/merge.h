// The start-up merge of delivered tables.
//
// A delivery brings _formats.dbf, _layout.dbf/.dbt and _bsets.dbf/.dbt. At
// start each is merged into the user's table of its kind (one record per key,
// the delivered structure, the user's old files kept as .olf/.olt) or, when
// the user has no such table, renamed into place. Before formats or layouts
// are merged the user is asked whether to keep the user's records.
#pragma once

#include <QString>
#include <functional>

// Answers of the question "WARNING!!!" (SETFILES).
enum class SetFilesAnswer {
    Closed = 0,   // closed without a button: the program ends
    No = 1,       // discard the user's records: delivered tables replace them
    Yes = 2,      // include the user's records in the merge
};

// Asks the question; the main window shows the dialog, tests answer directly.
using SetFilesAsker = std::function<SetFilesAnswer()>;

// True when the question must be asked: formats.dbf and _formats.dbf both
// exist, or layout.dbf and _layout.dbf both exist.
bool SetFilesQuestionNeeded();

// The kinds of delivered table, in the order in which they are handled.
enum class DeliveredKind { Layouts, Formats, Sets };

// Merges one delivered table into the user's table of its kind (both must
// exist). Returns true when the merged table replaced the user's.
bool MergeDeliveredTable(DeliveredKind kind);

// Installs a delivered table under the user's name when the user has none.
// Returns true when it was renamed into place.
bool InstallDeliveredTable(DeliveredKind kind);

// The question (when needed) and then, for layouts, formats and sets in this
// order, a merge or an install or nothing. Returns false when the question
// was closed without an answer: then nothing was erased, merged or installed.
bool RunStartupMerge(const SetFilesAsker& ask);
