// Rich-text and rotatable-text fields in the layout window: added from the
// canvas menu at the add point, the rich-text field menu's commands, focus
// and transparency, link clicks, the rotatable text's edit dialog and its
// drawing, and a save and reopen of both.
#include "support/seams.h"
#include "fixture.h"

#include "fields/rotatedialog.h"
#include "platform/sys/shellopen.h"
#include "render/object_text_controls.h"
#include "render/rich_field.h"
#include "shell/quickhelp.h"
#include "support/capture.h"
#include "support/pictures.h"
#include "support/input.h"
#include "support/layoutsession.h"

#include <QDir>
#include <QFile>

namespace {

void Click(WINDOW* dialog, const char* name)
{
    auto* b = dialog->CONTROLNAMED<PUSHBUTTON>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    b->CLICK();
}

class TextFieldTest : public BingoTest {
protected:
    BINGO* OpenCustom()
    {
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (w)
            w->EDITLAYOUT();
        return w;
    }
    // The slot whose descriptor is `spec`; 0 for none.
    static int SlotOf(BINGO* w, const QString& spec)
    {
        for (int n = 1; n <= 42; ++n)
            if (w->SLOTS().AT(n).SPEC.TEXT() == spec)
                return n;
        return 0;
    }
    static int FirstSlotOfKind(BINGO* w, QChar kind)
    {
        for (int n = 1; n <= 42; ++n)
            if (w->SLOTS().AT(n).SPEC.KIND() == kind)
                return n;
        return 0;
    }
    // Adds a field with the command at the add point: its control, and its
    // slot in *slot.
    template <class T>
    static T* Add(BINGO* w, void (BINGO::*command)(), QPoint at, int* slot = nullptr)
    {
        const int n = w->SLOTS().GETOPENLAYOUTNO();
        LayoutTesting::SetAddPoint(w, at);
        (w->*command)();
        if (slot)
            *slot = n;
        return n > 0 ? dynamic_cast<T*>(w->CONTROLOF(n)) : nullptr;
    }
    static QString Digits5(int v) { return QStringLiteral("%1").arg(v, 5, 10, QLatin1Char('0')); }
};

TEST_F(TextFieldTest, EachAddCommandMakesItsDescriptorAtTheAddPoint)
{
    // The custom canvas is 450 x 500.
    const QString font = QStringLiteral("10-1370000Arial") + QString(27, QLatin1Char(' ')) + QStringLiteral("000000000");
    const struct {
        const char* command;
        QPoint press;
        QString spec;
        const char* text;
        int idBase;
    } cases[] = {
        {"ADDRTEXTFIELD", {60, 100},
         QStringLiteral(".RTF") + QString(47, QLatin1Char(' ')) + Digits5(60) + Digits5(100) + QStringLiteral("0005000050C0000000R"),
         "", 4000},
        {"ADDRTEXTFIELD", {440, 490},
         QStringLiteral(".RTF") + QString(47, QLatin1Char(' ')) + Digits5(374) + Digits5(424) + QStringLiteral("0005000050C0000000R"),
         "", 4000},
        {"ADDDESC270", {120, 200}, font + Digits5(120) + Digits5(200) + QStringLiteral("0005000050CRD00000D"), "TEXT", 3300},
        {"ADDDESC90", {1, 1}, font + Digits5(0) + Digits5(1) + QStringLiteral("0005000050CLD00000D"), "TEXT", 3300},
        {"ADDDESC90", {449, 499}, font + Digits5(398) + Digits5(448) + QStringLiteral("0005000050CLD00000D"), "TEXT", 3300},
    };
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    for (const auto& c : cases) {
        LayoutTesting::SetAddPoint(w, c.press);
        LayoutTesting::MarkUnchanged(w);
        ASSERT_TRUE(w->RUNCOMMAND(QString::fromLatin1(c.command)));
        EXPECT_TRUE(w->LCHANGE()) << c.command;
        const int n = SlotOf(w, c.spec);
        ASSERT_GT(n, 0) << c.command << " " << c.spec.toStdString();
        EXPECT_EQ(w->SLOTS().AT(n).SPEC.TEXT().size(), 80);
        EXPECT_EQ(w->SLOTS().AT(n).TEXT, QString::fromLatin1(c.text)) << c.command;
        auto* control = dynamic_cast<CONTROL*>(w->CONTROLOF(n));
        ASSERT_NE(control, nullptr) << c.command;
        EXPECT_EQ(control->CONTROLID(), c.idBase + n);
        EXPECT_TRUE(control->ISVISIBLE());
        EXPECT_FALSE(control->ISENABLED());
        if (c.idBase == 4000) {
            EXPECT_EQ(control->TOOLTIPTEXT(), QStringLiteral("Text field %1").arg(n));
            EXPECT_TRUE(dynamic_cast<MULTIRICH*>(control)->ISTRANSPARENTSTYLE());
        } else {
            auto* d = dynamic_cast<DECONTROL*>(control);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->CTEXT, QStringLiteral("TEXT"));
            EXPECT_EQ(control->TOOLTIPTEXT(), QStringLiteral("Rotatable text"));
        }
    }
}

