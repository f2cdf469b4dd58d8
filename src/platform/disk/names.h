// Names of files taken apart as text, as Qt takes them apart (no call on
// the disk: a relative name is taken against the current folder). The file
// layer's own names (data folder, letter case, names of other systems) are
// platform/files/files.h's.
#pragma once

#include <QString>

namespace disk {

// The last part of the name ("/data/BSETS.DBF" -> "BSETS.DBF").
QString NameOf(const QString& path);
// The name without its folder and its last extension ("a/t.x.dbf" -> "t.x").
QString BaseNameOf(const QString& path);
// The last extension without its dot ("t.x.dbf" -> "dbf"; "" for none).
QString SuffixOf(const QString& path);
// The folder the name lies in, absolute, without a final '/'.
QString FolderOf(const QString& path);
// The name made absolute, as Qt makes it.
QString AbsoluteOf(const QString& path);
// Whether the name is absolute (starts at the root).
bool IsAbsolute(const QString& path);

} // namespace disk
