// The layout window in a temporary data folder under a real main window,
// with scripted boxes and scripted answers of the chooser and save dialog.
#pragma once

#include "render/rich_field.h"
#include "support/fieldvalue.h"
#include "support/kinds.h"
#include "support/seams.h"
#include "editor/bingo.h"
#include "editor/dialogseam.h"
#include "editor/layoutdialogs.h"

#include "layout/descriptor.h"
#include "layout/layoutstore.h"
#include "fields/fieldkind.h"
#include "shell/shellwindow.h"
#include "support/datafolder.h"
#include "support/objectspec.h"
#include "support/scripted.h"
#include "tables/structures.h"
#include "tables/tables.h"

#include <memory>

// A format row of formats.dbf: canvas w x h pixels for a form of subw x subh inches.
inline Record Format(const char* foid, const char* fode, int w, int h, double subw, double subh)
{
    return {{"FOID", QString::fromLatin1(foid)}, {"FODE", QString::fromLatin1(fode)}, {"SWID", w},
            {"SHIG", h},        {"SUBW", subw},                      {"SUBH", subh},
            {"FWID", subw},     {"FHIG", subh},                      {"NSUB", 1}};
}

// The five records of the set "Numbers (default)" in bsets.dbf: the header
// spec `header` over B I N G O, items 1-75 in Arial, the last `blankInO`
// items of column O left blank.
inline std::vector<Record> NumbersSetRecords(const QString& header, int blankInO = 0)
{
    std::vector<Record> recs;
    for (int c = 1; c <= 5; ++c) {
        Record r{{"SETN", QStringLiteral("Numbers (default)")}, {"SETC", QString::number(c)},
                 {"THD", header}, {"TTH", QString(QStringLiteral("BINGO")[c - 1])}};
        for (int i = 1; i <= 15; ++i) {
            r[QStringLiteral("TO%1").arg(i)] = QStringLiteral("10-1370000Arial");
            if (!(c == 5 && i > 15 - blankInO))
                r[QStringLiteral("TT%1").arg(i)] = QString::number(15 * (c - 1) + i);
        }
        recs.push_back(r);
    }
    return recs;
}

class BingoTest : public DataFolderTest {
protected:
    void SetUp() override
    {
        DataFolderTest::SetUp();
        scripted = std::make_unique<ScriptedGui>();
        TESTSEAMS::SET(ShellHooks()).CREATEBINGO = OpenLayoutWindow;
        BINGO::CLASTLAYOUT().clear();
        MakeTable(P("formats.dbf"), FormatsStructure(),
                  {Format("BI10", "1-on portrait", 612, 792, 8.5, 11), Format("BI20", "2-on across", 792, 612, 11, 8.5),
                   Format("BI50", "Custom", 450, 500, 4.5, 5)});
        MakeTable(P("layout.dbf"), LayoutsStructure(), {});
        shell = std::make_unique<STANDARDSHELLWINDOW>(nullptr);
        OSHELL = shell.get();
        // The main window reports its text format to the rich-text fields.
        TESTSEAMS::SET(TextFormatHooks()) = ShellTextFormat();
        shell->SIZE(QSize(1200, 1000));
        shell->SHOW();
        Choose(1, "BI50", "");
        // The save dialog's stand-in answers as the dialog does when the
        // user says OK to its question: with the record of the name it
        // would ask about (unless a test fixes the answer whole); then what
        // happens meanwhile, before the window writes.
        TESTSEAMS::SET(LayoutDialogSeam()).SAVENAME = [this](BINGO*, const QString&, const QString& name,
                                                             const QString& foid) {
            saveAsked << name;
            SAVEANSWER answer = saveAnswer;
            if (answer.RESULT == 1 && !saveAnswerFixed)
                answer.RECNO = RecordAskedAbout(foid, answer.CLAY);
            if (meanwhile)
                meanwhile();
            return answer;
        };
    }
    void TearDown() override
    {
        if (shell) {
            shell->LQUITING = true;
            shell->CLOSEALLCHILDREN();
        }
        shell.reset();
        scripted.reset();
        DataFolderTest::TearDown();
    }