TEST_F(TextFieldTest, WithNoFreeSlotNothingIsAddedButARichTextAddStillMarksTheChange)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    LayoutTesting::SetAddPoint(w, QPoint(100, 100));
    while (w->SLOTS().GETOPENLAYOUTNO() > 0)
        w->ADDDESC270();
    const QStringList before = [&] {
        QStringList s;
        for (int n = 1; n <= 42; ++n)
            s << w->SLOTS().AT(n).SPEC.TEXT();
        return s;
    }();
    LayoutTesting::MarkUnchanged(w);
    w->ADDDESC90();
    EXPECT_FALSE(w->LCHANGE());
    w->ADDRTEXTFIELD();
    EXPECT_TRUE(w->LCHANGE());
    EXPECT_TRUE(w->SLOTS().OUTOFOBJECTS());
    for (int n = 1; n <= 42; ++n)
        EXPECT_EQ(w->SLOTS().AT(n).SPEC.TEXT(), before.at(n - 1));
}

TEST_F(TextFieldTest, SelectAllAndDeleteActOnTheFieldBeingEdited)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    int n = 0;
    auto* rich = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {100, 100}, &n);
    ASSERT_NE(rich, nullptr);
    rich->TEXTVALUE(QStringLiteral("Grand prize"));
    w->EDITFORM();
    ASSERT_EQ(w->OSELEDIT(), rich);
    rich->SETSELECTION(0, 0);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("ALLSELECT")));
    EXPECT_EQ(rich->SELECTEDTEXT(), QStringLiteral("Grand prize"));
    LayoutTesting::MarkUnchanged(w);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("CLEAR")));
    EXPECT_EQ(rich->TEXTVALUE(), QString());
    EXPECT_TRUE(w->LCHANGE());   // the text change marks it

    // With a rotatable text held as the selected object, neither acts.
    LayoutTesting::SetAddPoint(w, QPoint(300, 300));
    w->ADDDESC270();
    rich->TEXTVALUE(QStringLiteral("kept"));
    LayoutTesting::Select(w, w->CONTROLOF(FirstSlotOfKind(w, QLatin1Char('D'))));
    w->ALLSELECT();
    w->CLEAR();
    EXPECT_EQ(rich->TEXTVALUE(), QStringLiteral("kept"));
}

