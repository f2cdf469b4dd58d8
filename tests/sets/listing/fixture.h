// The set listing printed into a PDF file and read back with pdftotext
// (poppler-utils): each word with its box in points from the page's top-left
// corner, page by page.
#pragma once

#include "sets/core/fixture.h"
#include "sets/setlisting_print.h"
#include "support/scripted.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

struct PDFWORD {
    int PAGE = 0;
    double XMIN = 0, YMIN = 0, XMAX = 0, YMAX = 0;
    QString TEXT;
};

struct PDFTEXT {
    double PAGEHEIGHT = 0;   // points
    int PAGES = 0;
    QList<PDFWORD> WORDS;
    // The words of a page in reading order, joined by blanks.
    QString PageText(int page) const
    {
        QStringList w;
        for (const PDFWORD& x : WORDS)
            if (x.PAGE == page)
                w << x.TEXT;
        return w.join(QLatin1Char(' '));
    }
    QList<PDFWORD> Find(const QString& text) const
    {
        QList<PDFWORD> out;
        for (const PDFWORD& x : WORDS)
            if (x.TEXT == text)
                out << x;
        return out;
    }
};

inline PDFTEXT ReadPdf(const QString& path)
{
    PDFTEXT out;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                       "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (!m.captured(2).isEmpty()) {
            ++out.PAGES;
            out.PAGEHEIGHT = m.captured(2).toDouble();
            continue;
        }
        PDFWORD w;
        w.PAGE = out.PAGES;
        w.XMIN = m.captured(3).toDouble();
        w.YMIN = m.captured(4).toDouble();
        w.XMAX = m.captured(5).toDouble();
        w.YMAX = m.captured(6).toDouble();
        w.TEXT = m.captured(7).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.WORDS << w;
    }
    return out;
}

class ListingTest : public SetsTest {
protected:
    // A set whose box n has the text "Tn" and the picture "picn.bmp".
    static SETCOLUMNS NumberedSet()
    {
        SETCOLUMNS cols;
        for (int n = 1; n <= SETBOXCOUNT; ++n) {
            SETBOX& box = BoxAt(cols, n);
            box.TEXT = QStringLiteral("T%1").arg(n);
            box.IMAGEFILE = QStringLiteral("pic%1.bmp").arg(n);
        }
        return cols;
    }
    // A PDF device on paper of the given height in inches (8.5 wide).
    std::unique_ptr<PRINTINGDEVICE> Pdf(double paperInches, const QString& name = QStringLiteral("listing.pdf"))
    {
        auto dev = PRINTINGDEVICE::PDF(root + name);
        dev->SETPAPERSIZE(int(paperInches * 254 + 0.5), 2159);
        return dev;
    }

    ScriptedGui scripted;
};
