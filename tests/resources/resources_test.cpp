// The program's resources: every template parses and names what the shell
// relies on; the pictures have the sizes and looks they are known by.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "platform/gui/stockpictures.h"
#include "resources/resources.h"

#include <QColor>
#include <QFontMetrics>

#include <algorithm>

// Every name the dialog list gives must load without an error, carry that same name, have a
// positive width and height, and keep each of its controls inside it. The eleven names checked
// first must be among the listed names.
TEST(Resources, EveryDialogTemplateParses)
{
    const QStringList names = DialogTemplateNames();
    for (const char* needed : {"SysSetDlg", "HelpAbout", "SplashScreen", "TSize", "FontSample", "DlgBackup",
                               "DlgNewer", "DlgRefCal", "SetFiles", "QuickHelp", "MHold"})
        EXPECT_TRUE(names.contains(needed)) << needed;
    for (const QString& n : names) {
        DIALOGTEMPLATE t;
        QString err;
        EXPECT_TRUE(LoadDialogTemplate(n, &t, &err)) << n.toStdString() << ": " << err.toStdString();
        EXPECT_EQ(t.NAME, n);
        EXPECT_GT(t.CX, 0) << n.toStdString();
        EXPECT_GT(t.CY, 0) << n.toStdString();
        for (const CONTROLTEMPLATE& c : t.CONTROLS) {
            // Controls lie inside their dialog.
            EXPECT_LE(c.X + c.CX, t.CX + 1) << n.toStdString() << " " << c.NAME.toStdString();
            EXPECT_LE(c.Y + c.CY, t.CY + 1) << n.toStdString() << " " << c.NAME.toStdString();
        }
    }
}

// Exactly 18 menu templates are expected. Within each menu, every item that is not a separator
// must have a number that no other item in that menu's tree uses.
TEST(Resources, EveryMenuTemplateParsesWithUniqueNumbers)
{
    const QStringList names = MenuTemplateNames();
    EXPECT_EQ(names.size(), 18);
    for (const QString& n : names) {
        MENUTEMPLATE t;
        QString err;
        // ASSERT ends the whole test at the first menu that fails to load, so no walk runs over an
        // empty template.
        ASSERT_TRUE(LoadMenuTemplate(n, &t, &err)) << n.toStdString() << ": " << err.toStdString();
        QList<int> ids;
        // The walk is a std::function so that it can call itself for submenus. It shares one ids
        // list across the whole tree, so a number repeated in a submenu fails against the top
        // level. The list starts empty for each menu, so two different menus may reuse the same
        // numbers.
        std::function<void(const QList<MENUITEMTEMPLATE>&)> walk = [&](const QList<MENUITEMTEMPLATE>& items) {
            for (const MENUITEMTEMPLATE& i : items) {
                if (i.KIND == MENUITEMTEMPLATE::SEPARATOR)
                    continue;
                EXPECT_FALSE(ids.contains(i.ID)) << n.toStdString() << " " << i.ID;
                ids << i.ID;
                walk(i.ITEMS);
            }
        };
        walk(t.ITEMS);
    }
}

