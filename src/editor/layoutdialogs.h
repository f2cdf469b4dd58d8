// The layout window's dialogs and print helpers, each usable without the
// window: an entry function takes the owner window and a plain struct of
// inputs and gives a plain struct of the outcome.
//
//   RunSelectLayout   the layout chooser SELECTLAYOUT ("DlgSelectLayout"):
//                     open, start, rename and delete the layouts of a format
//                     family; its rename dialog RENAMELAYOUT.
//   RunSaveLayout     the save-layout dialog SAVELAYOUT ("DlgSaveLayout"): the
//                     name a layout is saved under.
//   _UPDATEADJ        the printer adjustments of the format record written back into
//                     the format's record of formats.dbf.
//
// The name rules themselves (40-character keys, SAMPLE refusals, the rename
// test, the preselected layout) are the free functions of
// editor/core/layoutnames.h.
#pragma once

#include "editor/core/layoutnames.h"
#include "platform/gui/gui.h"

#include <QList>
#include <QString>
#include <QVariant>

class DBSERVER;
struct FORMATRECORD;

// ---------------------------------------------------------------------------
// Shared steps over layout.dbf

// The visible rows of a layouts table object from its top, in its order (the
// table is left at its end); their record numbers into *recnos when given.
// A row that could not be read is left out, and *unread (when given) says
// why (the file and the cause; also for a table that is not open, and for a
// move the engine refused, as when the record count cannot be read): the
// rows are then not all of the table's, and no check of names rests on them.
QList<LAYOUTROW> ReadLayoutRows(DBSERVER& table, QList<int>* recnos = nullptr, QString* unread = nullptr);

// Locks the current record, asking while it is refused: the question box
// "Network lock unattainable" with `text`, Retry and Cancel, no owner. Retry
// tries again at once, without limit; false when the operator gives up.
bool WaitForRecordLock(DBSERVER& table, const QString& text);

// ---------------------------------------------------------------------------
// The layout chooser

struct SELECTLAYOUTINPUT {
    QString FORMAT;    // the window's format id: the format preselected
    QString CAPTION;   // replaces "Select a board layout" when not empty
    QString FAMILY;    // the formats offered; "" takes the first three characters of FORMAT
    QString LAYOUT;    // preselected layout; "" asks for the most recently saved of the family
    // layout.dbf was told damaged already (by the window that asks): the
    // chooser reads it without telling it again.
    bool LAYOUTSTOLD = false;
};

struct SELECTLAYOUTOUTCOME {
    int RESULT = 0;        // 1 after Open or New, 0 after Cancel or the system menu
    QString FID;           // the chosen format id, trimmed
    QString LDE;           // the chosen layout name, trimmed; "" for a new layout
    bool LRNMDEL = false;  // a layout was renamed or deleted (rebuild the recent selections)
    bool CHOSEN() const { return RESULT == 1; }
    bool ISNEW() const { return RESULT == 1 && LDE.isEmpty(); }
};

// Runs the chooser modally, owned by `owner` (the layout window, or nullptr).
SELECTLAYOUTOUTCOME RunSelectLayout(WINDOW* owner, const SELECTLAYOUTINPUT& in);

class SELECTLAYOUT : public DIALOGWINDOW {
public:
    SELECTLAYOUT(WINDOW* owner, const SELECTLAYOUTINPUT& in);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void LISTBOXCLICK(const CONTROLEVENT& e) override;
    void LISTBOXSELECT(const CONTROLEVENT& e) override;

    SELECTLAYOUTOUTCOME OUTCOME() const;

    QString CFOR;          // the format whose layouts the layout list shows
    QString FID;
    QString LDE;
    bool LRNMDEL = false;

private:
    void INIT(const SELECTLAYOUTINPUT& in);
    void OPEN();
    void NEWLAYOUT();
    void RENAME();
    void DELETELAYOUT();
    void FORMATSELECTED();
    // Fills the layout list from the layouts of CFOR; false when there are none.
    bool FILLLAYOUTS();
    void LAYOUTBUTTONS(bool on);
    bool REFUSESAMPLE(bool deleting);
    // layout.dbf was told damaged in this opening: its later reads (not its
    // writes) are quiet, so that one damaged file gives one box and one entry
    // of the error log.
    bool LAYOUTSTOLD = false;
    LISTBOX* FORMATLIST() const;
    LISTBOX* LAYOUTLIST() const;
};

// The rename dialog of the chooser: CNEWNAME after 1.
class RENAMELAYOUT : public DIALOGWINDOW {
public:
    // cfor: the chooser's format; layout: the name of the layout renamed.
    RENAMELAYOUT(WINDOW* owner, const QString& cfor, const QString& layout);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    QString CNEWNAME;
private:
    // The typed name checked against the format's layouts: true (CNEWNAME
    // set) when it may be taken; false after telling the user why not.
    bool acceptName();
    QString CFOR;
    QString CURRENT;
};

// ---------------------------------------------------------------------------
// The save-layout dialog

struct SAVELAYOUTINPUT {
    QString CAPTION;            // replaces "Save this layout" when not empty
    QString LAYOUT;             // the window's layout name ("" for a new layout)
    QString FORMAT;             // the window's format id
    bool LLOCK = false;         // the layout shown is a SAMPLE: the name field starts empty
    DBSERVER* OLSV = nullptr;   // the window's layouts table object; nullptr: the dialog opens its own
};

struct SAVELAYOUTOUTCOME {
    int RESULT = 0;    // 1 when the name was accepted
    QString CLAY;      // the name to save under (trimmed, at most 40 characters)
    int RECNO = 0;     // the record the user agreed to overwrite; 0: a name no layout of the format had
    bool ACCEPTED() const { return RESULT == 1; }
};

SAVELAYOUTOUTCOME RunSaveLayout(WINDOW* owner, const SAVELAYOUTINPUT& in);

class SAVELAYOUT : public DIALOGWINDOW {
public:
    SAVELAYOUT(WINDOW* owner, const SAVELAYOUTINPUT& in);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    SAVELAYOUTOUTCOME OUTCOME() const;

    QString CLAY;
    QString CFOR;
    int RECNO = 0;     // the record asked about (OUTCOME)
private:
    void SAVE();
    DBSERVER* OLSV_ = nullptr;
};

// ---------------------------------------------------------------------------
// Printer adjustments and paper size

// Writes SDEV, XDEV and YDEV of the format's record in formats.dbf from the
// window's format record, all three or none. False when the format is not
// there or the write failed; nothing is shown.
bool _UPDATEADJ(const FORMATRECORD& record, const QString& format);
// The same with the three values given.
bool UpdateFormatAdjustments(const QString& format, int sdev, int xdev, int ydev);
