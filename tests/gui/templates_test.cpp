// Templates: parsing, loading by name, controls built in dialog units.
#include <gtest/gtest.h>

#include "platform/gui/gui_qt.h"
#include "resources/resources.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QValidator>

// Each field is converted on its own: x and cx are multiplied by bu.width/4, y and cy by
// bu.height/8, and halves are rounded away from zero. Because width is converted separately from
// position, case three gives width 1*6/4 = 1.5, which becomes 2, not a value taken from the
// difference of the edges.
TEST(DialogUnits, ConvertWithTheWindowsRounding)
{
    struct Case { QRect du; QSize bu; QRect px; };
    const Case cases[] = {
        {{0, 0, 4, 8}, {6, 13}, {0, 0, 6, 13}},
        {{10, 5, 102, 43}, {6, 13}, {15, 8, 153, 70}},     // 5*13/8 = 8.125, 43*13/8 = 69.875
        {{3, 3, 1, 1}, {6, 13}, {5, 5, 2, 2}},             // 4.5 rounds up, 4.875 -> 5, 1.5 -> 2, 1.625 -> 2
        {{-2, -4, 0, 0}, {5, 12}, {-3, -6, 0, 0}},         // -2.5 rounds away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogUnitsToPixels(c.du, c.bu), c.px) << c.du.x() << "," << c.du.y();
}

TEST(DialogUnits, ShellDialogFontHasPlausibleBaseUnits)
{
    // These ranges only bound the measured base units; the exact values depend on the installed
    // font.
    const QSize bu = DialogBaseUnits("MS Shell Dlg", 8);
    EXPECT_GE(bu.width(), 4);
    EXPECT_LE(bu.width(), 9);
    EXPECT_GE(bu.height(), 10);
    EXPECT_LE(bu.height(), 18);
    // The logical name "MS Shell Dlg" must resolve to a real installed face, never to itself.
    EXPECT_NE(DialogFontFace("MS Shell Dlg"), "MS Shell Dlg");
}

TEST(DialogUnits, ShellDialogFontMeasuresLikeTheTemplatesExpect)
{
    // The templates were laid out for 8-point dialogs with base units 6 x 13;
    // Liberation Sans (metric-compatible with Arial) measures the same way
    // when its ascent and descent are rounded up, as Windows does.
    if (DialogFontFace("MS Shell Dlg") != QLatin1String("Liberation Sans"))
        GTEST_SKIP() << "Liberation Sans not installed";
    // "MS Sans Serif" must measure the same as "MS Shell Dlg" at 8 points.
    EXPECT_EQ(DialogBaseUnits("MS Shell Dlg", 8), QSize(6, 13));
    EXPECT_EQ(DialogBaseUnits("MS Sans Serif", 8), QSize(6, 13));
}

TEST(DialogTemplateParser, RejectsBrokenTemplatesWithTheLine)
{
    struct Case { const char* text; const char* where; };
    const Case cases[] = {
        {"CAPTION \"x\"\n", "line 1"},
        {"DIALOG A\nCONTROL 1 WIDGET W1 \"t\" 0 0 1 1\n", "line 2"},
        {"DIALOG A\nCONTROL 1 PUSHBUTTON P1 \"open 0 0 1 1\n", "unterminated"},
        {"DIALOG A\nCONTROL 1 PUSHBUTTON P1 \"t\" 0 0 1\n", "line 2"},
        {"DIALOG A\nCONTROL 1 PUSHBUTTON P1 \"t\" 0 0 1 1\nCONTROL 1 CHECKBOX C1 \"t\" 0 0 1 1\n", "twice"},
        {"DIALOG A\nCONTROL 1 PUSHBUTTON P1 \"t\" 0 0 -5 1\n", "line 2"},
        {"DIALOG A\nFONT 0 \"x\"\n", "line 2"},
        {"DIALOG A\nCAPTION \"bad \\q\"\n", "escape"},
        {"DIALOG A\nFROB 1\n", "unknown keyword"},
        {"", "no DIALOG"},
    };
    // Each broken text must fail to parse, and the error must contain its case's marker. The
    // markers are either a line number or a word naming the fault: an unterminated string, a
    // duplicate id, a bad escape, an unknown keyword, or a missing DIALOG line.
    for (const Case& c : cases) {
        DIALOGTEMPLATE t;
        QString err;
        EXPECT_FALSE(ParseDialogTemplate(QString::fromUtf8(c.text), &t, &err)) << c.text;
        EXPECT_TRUE(err.contains(c.where)) << c.text << " -> " << err.toStdString();
    }
}

TEST(DialogTemplateParser, ReadsEveryField)
{
    DIALOGTEMPLATE t;
    QString err;
    ASSERT_TRUE(ParseDialogTemplate(
        "# comment\nDIALOG Demo\nCAPTION \"A \\\"quoted\\\"\\tcaption\"\nSTYLE popup Caption\n"
        "FONT 10 \"Arial\"\nRECT 1 2 30 40\nBACKGROUND 1 2 3\n"
        "CONTROL 7 checkbox CheckBox1 \"&Tick\" 4 5 6 7 auto tabstop\n", &t, &err)) << err.toStdString();
    EXPECT_EQ(t.NAME, "Demo");
    // The \" and \t escapes in the caption are decoded into a quote and a tab.
    EXPECT_EQ(t.CAPTION, "A \"quoted\"\tcaption");
    // The style was written "Caption", yet HASSTYLE("CAPTION") finds it, so style lookup does not
    // depend on case.
    EXPECT_TRUE(t.HASSTYLE("CAPTION"));
    EXPECT_EQ(t.FONTFACE, "Arial");
    EXPECT_EQ(t.FONTPOINTS, 10);
    EXPECT_EQ(QRect(t.X, t.Y, t.CX, t.CY), QRect(1, 2, 30, 40));
    // BACKGROUND takes three numbers, and the third is stored as BACKBLUE.
    EXPECT_EQ(t.BACKBLUE, 3);
    ASSERT_EQ(t.CONTROLS.size(), 1);
    const CONTROLTEMPLATE& c = t.CONTROLS[0];
    EXPECT_EQ(c.ID, 7);
    // The kind and the control name are stored upper-cased, whatever case the text used.
    EXPECT_EQ(c.KIND, "CHECKBOX");
    EXPECT_EQ(c.NAME, "CHECKBOX1");
    EXPECT_EQ(c.TEXT, "&Tick");
    EXPECT_EQ(QRect(c.X, c.Y, c.CX, c.CY), QRect(4, 5, 6, 7));
    EXPECT_TRUE(c.HASSTYLE("tabstop"));
}

TEST(MenuTemplateParser, RejectsBrokenTemplates)
{
    const char* cases[] = {
        "MENU M\nPOPUP 1 P \"p\"\nITEM 2 I \"i\"\n",          // POPUP without END
        "MENU M\nEND\n",                                         // END without POPUP
        "MENU M\nITEM x I \"i\"\n",                              // id not a number
        "MENU M\nITEM 0 I \"i\"\n",                              // id must be positive
        "MENU M\nITEM 3 I \"i\" COLOR \"red\"\n",               // unknown attribute
        "MENU M\nACCELERATOR Alt+F4 23955\n",                    // keys must be a string
        "ITEM 1 I \"i\"\n",                                      // no MENU line first
    };
    // ParseMenuTemplate is given no error string here, so only its false result is checked.
    for (const char* text : cases) {
        MENUTEMPLATE t;
        EXPECT_FALSE(ParseMenuTemplate(QString::fromUtf8(text), &t)) << text;
    }
}

TEST(DialogTemplate, LoadsByNameIgnoringCase)
{
    DIALOGTEMPLATE a, b;
    ASSERT_TRUE(LoadDialogTemplate("SYSSETDLG", &a));
    // The same dialog loads under either case, and the test checks that both loads give the same
    // number of controls.
    ASSERT_TRUE(LoadDialogTemplate("syssetdlg", &b));
    EXPECT_EQ(a.CONTROLS.size(), b.CONTROLS.size());
    DIALOGTEMPLATE none;
    QString err;
    EXPECT_FALSE(LoadDialogTemplate("NoSuchDialog", &none, &err));
    // On failure the error text names the missing template.
    EXPECT_TRUE(err.contains("NoSuchDialog"));
    EXPECT_FALSE(LoadDialogTemplate("", &none));
    // A name that contains a relative path part is refused, even though it points at a menu
    // template.
    EXPECT_FALSE(LoadDialogTemplate("../menus/IMenu", &none));
}

TEST(DialogWindow, PreferencesControlsSitWhereTheirDialogUnitsSay)
{
    DIALOGWINDOW dlg(nullptr, "SysSetDlg", true);
    ASSERT_TRUE(dlg.TEMPLATEFOUND());
    EXPECT_EQ(dlg.CAPTION(), "Preferences");
    DIALOGTEMPLATE t;
    ASSERT_TRUE(LoadDialogTemplate("SysSetDlg", &t));
    const QSize bu = DialogBaseUnits(t.FONTFACE, t.FONTPOINTS);
    // The canvas is the template's 262 x 107 dialog units converted with the font's base units.
    EXPECT_EQ(dlg.CANVASAREA().size(), DialogUnitsToPixels(QRect(0, 0, 262, 107), bu).size());
    ASSERT_EQ(dlg.CONTROLS().size(), 11);
    for (const CONTROLTEMPLATE& ct : t.CONTROLS) {
        CONTROL* c = dlg.CONTROLBYID(ct.ID);
        ASSERT_NE(c, nullptr) << ct.ID;
        EXPECT_EQ(c->NAME(), ct.NAME);
        // The lower-cased name finds the same control, so CONTROLBYNAME does not depend on case.
        EXPECT_EQ(c, dlg.CONTROLBYNAME(ct.NAME.toLower()));
        const QRect want = DialogUnitsToPixels(QRect(ct.X, ct.Y, ct.CX, ct.CY), bu);
        const QRect got = WindowWidget(c)->geometry();
        // Check boxes and radio buttons keep their top-left corner and height but may be wider
        // than the template says. Every other control must match its converted rectangle exactly.
        if (ct.KIND == QLatin1String("CHECKBOX") || ct.KIND == QLatin1String("RADIOBUTTON")) {
            // These may grow to the right to show their whole caption.
            EXPECT_EQ(got.topLeft(), want.topLeft()) << ct.ID;
            EXPECT_EQ(got.height(), want.height()) << ct.ID;
            EXPECT_GE(got.width(), want.width()) << ct.ID;
        } else {
            EXPECT_EQ(got, want) << ct.ID;
        }
    }
    EXPECT_NE(dlg.CONTROLNAMED<RADIOBUTTON>("RADIOBUTTON3"), nullptr);
    EXPECT_NE(dlg.CONTROLNAMED<CHECKBOX>("CHECKBOX2"), nullptr);
    EXPECT_NE(dlg.CONTROLNAMED<GROUPBOX>("GROUPBOX1"), nullptr);
    // CONTROLNAMED returns nullptr when the named control is not of the requested type.
    EXPECT_EQ(dlg.CONTROLNAMED<CHECKBOX>("RADIOBUTTON3"), nullptr);
    EXPECT_EQ(dlg.CONTROLWITHID<PUSHBUTTON>(109)->TEXTVALUE(), "Reset &Defaults");
}

TEST(DialogWindow, RadioPairsExcludeOnlyEachOther)
{
    DIALOGWINDOW dlg(nullptr, "SysSetDlg", true);
    auto* r1 = dlg.CONTROLNAMED<RADIOBUTTON>("RADIOBUTTON1");
    auto* r2 = dlg.CONTROLNAMED<RADIOBUTTON>("RADIOBUTTON2");
    auto* r3 = dlg.CONTROLNAMED<RADIOBUTTON>("RADIOBUTTON3");
    auto* r4 = dlg.CONTROLNAMED<RADIOBUTTON>("RADIOBUTTON4");
    r1->PRESSED(true);
    // RADIOBUTTON1 and RADIOBUTTON4 can be pressed at the same time, so they are not in the same
    // group.
    r4->PRESSED(true);
    EXPECT_TRUE(r1->PRESSED());
    EXPECT_TRUE(r4->PRESSED());
    // Pressing RADIOBUTTON2 releases RADIOBUTTON1 only; RADIOBUTTON4 stays pressed.
    r2->PRESSED(true);
    EXPECT_FALSE(r1->PRESSED());
    EXPECT_TRUE(r2->PRESSED());
    EXPECT_TRUE(r4->PRESSED());
    r2->PRESSED(false);   // neither pressed is possible
    EXPECT_FALSE(r1->PRESSED());
    EXPECT_FALSE(r2->PRESSED());
    (void)r3;
}

TEST(DialogWindow, MissingTemplateGivesAnEmptyDialogNotACrash)
{
    DIALOGWINDOW dlg(nullptr, "DoesNotExist", false);
    EXPECT_FALSE(dlg.TEMPLATEFOUND());
    EXPECT_TRUE(dlg.CONTROLS().isEmpty());
    // Showing and destroying a dialog without a template must still work and leave it marked
    // destroyed.
    dlg.SHOW();
    dlg.DESTROY();
    EXPECT_TRUE(dlg.ISDESTROYED());
}

TEST(DialogWindow, ChildStyleTemplateBecomesAChildOfItsOwnersCanvas)
{
    DIALOGWINDOW owner(nullptr, "DlgRefCal", false);
    auto* tsize = new DIALOGWINDOW(&owner, "TSize", false);
    QWidget* w = WindowWidget(tsize);
    ASSERT_NE(w, nullptr);
    // The child-style template gives a widget that is not a top-level window. Its parent is the
    // owner's canvas, it is not modal, and the owner lists it among its owned windows.
    EXPECT_FALSE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), CanvasWidget(&owner));
    EXPECT_FALSE(tsize->ISMODAL());
    EXPECT_TRUE(owner.OWNEDWINDOWS().contains(tsize));
}

