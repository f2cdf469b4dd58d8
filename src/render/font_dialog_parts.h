// What the font dialogs (font_dialog.cpp and font_select.cpp) share: the
// template names, the sample's largest size and how the sample shows its
// format, the size list, and the list search of the typed face or size.
#pragma once

#include "render/rich_field.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

// The largest size a rich-edit control shows, in points; a larger size typed
// into the size box shows at this size (and the twips stay inside an int).
constexpr int kMaxSamplePoints = 1638;

// The template's name, once the rich-edit classes it names are registered:
// called before the dialog's base builds its controls.
QString FontDialogTemplate(const char* name);

// The sample's whole text in cf (applied as flags say), leaving no
// highlighted selection over it: the sample is never edited, so it shows the
// text in its own colour.
void ShowFontSample(RICHEDIT* sample, const CHARFORMAT& cf, int flags);

// The sizes as the size list shows them ("8", "9", ...).
QStringList FontSizeTexts(std::initializer_list<int> sizes);

// The first entry (from 1) of the list that begins with typed, ignoring case;
// 0 when none does or typed is empty.
int FirstEntryBeginningWith(const LISTBOX& list, const QString& typed);
