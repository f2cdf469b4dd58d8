// Ends the process as soon as a top-level window whose title starts with a
// given text is first exposed on the display. Both start-up programs use it,
// so that each is timed from its start to its window being shown, without
// the event loop's later work or the teardown.
#pragma once

#include <QString>

// Installs the watcher on the running application object. When `report` is
// set, the window's size is written to standard error before the end.
void EndWhenExposed(const QString& titlePrefix, bool report);