TEST_F(TextFieldTest, TheBackgroundColourIsSetAndClearedKeepingTheText)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    int n = 0;
    auto* rich = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {100, 100}, &n);
    ASSERT_NE(rich, nullptr);
    rich->VALUE(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 plain \\b bold\\b0\\par}"));
    w->EDITFORM();
    ASSERT_EQ(w->OSELEDIT(), rich);

    // Cancelled: nothing changes.
    GuiTest::QueueColor(false);
    LayoutTesting::MarkUnchanged(w);
    w->BGCOLOR();
    EXPECT_FALSE(w->LCHANGE());
    EXPECT_FALSE(RichBackground(w->SLOTS().AT(n).SPEC).has_value());

    // Pure red: columns 43-51 "255  0  0", the control opaque on red.
    GuiTest::QueueColor(true, 255, 0, 0);
    w->BGCOLOR();
    EXPECT_TRUE(w->LCHANGE());
    EXPECT_EQ(w->SLOTS().AT(n).SPEC.TEXT().mid(42, 9), QStringLiteral("255  0  0"));
    EXPECT_TRUE(rich->HASBACKGROUND());
    EXPECT_EQ(rich->BACKGROUNDCOLOR(), RGBCOLOR(255, 0, 0));
    EXPECT_FALSE(rich->ISTRANSPARENTSTYLE());

    // Cleared: a new control with the same rich text, enabled and edited.
    const QString value = rich->VALUE();
    LayoutTesting::MarkUnchanged(w);
    w->BGCOLORCLEAR();
    EXPECT_TRUE(w->LCHANGE());
    EXPECT_EQ(w->SLOTS().AT(n).SPEC.TEXT().mid(42, 9), QString(9, QLatin1Char(' ')));
    auto* fresh = dynamic_cast<MULTIRICH*>(w->CONTROLOF(n));
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->HASBACKGROUND());
    EXPECT_TRUE(fresh->ISENABLED());
    EXPECT_TRUE(fresh->ISVISIBLE());
    EXPECT_EQ(fresh->VALUE(), value);
    EXPECT_EQ(fresh->CONTROLID(), 4000 + n);
    EXPECT_EQ(w->OSELEDIT(), fresh);
    fresh->SETSELECTION(6, 10);
    EXPECT_TRUE(fresh->GETCHARFORMAT(true).dwEffects & CFE_BOLD);

    // A picture held as the selected object: the colour command changes nothing.
    w->EDITLAYOUT();
    LayoutTesting::SetAddPoint(w, QPoint(300, 300));
    w->ADDDESC90();
    LayoutTesting::Select(w, w->CONTROLOF(FirstSlotOfKind(w, QLatin1Char('D'))));
    GuiTest::QueueColor(true, 0, 0, 255);
    LayoutTesting::MarkUnchanged(w);
    w->BGCOLOR();
    w->BGCOLORCLEAR();
    EXPECT_FALSE(w->LCHANGE());
}

TEST_F(TextFieldTest, AFieldIsOpaqueWhileItHasTheFocusAndEditedOnlyInTextMode)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    auto* first = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {100, 100});
    auto* second = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {200, 300});
    ASSERT_TRUE(first && second);
    GuiTest::QueueColor(true, 0, 0, 0);
    w->EDITFORM();
    LayoutTesting::Select(w, second);
    w->BGCOLOR();   // black is a colour
    CONTROLEVENT gain;
    gain.CONTROL_ = first;
    gain.NOTIFY = NOTIFYSETFOCUS;
    w->CONTROLNOTIFY(gain);
    EXPECT_EQ(w->OSELEDIT(), first);
    EXPECT_FALSE(first->ISTRANSPARENTSTYLE());
    CONTROLEVENT lose = gain;
    lose.NOTIFY = NOTIFYKILLFOCUS;
    w->CONTROLNOTIFY(lose);
    EXPECT_TRUE(first->ISTRANSPARENTSTYLE());
    lose.CONTROL_ = second;
    w->CONTROLNOTIFY(lose);
    EXPECT_FALSE(second->ISTRANSPARENTSTYLE());   // a coloured field stays opaque

    // In SELECT MODE the focus does not make the field edited.
    w->EDITLAYOUT();
    LayoutTesting::Select(w, nullptr);
    gain.CONTROL_ = second;
    w->CONTROLNOTIFY(gain);
    EXPECT_EQ(w->OSELEDIT(), nullptr);
}

