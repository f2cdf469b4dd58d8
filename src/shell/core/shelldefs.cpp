/*
 * Holds the main window's fixed tables and the small conversions its tool bar and sizing use. Each
 * table is a function-local static, built on the first call and returned by reference, so every
 * caller shares one list. A format id maps to a selection command, and that command maps to the
 * code its layout window opens with.
 */
#include "shell/core/shelldefs.h"

const QList<COMMANDDEF>& RegisteredToolbarCommands()
{
    static const QList<COMMANDDEF> list = {
        {cmd::TEXTJUSTIFY, "TEXTJUSTIFY", "&Justify", {}},
        {cmd::TEXTRIGHT, "TEXTRIGHT", "&Right", {}},
        {cmd::TEXTCENTER, "TEXTCENTER", "&Center", {}},
        {cmd::TEXTLEFT, "TEXTLEFT", "&Left", {}},
        {cmd::FORMSET, "FORMSET", "&Format Set", "Format set"},
        {cmd::SELECTFONT, "SELECTFONT", "&Select Font", {}},
        {cmd::SAVE, "SAVE", "&Save changes", {}},
        {cmd::PRINTIT, "PRINTIT", "&Print", {}},
        {cmd::FORMVIEW, "FORMVIEW", "&Preview as printed", {}},
        {cmd::EDITLAYOUT, "EDITLAYOUT", "Edit &Layout", {}},
        {cmd::EDITFORM, "EDITFORM", "Edit &Form", {}},
        {cmd::EDITBACK, "EDITBACK", "Edit &Background", {}},
        {cmd::FONTBOLD, "FONTBOLD", "&Bold", {}},
        {cmd::FONTITALIC, "FONTITALIC", "&Italic", {}},
        {cmd::FONTUNDERLINE, "FONTUNDERLINE", "&Underline", {}},
        {cmd::FONTCOLOR, "FONTCOLOR", "&Color", {}},
        {cmd::SELECTSET, "SELECTSET", "&Select set", "Select a Bingo set"},
        {cmd::QUICKHELP, "QUICKHELP", "&Help", {}},
    };
    return list;
}

const QList<TOOLITEMDEF>& MainStripItems()
{
    // Three entries are separators (button 0). The four editing and preview buttons take pictures
    // 4, 3, 8 and 5 of the program's strip.
    static const QList<TOOLITEMDEF> list = {
        {0, 0, 0, {}},
        {4, cmd::SAVE, 0, "Save Changes"},
        {5, cmd::PRINTIT, 0, "Print"},
        {0, 0, 0, {}},
        {136, cmd::EDITLAYOUT, 4, "Select object"},
        {135, cmd::EDITFORM, 3, "Edit Text"},
        {140, cmd::EDITBACK, 8, "Select background"},
        {137, cmd::FORMVIEW, 5, "Preview"},
        {27, cmd::SELECTSET, 0, "Select Set"},
        {0, 0, 0, {}},
    };
    return list;
}

const QList<TOOLITEMDEF>& SecondStripItems()
{
    // There are two separators here. Every picture is 0, so each button shows the stock picture of
    // its button number.
    static const QList<TOOLITEMDEF> list = {
        {0, 0, 0, {}},
        {85, cmd::FONTCOLOR, 0, "Color"},
        {8, cmd::FONTBOLD, 0, "Bold"},
        {9, cmd::FONTITALIC, 0, "Italic"},
        {10, cmd::FONTUNDERLINE, 0, "Underline"},
        {0, 0, 0, {}},
        {21, cmd::TEXTLEFT, 0, "Left Align Text"},
        {22, cmd::TEXTCENTER, 0, "Center Text"},
        {23, cmd::TEXTRIGHT, 0, "Right Align Text"},
        {24, cmd::TEXTJUSTIFY, 0, "Justify Text"},
        {120, cmd::QUICKHELP, 0, "Quick Help"},
    };
    return list;
}

const QStringList& FontSizeTexts()
{
    // Sizes go in one-point steps to 18 and two-point steps to 32, then 36, 40, 48, 60 and 72.
    static const QStringList list = {"5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13",
                                     "14", "15", "16", "17", "18", "20", "22", "24", "26",
                                     "28", "30", "32", "36", "40", "48", "60", "72"};
    return list;
}

QString SelectionCommandOfFamily(const QString& formatId)
{
    // Only the first three characters count, and the match is case-sensitive. "BI300" gives
    // OPENBINGO3, while "bi300" and any id shorter than three characters give an empty string.
    const QString family = formatId.left(3);
    if (family == QLatin1String("BI1")) return QStringLiteral("OPENBINGO1");
    if (family == QLatin1String("BI2")) return QStringLiteral("OPENBINGO2");
    if (family == QLatin1String("BI3")) return QStringLiteral("OPENBINGO3");
    if (family == QLatin1String("BI4")) return QStringLiteral("OPENBINGOPOPOUT");
    if (family == QLatin1String("BI5")) return QStringLiteral("OPENBINGOCUSTOM");
    return QString();
}

QString SelectionCodeOfCommand(const QString& command)
{
    // The command is uppercased first, so "openbingo1" also gives "BI100". Each code ends in "00",
    // so any "BI3…" id taken through SelectionCommandOfFamily comes back as "BI300".
    const QString c = command.toUpper();
    if (c == QLatin1String("OPENBINGO1")) return QStringLiteral("BI100");
    if (c == QLatin1String("OPENBINGO2")) return QStringLiteral("BI200");
    if (c == QLatin1String("OPENBINGO3")) return QStringLiteral("BI300");
    if (c == QLatin1String("OPENBINGOPOPOUT")) return QStringLiteral("BI400");
    if (c == QLatin1String("OPENBINGOCUSTOM")) return QStringLiteral("BI500");
    return QString();
}

QString SizeBoxText(int points)
{
    // Two columns hold -9 to 99. So 100 and -10 give "**", 7 gives "7" and -9 gives "-9".
    if (points > 99 || points < -9)
        return QStringLiteral("**");
    return QString::number(points);
}

QString FaceBoxText(const QString& face)
{
    // Padding never cuts: a face longer than 40 characters is returned whole.
    return face.trimmed().leftJustified(40, QLatin1Char(' '));
}

int AlignmentCommand(int nalign)
{
    // The numbering is not the button order: 2 is right and 3 is centre. Any value outside 1 to 4
    // presses no button.
    switch (nalign) {
    case 1: return cmd::TEXTLEFT;
    case 2: return cmd::TEXTRIGHT;
    case 3: return cmd::TEXTCENTER;
    case 4: return cmd::TEXTJUSTIFY;
    default: return 0;
    }
}

QSize MainWindowOpeningSize(QSize available, QSize forLargestChild)
{
    // With 1920 x 1080 available, three quarters is 1440 x 810, and a largest child of 1000 x 900
    // raises that to 1440 x 900. With 640 x 480 available, the 800 x 600 floor is cut back to 640
    // x 480.
    const QSize desktop = QSize(800, 600).expandedTo(available * 3 / 4);
    return desktop.expandedTo(forLargestChild).boundedTo(available);
}

QStringList FixedChildTemplates()
{
    // The caller's form (its board and panels are measured from the form's
    // bottom edge); the layout window and the set editor fit themselves into
    // the main window and scroll.
    return {QStringLiteral("BingoCaller")};
}
