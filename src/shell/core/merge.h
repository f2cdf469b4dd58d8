// The start-up merge of delivered tables.
//
// A delivery brings _formats.dbf, _layout.dbf/.dbt and _bsets.dbf/.dbt. At
// start each is merged into the user's table of its kind (one record per key,
// the delivered structure, the user's old files kept as .olf/.olt) or, when
// the user has no such table, renamed into place. Before formats or layouts
// are merged the user is asked whether to keep the user's records.
#pragma once

#include <QString>
#include <QStringList>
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
// exist, or layout.dbf and _layout.dbf both exist (a table that cannot be
// looked at is not taken for one that is there).
bool SetFilesQuestionNeeded();

// The kinds of delivered table, in the order in which they are handled.
enum class DeliveredKind { Layouts, Formats, Sets };

// Merges one delivered table into the user's table of its kind (both must
// be there). The user's table is held in exclusive use from before it is
// read to the end of the move, so that no other workstation writes it
// meanwhile (its writers wait for the hold); the hold waits for the engine's
// lock wait where the table is in use elsewhere. Returns true when the
// merged table replaced the user's, or when, once the table was held, the
// delivery was found merged already (another workstation's start merged it
// while this one waited); false with what happened in *why (the user's
// table left as it was, with the cause, or what the move left) when it did
// not. A table that cannot be looked at is never merged over, nor taken for
// one that is absent. Each kind's merge has work files of its own
// ("nu<table>.dbf/.dbt/.ntx"), touched only under that hold.
bool MergeDeliveredTable(DeliveredKind kind, QString* why = nullptr);

// Installs a delivered table under the user's name when the user has none.
// Returns true when it was renamed into place, or found installed by
// another workstation's start (whose move it waits for), false with the
// cause in *why.
bool InstallDeliveredTable(DeliveredKind kind, QString* why = nullptr);

// What the start-up merge came to. Each failure (a table that could not be
// looked at, set aside, merged or moved) was told once through the central
// error handler (its box and RTERROR.LOG) and is listed here; the user's
// table of that kind stands as the text says.
struct StartupMergeResult {
    bool closed = false;     // the question was closed: nothing was erased, merged or installed
    QStringList failures;
    bool done() const { return !closed && failures.isEmpty(); }
    // Whether the program goes on: it does unless the question was closed.
    explicit operator bool() const { return !closed; }
};

// The question (when needed) and then, for layouts, formats and sets in this
// order, a merge or an install or nothing.
StartupMergeResult RunStartupMerge(const SetFilesAsker& ask);
