// Fixed definitions of the main window: command numbers, the commands the
// main menu registers for the tool bar, the tool bar's strips and boxes, and
// the way the tool bar shows the current text format.
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace cmd {
// Main menu items (menu resource "StandardShellMenu").
constexpr int SELECTIONPOPUP = 23946;
constexpr int OPENBINGO1 = 23947;
constexpr int OPENBINGO2 = 23948;
constexpr int OPENBINGO3 = 23949;
constexpr int OPENBINGOCUSTOM = 23950;
constexpr int RECENTPOPUP = 23952;
constexpr int RECENTPLACEHOLDER = 23953;
constexpr int FILEEXIT = 23955;
constexpr int SYSTEMSET = 23957;
constexpr int OPENIMAGES = 23958;
constexpr int OPENBINGOSET = 23959;
constexpr int SAVEDATAFILES = 23960;
constexpr int GETDATAFILES = 23961;
constexpr int OPENREFCAL = 23962;
constexpr int OPENCALLER = 23963;
constexpr int HELPCONTENTS = 23965;
constexpr int WEBFAQS = 23966;
constexpr int WEB1 = 23967;
constexpr int WEB3 = 23968;
constexpr int WEB4 = 23970;
constexpr int WEB5 = 23971;
constexpr int HELPABOUT = 23972;
// Recent items: RECENTBASE + n, n = 1 to 5.
constexpr int RECENTBASE = 13000;
// Tool-bar commands.
constexpr int FORMSET = 13109;
constexpr int SELECTFONT = 13110;
constexpr int TEXTLEFT = 13111;
constexpr int TEXTCENTER = 13112;
constexpr int TEXTRIGHT = 13113;
constexpr int TEXTJUSTIFY = 13114;
constexpr int SAVE = 13115;
constexpr int QUICKHELP = 13116;
constexpr int PRINTIT = 13117;
constexpr int SELECTSET = 13119;
constexpr int EDITLAYOUT = 13121;
constexpr int EDITFORM = 13122;
constexpr int FORMVIEW = 13123;
constexpr int EDITBACK = 13124;
constexpr int FONTBOLD = 13130;
constexpr int FONTITALIC = 13131;
constexpr int FONTUNDERLINE = 13132;
constexpr int FONTCOLOR = 13133;
// Controls of the tool bar.
constexpr int FACEBOX = 4711;
constexpr int SIZEBOX = 4712;
} // namespace cmd

// A command registered on the main menu without a visible item.
struct COMMANDDEF {
    int NUMBER;
    QString NAME;
    QString CAPTION;
    QString DESCRIPTION;
};
// The eighteen commands of the tool bar, in the order of registration.
const QList<COMMANDDEF>& RegisteredToolbarCommands();

// One entry of a tool-bar strip. BUTTON 0 is a separator; PICTURE > 0 takes
// that picture (from 1) of the program's strip "IDT_CPBITMAP", otherwise the
// button number is the stock picture.
struct TOOLITEMDEF {
    int BUTTON;
    int COMMAND;
    int PICTURE;
    QString TIP;
};
const QList<TOOLITEMDEF>& MainStripItems();     // ten entries
const QList<TOOLITEMDEF>& SecondStripItems();   // eleven entries, strip "SUBTOOLBAR"
// The 26 entries of the size box, "5" to "72".
const QStringList& FontSizeTexts();

// The selection command of a format family (first three characters of a
// format id): "BI1" OPENBINGO1 ... "BI5" OPENBINGOCUSTOM; empty for others.
QString SelectionCommandOfFamily(const QString& formatId);
// The selection code with which a selection command opens its layout window.
QString SelectionCodeOfCommand(const QString& command);

// The size box's text for a point size: the number right-aligned in two
// columns, blanks removed; "**" when it does not fit.
QString SizeBoxText(int points);
// The face box's text: the face without outer blanks, padded to 40.
QString FaceBoxText(const QString& face);
// The alignment button pressed for NALIGN (0 when none is).
int AlignmentCommand(int nalign);

// The main window's opening size: what a desktop gives a new main window
// (three quarters of the available area, at least 800 x 600), made larger
// where the frame that shows the largest MDI child whole needs more, and
// never larger than the available area.
QSize MainWindowOpeningSize(QSize available, QSize forLargestChild);
// The MDI children whose frames keep the size of their form's template:
// the dialog templates the main window's opening size makes room for.
QStringList FixedChildTemplates();
