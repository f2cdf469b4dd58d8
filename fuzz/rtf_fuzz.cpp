// libFuzzer target for the RTF reader: read, write back, read again.
#include "platform/rich/rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz_rtf";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    const RtfReadResult r = RtfToDocument(in, &doc);
    if (r.ok) {
        const QByteArray out = DocumentToRtf(&doc);
        QTextDocument again;
        const RtfReadResult r2 = RtfToDocument(out, &again);
        // What the writer wrote must read back, with the same text.
        if (!r2.ok || r2.truncated || again.toPlainText() != doc.toPlainText())
            std::abort();
    }
    // The text form of the input takes the other entry point.
    QTextDocument doc2;
    RtfToDocument(QString::fromLatin1(in), &doc2);
    return 0;
}
