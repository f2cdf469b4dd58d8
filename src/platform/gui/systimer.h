// System timers: timers that belong to no window, as the caller's shake
// uses. The callback runs on the user-interface thread, dispatched by the
// message loop between other messages, also while a modal dialog or a
// message box runs its own loop.
#pragma once

#include <functional>

// Starts a timer that calls `proc` every `milliseconds` (at least 1) until it
// is stopped; returns its identifier (above 0).
int SETSYSTEMTIMER(int milliseconds, std::function<void()> proc);
// Stops the timer; an identifier of 0 or of a stopped timer does nothing.
// A timer may stop itself from its own callback.
bool KILLSYSTEMTIMER(int id);
bool SYSTEMTIMERRUNNING(int id);
