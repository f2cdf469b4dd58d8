// The record of one sheet format of formats.dbf as the layout window and the
// print run use it: where the forms stand on the sheet, the sheet and form
// sizes, the forms per sheet, the printer adjustments and the description.
// A layout window holds one, read when its layout loads; the print dialogs
// change the adjustments and may write them back to the format's record.
#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class DBSERVER;

// Where form n stands on the sheet: its left and bottom edges' distances
// from the sheet's left and bottom edges, in inches (XnUP, YnUP).
struct FORMORIGIN {
    double X = 0;
    double Y = 0;
};

struct FORMATRECORD {
    static constexpr int ORIGINCOUNT = 10;

    std::array<FORMORIGIN, ORIGINCOUNT> ORIGINS{};   // forms 1 to 10 (X1UP, Y1UP .. X10UP, Y10UP)
    QString FORI;          // orientation letter: "L" landscape, anything else portrait
    double FHIG = 0;       // sheet height in inches, as it lies in the print orientation
    double FWID = 0;       // sheet width in inches, as it lies in the print orientation
    double SUBH = 0;       // height of one printed form in inches
    double SUBW = 0;       // width of one printed form in inches; 0 until a record is read
    int NSUB = 0;          // forms per sheet as stored (outside 1 to 10 the run prints one)
    int XDEV = 0;          // horizontal printer offset in 1/32 inch, positive to the right
    int YDEV = 0;          // vertical printer offset in 1/32 inch, positive upwards
    int SDEV = 0;          // printer scale change in percent
    QString FODE;          // the description as stored (blanks kept)

    // The orientation letter says landscape ("L", any case, blanks around).
    bool LANDSCAPE() const;
    // The description without leading and trailing blanks.
    QString DESCRIPTION() const { return FODE.trimmed(); }
    // Why the sheet cannot be printed (not 1 to 50 inches each way); empty
    // when it can.
    QString SHEETFAULT() const;

    // Writes the three printer adjustments (SDEV, XDEV, YDEV, in that order)
    // into the record of format `foid` of the open formats.dbf, all or
    // nothing: on failure the record keeps its bytes and *error says why.
    bool SAVEADJUSTMENTS(DBSERVER& formats, const QString& foid, QString* error = nullptr) const;
    // The same through formats.dbf of the data folder, opened and closed here;
    // without `error` a failure is told in the warning box "Printer
    // adjustments not saved".
    bool SAVEADJUSTMENTS(const QString& foid, QString* error = nullptr) const;

    bool operator==(const FORMATRECORD& other) const;
};

// The fields of formats.dbf the record is read from, in the order the
// record lists them: X1UP, Y1UP .. X10UP, Y10UP, FORI, FHIG, FWID, SUBH,
// SUBW, NSUB, XDEV, YDEV, SDEV, FODE.
const QStringList& FormatRecordFields();

// The current record of formats.dbf as a FORMATRECORD. What is damaged reads
// 0 (or blank) and adds a line to *problems: the fields the table lacks (one
// line naming them all), and each numeric field whose value is no number
// (a field stored as text, say), quoting it. A blank field reads 0 and is no
// problem; numeric bytes the table engine cannot read it reads as 0 itself.
// No record when a field could not be read (the record could not be read
// from the file): *unread (when given) then says why, the file and the cause.
std::optional<FORMATRECORD> ReadFormatRecord(const DBSERVER& formats, QStringList* problems = nullptr,
                                             QString* unread = nullptr);
