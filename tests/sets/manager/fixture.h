// The set manager and its name dialogs driven through the GUI layer's
// scripted answers: each modal dialog that starts takes the next step of a
// script (type a name, press a radio button, click a button), boxes answer
// from a queue and are recorded, over small bsets.dbf and layout.dbf tables.
#pragma once

#include "render/rich_field.h"
#include "support/seams.h"
#include "sets/core/fixture.h"
#include "sets/newcopy.h"
#include "sets/setedit.h"
#include "sets/setmanager_dlg.h"
#include "shell/shellwindow.h"
#include "support/scripted.h"

#include <QList>

#include <deque>
#include <functional>
#include <memory>

using Step = std::function<void(DIALOGWINDOW*)>;

inline QString Pad(const QString& s)
{
    return s.leftJustified(25, QLatin1Char(' '));
}

inline void Click(DIALOGWINDOW* d, const char* name)
{
    auto* b = d->CONTROLNAMED<PUSHBUTTON>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->CLICK();
}

inline void Type(DIALOGWINDOW* d, const QString& text)
{
    auto* e = d->CONTROLNAMED<SINGLELINEEDIT>(QStringLiteral("SINGLELINEEDIT1"));
    ASSERT_NE(e, nullptr);
    e->TEXTVALUE(text);
}

inline void Press(DIALOGWINDOW* d, const char* name)
{
    auto* b = d->CONTROLNAMED<RADIOBUTTON>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->PRESSED(true);
}

// The user moves the list's selection to entry n (mouse or arrow keys).
inline void Pick(SELECTSET* d, int n)
{
    ASSERT_NE(d->OLIST, nullptr);
    d->OLIST->CURRENTITEMNO(n);
    d->LISTBOXSELECT(CONTROLEVENT{d->OLIST, 100, QStringLiteral("LISTBOX1"), NOTIFYSELCHANGE, n});
}

inline void DoubleClick(SELECTSET* d, int n)
{
    Pick(d, n);
    d->LISTBOXCLICK(CONTROLEVENT{d->OLIST, 100, QStringLiteral("LISTBOX1"), NOTIFYDOUBLECLICK, n});
}

// A layout window as the main window lists it.
class LayoutStandIn : public DATAWINDOW {
public:
    explicit LayoutStandIn(WINDOW* owner) : DATAWINDOW(owner) {}
};

class SetManagerTest : public SetsTest {
protected:
    void SetUp() override
    {
        SetsTest::SetUp();
        GuiTest::SetModalHandler([this](DIALOGWINDOW* d) {
            shown << d->CAPTION();
            if (steps.empty())
                return;   // not scripted: ends with 0
            Step s = std::move(steps.front());
            steps.pop_front();
            s(d);
        });
    }
    void TearDown() override
    {
        GuiTest::SetModalHandler({});
        OSHELL = nullptr;
        layout.RESET();
        shell.reset();
        SetsTest::TearDown();
    }

    // The steps of the dialogs to come, in the order they start.
    void Script(std::initializer_list<Step> s) { steps.insert(steps.end(), s.begin(), s.end()); }
    static Step Manager(std::function<void(SELECTSET*)> f)
    {
        return [f](DIALOGWINDOW* d) {
            auto* m = dynamic_cast<SELECTSET*>(d);
            ASSERT_NE(m, nullptr) << d->CAPTION().toStdString();
            f(m);
        };
    }
    // A name dialog: types the name, presses the radio button (if any) and "&OK".
    static Step Name(const QString& name, const char* radio = nullptr)
    {
        return [name, radio](DIALOGWINDOW* d) {
            Type(d, name);
            if (radio)
                Press(d, radio);
            Click(d, "PUSHBUTTON1");
        };
    }
    // A name dialog whose "&OK" must be refused: it stays open, then is cancelled.
    static Step Refused(const QString& name)
    {
        return [name](DIALOGWINDOW* d) {
            Type(d, name);
            Click(d, "PUSHBUTTON1");
            EXPECT_EQ(d->RESULT(), 0) << "accepted: " << name.toStdString();
            Click(d, "PUSHBUTTON2");
        };
    }
    static Step ClickStep(const char* button)
    {
        return [button](DIALOGWINDOW* d) { Click(d, button); };
    }

    QStringList BoxTitles() const
    {
        QStringList t;
        for (const auto& b : GuiTest::Boxes())
            t << b.TITLE;
        return t;
    }
    // The three tables, as bytes, to show that a refusal wrote nothing.
    QList<QByteArray> Tables() { return {Bytes("bsets.dbf"), Bytes("bsets.dbt"), Bytes("layout.dbf")}; }

    // A main window with one layout window listed.
    void OpenLayoutWindow()
    {
        MakeTable("sysset.dbf",
                  {F("LPMFEDGE", 'L', 1), F("LRITEDGE", 'L', 1), F("LPSETSIZ", 'L', 1), F("NETPATH", 'C', 80),
                   F("LPJSPOOL", 'L', 1)},
                  {{{"LPMFEDGE", true}}});
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        layout = MAKEOWNED<LayoutStandIn>(shell.get());
        TESTSEAMS::SET(ShellHooks()).ISINSTANCE = [](WINDOW* w, const QString& name) {
            return name.compare(QLatin1String("BINGO"), Qt::CaseInsensitive) == 0 && dynamic_cast<LayoutStandIn*>(w);
        };
        shell->ACHILDWINDOWS << WINDOWREF(layout.GET());
    }

    // The main window shown, whose "Bingo &Set Manager" opens the set editor
    // as the program plugs it in; the set editor it shows, if any.
    void ShowShellWithSetEditor()
    {
        TESTSEAMS::SET(ShellHooks()).CREATEBINGOSET = OpenSetEditor;
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        shell->SIZE(QSize(1200, 700));
        shell->SHOW();
    }
    BINGOSET* Editor() const
    {
        for (DATAWINDOW* w : shell->CHILDREN())
            if (auto* e = dynamic_cast<BINGOSET*>(w); e && !e->ISDESTROYED())
                return e;
        return nullptr;
    }

    ScriptedGui scripted;
    std::deque<Step> steps;
    QStringList shown;
    std::unique_ptr<STANDARDSHELLWINDOW> shell;
    OWNED<LayoutStandIn> layout;
};