    // The chooser's next answers (one per opening; the last one repeats).
    void Choose(int result, const char* fid, const char* lde)
    {
        answers.clear();
        answers.append({result, QString::fromLatin1(fid), QString::fromLatin1(lde), false});
        TESTSEAMS::SET(LayoutDialogSeam()).CHOOSE = [this](BINGO*, const QString& foid, const QString&, const QString& family,
                                           const QString&) {
            chooserAsked << foid + QLatin1Char('/') + family;
            return answers.size() > 1 ? answers.takeFirst() : answers.first();
        };
    }
    void SaveAs(const char* name)
    {
        saveAnswer = {1, QString::fromLatin1(name)};
        saveAnswerFixed = false;
    }
    // The record of layout.dbf the save dialog asks about for the name (it
    // reads every row; a SAMPLE's too), 0 when none.
    int RecordAskedAbout(const QString& foid, const QString& name)
    {
        LAYOUTS t(std::nullopt, true, true);
        QList<int> recnos;
        QString unread;
        const QList<LAYOUTROW> rows = ReadLayoutRows(t, &recnos, &unread);
        EXPECT_TRUE(unread.isEmpty()) << unread.toStdString();
        const SAVECHECK check = CheckSaveName(rows, foid, name);
        return check.ROW >= 0 ? recnos.at(check.ROW) : 0;
    }

    // The layout window the shell opened last, if any.
    BINGO* Window() const
    {
        const auto& kids = shell->ACHILDWINDOWS;
        return kids.isEmpty() ? nullptr : dynamic_cast<BINGO*>(kids.last().GET());
    }
    BINGO* Open(const char* command)
    {
        shell->RUNCOMMAND(QString::fromLatin1(command));
        return Window();
    }

    // A stored layout record with the given descriptors and slot texts (slot 1 first).
    void StoreLayout(const char* foid, const char* name, const QStringList& ob, const QStringList& ot,
                     const char* set = "Numbers (default)", double xsiz = 0)
    {
        LAYOUTS t(std::nullopt, true, false);
        ASSERT_TRUE(t.APPEND());
        t.FOID(QString::fromLatin1(foid));
        t.LODE(QString::fromLatin1(name));
        t.XTRA(QString::fromLatin1(set));
        t.XSIZ(xsiz);
        PutValues(SlotFieldValues({ob, ot}), [&t](const QString& f, const QVariant& v) { return t.FIELDPUT(f, v); });
        t.COMMIT();
        t.CLOSE();
    }
    // The stored descriptors (&LAYOUTFIELDS::OB) or slot texts
    // (&LAYOUTFIELDS::OT) of the layout of that name, slot 1 first.
    QStringList Stored(const char* foid, const char* name, QStringList LAYOUTFIELDS::*which)
    {
        LAYOUTS t(std::nullopt, true, true);
        if (!LocateLayoutExact(t, QString::fromLatin1(foid), QString::fromLatin1(name)))
            return {};
        return ReadSlotFields([&t](const QString& f) { return FieldValue(t.FIELDGET(f)); }).*which;
    }
    int LayoutCount()
    {
        LAYOUTS t(std::nullopt, true, true);
        int n = 0;
        for (t.GOTOP(); !t.ISEOF(); t.SKIP())
            ++n;
        return n;
    }

