// The font dialog of FONTSELECT, driven as a user drives it: real clicks and
// key presses on its widgets while it runs its own modal loop.
#include "support/seams.h"
#include "render/font_dialog.h"
#include "render/fonts.h"

#include "support/window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <memory>

namespace {

QString B(int n) { return QString(n, ' '); }

void Click(QWidget* target, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void ClickControl(FONTSELECTDIALOG& d, int id)
{
    QWidget* w = WidgetOf(d.CONTROLBYID(id));
    ASSERT_NE(w, nullptr) << id;
    Click(w, w->rect().center());
}

// Clicks the list entry with that text.
void ClickEntry(FONTSELECTDIALOG& d, int id, const QString& text)
{
    auto* list = qobject_cast<QListWidget*>(WidgetOf(d.CONTROLBYID(id)));
    ASSERT_NE(list, nullptr) << id;
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->scrollToItem(items.first());
    Click(list->viewport(), list->visualItemRect(items.first()).center());
}

// Replaces the text of an edit box by typing.
void Type(FONTSELECTDIALOG& d, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(WidgetOf(d.CONTROLBYID(id)));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    for (QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
}

// Opens the colour box and clicks the entry with that name.
void PickColour(FONTSELECTDIALOG& d, const QString& name)
{
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(d.CONTROLBYID(113)));
    ASSERT_NE(combo, nullptr);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex index = view->model()->index(combo->findText(name), 0);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    view->scrollTo(index);
    Click(view->viewport(), view->visualRect(index).center());
}

using Step = std::function<void()>;

// Runs the steps one per turn of the event loop, from inside the loops the
// dialog and its boxes run.
void RunSteps(const std::shared_ptr<std::deque<Step>>& steps)
{
    if (steps->empty())
        return;
    Step step = steps->front();
    steps->pop_front();
    QTimer::singleShot(0, [steps] { RunSteps(steps); });
    step();
}

// Opens the dialog on a FONTSPEC as FONTSELECT does, lets the user act, and
// returns the FONTSPEC FONTSELECT gives back. The last step must end the dialog.
QString Edit(const QString& spec, const std::function<std::vector<Step>(FONTSELECTDIALOG&)>& user)
{
    FONTSELECTDIALOG d(nullptr, FontSelectPreset(spec));
    std::vector<Step> list = user(d);
    auto steps = std::make_shared<std::deque<Step>>(list.begin(), list.end());
    QTimer::singleShot(0, [steps] { RunSteps(steps); });
    d.SHOW();
    return d.RESULT() == 1 ? FontSelectResult(d.CHOSEN()) : spec;
}

std::vector<Step> PressOk(FONTSELECTDIALOG& d) { return {[&d] { ClickControl(d, 116); }}; }

}  // namespace

TEST(FontSelectDialog, OkAloneGivesTheSpecBackAsItWas)
{
    struct Case { QString spec; QString result; };
    const QString arialBold = "!  1270000Arial" + B(27) + "  0  0  0";
    const Case cases[] = {
        {arialBold, arialBold},
        {"!  7270000Times New Roman" + B(17) + "  0  0255", "!  7270000Times New Roman" + B(17) + "  0  0255"},
        {"!  1080010Courier New" + B(21) + "128  0  0", "!  1080010Courier New" + B(21) + "128  0  0"},
        // Weights beside 400 and 700 and the flags as the FONTSPEC wrote them are kept.
        {"!  14300" "10" "Arial" + B(27) + " 12 34 56", "!  14300" "10" "Arial" + B(27) + " 12 34 56"},
        {"!  2090011Liberation Serif" + B(16) + "  0  0  0", "!  2090011Liberation Serif" + B(16) + "  0  0  0"},
        // A face that is not listed keeps its own name.
        {"!  1240000Helvetica" + B(23) + "  0  0  0", "!  1240000Helvetica" + B(23) + "  0  0  0"},
        // The older form comes back in the current form, size and weight kept.
        {"10-1380000Arial" + B(27) + "000000000", "!  1080000Arial" + B(27) + "  0  0  0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Edit(c.spec, PressOk), c.result) << c.spec.toStdString();
}

TEST(FontSelectDialog, OpensOnTheSpecsFaceStyleSizeAndColour)
{
    FONTSELECTDIALOG d(nullptr, FontSelectPreset("!  1470000Times New Roman" + B(17) + "  0  0255"));
    EXPECT_EQ(d.CAPTION(), "Font");
    EXPECT_EQ(d.CONTROLWITHID<LISTBOX>(103)->CURRENTITEM(), "Times New Roman");
    EXPECT_EQ(d.CONTROLWITHID<SINGLELINEEDIT>(102)->TEXTVALUE(), "Times New Roman");
    EXPECT_EQ(d.CONTROLWITHID<LISTBOX>(106)->CURRENTITEM(), "Bold");
    EXPECT_EQ(d.CONTROLWITHID<SINGLELINEEDIT>(108)->TEXTVALUE(), "14");
    EXPECT_EQ(d.CONTROLWITHID<LISTBOX>(109)->CURRENTITEM(), "14");
    EXPECT_EQ(d.CONTROLWITHID<COMBOBOX>(113)->CURRENTITEM(), "Blue");
    // A face that is not listed opens on the face that draws it.
    FONTSELECTDIALOG h(nullptr, FontSelectPreset("!  1240000Helvetica" + B(23) + "  1  2  3"));
    const QString drawn = h.CONTROLWITHID<LISTBOX>(103)->CURRENTITEM();
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_EQ(h.CONTROLWITHID<SINGLELINEEDIT>(102)->TEXTVALUE(), drawn);
    EXPECT_EQ(h.CONTROLWITHID<COMBOBOX>(113)->CURRENTITEM(), "Custom");   // a colour outside the list
}

TEST(FontSelectDialog, SpecWithoutAFaceOpensWithNoPresetAndOkGivesArial10Regular)
{
    const QString spec = "!  1270000" + B(32) + "  0  0255";
    FONTSELECTDIALOG d(nullptr, FontSelectPreset(spec));
    EXPECT_EQ(d.CONTROLWITHID<LISTBOX>(103)->CURRENTITEMNO(), 0);
    EXPECT_EQ(d.CONTROLWITHID<SINGLELINEEDIT>(102)->TEXTVALUE(), "");
    EXPECT_EQ(d.CONTROLWITHID<LISTBOX>(106)->CURRENTITEMNO(), 0);
    EXPECT_EQ(d.CONTROLWITHID<SINGLELINEEDIT>(108)->TEXTVALUE(), "");
    EXPECT_EQ(d.CONTROLWITHID<COMBOBOX>(113)->CURRENTITEM(), "Blue");
    EXPECT_EQ(Edit(spec, PressOk), "!  10400" "00" "Arial" + B(27) + "  0  0255");
    // Cancel gives the FONTSPEC back unchanged.
    EXPECT_EQ(Edit(spec, [](FONTSELECTDIALOG& d) { return std::vector<Step>{[&d] { ClickControl(d, 117); }}; }), spec);
}

TEST(FontSelectDialog, TheUsersChoicesComeBack)
{
    const QString spec = "10-1340000Arial" + B(27) + "000000000";
    const QString result = Edit(spec, [](FONTSELECTDIALOG& d) {
        return std::vector<Step>{
            [&d] { ClickEntry(d, 103, "Times New Roman"); },
            [&d] { ClickEntry(d, 106, "Bold Italic"); },
            [&d] { ClickEntry(d, 109, "14"); },
            [&d] { ClickControl(d, 111); },          // underline
            [&d] { PickColour(d, "Red"); },
            [&d] { ClickControl(d, 116); },
        };
    });
    EXPECT_EQ(result, "!  14700" + QString(QChar(255)) + QString(QChar(255)) + "Times New Roman" + B(17) + "255  0  0");
    // A typed face and size; the style list's other weights are kept as chosen.
    const QString typed = Edit(spec, [](FONTSELECTDIALOG& d) {
        return std::vector<Step>{
            [&d] { Type(d, 102, "courier new"); },
            [&d] { Type(d, 108, "10.5"); },
            [&d] { ClickEntry(d, 106, "Bold"); },
            [&d] { ClickControl(d, 116); },
        };
    });
    EXPECT_EQ(typed, "!  10700" "00" "Courier New" + B(21) + "  0  0  0");
}

TEST(FontSelectDialog, AFaceThatIsNotListedIsRefusedAndTheDialogStaysOpen)
{
    const QString spec = "!  1270000Arial" + B(27) + "  0  0  0";
    QString boxText;
    bool stillOpen = false;
    const QString result = Edit(spec, [&](FONTSELECTDIALOG& d) {
        return std::vector<Step>{
            [&d] { Type(d, 102, "No Such Face At All"); },
            [&d] { ClickControl(d, 116); },          // opens the box: the next step runs inside it
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                boxText = box->text();
                box->button(QMessageBox::Ok)->click();
            },
            [&] {
                stillOpen = WidgetOf(&d)->isVisible();
                ClickControl(d, 117);
            },
        };
    });
    EXPECT_TRUE(boxText.startsWith("There is no font with that name.")) << boxText.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, spec);
}

TEST(FontSelectDialog, FontSelectOpensTheDialog)
{
    TESTSEAMS::SET(FontDialog()) = FontSelectDialog();
    const QString spec = "!  1270000Times New Roman" + B(17) + "  0  0  0";
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Font");
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "OK")
                Click(b, b->rect().center());
    });
    EXPECT_EQ(FONTSELECT(spec, nullptr), spec);
}

