// Layout names as the layout chooser, its rename dialog, the save dialog and
// the save treat them, over plain rows of layout.dbf (in physical order,
// deleted records left out by the caller).
//
// A name is stored in LODE, 40 characters; a typed name is therefore cut to
// 40 characters before it is looked for, so that a name saved long is found
// again by the same long name.
#pragma once

#include <QList>
#include <QString>

struct LAYOUTROW {
    QString FOID;
    QString LODE;
    int XSIZ = 0;
    QString DSTAMP;
    QString TSTAMP;
};

constexpr int LODEWIDTH = 40;

// The name as stored and compared: blanks trimmed, cut to 40 characters,
// trailing blanks of the cut removed.
QString LayoutNameKey(const QString& name);
// Two names name the same layout: equal keys without regard to case.
bool SameLayoutName(const QString& a, const QString& b);
// XSIZ -1 marks a SAMPLE layout: never renamed, deleted or overwritten.
inline bool IsSampleLayout(int xsiz) { return xsiz == -1; }

// The save's and the save dialog's look-up: the first row whose trimmed FOID
// equals the trimmed format id exactly and whose name is the same layout
// name, one whose stored name has the name's own letter case first (as the
// save's write finds it); -1 when none.
bool SaveNameMatches(const LAYOUTROW& row, const QString& cformat, const QString& name);
int FindLayoutForSave(const QList<LAYOUTROW>& rows, const QString& cformat, const QString& name);

// "&Save" of the save dialog.
enum class SAVENAME {
    BLANK,      // empty or blanks only: the error beep, the dialog stays
    NEW,        // no layout of the format has the name: the dialog ends with 1
    SAMPLE,     // "Name already exists as a SAMPLE." / "SAMPLE layout can not be overwritten."
    OVERWRITE,  // "Name already exists." / "Existing layout will be overwritten." (OK ends with 1)
};
struct SAVECHECK {
    SAVENAME RESULT = SAVENAME::BLANK;
    int ROW = -1;      // the row found, -1 when none
    QString CLAY;      // the name to save under (the key)
};
SAVECHECK CheckSaveName(const QList<LAYOUTROW>& rows, const QString& cformat, const QString& typed);

// The chooser's look-up of its selected layout: the first row whose trimmed
// FOID equals CFOR and whose name is the same layout name as the list text,
// one whose stored name is the list text in its own letter case first.
bool ChooserRowMatches(const LAYOUTROW& row, const QString& cfor, const QString& listText);
int FindChooserLayout(const QList<LAYOUTROW>& rows, const QString& cfor, const QString& listText);

// "&OK" of the rename dialog for the layout in row `renamed`.
enum class RENAMENAME {
    ACCEPTED,
    BLANK,      // an empty name is refused like a taken one
    DUPLICATE,  // "Name already exists." / "Please enter a different name."
};
struct RENAMECHECK {
    RENAMENAME RESULT = RENAMENAME::BLANK;
    QString CNEWNAME;   // the new name (the key)
};
// Refused only when another layout of the format has the same name (trimmed,
// any letter case); the layout's own name in other capitals is accepted.
RENAMECHECK CheckRenameName(const QList<LAYOUTROW>& rows, const QString& cfor, int renamed, const QString& typed);

// The text of the SAMPLE refusal of Rename and Delete ("This action is not
// permitted").
QString SampleRefusalText(bool deleting);

// The layout the chooser preselects when it is given no name: the newest of
// the family by DSTAMP + TSTAMP (blank stamps oldest; among equal stamps the
// row stored last); -1 when the family has none.
int NewestLayoutOfFamily(const QList<LAYOUTROW>& rows, const QString& family);
// The format preselected in the format list (its values in list order): the
// first whose trimmed value equals the trimmed id, else the first; -1 for an
// empty list.
int PreselectFormat(const QList<QString>& listValues, const QString& foid);

// The chooser lists a layout under its format only: a layout whose format
// formats.dbf lacks is listed nowhere, and neither is a layout whose format
// lies in no family of the chooser (IsChooserFamily, editor/core/opening.h).
// What a chooser of the family tells of the rows of layout.dbf (all of them,
// in table order) that it cannot list: those of its family whose trimmed
// FOID is none of the trimmed format ids it lists (none are counted when
// formatIds is null: formats.dbf could not be read), and those of no family
// of the chooser; how many, under which formats and names; "" when there
// are none.
QString UnlistedLayoutsText(const QList<LAYOUTROW>& rows, const QString& family, const QList<QString>* formatIds);
