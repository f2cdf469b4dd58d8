// The bare Qt yardstick of bench_print: the pages of the delivered "SAMPLE
// Triple Bingo" drawn with plain QPainter calls on a QPrinter writing PDF at
// the program's settings (letter landscape, 300 dots per inch, a quarter-inch
// margin, pictures stored lossless) and with the heap settings the program's
// print job takes, as the cairo yardstick (bench_print_cairo.c) and the
// reportlab peer draw them: the title and the line of play, three 5 x 5
// number cards with their header row and the free-space picture in the
// centre, the greeting and "Card No." with the form's serial. The layout's
// design pixels (1000 x 773 for the 11 x 8.5 inch page, origin bottom-left)
// scale to points by 792 / 1000, the points to the printer's dots by 300 / 72.
//
//   bench_print_qt pages output.pdf [free-space picture]
//
// Prints the seconds the drawing and the writing took.
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr double S = 792.0 / 1000.0;   // design pixels to points
constexpr double PAGEH = 612.0;        // points
constexpr double MARGIN = 18.0;        // points: the printable area starts a quarter inch in
double K = 300.0 / 72.0;               // points to the printer's dots

unsigned int seed = 1234u;
int Next(int n)
{
    seed = seed * 1664525u + 1013904223u;
    return int((seed >> 8) % unsigned(n));
}

// A page point to the painter's dots.
QPointF Dots(double x, double y) { return QPointF((x - MARGIN) * K, (y - MARGIN) * K); }

QFont Font(const char* family, bool bold, double points)
{
    QFont f(QString::fromLatin1(family));
    f.setBold(bold);
    f.setPointSizeF(points);
    return f;
}

// Text in a design box: left, centred or right, vertically centred.
void Text(QPainter& p, double x, double y, double w, double h, bool bold, double size, char align, const QColor& c,
          const QString& s)
{
    p.setFont(Font("Liberation Sans", bold, size * S));
    p.setPen(c);
    const double advance = QFontMetricsF(p.font()).horizontalAdvance(s) / K;
    double px = x * S;
    if (align == 'C')
        px += (w * S - advance) / 2;
    else if (align == 'R')
        px += w * S - advance;
    const double base = PAGEH - (y * S + (h * S - size * S) / 2);
    p.drawText(Dots(px, base), s);
}

void Centred(QPainter& p, double cx, double base, const QString& s)
{
    const double advance = QFontMetricsF(p.font()).horizontalAdvance(s) / K;
    p.drawText(Dots(cx - advance / 2, base), s);
}

void Card(QPainter& p, double x, double y, double w, double h, const QImage& free)
{
    x *= S;
    w *= S;
    h *= S;
    const double top = PAGEH - (y * S + h);
    const double cw = w / 5, ch = h / 6;
    QPen pen(Qt::black);
    pen.setWidthF(1.5 * K);
    p.setPen(pen);
    for (int i = 0; i <= 5; ++i)
        p.drawLine(Dots(x + i * cw, top), Dots(x + i * cw, top + h));
    for (int j = 0; j <= 6; ++j)
        p.drawLine(Dots(x, top + j * ch), Dots(x + w, top + j * ch));
    p.setPen(QColor(0, 0, 204));
    p.setFont(Font("Liberation Serif", true, ch * 0.6));
    const char* letters[] = {"B", "I", "N", "G", "O"};
    for (int i = 0; i < 5; ++i)
        Centred(p, x + (i + 0.5) * cw, top + ch * 0.72, QString::fromLatin1(letters[i]));
    p.setPen(Qt::black);
    p.setFont(Font("Liberation Sans", true, ch * 0.5));
    for (int i = 0; i < 5; ++i) {
        int pool[15];
        for (int k = 0; k < 15; ++k)
            pool[k] = 15 * i + 1 + k;
        for (int j = 0; j < 5; ++j) {
            const int k = j + Next(15 - j);
            const int v = pool[k];
            pool[k] = pool[j];
            pool[j] = v;
            const double cx = x + i * cw, cy = top + (j + 1) * ch;
            if (i == 2 && j == 2) {
                if (!free.isNull()) {
                    const double iw = free.width(), ih = free.height();
                    const double k2 = (cw * 0.7 / iw < ch * 0.8 / ih) ? cw * 0.7 / iw : ch * 0.8 / ih;
                    const QPointF at = Dots(cx + (cw - iw * k2) / 2, cy + (ch - ih * k2) / 2);
                    p.drawImage(QRectF(at, QSizeF(iw * k2 * K, ih * k2 * K)), free);
                }
            } else {
                Centred(p, cx + cw / 2, cy + ch * 0.68, QString::number(v));
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_print_qt pages output.pdf [free-space picture]\n");
        return 2;
    }
    const int pages = std::atoi(argv[1]);
    QImage free;
    if (argc > 3 && !free.load(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr, "bench_print_qt: cannot read %s\n", argv[3]);
        return 1;
    }
    QElapsedTimer t;
    t.start();
#if defined(__GLIBC__)
    // The heap settings of the program's print job.
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
#endif
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setResolution(300);
    printer.setFullPage(false);
    printer.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    printer.setOutputFileName(QString::fromLocal8Bit(argv[2]));
    QPainter p;
    if (!p.begin(&printer)) {
        std::fprintf(stderr, "bench_print_qt: the PDF could not be started\n");
        return 1;
    }
    K = printer.logicalDpiX() / 72.0;
    p.setRenderHint(QPainter::LosslessImageRendering, true);
    const QColor red(178, 34, 34), navy(25, 45, 110);
    for (int n = 0; n < pages; ++n) {
        if (n > 0)
            printer.newPage();
        Text(p, 60, 560, 880, 100, true, 54, 'C', red, QStringLiteral("TRIPLE BINGO"));
        Text(p, 60, 480, 880, 40, true, 22, 'C', navy, QStringLiteral("Three cards - play them all!"));
        Card(p, 662, 96, 315, 340, free);
        Card(p, 343, 96, 315, 340, free);
        Card(p, 23, 96, 315, 340, free);
        Text(p, 40, 36, 360, 38, false, 16, 'L', navy, QStringLiteral("Good luck and have fun!"));
        Text(p, 560, 36, 180, 38, true, 16, 'R', navy, QStringLiteral("Card No."));
        Text(p, 746, 36, 200, 38, true, 16, 'L', red, QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0')));
    }
    const bool ok = p.end();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (!ok) {
        std::fprintf(stderr, "bench_print_qt: the PDF could not be written\n");
        return 1;
    }
    std::printf("%.6f\n", seconds);
    return 0;
}
