// Dialog, menu and accelerator templates: our own text format, stored as
// resources (src/resources) and loaded by name.
//
// A dialog template (one file per dialog, "<Name>.dlg"):
//
//   DIALOG HelpAbout
//   CAPTION "About Calloverdyne"
//   STYLE POPUP CAPTION SYSMENU MODALFRAME
//   FONT 8 "MS Shell Dlg"
//   RECT 0 0 186 95                       x y cx cy in dialog units
//   CONTROL 100 PUSHBUTTON PUSHBUTTON1 "OK" 130 75 50 14 TABSTOP DEFAULT
//
// A CONTROL line: id, kind, name, text, x, y, cx, cy, style flags. Kinds:
// PUSHBUTTON, RADIOBUTTON, CHECKBOX, GROUPBOX, FIXEDTEXT, BITMAP and ICON (text =
// the bitmap or icon resource), SINGLELINEEDIT, MULTILINEEDIT, LISTBOX, COMBOBOX,
// COMBOBOXEX, SPINNER, MONTHCALENDAR, RICHEDIT, CUSTOM (text = class name).
// A line starting with '#' is a comment. Strings use C escapes (\t, \n, \", \\).
//
// A menu template ("<Name>.menu"):
//
//   MENU StandardShellMenu
//   POPUP 23946 FILE "&Selection" HELPCONTEXT "File"
//     ITEM 23947 OPENBINGO1 "&1-on (fixed)"
//     SEPARATOR
//     ITEM 23955 FILEEXIT "E&xit\tAlt+F4" DESCRIPTION "End of application"
//   END
//   ITEM 23963 OPENCALLER "Bingo C&aller"
//   ACCELERATOR "Alt+F4" 23955
//
// Accelerators of a menu file form the accelerator table of the same name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct CONTROLTEMPLATE {
    int ID = 0;
    QString KIND;        // upper case, e.g. "PUSHBUTTON"
    QString NAME;        // upper case resource name, e.g. "PUSHBUTTON1"
    QString TEXT;
    int X = 0, Y = 0, CX = 0, CY = 0;   // dialog units, y down from the top
    QStringList STYLE;   // upper case flags
    bool HASSTYLE(const QString& flag) const { return STYLE.contains(flag.toUpper()); }
};

struct DIALOGTEMPLATE {
    QString NAME;
    QString CAPTION;
    QStringList STYLE;
    QString FONTFACE = QStringLiteral("MS Shell Dlg");
    int FONTPOINTS = 8;
    int X = 0, Y = 0, CX = 0, CY = 0;    // dialog units
    int BACKRED = -1, BACKGREEN = -1, BACKBLUE = -1;   // BACKGROUND r g b, -1: none
    QList<CONTROLTEMPLATE> CONTROLS;
    bool HASSTYLE(const QString& flag) const { return STYLE.contains(flag.toUpper()); }
    const CONTROLTEMPLATE* CONTROLBYID(int id) const;
    const CONTROLTEMPLATE* CONTROLBYNAME(const QString& name) const;
};

struct MENUITEMTEMPLATE {
    enum Kind { ITEM, POPUP, SEPARATOR };
    Kind KIND = ITEM;
    int ID = 0;
    QString NAME;         // command name (items) or pop-up name
    QString TEXT;         // caption as shown, with '&' and "\t"
    QString DESCRIPTION;
    QString HELPCONTEXT;
    QList<MENUITEMTEMPLATE> ITEMS;   // pop-ups only
};

struct ACCELTEMPLATE {
    QString KEYS;         // portable text, e.g. "Alt+F4", "Ctrl+O", "F1"
    int COMMAND = 0;
};

struct MENUTEMPLATE {
    QString NAME;
    QList<MENUITEMTEMPLATE> ITEMS;
    QList<ACCELTEMPLATE> ACCELERATORS;
};

// Parsing. On a syntax error the result is false and *error says where
// ("line 7: number expected"); the output is then unspecified.
bool ParseDialogTemplate(const QString& text, DIALOGTEMPLATE* out, QString* error = nullptr);
bool ParseMenuTemplate(const QString& text, MENUTEMPLATE* out, QString* error = nullptr);

// Loading from the embedded resources by name, ignoring letter case.
// False when no such resource exists or it does not parse.
bool LoadDialogTemplate(const QString& name, DIALOGTEMPLATE* out, QString* error = nullptr);
bool LoadMenuTemplate(const QString& name, MENUTEMPLATE* out, QString* error = nullptr);
QStringList DialogTemplateNames();
QStringList MenuTemplateNames();