TEST(FontSelectDialog, StyleListHoldsTheFourStylesAndTheFacesOtherWeights)
{
    const QList<FONTSTYLEENTRY> entries = FontStyleEntries(
        {{"Book", 400, false}, {"Oblique", 400, true}, {"ExtraLight", 200, false}, {"Bold", 700, false},
         {"Black Oblique", 900, true}});
    QStringList names;
    for (const FONTSTYLEENTRY& e : entries)
        names << e.NAME + "/" + QString::number(e.WEIGHT) + (e.ITALIC ? "i" : "");
    EXPECT_EQ(names, QStringList({"ExtraLight/200", "Regular/400", "Italic/400i", "Bold/700", "Bold Italic/700i",
                                  "Black Italic/900i"}));
    // A weight the list lacks selects the nearest of the same slant.
    EXPECT_EQ(entries[FontStyleEntryFor(entries, 800, false)].NAME, "Bold");
    EXPECT_EQ(entries[FontStyleEntryFor(entries, 850, true)].NAME, "Black Italic");
    EXPECT_EQ(entries[FontStyleEntryFor(entries, 300, false)].NAME, "ExtraLight");
}

TEST(FontSelectDialog, ListsScalableFacesUnderTheSpecsNames)
{
    const QStringList faces = FontSelectFaces();
    for (const char* f : {"Arial", "Times New Roman", "Courier New"})
        EXPECT_TRUE(faces.contains(f)) << f;
    for (const QString& f : faces)
        EXPECT_FALSE(f.contains('[')) << f.toStdString();
}
