// The called-items board BINGOCALLED: a child window of the caller in the
// place of its control 103 that shows the session's set as the set grid,
// the five column headers at all times and every item from its call on. It
// keeps no called state: every paint reads the session table anew.
#pragma once

#include "platform/gui/gui.h"
#include "render/picture_controls.h"
#include "sets/core/setdata.h"
#include "sets/core/setgrid.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>

class BINGOCALLED : public DATAWINDOW {
public:
    // owner: the caller; controlId: the control whose place the board takes;
    // setName: the set named in the caption when not empty, else "Numbers
    // (default)". The board shows no set until LOADFORM gives it one.
    BINGOCALLED(WINDOW* owner, int controlId, const QString& setName = QString());
    ~BINGOCALLED() override;

    QString CSETN;
    SETCOLUMNS ACOLS;
    // Why the calls could not all be read at the last paint (the file and
    // the cause); empty when they were. The board then shows the items
    // whose call was not read in grey, and says so across its middle.
    QString UNREAD;
    QList<GRIDRECT> ABOXS;                                  // the 80 cells
    std::array<OWNED<ACONTROL>, SETBOXCOUNT> AIHANS;        // the cells' picture controls

    // Shows the window, loads the set named CSETN and makes the picture
    // controls anew (those of an earlier load are destroyed); a set that
    // was not read leaves the board as it was.
    void LOADFORM();
    // The same with the set's columns as the caller read them.
    void LOADFORM(const SETCOLUMNS& columns);
    // Reads the set named CSETN into ACOLS; false (ACOLS as it was) when the
    // set was not read: another workstation kept its records locked past
    // the wait, or bsets.dbf or its records could not be read.
    bool GETSET();
    OWNED<ACONTROL> IMAGELOAD(const QString& imageSpec, int cell, const QString& file);
    // Whether the item at a column (1-5) and position (1-16) is shown: a
    // header always, an item once the session table has it called.
    bool _SHOWIT(int column, int position) const;
    void EXPOSE(DC& dc) override;
    void DESTROY() override;

private:
    // The height of the board's canvas when it was first loaded: the cells,
    // their pictures and their paint are all measured from that bottom edge.
    int canvasHeight_ = 0;
};

// The called items of the session table as column * 100 + row (those read
// as called: ReadBoardCalls tells the ones not read).
QSet<int> CalledBoxes();
