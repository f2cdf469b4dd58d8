// The printing device: the printer the main window holds and print runs use.
// A QPrinter to the default CUPS queue when one exists, else PDF output to a
// file. The print job with its pages builds on this device.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class WINDOW;

class PRINTINGDEVICE {
public:
    // The default printer: the default CUPS queue, else the first queue,
    // else PDF to OUTPUTFILE (default: "calloverdyne.pdf" in the documents
    // folder, or the temporary folder when there is none).
    PRINTINGDEVICE();
    // A named queue; an unknown or empty name gives the PDF device.
    explicit PRINTINGDEVICE(const QString& queueName);
    ~PRINTINGDEVICE();
    PRINTINGDEVICE(const PRINTINGDEVICE&) = delete;
    PRINTINGDEVICE& operator=(const PRINTINGDEVICE&) = delete;

    bool ISPDF() const;                 // printing to a file
    QString DEVICE() const;             // queue name, "" for the PDF device
    QString OUTPUTFILE() const;         // the PDF file ("" for a queue)
    void OUTPUTFILE(const QString& path);
    int COPIES() const;
    void COPIES(int n);
    bool LANDSCAPE() const;
    void LANDSCAPE(bool on);
    // Printer set-up dialog; false when cancelled (settings unchanged).
    bool SETUP(WINDOW* owner);

    // The print queues known to the system.
    static QStringList QUEUES();

    QPrinter* QPRINTER() const;         // for src/platform
private:
    std::unique_ptr<QPrinter> printer_;
};