TEST(DialogWindow, TemplateStylesGiveFontsValidatorsAndStates)
{
    DIALOGWINDOW print(nullptr, "BIPrintDlgX", true);
    QWidget* heading = WindowWidget(print.CONTROLBYID(100));
    QWidget* label = WindowWidget(print.CONTROLBYID(101));
    // Template styles decide the font: control 100 is bold, while control 101 is not.
    EXPECT_TRUE(heading->font().bold());
    EXPECT_FALSE(label->font().bold());
    EXPECT_FALSE(print.CONTROLBYID(102)->ISENABLED());   // the disabled count boxes
    auto* from = qobject_cast<QLineEdit*>(WindowWidget(print.CONTROLBYID(116)));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(from->validator(), nullptr);
    QString typed = "12a";
    int pos = 0;
    // The validator on control 116 accepts only digits, so "12a" is rejected and "1200" is
    // accepted.
    EXPECT_EQ(from->validator()->validate(typed, pos), QValidator::Invalid);
    typed = "1200";
    EXPECT_EQ(from->validator()->validate(typed, pos), QValidator::Acceptable);

    DATAWINDOW caller(nullptr, "BingoCaller");
    QWidget* list = WindowWidget(caller.CONTROLBYNAME("LISTBOX1"));
    EXPECT_TRUE(list->font().bold());
    // 11 points at 96 dpi is 11 * 96 / 72 = 14.67 pixels, which rounds to 15.
    EXPECT_EQ(list->font().pixelSize(), 15);   // 11 points at 96 dpi
    EXPECT_EQ(caller.CAPTION(), "Bingo Caller");
}

