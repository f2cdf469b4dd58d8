// Quiet table objects: every table object opened on this thread while a
// DBQUIET lives reports what it fails at (the open, a damaged record or memo,
// a write) through its STATUS() and LASTERROR() alone, for its whole life;
// nothing reaches the central error handler. For callers that explain a
// damaged table to the user themselves, so that no error box comes first.
#pragma once

class DBQUIET {
public:
    DBQUIET();
    ~DBQUIET();
    DBQUIET(const DBQUIET&) = delete;
    DBQUIET& operator=(const DBQUIET&) = delete;
};

// True while a DBQUIET lives on this thread.
bool DbQuiet();