// Each case looks up one control by its number and checks the control's name and text, along with
// the dialog's caption. An empty expected text means the control must carry no text.
TEST(Resources, ShellDialogsCarryTheirTexts)
{
    struct Case { const char* dialog; const char* caption; int id; const char* name; const char* text; };
    const Case cases[] = {
        {"SysSetDlg", "Preferences", 109, "PUSHBUTTON3", "Reset &Defaults"},
        {"HelpAbout", "About Calloverdyne", 101, "FIXEDTEXT1", "Calloverdyne\u2122"},
        {"HelpAbout", "About Calloverdyne", 107, "FIXEDTEXT7", "(Windows  2000, NT, XP,  VISTA, Ver. 7 and Ver. 8)"},
        {"DlgBackup", "Backup data files", 103, "PUSHBUTTON3", "&Help"},
        {"DlgNewer", "Warning ! Files with more recent dates will be overwriten", 101, "PUSHBUTTON2", "&Yes, continue"},
        {"SetFiles", "WARNING!!!", 101, "FIXEDTEXT2", "INCLUDE ANY UNIQUE RECORDS FROM THESE FILES?"},
        {"DlgRefCal", "Calendar Reference", 100, "MONTHCALENDAR1", ""},
        {"QuickHelp", "Dialog Caption", 100, "RICHEDIT1", ""},
        {"SplashScreen", "The Thornwick", 100, "BITMAP1", "SPLASH_BMP"},
        {"FontSample", "Dialog Caption", 100, "RICHEDIT1", ""},
    };
    for (const Case& c : cases) {
        DIALOGTEMPLATE t;
        ASSERT_TRUE(LoadDialogTemplate(c.dialog, &t)) << c.dialog;
        EXPECT_EQ(t.CAPTION, QString::fromUtf8(c.caption)) << c.dialog;
        const CONTROLTEMPLATE* ct = t.CONTROLBYID(c.id);
        ASSERT_NE(ct, nullptr) << c.dialog << " " << c.id;
        EXPECT_EQ(ct->NAME, c.name);
        // Both sides are decoded as UTF-8, so the trademark sign in the HelpAbout text compares as
        // a single character.
        EXPECT_EQ(ct->TEXT, QString::fromUtf8(c.text)) << c.dialog << " " << c.id;
    }
    // FontSample is also checked outside the cases for its size in the template (138 by 64) and
    // for its CHILD style.
    DIALOGTEMPLATE fs;
    ASSERT_TRUE(LoadDialogTemplate("FontSample", &fs));
    EXPECT_EQ(QSize(fs.CX, fs.CY), QSize(138, 64));
    EXPECT_TRUE(fs.HASSTYLE("CHILD"));
}

// A label on one line shows its whole text, and what stands to its right on
// its row begins at least a blank's width after the text: no label runs into
// the next label or into the box it names.
TEST(Resources, OneLineLabelsFitAndKeepClearOfTheirRow)
{
    for (const QString& n : DialogTemplateNames()) {
        DIALOGTEMPLATE t;
        ASSERT_TRUE(LoadDialogTemplate(n, &t)) << n.toStdString();
        // Base units come from the dialog's own face and points, so the same template numbers map
        // to more pixels when the dialog's font is larger.
        const QSize units = DialogBaseUnits(t.FONTFACE, t.FONTPOINTS);
        auto px = [&](const CONTROLTEMPLATE& c) { return DialogUnitsToPixels(QRect(c.X, c.Y, c.CX, c.CY), units); };
        for (const CONTROLTEMPLATE& label : t.CONTROLS) {
            // Only FIXEDTEXT controls are measured. A text that contains a newline already breaks
            // its own lines, so it is skipped.
            if (label.KIND != QLatin1String("FIXEDTEXT") || label.TEXT.contains(QLatin1Char('\n')))
                continue;
            QFont font = DialogFont(t.FONTFACE, t.FONTPOINTS);
            font.setBold(label.HASSTYLE(QStringLiteral("BOLD")));
            // A POINTS style replaces the size. The digits after its six letters are points,
            // turned into pixels at 96 dpi, so POINTS12 gives 16 pixels. qMax keeps the size at 1
            // or more when the number is zero or unreadable.
            for (const QString& st : label.STYLE)
                if (st.startsWith(QLatin1String("POINTS")))
                    font.setPixelSize(qMax(1, qRound(st.mid(6).toInt() * 96.0 / 72.0)));
            const QFontMetrics fm(font);
            const QRect r = px(label);
            // The cut is at two line heights, so a box 1.9 lines tall still counts as one line and
            // gets measured.
            if (r.height() >= 2 * fm.height())
                continue;   // a label of several lines wraps
            const QString shown = label.TEXT;
            QString text = shown;
            // Trailing blanks are removed before measuring, so padding spaces neither fail the
            // width check nor move the end point used against neighbours.
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            // end is where the text's advance stops, in pixels, not the box's right edge. A box
            // may reach its neighbour as long as the text itself stays clear of it.
            const int end = r.x() + fm.horizontalAdvance(text);
            const std::string where = n.toStdString() + " " + label.NAME.toStdString();
            EXPECT_LE(fm.horizontalAdvance(text), r.width()) << where << ": \"" << text.toStdString() << "\"";
            for (const CONTROLTEMPLATE& other : t.CONTROLS) {
                // On the label's row: to its right, sharing at least half its height.
                const QRect o = px(other);
                // shared is the number of pixel rows the two boxes have in common, inclusive, and
                // is zero or less when they do not overlap. For example, label rows 10..19 against
                // other rows 15..30 give 5, and 2*5 is not less than 10, so the other control
                // counts as being on the row.
                const int shared = std::min(o.bottom(), r.bottom()) - std::max(o.top(), r.top()) + 1;
                // Group boxes are left out because they enclose labels rather than stand beside
                // them. A control whose left edge is at or left of the label's left edge is not to
                // its right.
                if (&other == &label || other.KIND == QLatin1String("GROUPBOX") || o.x() <= r.x()
                    || 2 * shared < r.height())
                    continue;
                // The gap from the end of the text to the other control's left edge must be at
                // least one blank of the label's own font.
                EXPECT_GE(o.x() - end, fm.horizontalAdvance(QLatin1Char(' ')))
                    << where << " runs into " << other.NAME.toStdString();
            }
        }
    }
}

