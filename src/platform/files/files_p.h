// What the file layer's own sources share; no other module includes it.
#pragma once

#include <QString>

namespace cvd::files {

// Gives the reason of a failure to a caller that asked for one.
inline void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace cvd::files
