// The printing device: the printer the main window holds and print runs use.
// A QPrinter to the default CUPS queue when one exists, else PDF output to a
// file. The print job with its pages builds on this device.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class WINDOW;

// The paper part of the device mode, in the Windows terms the print code
// speaks: dmPaperSize a standard paper number (0 a custom size), length and
// width in tenths of a millimetre (the sheet upright), dmFields the members set.
enum : int { DM_PAPERSIZE = 2, DM_PAPERLENGTH = 4, DM_PAPERWIDTH = 8 };
enum : int { DMPAPER_LETTER = 1, DMPAPER_LEGAL = 5, DMPAPER_A4 = 9 };
struct DEVMODE {
    int dmFields = 0;
    int dmPaperSize = 0;
    int dmPaperLength = 0;
    int dmPaperWidth = 0;
};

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

    // The device's paper as a device mode, and a changed one applied: a
    // standard paper number (letter, legal, A4) when DM_PAPERSIZE names one,
    // else the custom length and width when both are set. A custom size
    // applied reads back as custom (paper 0), even when a standard paper has
    // the same size.
    DEVMODE GETDEVMODE() const;
    void UPDATEDEVMODE(const DEVMODE& mode);

    // The print queues known to the system.
    static QStringList QUEUES();

    QPrinter* QPRINTER() const;         // for src/platform
private:
    std::unique_ptr<QPrinter> printer_;
    DEVMODE applied_;   // the last mode applied
};
