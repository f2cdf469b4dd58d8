// Qt's printer writing its output file itself.
#include <QPrinter>

void PrintToFile(QPrinter& printer, const QString& name)
{
    printer.setOutputFileName(name);
}
