// Qt's PDF writer opening the file it writes.
#include <QPdfWriter>

bool WritePdf(const QString& name)
{
    QPdfWriter writer(name);
    return writer.newPage();
}
