// PRINTINGDEVICE over QPrinter.
#include "platform/print/print.h"

#include "platform/gui/gui_qt.h"

#include <QDir>
#include <QPageLayout>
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

QStringList PRINTINGDEVICE::QUEUES() { return QPrinterInfo::availablePrinterNames(); }

QPrinter* PRINTINGDEVICE::QPRINTER() const { return printer_.get(); }
