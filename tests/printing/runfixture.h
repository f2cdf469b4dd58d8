// The set-up shared by the print run tests: a data folder with assets and a
// board queue (PrintFolderTest) with its dialogs scripted, the order a run is
// given, and the PDF a run printed read back with poppler-utils (pdfinfo,
// pdftotext).
#pragma once

#include "printing/fixture.h"
#include "printing/printrun.h"
#include "support/scripted.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

class PrintRunFixture : public PrintFolderTest {
protected:
    ScriptedGui scripted;
};

// The standard output of a program; empty when it did not finish.
inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

inline bool HavePdfTools()
{
    return !RunTool("which", {"pdftotext"}).isEmpty() && !RunTool("which", {"pdfinfo"}).isEmpty();
}

// The page count pdfinfo gives; -1 when it gives none.
inline int PdfPageCount(const QString& pdf)
{
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(RunTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The text of one page (from 1).
inline QString PdfPageText(const QString& pdf, int page)
{
    return RunTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
}

// A run's order of `forms` forms, serials from `start`.
inline PRINTORDER RunOrder(int forms, const QString& start = QString())
{
    PRINTORDER order;
    order.NCARDS = forms;
    order.NSTART = start;
    return order;
}
