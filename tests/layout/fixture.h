// Helpers this folder's test files share.
#pragma once

#include <QString>

// A string from a plain ASCII literal.
inline QString L(const char* s) { return QString::fromLatin1(s); }
