// How the layout window asks for a layout (the chooser) and for the name to
// save under (the save dialog): by default the dialogs of layoutdialogs.h
// (tests hand in scripted answers, support/seams.h).
#pragma once

#include "platform/sys/seam.h"

#include <QString>

#include <functional>

class BINGO;

struct CHOOSERANSWER {
    int RESULT = 0;          // 1: a choice (an empty LDE: "&New")
    QString FID;             // the chosen format id
    QString LDE;             // the chosen layout name
    bool LRNMDEL = false;    // a layout was renamed or deleted meanwhile
};

struct SAVEANSWER {
    int RESULT = 0;          // 1: save
    QString CLAY;            // the confirmed name, trimmed
    // The record of layout.dbf the user agreed to overwrite ("Name already
    // exists."); 0 when no layout of the format had the name. The save
    // writes nothing else (editor/core/layoutsave.h).
    int RECNO = 0;
};

struct LAYOUTDIALOGSEAM {
    // The chooser, with the owner, the format id, the caption, the family
    // and the layout to preselect.
    std::function<CHOOSERANSWER(BINGO* owner, const QString& foid, const QString& caption, const QString& family,
                                const QString& name)>
        CHOOSE;
    // The save dialog, with the owner, the caption, the current name and
    // the format id; it searches the owner's OLSV for the name, and answers
    // with the record it asked about.
    std::function<SAVEANSWER(BINGO* owner, const QString& caption, const QString& name, const QString& foid)> SAVENAME;
};
SEAM<LAYOUTDIALOGSEAM>& LayoutDialogSeam();
