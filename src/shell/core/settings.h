// The settings table sysset.dbf and its process-wide copies.
//
// At start the settings step installs a delivered syssetnu.dbf (or discards
// it when the user already has a sysset.dbf; a table that cannot be looked
// at leaves both as they are, told through the error handler), adds the fields an older table
// lacks, and reads the one record into the copies below. Afterwards the rest
// of the program reads the settings only through these copies; the
// Preferences dialog writes the four logical ones back (WriteSysSettings).
#pragma once

#include <QString>

// Process-wide copies. Before the settings step they hold the values of a
// program that has not read its settings yet: all false, NETPATH empty.
extern bool LPMFEDGE;   // manual feed: true "Edge justified", false "Centered"
extern bool LRITEDGE;   // landscape: true "Right edge exits first"
extern bool LPSETSIZ;   // set the printer's paper size
extern bool LPJSPOOL;   // allow print jobs to be spooled
// NETPATH lives with the table classes (NetPath()/SetNetPath(), which the
// settings step sets); SysNetPath() gives the same value.
QString SysNetPath();

// What the settings step did with a delivered syssetnu.dbf: nothing (there is
// none), done (installed as sysset.dbf, or removed beside the user's own), not
// done (both left as they were: a table could not be looked at, or the
// rename or removal failed), or that it cannot be told whether it was done
// (a rename or removal reported failed whose effect the folder does not show).
enum class SettingsDelivered { Nothing, Done, NotDone, CannotTell };
struct SettingsStepOutcome {
    SettingsDelivered DELIVERED = SettingsDelivered::Nothing;
    QString TOLD;   // what the step told through the error handler, when it did
};

// Whether the settings in force are sysset.dbf's: read from it; the
// defaults of a new data folder (there is no sysset.dbf); or not read: the
// table is there (or whether it is cannot be told) but could not be opened
// or its record could not be read. Not read is never taken for a new data
// folder: the copies hold the defaults until the program ends, nothing
// writes them over what sysset.dbf holds, and the Preferences refuse,
// telling SettingsNotReadText().
enum class SettingsRead { Read, Defaults, NotRead };
SettingsRead SettingsState();
// Why the settings were not read: sysset.dbf and the cause ("" unless NotRead).
QString SettingsNotReadText();

// The settings step of the main window's start-up. Acts on sysset.dbf,
// syssetnu.dbf and oldsys.dbf in the data folder; leaves no table open.
// Returns true when sysset.dbf was read, false when the defaults were taken
// (true, true, false, false, empty path); SettingsState() tells a table
// that is not there from one that could not be read (told through the
// error handler, with the file and the cause). A table that is not there is
// told by the table engine's box for a missing table (Retry, Ignore, Abort;
// Abort ends the program), whose Retry reads one put in place meanwhile.
// *outcome: what became of the delivered table. A next start takes up what
// was not done.
bool RunSettingsStep(SettingsStepOutcome* outcome = nullptr);

// Outcome of storing the four logical copies into sysset.dbf.
enum class SettingsWrite {
    Stored,          // written into the first record
    Appended,        // the table had no record: one was appended and written
    NotStored,       // the table could not be opened or written: it holds the settings it held
    NotProven,       // a write or flush failed, and so did putting the old values back: the
                     // file may hold the new settings or the old ones
};

// Writes LPMFEDGE, LRITEDGE, LPJSPOOL and LPSETSIZ (in that order) into the
// first record of sysset.dbf, opened exclusively under the alias "sysset".
// NETPATH and any other field are left as they are. A write that failed is
// put back (NotStored), so that the file never keeps settings reported not
// stored, unless that too fails (NotProven).
SettingsWrite WriteSysSettings();