TEST_F(TextFieldTest, TheEditDialogKeepsTheTextOnCancelAndTrimsItOnOk)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    int n = 0;
    auto* d = Add<DECONTROL>(w, &BINGO::ADDDESC270, {100, 100}, &n);
    ASSERT_NE(d, nullptr);
    d->CTEXT = QStringLiteral("  Lucky\r\nSeven  ");
    w->SLOTS().AT(n).TEXT = d->CTEXT;
    w->EDITFORM();

    struct {
        const char* typed;   // nullptr: Cancel
        QString stored;
    } cases[] = {
        {"  Early bird  \n special ", QStringLiteral("Early bird  \r\n special")},
        {nullptr, QStringLiteral("Early bird  \r\n special")},
        {"", QString()},
    };
    QStringList shown;
    for (const auto& c : cases) {
        GuiTest::SetModalHandler([&](DIALOGWINDOW* dlg) {
            auto* e = dynamic_cast<EDITDESC1*>(dlg);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(dlg->CAPTION(), QStringLiteral("Edit a rotatable text field"));
            shown << dlg->CONTROLBYNAME(QStringLiteral("MULTILINEEDIT1"))->TEXTVALUE();
            if (c.typed) {
                dlg->CONTROLBYNAME(QStringLiteral("MULTILINEEDIT1"))->TEXTVALUE(QString::fromLatin1(c.typed));
                Click(dlg, "PUSHBUTTON1");
            } else {
                dlg->CONTROLBYNAME(QStringLiteral("MULTILINEEDIT1"))->TEXTVALUE(QStringLiteral("thrown away"));
                Click(dlg, "PUSHBUTTON2");
            }
        });
        LayoutTesting::MarkUnchanged(w);
        // A left press on the field in TEXT MODE opens the dialog at once.
        const CANVASBOX b = ControlBox(d);
        w->MOUSEBUTTONDOWN(Press(b.X + 10, b.Y + 10));
        EXPECT_TRUE(w->LCHANGE());
        EXPECT_EQ(d->CTEXT, c.stored);
        EXPECT_EQ(w->SLOTS().AT(n).TEXT, c.stored);
    }
    GuiTest::SetModalHandler({});
    EXPECT_EQ(shown, QStringList({QStringLiteral("Lucky\nSeven"), QStringLiteral("Early bird  \n special"),
                                  QStringLiteral("Early bird  \n special")}));

    // Nothing happens for a field held by no visible slot.
    w->FORMVIEW();
    LayoutTesting::Select(w, d);
    LayoutTesting::MarkUnchanged(w);
    w->DESCEDIT();
    EXPECT_FALSE(w->LCHANGE());
}

TEST_F(TextFieldTest, ALongRotatableLineIsDrawnWhole)
{
    // Turned right, aligned at its start: the line runs down the printed form
    // from the top of the box; 300 characters reach further than 254.
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    int n = 0;
    auto* d = Add<DECONTROL>(w, &BINGO::ADDDESC270, {100, 440}, &n);
    ASSERT_NE(d, nullptr);
    w->SLOTS().AT(n).SPEC.SETCOLUMN(72, QLatin1Char('L'));
    auto inkBottom = [&](int length) {
        w->SLOTS().AT(n).TEXT = d->CTEXT = QString(length, QLatin1Char('I'));
        const QImage img = Draw(QSize(450, 3000), [&](DC& dc) { w->PAINTUNDER(n, dc); });
        return BoxOf(img, [](QRgb c) { return qGray(c) < 128; }).bottom();
    };
    const int cut = inkBottom(254);
    const int whole = inkBottom(300);
    EXPECT_GT(cut, 100);
    EXPECT_GT(whole, cut + 40);
}