TEST(DialogWindow, EditStylesDecideWrapping)
{
    DIALOGWINDOW desc(nullptr, "EditDesc1", true);
    auto* edit = desc.CONTROLNAMED<MULTILINEEDIT>("MULTILINEEDIT1");
    ASSERT_NE(edit, nullptr);
    edit->TEXTVALUE("a line much longer than the edit box is wide, which scrolls instead of wrapping");
    // The template gives this edit no wrapping style, so a long text scrolls and stays one line.
    EXPECT_EQ(edit->LINECOUNT(), 1);
}

TEST(DialogTemplates, CheckBoxAndRadioCaptionsAreNotClipped)
{
    // The dialog font is wider than the one the templates were drawn for;
    // a check box or radio button still shows its whole caption.
    for (const QString& name : ResourceNames(QStringLiteral("dialogs"))) {
        DIALOGWINDOW dlg(nullptr, name, false);
        QWidget* canvas = CanvasWidget(&dlg);
        ASSERT_NE(canvas, nullptr) << name.toStdString();
        const QList<QAbstractButton*> buttons = canvas->findChildren<QAbstractButton*>();
        for (QAbstractButton* b : buttons) {
            if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b))
                continue;
            // A button at least two text lines tall has room for a wrapped caption and is skipped.
            if (b->height() >= 2 * b->fontMetrics().height())
                continue;   // room for two lines: a caption meant to wrap
            // The button must be as wide as its size hint and end within the canvas.
            EXPECT_GE(b->width(), b->sizeHint().width()) << name.toStdString() << ": " << b->text().toStdString();
            EXPECT_LE(b->geometry().right(), canvas->width()) << name.toStdString() << ": " << b->text().toStdString();
            for (QAbstractButton* other : buttons)
                if (other != b && (qobject_cast<QCheckBox*>(other) || qobject_cast<QRadioButton*>(other))) {
                    // Only check boxes and radio buttons are compared with each other; they must
                    // not overlap.
                    EXPECT_FALSE(b->geometry().intersects(other->geometry()))
                        << name.toStdString() << ": " << b->text().toStdString() << " / " << other->text().toStdString();
                }
        }
    }
}

