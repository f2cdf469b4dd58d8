// PRINTINGDEVICE over QPrinter.
#include "platform/print/print.h"

#include "platform/gui/gui_qt.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {
QString defaultPdfPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("calloverdyne.pdf"));
}

void makePdf(QPrinter* p)
{
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setOutputFileName(defaultPdfPath());
}
}  // namespace

PRINTINGDEVICE::PRINTINGDEVICE() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            info = all.first();
    }
    if (info.isNull()) {
        makePdf(printer_.get());
    } else {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(info.printerName());
    }
}

PRINTINGDEVICE::PRINTINGDEVICE(const QString& queueName)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    QPrinterInfo info = queueName.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(queueName);
    if (info.isNull()) {
        makePdf(printer_.get());
    } else {
        printer_->setOutputFormat(QPrinter::NativeFormat);
        printer_->setPrinterName(info.printerName());
    }
}

PRINTINGDEVICE::~PRINTINGDEVICE() = default;

bool PRINTINGDEVICE::ISPDF() const { return printer_->outputFormat() == QPrinter::PdfFormat; }
QString PRINTINGDEVICE::DEVICE() const { return ISPDF() ? QString() : printer_->printerName(); }
QString PRINTINGDEVICE::OUTPUTFILE() const { return ISPDF() ? printer_->outputFileName() : QString(); }

void PRINTINGDEVICE::OUTPUTFILE(const QString& path)
{
    if (ISPDF() && !path.isEmpty())
        printer_->setOutputFileName(path);
}

int PRINTINGDEVICE::COPIES() const { return printer_->copyCount(); }
void PRINTINGDEVICE::COPIES(int n) { printer_->setCopyCount(n < 1 ? 1 : n); }
bool PRINTINGDEVICE::LANDSCAPE() const { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }
void PRINTINGDEVICE::LANDSCAPE(bool on) { printer_->setPageOrientation(on ? QPageLayout::Landscape : QPageLayout::Portrait); }

bool PRINTINGDEVICE::SETUP(WINDOW* owner)
{
    if (GuiScripted())
        return false;
    QWidget* parent = owner ? WindowWidget(owner) : nullptr;
    QPrintDialog dlg(printer_.get(), parent ? parent->window() : nullptr);
    return dlg.exec() == QDialog::Accepted;
}

DEVMODE PRINTINGDEVICE::GETDEVMODE() const
{
    DEVMODE mode;
    mode.dmFields = applied_.dmFields;
    const QPageSize page = printer_->pageLayout().pageSize();
    switch (page.id()) {
    case QPageSize::Letter: mode.dmPaperSize = DMPAPER_LETTER; break;
    case QPageSize::Legal: mode.dmPaperSize = DMPAPER_LEGAL; break;
    case QPageSize::A4: mode.dmPaperSize = DMPAPER_A4; break;
    default: mode.dmPaperSize = 0; break;
    }
    const QSizeF mm = page.size(QPageSize::Millimeter);
    mode.dmPaperLength = qRound(mm.height() * 10);
    mode.dmPaperWidth = qRound(mm.width() * 10);
    if (applied_.dmPaperSize == 0 && applied_.dmPaperLength == mode.dmPaperLength
        && applied_.dmPaperWidth == mode.dmPaperWidth)
        mode.dmPaperSize = 0;
    return mode;
}

void PRINTINGDEVICE::UPDATEDEVMODE(const DEVMODE& mode)
{
    applied_ = mode;
    const QPageLayout::Orientation orientation = printer_->pageLayout().orientation();
    QPageSize page;
    if ((mode.dmFields & DM_PAPERSIZE) && mode.dmPaperSize != 0) {
        switch (mode.dmPaperSize) {
        case DMPAPER_LETTER: page = QPageSize(QPageSize::Letter); break;
        case DMPAPER_LEGAL: page = QPageSize(QPageSize::Legal); break;
        case DMPAPER_A4: page = QPageSize(QPageSize::A4); break;
        default: break;
        }
    } else if ((mode.dmFields & DM_PAPERLENGTH) && (mode.dmFields & DM_PAPERWIDTH) && mode.dmPaperLength > 0
               && mode.dmPaperWidth > 0) {
        page = QPageSize(QSizeF(mode.dmPaperWidth / 10.0, mode.dmPaperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    }
    if (!page.isValid())
        return;
    printer_->setPageSize(page);
    printer_->setPageOrientation(orientation);
}

QStringList PRINTINGDEVICE::QUEUES() { return QPrinterInfo::availablePrinterNames(); }

QPrinter* PRINTINGDEVICE::QPRINTER() const { return printer_.get(); }