TEST_F(TextFieldTest, AddedFieldsAreSavedAndReopened)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    auto* rich = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {50, 300});
    Add<DECONTROL>(w, &BINGO::ADDDESC90, {300, 100});
    ASSERT_NE(rich, nullptr);
    rich->TEXTVALUE(QStringLiteral("Welcome"));
    const QStringList specs = {w->SLOTS().AT(1).SPEC.TEXT(), w->SLOTS().AT(2).SPEC.TEXT()};
    SaveAs("Text fields");
    ASSERT_TRUE(w->SAVE());
    const QStringList ob = Stored("BI50", "Text fields", &LAYOUTFIELDS::OB);
    const QStringList ot = Stored("BI50", "Text fields", &LAYOUTFIELDS::OT);
    ASSERT_EQ(ob.size(), 42);
    // A save writes the geometry blank-padded.
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(OBJECTSPEC(ob.at(n)).GEOMETRY(), OBJECTSPEC(specs.at(n)).GEOMETRY());
        EXPECT_EQ(OBJECTSPEC(ob.at(n)).STYLE(), OBJECTSPEC(specs.at(n)).STYLE());
        EXPECT_EQ(OBJECTSPEC(ob.at(n)).FLAGS(), OBJECTSPEC(specs.at(n)).FLAGS());
    }
    EXPECT_TRUE(ot.at(0).startsWith(QLatin1String("{\\rtf1")));
    EXPECT_EQ(ot.at(1), QStringLiteral("TEXT"));

    shell->LQUITING = true;
    shell->CLOSEALLCHILDREN();
    shell->LQUITING = false;
    Choose(1, "BI50", "Text fields");
    BINGO* again = Open("OPENBINGOCUSTOM");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->SLOTS().AT(1).SPEC.TEXT(), ob.at(0));
    EXPECT_EQ(again->SLOTS().AT(2).SPEC.TEXT(), ob.at(1));
    auto* back = dynamic_cast<MULTIRICH*>(again->CONTROLOF(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->TEXTVALUE(), QStringLiteral("Welcome"));
    auto* d = dynamic_cast<DECONTROL*>(again->CONTROLOF(2));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->CTEXT, QStringLiteral("TEXT"));
    EXPECT_EQ(d->CROT, QStringLiteral("L"));
}