    static MOUSEEVENT Press(int x, int y, int button = MOUSELEFT)
    {
        MOUSEEVENT e;
        e.POSITION = QPoint(x, y);
        e.BUTTON = button;
        e.BUTTONS = button;
        return e;
    }
    static void Drag(BINGO* w, QPoint from, QPoint to)
    {
        w->MOUSEBUTTONDOWN(Press(from.x(), from.y()));
        MOUSEEVENT d = Press(to.x(), to.y());
        d.BUTTON = 0;
        w->MOUSEDRAG(d);
        w->MOUSEBUTTONUP(Press(to.x(), to.y()));
    }
    // The 10-forms format (a canvas of 306 x 158) opened as a new layout in
    // SELECT MODE, with one new card grid in slot 1 (TenFormsGrid(): at y
    // -200, its top on the canvas), saved as "Ten"; null after a failure.
    static CANVASBOX TenFormsGrid() { return CANVASBOX{0, 158 - 358, 277, 332}; }
    BINGO* OpenTenFormsGridSaved()
    {
        MakeTable(P("formats.dbf"), FormatsStructure(),
                  {Format("BI53", "Custom, 10 forms of 4.25 x 2.2", 306, 158, 4.25, 2.2)});
        Choose(1, "BI53", "");
        BINGO* w = Open("OPENBINGOCUSTOM");
        if (!w) {
            ADD_FAILURE() << "the layout window did not open";
            return nullptr;
        }
        w->EDITLAYOUT();
        if (!w->RUNCOMMAND(QStringLiteral("ADDBINGOFIELD")) || !w->CONTROLOF(1)) {
            ADD_FAILURE() << "no card grid was added";
            return nullptr;
        }
        if (!(ControlBox(w->CONTROLOF(1)) == TenFormsGrid())) {
            ADD_FAILURE() << "the new card grid is not where a new grid stands";
            return nullptr;
        }
        SaveAs("Ten");
        if (!w->SAVE()) {
            ADD_FAILURE() << "the save failed";
            return nullptr;
        }
        return w;
    }

    // layout.dbf made anew, holding the one layout "Friday" of format BI50
    // with an object of each of the five kinds (FiveKindSpecs).
    void StoreFridayAnew();

    QString StatusControl() const { return shell->GETSTATUSBAR() ? shell->GETSTATUSBAR()->CONTROLTEXT() : QString(); }
    QString StatusMode() const { return shell->GETSTATUSBAR() ? shell->GETSTATUSBAR()->PERMANENTTEXT() : QString(); }

    std::unique_ptr<ScriptedGui> scripted;
    std::unique_ptr<STANDARDSHELLWINDOW> shell;
    QList<CHOOSERANSWER> answers;
    QStringList chooserAsked;
    QStringList saveAsked;
    SAVEANSWER saveAnswer;
    bool saveAnswerFixed = false;        // saveAnswer as it stands, RECNO included
    std::function<void()> meanwhile;     // run after the save dialog's answer, before the write
};

// The five kinds' descriptors of a stored layout (blank-padded geometry, as
// a save writes it) and their slot texts.
inline QStringList FiveKindSpecs()
{
    const QString font = QStringLiteral("10-1370000Arial");
    return {Spec(QStringLiteral(".RTF"), 20, 400, 200, 60, QStringLiteral("C0000000"), QLatin1Char('R')),
            Spec(QString(), 250, 300, 80, 80, QStringLiteral("OS    090"), QLatin1Char('I')),
            Spec(font, 350, 100, 40, 150, QStringLiteral("CRD00000"), QLatin1Char('D')),
            Spec(font, 30, 30, 120, 30, QStringLiteral("CCAS0000"), QLatin1Char('N')),
            Spec(QStringLiteral("!  7270000Times New Roman"), 40, 80, 277, 300, QStringLiteral("V0000000"),
                 QLatin1Char('B'))};
}
inline QStringList FiveKindTexts()
{
    return {QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Grand Prize Bingo\\par}"),
            QStringLiteral("logo.bmp"), QStringLiteral("  Turned\r\ntext  "), QString(),
            QStringLiteral("C:\\cards\\assets\\freespot.bmp\r\n!  7270000Times New Roman")};
}

inline void BingoTest::StoreFridayAnew()
{
    DBCLOSEALL();
    MakeTable(P("layout.dbf"), LayoutsStructure(), {});
    StoreLayout("BI50", "Friday", FiveKindSpecs(), FiveKindTexts());
}
