// Printed PDF files for tests that print real layouts: the words of a PDF
// with their boxes (pdftotext -bbox, poppler-utils), a data folder made by
// the data tool from the delivered sources, and the copy of a printed PDF
// kept for later comparison. With CVD_KEEP_PDF=<folder> in the environment a
// test's PDF is copied there as <suite>.<test>[-<part>].pdf, so that the PDFs
// of two builds can be compared with scripts/printcompare.sh.
#pragma once

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// One word of a page: its box in points, top-left origin (y downwards).
struct PDFWORD {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    QString TEXT;
    double CX() const { return (X0 + X1) / 2; }
    double CY() const { return (Y0 + Y1) / 2; }
};
struct PDFPAGE {
    double WIDTH = 0, HEIGHT = 0;   // points
    QList<PDFWORD> WORDS;
    // The words of the page in reading order joined by blanks.
    QString Text() const
    {
        QStringList t;
        for (const PDFWORD& w : WORDS)
            t << w.TEXT;
        return t.join(QLatin1Char(' '));
    }
    // The first word with that text whose centre lies inside the box given
    // in fractions of the page (left, top, right, bottom); null when none.
    const PDFWORD* Find(const QString& text, double l = 0, double t = 0, double r = 1, double b = 1) const
    {
        for (const PDFWORD& w : WORDS)
            if (w.TEXT == text && w.CX() >= l * WIDTH && w.CX() <= r * WIDTH && w.CY() >= t * HEIGHT
                && w.CY() <= b * HEIGHT)
                return &w;
        return nullptr;
    }
};

inline QString PdfUnescape(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

// The pages of a PDF with their words; empty with *error set when the file
// cannot be read (or pdftotext is missing).
inline QList<PDFPAGE> PdfPages(const QString& pdf, QString* error = nullptr)
{
    QList<PDFPAGE> pages;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext -bbox %1 failed: %2 %3")
                         .arg(pdf, p.errorString(), QString::fromLocal8Bit(p.readAllStandardError()));
        return pages;
    }
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">(.*)</word>"));
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (auto m = pageRe.match(line); m.hasMatch()) {
            PDFPAGE page;
            page.WIDTH = m.captured(1).toDouble();
            page.HEIGHT = m.captured(2).toDouble();
            pages.append(page);
        } else if (auto w = wordRe.match(line); w.hasMatch() && !pages.isEmpty()) {
            pages.last().WORDS.append({w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(),
                                       w.captured(4).toDouble(), PdfUnescape(w.captured(5))});
        }
    }
    return pages;
}

// The name a kept PDF of the running test gets: <suite>.<test>[-<part>].pdf,
// with characters unsafe in file names replaced.
inline QString KeptPdfName(const QString& part = QString())
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = info ? QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                              + QString::fromLatin1(info->name())
                        : QStringLiteral("print");
    if (!part.isEmpty())
        name += QLatin1Char('-') + part;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    name.replace(unsafe, QStringLiteral("_"));
    return name + QStringLiteral(".pdf");
}

// Copies a printed PDF into the folder named by CVD_KEEP_PDF (made when
// missing, an older copy replaced); nothing without the variable. The copy's
// path, or "" when none was kept.
inline QString KeepPdf(const QString& pdf, const QString& part = QString())
{
    const QString folder = qEnvironmentVariable("CVD_KEEP_PDF");
    if (folder.isEmpty())
        return QString();
    EXPECT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
    const QString target = QDir(folder).filePath(KeptPdfName(part));
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(pdf, target)) << pdf.toStdString() << " -> " << target.toStdString();
    return target;
}

// A data folder made by the data tool (cvd_mkdata, built with the project)
// from the delivered sources under data/: the delivered tables, sample
// layouts, board tables, assets. `target` must not exist or be empty. A
// failure is reported through the test.
inline bool MakeDeliveredDataFolder(const QString& mkdata, const QString& sources, const QString& target)
{
    if (!QFile::exists(mkdata)) {
        ADD_FAILURE() << "the data tool is not built: " << mkdata.toStdString();
        return false;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(mkdata, {sources, target});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "the data tool failed: " << p.readAll().toStdString();
        return false;
    }
    return true;
}

// Copies every file of a folder tree into another (made when missing).
inline bool CopyFolder(const QString& from, const QString& to)
{
    QDir src(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& fi : src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(fi.fileName());
        if (fi.isDir() ? !CopyFolder(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}