// Every fixed text of every dialog shows whole in the box its template gives
// it, with the font the dialogs are drawn in: a label that needs more lines
// than its box holds loses its last words.
TEST(DialogTemplates, EveryFixedTextFitsItsBox)
{
    for (const QString& name : ResourceNames(QStringLiteral("dialogs"))) {
        DIALOGWINDOW dlg(nullptr, name, true);
        for (CONTROL* c : dlg.CONTROLS()) {
            auto* label = qobject_cast<QLabel*>(WindowWidget(c));
            // Labels with no text, and labels that show a picture, are skipped.
            if (!label || label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect box = label->geometry();
            // A wrapping label needs heightForWidth at its box width. A non-wrapping label needs
            // one bounding-rect height plus its full advance width; width is checked only for
            // non-wrapping labels, since wrapping ones use 0. Both checks allow one pixel of
            // slack.
            const int needed = label->wordWrap() ? label->heightForWidth(box.width())
                                                 : label->fontMetrics().boundingRect(label->text()).height();
            const int wide = label->wordWrap() ? 0 : label->fontMetrics().horizontalAdvance(label->text());
            EXPECT_LE(needed, box.height() + 1) << name.toStdString() << ": " << label->text().toStdString();
            EXPECT_LE(wide, box.width() + 1) << name.toStdString() << ": " << label->text().toStdString();
        }
    }
}
