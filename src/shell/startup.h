// Start-up pieces of the program entry: the no-display message, the error
// handler's user interface and the warning box for code below the windows.
#pragma once

#include "platform/sys/error.h"

#include <QString>
#include <functional>

// The line written to the error stream when there is no display.
QString NoDisplayMessage();

// The "ERROR" / "WARNING" box of the central error handler: retry and ignore
// are offered only when the error allows them; any other answer ends the
// program, which the box says, with the unsaved work that is then lost. A
// warning only to be told (ErrorOnlyTold: a change done but not proven) has
// OK alone and is ignored.
ErrorChoice ShowErrorBox(const ERRORINFO& error);

// The quit action of the error handler: closes every table and ends the
// process with the given code.
void QuitClosingTables(int code);
// The warning box of ShowWarning, over the main window.
void ShowWarningBox(const QString& title, const QString& text);
