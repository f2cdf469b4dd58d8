// The printed numbers of number fields: every form of a print run carries a
// serial (one more per form, from the serial-start text), shown in digits,
// zero-filled, as a Roman numeral, or replaced by the form's entry of the
// run's shuffled random pool.
#pragma once

#include <QList>
#include <QString>

#include <QPoint>

#include <functional>
#include <optional>

// The whole part of the number a text starts with, as the dialog reads its
// boxes: leading blanks, a sign, digits, a fraction dropped; 0 when the text
// holds no number. *digits gets the count of digits before the point without
// leading zeros; at most 18 of them are read (more set *tooLong).
qint64 WholeValue(const QString& text, int* digits = nullptr, bool* tooLong = nullptr);

// The whole-number value of a serial-start text, read as the print dialog
// reads its boxes; an empty text is 0.
qint64 StartValue(const QString& nstart);

// The zero-fill width the serial-start text asks for: 0 (plain digits) unless
// the text, blanks trimmed, begins with "0"; then its trimmed length when that
// is 2 to 6, otherwise 6 (a lone "0", or seven characters and more).
int NumberFillWidth(const QString& nstart);

// The widest number the printed form shows whole: 999999 for plain digits and
// for a fill width of 6, 10^width - 1 for a narrower fill.
qint64 NumberLimit(const QString& nstart);

// The Roman numeral of n; empty outside 1 to 3998.
QString NUMROMAN(qint64 n);

// The random number of the form with this serial: entry k of the pool, k being
// serial - StartValue(nstart) + 1; 0 when the pool is empty or k lies outside.
qint64 NUMRANDOM(qint64 serial, const QString& nstart, const QList<qint64>& pool);

// The text a number field prints for a serial: NUMROMAN(serial) for a Roman
// field (the random source and the fill are not consulted), else the serial or
// its random number, zero-filled to NumberFillWidth or in plain digits.
QString PrintedNumberText(bool roman, bool random, qint64 serial, const QString& nstart,
                          const QList<qint64>& pool);

// The preview's sample of a number field: "MM" for Roman, "000001" otherwise.
QString NumberSample(bool roman);

// The shuffle of the random pool: for each position i from the first, the
// partner m = ceil(r x count) (count when that gives 0), 1-based, r being the
// next fraction of the generator; positions i and m are exchanged. Every
// position takes a partner from the whole pool. The top value plays no part.
// count must equal the pool's length (a smaller count only draws partners
// from the first count entries; a larger one is cut to the length).
QList<qint64>& SHAKE(QList<qint64>& pool, qint64 top, int count, const std::function<double()>& rand = {});

// Where a number field's text is drawn: its reference corner (the top-left of
// the first character cell as the text lies unturned) and its turn in tenths
// of a degree, for rotation (column 73) and alignment (column 72) letters, the
// box (ox, oy) with size (w, h) in window coordinates (y upwards) and the text
// length s along its line. The print surface runs y downwards from the top of
// the card, ntopy being the canvas height (the preview draws the same place
// at the canvas's scale).
struct NUMBERPLACE {
    int X = 0;
    int Y = 0;
    int TURN = 0;
    bool operator==(const NUMBERPLACE&) const = default;
};
NUMBERPLACE PrintNumberPlace(QChar rotation, QChar alignment, int ox, int oy, int w, int h, int s, int ntopy);

// Where a new number field goes: from the add point (px, py), if any, kept
// 2 pixels inside the right and top edges of a canvas of nendx x ntopy; s is
// the scroll-bar shift (17 or 0) the stored Y leaves out. Without an add
// point: (0, ntopy - 52).
QPoint NewNumberPlace(const std::optional<QPoint>& addPoint, int nendx, int ntopy, int s);
