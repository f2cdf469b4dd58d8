// The document of a rich text (RICHDOC) inside: for the platform's rich-text
// code only.
#pragma once

#include "platform/rich/rtfresult.h"

#include <QFont>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextOption>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

struct RichDocPrivate {
    QTextDocument doc;
    bool loading = false;
    RtfReadResult lastRead;
    // The text the latest VALUE assignment gave, kept as given while the
    // document is as that assignment left it (no change of text or format
    // since, or every change undone): VALUE then hands it back unchanged, so
    // rich text of another writer keeps what the RTF writer does not write.
    QString loadedText;
    bool keepLoaded = false;
    // What typed text takes when the document is not shown by a control.
    QTextCharFormat insertion;

    // The assignment of VALUE; placeCursor runs where a control showing the
    // document puts its caret for plain text.
    void assign(const QString& text, const std::function<void()>& placeCursor);

    // Text laid out for drawing (FORMATRANGE), kept while the document stays
    // as it was: a print run draws the same rich field on every form, and
    // lays it out once. An entry holds a copy of the range laid out into a
    // rectangle of one size at one resolution; the copy is never changed
    // after it is made, so recorded drawings share it and play it as it is.
    struct LaidOut {
        quint64 generation = 0;
        int revision = 0;
        QFont font;
        QTextOption option;
        int first = 0, end = 0;
        int widthTwips = 0, heightTwips = 0;
        int dpiX = 0, dpiY = 0;
        std::shared_ptr<QTextDocument> layout;
        int fitPos = 0;        // characters of the range that fit in full lines
        double fitBottom = 0;  // the bottom of those lines, layout pixels
        // The drawing of the layout at a place (twips of the rectangle's
        // top-left), made at its first drawing there.
        std::shared_ptr<const std::function<void(QPainter&)>> hook;
        QPoint hookAt;
    };
    std::vector<LaidOut> laidOut;   // newest last
    QMetaObject::Connection watch;  // drops laidOut on a change of the document
    ~RichDocPrivate() { QObject::disconnect(watch); }
    quint64 generation = 0;         // changes of the text or its formats seen
    static constexpr std::size_t KEPTLAYOUTS = 4;
    LaidOut* findLayout(int first, int end, QRect textTwips, int dpiX, int dpiY);
    LaidOut& makeLayout(int first, int end, QRect textTwips, int dpiX, int dpiY);
};
