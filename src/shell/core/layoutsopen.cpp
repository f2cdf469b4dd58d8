#include "shell/core/layoutsopen.h"

#include "platform/dbf/dbf.h"
#include "platform/files/files.h"

std::unique_ptr<DBSERVER> OpenLayoutsForRecent()
{
    return std::make_unique<DBSERVER>(ResolvePath(QStringLiteral("layout.dbf")), true, false);
}