// A lookup needs both a kind and a name. The lowercase imenu is expected to be found. A dialog's
// name under the menus kind, a name containing a parent step, an unknown kind and a blank name
// must all be refused.
TEST(Resources, ResourceLookupRefusesOtherKindsAndPaths)
{
    QString text;
    EXPECT_TRUE(ResourceText("menus", "imenu", &text));
    EXPECT_FALSE(ResourceText("menus", "HelpAbout", &text));
    EXPECT_FALSE(ResourceText("dialogs", "../menus/IMenu", &text));
    EXPECT_FALSE(ResourceText("nothing", "IMenu", &text));
    EXPECT_FALSE(ResourceText("dialogs", "  ", &text));
}

// Each named bitmap must exist with the given pixel size. An unknown name reports that it is
// absent and gives an empty size rather than failing, and icon 101 must give a picture.
TEST(Pictures, BitmapsHaveTheirSizes)
{
    struct Case { const char* name; QSize size; };
    const Case cases[] = {
        {"SPLASH_BMP", {332, 506}}, {"ID_B11", {73, 102}}, {"ID_B21", {134, 102}},
        {"ID_B31", {194, 102}}, {"ID_B00", {141, 162}}, {"IDT_CPBITMAP", {128, 16}}, {"CVLOGO1", {64, 64}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(BITMAPEXISTS(c.name)) << c.name;
        EXPECT_EQ(BITMAPSIZE(c.name), c.size) << c.name;
    }
    EXPECT_FALSE(BITMAPEXISTS("NOPE"));
    EXPECT_TRUE(BITMAPSIZE("NOPE").isEmpty());
    EXPECT_FALSE(IconResource(101).isNull());
}

TEST(Pictures, ResourcesHoldEachPictureAsARecordedDrawingOfItsSize)
{
    // The picture's frame is its size; names are found in any letter case.
    for (const char* name : {"SPLASH_BMP", "id_b11", "ID_B21", "ID_B31", "ID_B00", "IDT_CPBITMAP", "CvLogo1",
                             "IDT_WEXAM"}) {
        RESOURCEPICTURE pic;
        ASSERT_TRUE(ResourcePicture(QString::fromLatin1(name), &pic)) << name;
        ASSERT_NE(pic.DRAWING, nullptr) << name;
        EXPECT_FALSE(pic.DRAWING->IsEmpty()) << name;
        // A Frame equal to SIZE means each drawing is recorded at the picture's own size.
        // IDT_WEXAM is checked here even though it has no size case above.
        EXPECT_EQ(pic.DRAWING->Frame(), pic.SIZE) << name;
    }
    // The bitmap for icon 101 must have CLEAR set. After two failed lookups into the same record,
    // its DRAWING must still be null, and icon 102 must have no bitmap name.
    RESOURCEPICTURE logo;
    ASSERT_TRUE(ResourcePicture(IconBitmapName(101), &logo));
    EXPECT_TRUE(logo.CLEAR);
    RESOURCEPICTURE none;
    EXPECT_FALSE(ResourcePicture(QStringLiteral("NOPE"), &none));
    EXPECT_FALSE(StockToolbarPicture(999, &none));
    EXPECT_EQ(none.DRAWING, nullptr);
    EXPECT_TRUE(IconBitmapName(102).isEmpty());
}

// Each preview's top-left pixel must match its ground test. A row three quarters of the way down
// must cross at least as many separate white runs as the preview has cards.
TEST(Pictures, SelectionPreviewsShowTheirGroundsAndCards)
{
    struct Case { const char* name; int cards; bool (*ground)(QColor); };
    const Case cases[] = {
        {"ID_B11", 1, [](QColor c) { return c.green() > 120 && c.red() < 60 && c.blue() < 120; }},
        {"ID_B21", 2, [](QColor c) { return c.green() > 180 && c.blue() > 180 && c.red() < 60; }},
        {"ID_B31", 3, [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 100; }},
    };
    for (const Case& c : cases) {
        const QImage img = BitmapResource(c.name);
        EXPECT_TRUE(c.ground(img.pixelColor(1, 1))) << c.name;
        // Count white card bodies along a row through the cards' middle.
        int cards = 0;
        bool inWhite = false;
        // Cards are counted as entries into white: a row of green, white, green, white gives 2.
        // The check is "at least", so extra white runs do not fail it.
        const int y = img.height() * 3 / 4;
        for (int x = 0; x < img.width(); ++x) {
            const bool white = img.pixelColor(x, y) == QColor(Qt::white);
            if (white && !inWhite)
                ++cards;
            inWhite = white;
        }
        EXPECT_GE(cards, c.cards) << c.name;
    }
    // The custom preview is a filled card with a coloured FREE centre.
    const QImage custom = BitmapResource("ID_B00");
    // The sample point is half the width across and seven twelfths of the height down. The only
    // requirement is that it is not white.
    const QColor centre = custom.pixelColor(custom.width() / 2, custom.height() * 7 / 12);
    EXPECT_NE(centre, QColor(Qt::white));
}

TEST(Pictures, ToolbarPicturesExistForEveryButtonTheShellUses)
{
    // Each listed number must give a 16 by 16 image with at least one pixel whose alpha is above
    // zero. The nested loops stop at the first such pixel.
    for (int n : {4, 5, 8, 9, 10, 21, 22, 23, 24, 27, 85, 120}) {
        const QImage img = StockToolbarImage(n);
        ASSERT_EQ(img.size(), QSize(16, 16)) << n;
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x)
                drawn = img.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(drawn) << n;
    }
    EXPECT_TRUE(StockToolbarImage(999).isNull());
    // The program's strip: eight different pictures; out of range gives none.
    QList<QImage> pics;
    // Each new picture is compared with every earlier one, so the eight pictures take 28
    // comparisons and any equal pair fails.
    for (int p = 1; p <= 8; ++p) {
        pics << PictureFromStrip("IDT_CPBITMAP", p);
        ASSERT_EQ(pics.last().size(), QSize(16, 16));
        for (int q = 0; q + 1 < pics.size(); ++q)
            EXPECT_NE(pics[q], pics.last()) << q + 1 << " and " << p;
    }
    // The strip is drawn on white: each picture's corners and the ground
    // around its figure are white, never the grey of a button face.
    const QImage strip = BitmapResource("IDT_CPBITMAP");
    // Picture p covers columns p*16 to p*16+15 of the strip. For example, picture 2 (p = 1) has
    // its corners checked at x 16 and x 31, on rows 0 and 15.
    for (int p = 0; p < 8; ++p)
        for (QPoint at : {QPoint(p * 16, 0), QPoint(p * 16 + 15, 0), QPoint(p * 16, 15), QPoint(p * 16 + 15, 15)})
            EXPECT_EQ(strip.pixelColor(at).rgb(), QColor(Qt::white).rgb()) << "picture " << p + 1 << " at " << at.x();
    // Picture numbers run from 1 to 8, so 0 and 9 must give null images.
    EXPECT_TRUE(PictureFromStrip("IDT_CPBITMAP", 0).isNull());
    EXPECT_TRUE(PictureFromStrip("IDT_CPBITMAP", 9).isNull());
    // Picture 3 is a blue letter T: some clearly blue pixels.
    bool blue = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // pics[2] is picture 3, because the list was filled starting from p = 1.
            const QColor c = pics[2].pixelColor(x, y);
            blue = blue || (c.blue() > 150 && c.red() < 80 && c.green() < 80);
        }
    EXPECT_TRUE(blue);
}