// Rich text written by a rich-edit control of another program: what it holds
// beyond what this program writes (tab stops, line spacing, character
// spacing, capitals, font families and character sets).
static QString ForeignRichText()
{
    QFile f(QStringLiteral(CVD_SOURCE_DIR "/fuzz/corpus/rtf/richedit_layout.rtf"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Opening, selecting, moving, resizing, looking at it in TEXT MODE and in
// PREVIEW MODE and saving leave a field's rich text as it was stored, byte
// for byte; after an edit the save writes the field's text with its formats.
TEST_F(TextFieldTest, AnUntouchedRichTextIsSavedAsStoredAndAnEditedOneKeepsItsFormats)
{
    const QString foreign = ForeignRichText();
    ASSERT_TRUE(foreign.startsWith(QLatin1String("{\\rtf1")));
    const QString spec = Spec(QStringLiteral(".RTF"), 100, 200, 200, 120, QStringLiteral("C0000000"), QLatin1Char('R'));
    StoreLayout("BI50", "Kept", {spec}, {foreign});
    Choose(1, "BI50", "Kept");
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    w->MOUSEBUTTONDOWN(Press(150, 250));
    w->MOUSEBUTTONUP(Press(150, 250));
    Drag(w, {150, 250}, {170, 230});
    Drag(w, {321, 241}, {351, 241});   // the right handle
    ASSERT_EQ(w->SLOTS().AT(1).SPEC.GEOMETRY(), (CANVASBOX{120, 180, 230, 120}));
    w->EDITFORM();
    auto* rich = dynamic_cast<MULTIRICH*>(w->CONTROLOF(1));
    ASSERT_NE(rich, nullptr);
    rich->SETSELECTION(2, 9);
    rich->FORMATNOTIFY();
    w->FORMVIEW();
    (void)CaptureWindow(w);
    w->EDITLAYOUT();
    SaveAs("Kept");
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI50", "Kept", &LAYOUTFIELDS::OT).at(0), foreign);

    w->EDITFORM();
    rich = dynamic_cast<MULTIRICH*>(w->CONTROLOF(1));
    ASSERT_NE(rich, nullptr);
    rich->SETSELECTION(0, 0);
    rich->REPLACESELECTION(QStringLiteral("Big "));
    ASSERT_TRUE(w->SAVE());
    const QString edited = Stored("BI50", "Kept", &LAYOUTFIELDS::OT).at(0);
    EXPECT_NE(edited, foreign);
    EXPECT_TRUE(edited.contains(QLatin1String("Big Name")));
    for (const char* kept : {"\\tx720\\tqc\\tx2880\\tqr\\tx4320\\tqdec\\tx5760", "\\sl360\\slmult1", "\\sl-300\\slmult0",
                             "\\caps ", "\\scaps ", "\\expndtw20", "\\expndtw-10", "\\froman\\fprq2\\fcharset0 Times New Roman;",
                             "\\fscript", "\\fcharset204", "\\fdecor\\fprq2\\fcharset2 Wingdings;"})
        EXPECT_TRUE(edited.contains(QLatin1String(kept))) << kept << "\n" << edited.toStdString();
}

// A layout opens in its PREVIEW MODE, where the text fields are hidden and
// their texts drawn from the layout: the fields are handed their texts only
// when they are shown. Saved from the preview, a text is kept as stored;
// the preview draws the same before and after the fields were shown; shown
// in TEXT MODE a field takes a click at its characters and typing there.
TEST_F(TextFieldTest, ATextFieldOfALayoutOpenedInThePreviewTakesClicksAndTypingWhenShown)
{
    const QString foreign = ForeignRichText();
    ASSERT_TRUE(foreign.startsWith(QLatin1String("{\\rtf1")));
    const QString spec = Spec(QStringLiteral(".RTF"), 100, 200, 200, 120, QStringLiteral("C0000000"), QLatin1Char('R'));
    StoreLayout("BI50", "Waits", {spec}, {foreign});
    Choose(1, "BI50", "Waits");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    auto* rich = dynamic_cast<MULTIRICH*>(w->CONTROLOF(1));
    ASSERT_NE(rich, nullptr);
    EXPECT_FALSE(rich->ISVISIBLE());
    // (The caption tells the mode: the same caption for both pictures.)
    w->CAPTION(QStringLiteral("Waits"));
    const QImage preview = CaptureWindow(w);
    w->MARKCHANGED();
    SaveAs("Waits");
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI50", "Waits", &LAYOUTFIELDS::OT).at(0), foreign);

    w->EDITFORM();
    ASSERT_TRUE(rich->ISVISIBLE());
    w->FORMVIEW();
    w->CAPTION(QStringLiteral("Waits"));
    EXPECT_TRUE(CaptureWindow(w) == preview) << "the preview draws apart once the fields were shown";
    w->EDITFORM();
    const QString before = rich->TEXTVALUE();
    ASSERT_GT(before.size(), 8);
    ClickCharacter(rich, 2);   // the "m" of "Name"
    int start = -1, end = -1;
    rich->GETSELECTION(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 2);
    rich->REPLACESELECTION(QStringLiteral("#"));
    EXPECT_EQ(rich->TEXTVALUE(), before.left(2) + QLatin1Char('#') + before.mid(2));
    ASSERT_TRUE(w->SAVE());
    EXPECT_NE(Stored("BI50", "Waits", &LAYOUTFIELDS::OT).at(0), foreign);
}

// A new field has the centred paragraph its descriptor's column 72 gives,
// and shows its edge in SELECT MODE although it is empty and transparent.
TEST_F(TextFieldTest, ANewRichTextFieldIsCentredAndShowsItsEdge)
{
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    const QImage before = CaptureWindow(w);
    auto* rich = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {100, 100});
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(rich->ALIGNMENT(), PFA_CENTER);
    EXPECT_TRUE(rich->ISTRANSPARENTSTYLE());
    EXPECT_FALSE(rich->ISENABLED());
    const QImage after = CaptureWindow(w);
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_GE(changed, 4 * 40);   // at least the outline of a 50 x 50 field

    // Typed text is centred, and the save and a reopening keep it so.
    w->EDITFORM();
    rich->SETSELECTION(0, 0);
    rich->REPLACESELECTION(QStringLiteral("Prize"));
    EXPECT_EQ(rich->ALIGNMENT(), PFA_CENTER);
    SaveAs("Centred");
    ASSERT_TRUE(w->SAVE());
    EXPECT_TRUE(Stored("BI50", "Centred", &LAYOUTFIELDS::OT).at(0).contains(QLatin1String("\\qc")));
}

TEST_F(TextFieldTest, ALinkClickOpensOnlyThatLinksWebOrMailAddress)
{
    QList<QUrl> opened;
    TESTSEAMS::SET(DesktopOpener()) = [&](const QUrl& u, const OpenFailed&) {
        opened << u;
        return true;
    };
    const struct {
        const char* target;
        const char* opens;   // nullptr: nothing
    } cases[] = {
        {"https://example.org/prizes", "https://example.org/prizes"},
        {"http://example.org/", "http://example.org/"},
        {"mailto:caller@example.org", "mailto:caller@example.org"},
        {"file:///etc/passwd", nullptr},
        {"/usr/bin/xterm", nullptr},
        {"javascript:alert(1)", nullptr},
    };
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    auto* rich = Add<MULTIRICH>(w, &BINGO::ADDRTEXTFIELD, {20, 400});
    ASSERT_NE(rich, nullptr);
    rich->SIZE(QSize(400, 60));
    for (const auto& c : cases) {
        opened.clear();
        // "Visit " + the link's text + a long rest: the field's text is not what opens.
        rich->VALUE(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Visit {\\field{\\*\\fldinst "
                                   "HYPERLINK \"%1\"}{\\fldrslt our page}} for the prizes of the evening and more "
                                   "text beyond the first hundred and nineteen characters of the field, "
                                   "which the old behaviour opened instead\\par}")
                       .arg(QString::fromLatin1(c.target)));
        ASSERT_EQ(rich->LINKAT(7), QString::fromLatin1(c.target));
        w->EDITFORM();
        ClickCharacter(rich, 1);   // "Visit": no link
        EXPECT_TRUE(opened.isEmpty()) << c.target;
        ClickCharacter(rich, 8);   // inside "our page"
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1) << c.target;
            EXPECT_EQ(opened.first().toString(), QString::fromLatin1(c.opens));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << c.target;
        }
        w->EDITLAYOUT();
    }
}

TEST_F(TextFieldTest, QuickHelpShowsThePageOfANewOrASavedLayout)
{
    QDir().mkpath(P(QStringLiteral("qhfiles")));
    const auto page = [this](const char* name, const char* words) {
        QFile f(P(QStringLiteral("qhfiles/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + words + "\\par}");
    };
    page("bingo_card_layout_New.rtf", "Designing a new card");
    page("bingo_card_layout_Open.rtf", "Changing a saved card");
    QStringList seen;
    GuiTest::SetModalHandler([&](DIALOGWINDOW* d) {
        auto* q = dynamic_cast<QUICKHELP*>(d);
        ASSERT_NE(q, nullptr);
        seen << d->CAPTION() + QLatin1Char('|') + q->PAGE()->TEXTVALUE().trimmed();
        d->ENDDIALOG(0);
    });
    BINGO* w = OpenCustom();
    ASSERT_NE(w, nullptr);
    // The tool bar's and the preview menu's quick help reach the window by name.
    ASSERT_TRUE(shell->DISPATCHCOMMAND(13116));
    SaveAs("Helped");
    w->MARKCHANGED();
    ASSERT_TRUE(w->SAVE());
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("QUICKHELP")));
    GuiTest::SetModalHandler({});
    EXPECT_EQ(seen, QStringList({QStringLiteral("Quick help|Designing a new card"),
                                 QStringLiteral("Quick help|Changing a saved card")}));
}

} // namespace
