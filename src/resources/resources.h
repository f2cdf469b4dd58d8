// The program's resources as our own data: dialog templates (dialogs/*.dlg)
// and menu templates with their accelerator tables (menus/*.menu), embedded
// in the library and found by name without regard to letter case.
#pragma once

#include <QString>
#include <QStringList>

// The text of resource `name` of a kind ("dialogs", "menus"); false when none.
bool ResourceText(const QString& kind, const QString& name, QString* text);
// The names of the resources of a kind (file names without extension).
QStringList ResourceNames(const QString& kind);
