/*
 * Turns one readable layout source into the field values of a layout record, and paints the sample
 * background picture. readLayout scans the source's "key = value" lines. It keeps the four header
 * keys and turns each object line into a fixed-width descriptor and a slot text, using the
 * anonymous helpers fontSpec, geometry, descriptor and richText. Header checks wait until the scan
 * ends, so header lines may appear anywhere and in any order. Slot, set and stamp values then pass
 * through PutValues into a record in the structure's field order. backdropBmp fills an RGB buffer
 * row by row from the top and hands it to bmp24.
 */
#include "layouts.h"

#include "freespot.h"
#include "structures.h"

#include "layout/layoutstore.h"
#include "platform/sys/cp1252.h"

#include <QRegularExpression>

#include <array>

#include <cmath>

namespace mkdata {

namespace {

// Pads to the left with blanks, so 42 becomes "   42". rightJustified is called without
// truncation, so a number with more digits than the width comes out wider.
QString number5(int v) { return QString::number(v).rightJustified(5, QLatin1Char(' ')); }
QString number3(int v) { return QString::number(v).rightJustified(3, QLatin1Char(' ')); }

// A FONTSPEC of the current form: "!", points (4), weight (3), italic and
// underline flags, the face padded to 32, red, green and blue (3 each).
QString fontSpec(const QString& face, int points, bool bold, int r, int g, int b)
{
    // The fixed parts add up to 1 + 4 + 3 + 2 + 32 + 9 = 51 characters, exactly the style area of
    // a descriptor. The "00" after the weight sets both the italic and underline flags off, and a
    // face longer than 32 characters is cut.
    return QStringLiteral("!") + QString::number(points).rightJustified(4, QLatin1Char(' '))
        + (bold ? QStringLiteral("700") : QStringLiteral("400")) + QStringLiteral("00")
        + face.leftJustified(32, QLatin1Char(' '), true) + number3(r) + number3(g) + number3(b);
}

// Columns 52-71: X, Y, width, height, blank-padded as a saved layout holds them.
QString geometry(const QList<int>& box)
{
    // Needs at least four entries; readLayout only calls this with exactly four.
    return number5(box[0]) + number5(box[1]) + number5(box[2]) + number5(box[3]);
}

// A descriptor: style area (51), geometry (20), flags (8), kind (1).
QString descriptor(const QString& style, const QList<int>& box, const QString& flags, QChar kind)
{
    // Each part is padded or cut to its width, so every descriptor is 51 + 20 + 8 + 1 = 80
    // characters. An empty style gives 51 blanks.
    return style.leftJustified(51, QLatin1Char(' '), true) + geometry(box)
        + flags.leftJustified(8, QLatin1Char(' '), true) + kind;
}

// A rich-text field's text, one paragraph a line, in one face, size, weight
// and colour, written as the program's own rich-text writer writes it, so
// that a sample reads back and saves again unchanged.
QString richText(const QString& text, const QString& face, int points, bool bold, int r, int g, int b, QChar align)
{
    // The colour table's first entry is empty, so the given colour is entry 1, which \cf1 refers
    // to below.
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 %1;}}\r\n"
                                 "{\\colortbl ;\\red%2\\green%3\\blue%4;}\r\n\\viewkind4\\uc1")
                      .arg(face).arg(r).arg(g).arg(b);
    // L adds no control word, because left alignment is what \pard leaves.
    const QString q = align == QLatin1Char('R') ? QStringLiteral("\\qr") : align == QLatin1Char('C') ? QStringLiteral("\\qc")
                                                                                                     : QString();
    // Splits on the two characters backslash and n as typed in the source file, not on a newline.
    // "A\nB" becomes two paragraphs.
    const QStringList lines = text.split(QStringLiteral("\\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        out += QStringLiteral("\\pard") + q;
        // Size, bold and colour are written only before the first paragraph. \pard resets
        // paragraph properties only, so later paragraphs keep these character settings.
        if (i == 0) {
            // The writer's default size is 12 points (\fs24), written only when it differs.
            if (points * 2 != 24)
                out += QStringLiteral("\\fs%1").arg(points * 2);
            if (bold)
                out += QStringLiteral("\\b");
            out += QStringLiteral("\\cf1");
        }
        // The blank ends the last control word, so the text is not read as part of it.
        out += QLatin1Char(' ');
        for (QChar ch : lines[i]) {
            const char16_t u = ch.unicode();
            // Backslash and braces are escaped, ASCII goes through as it is, and any other
            // character becomes \' plus two lowercase hex digits of its byte from
            // cp1252::FromChar. readLayout has already checked that the value fits Windows-1252.
            if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
                out += QLatin1Char('\\') + ch;
            else if (u < 0x80)
                out += ch;
            else
                out += QStringLiteral("\\'%1").arg(cp1252::FromChar(ch), 2, 16, QLatin1Char('0'));
        }
        out += QStringLiteral("\\par\r\n");
    }
    // Closes the group opened by "{\rtf1".
    return out + QStringLiteral("}\r\n");
}

} // namespace

std::optional<QList<QVariant>> readLayout(const QString& text, const QString& source, QString* error)
{
    // rec starts with one null value per structure field; put stores a value by field name through
    // fieldIndex.
    const DBSTRUCTURE s = LayoutsStructure();
    QList<QVariant> rec(s.size());
    auto put = [&](const QString& field, const QVariant& v) { rec[fieldIndex(s, field)] = v; };
    int lineNo = 0;
    auto bad = [&](const QString& why) -> std::optional<QList<QVariant>> {
        if (error)
            *error = lineNo > 0 ? QStringLiteral("%1: line %2: %3").arg(source).arg(lineNo).arg(why)
                                : QStringLiteral("%1: %2").arg(source, why);
        return std::nullopt;
    };
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString name, format, set, saved;
    LAYOUTFIELDS fields;
    int slot = 0;
    // A CR left by CR LF line ends is removed by trimmed below.
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The first '=' splits the line, so a value may itself contain '='.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return bad(QStringLiteral("expected \"key = value\""));
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Only values are checked here; a key with other characters fails later as an unknown key.
        if (!fitsWindows1252(value))
            return bad(QStringLiteral("characters outside Windows-1252"));
        // Header keys may repeat, and the last one wins; their values are checked only after the
        // scan.
        if (key == QLatin1String("name")) {
            name = value;
            continue;
        }
        if (key == QLatin1String("format")) {
            format = value;
            continue;
        }
        if (key == QLatin1String("set")) {
            set = value;
            continue;
        }
        if (key == QLatin1String("saved")) {
            saved = value;
            continue;
        }
        // Every other key is an object line with ';'-separated parts. A text containing ';'
        // therefore yields too many parts and is rejected by the part-count check.
        const QStringList parts = value.split(QLatin1Char(';'));
        const QStringList numbers = parts.value(0).trimmed().split(blanks, Qt::SkipEmptyParts);
        QList<int> box;
        for (const QString& n : numbers) {
            bool ok = false;
            box << n.toInt(&ok);
            if (!ok)
                return bad(QStringLiteral("the box is four whole numbers: X Y W H"));
        }
        // The box is checked before the key, so an unknown key with a bad box reports the box
        // error. Width and height must be at least 4; X and Y must not be negative.
        if (box.size() != 4 || box[0] < 0 || box[1] < 0 || box[2] < 4 || box[3] < 4)
            return bad(QStringLiteral("the box is four whole numbers: X Y W H, at least 4 x 4"));
        // slot counts objects in line order; the first object line is slot 1.
        if (++slot > 42)
            return bad(QStringLiteral("a layout holds at most 42 objects"));
        auto part = [&](int i) { return parts.value(i).trimmed(); };
        // Face; points; weight; colour: parts 1 to 4.
        struct Font {
            QString face;
            int points = 0;
            bool bold = false;
            int r = 0, g = 0, b = 0;
        } font;
        // A points value that is not a number reads as 0 and is rejected by the lower bound of 4.
        auto readFont = [&]() -> bool {
            font.face = part(1);
            font.points = part(2).toInt();
            font.bold = part(3) == QLatin1String("bold");
            const QStringList rgb = part(4).split(blanks, Qt::SkipEmptyParts);
            // The face must be 1 to 32 characters, points 4 to 400, the weight exactly "bold" or
            // "normal", and the colour three whitespace-separated numbers.
            if (font.face.isEmpty() || font.face.size() > 32 || font.points < 4 || font.points > 400 || rgb.size() != 3
                || (part(3) != QLatin1String("bold") && part(3) != QLatin1String("normal")))
                return false;
            font.r = rgb[0].toInt();
            font.g = rgb[1].toInt();
            font.b = rgb[2].toInt();
            return true;
        };
        // The slot's descriptor and its slot text (none: empty).
        auto ob = [&](const QString& spec) { fields.OB << spec; };
        // Writes into the entry appended just below. OT and OB therefore each get one entry per
        // slot, in slot order, and slots without text keep an empty string.
        auto ot = [&](const QString& text) { fields.OT[slot - 1] = text; };
        fields.OT << QString();
        if (key == QLatin1String("text") || key == QLatin1String("number")) {
            const bool rich = key == QLatin1String("text");
            // The parts are box, face, points, weight, colour and alignment, plus the text for a
            // rich-text field: 7 parts against 6 for a number.
            if (parts.size() != (rich ? 7 : 6) || !readFont())
                return bad(QStringLiteral("%1 = X Y W H; face; points; bold|normal; R G B; L|C|R%2")
                               .arg(key, rich ? QStringLiteral("; text") : QString()));
            const QString align = part(5);
            if (align != QLatin1String("L") && align != QLatin1String("C") && align != QLatin1String("R"))
                return bad(QStringLiteral("the alignment is L, C or R"));
            if (rich) {
                // The font lives inside the RTF, so the style area only holds ".RTF"; the flags
                // are the alignment letter followed by seven zeros, making 8 characters.
                ob(descriptor(QStringLiteral(".RTF"), box, align + QStringLiteral("0000000"), QLatin1Char('R')));
                ot(richText(part(6), font.face, font.points, font.bold, font.r, font.g, font.b, align[0]));
            } else {
                // A number field carries its font in the descriptor's style area and keeps an
                // empty slot text.
                ob(descriptor(fontSpec(font.face, font.points, font.bold, font.r, font.g, font.b), box,
                                   align + QStringLiteral("CA00000"), QLatin1Char('N')));
            }
        } else if (key == QLatin1String("card")) {
            if (parts.size() != 2 || part(1).isEmpty())
                return bad(QStringLiteral("card = X Y W H; free-space picture"));
            // The font columns as a new card grid has them (they are never
            // read); the slot text as a save writes it: the free-space
            // picture, CR LF and an empty header font. The squares and the
            // headers show in the text specs of the layout's set.
            ob(descriptor(QStringLiteral("!  7270000Times New Roman"), box, QStringLiteral("V0000000"),
                          QLatin1Char('B')));
            // Nothing follows the CR LF; that empty rest is the empty header font.
            ot(part(1) + QStringLiteral("\r\n"));
        } else if (key == QLatin1String("background")) {
            if (parts.size() != 2 || part(1).isEmpty())
                return bad(QStringLiteral("background = X Y W H; picture file"));
            // A background has a blank style area, and its flags "B" are padded to 8 characters.
            // The slot text is the picture name exactly as written.
            ob(descriptor(QString(), box, QStringLiteral("B"), QLatin1Char('I')));
            ot(part(1));
        } else {
            return bad(QStringLiteral("unknown key \"%1\"").arg(key));
        }
    }
    lineNo = 0;
    if (name.isEmpty() || name.size() > 40)
        return bad(QStringLiteral("name = a name of 1 to 40 characters"));
    // Exactly four characters starting with "BI", such as BI10.
    if (format.size() != 4 || !format.startsWith(QLatin1String("BI")))
        return bad(QStringLiteral("format = a format id such as BI10"));
    if (set.isEmpty() || set.size() > 25)
        return bad(QStringLiteral("set = a set name of 1 to 25 characters"));
    // The pattern checks only the shape; whether the date and time exist is checked after parsing.
    // For example, 20260230 gives an invalid date.
    static const QRegularExpression stamp(QStringLiteral("^(\\d{8}) (\\d\\d:\\d\\d:\\d\\d)$"));
    const auto m = stamp.match(saved);
    if (!m.hasMatch())
        return bad(QStringLiteral("saved = yyyymmdd hh:mm:ss"));
    // A layout needs at least one object line.
    if (slot == 0)
        return bad(QStringLiteral("no objects"));
    put(QStringLiteral("LODE"), name);
    put(QStringLiteral("FOID"), format);
    const QDateTime when(QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")),
                         QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss")));
    if (!when.isValid())
        return bad(QStringLiteral("saved = yyyymmdd hh:mm:ss, a date and a time that exist"));
    // Set before PutValues; if a later value list names the same field, the later put wins.
    put(QStringLiteral("XSIZ"), -1.0);
    // The three value lists are joined and each pair is stored in rec. The callback always
    // accepts.
    PutValues(SlotFieldValues(fields) + SetValues(set) + StampValues(when), [&](const QString& field, const QVariant& v) {
        put(field, v);
        return true;
    });
    return rec;
}

QByteArray backdropBmp()
{
    const int w = 306, h = 396;
    QByteArray rgb;
    rgb.reserve(w * h * 3);
    // Cream paper, a little warmer toward the bottom.
    auto paper = [&](int y) {
        // t runs from 0 on the top row to 1 on the bottom row, taking the colour from (255, 250,
        // 228) to (255, 238, 188).
        const double t = double(y) / (h - 1);
        return std::array<int, 3>{255, int(std::lround(250 - 12 * t)), int(std::lround(228 - 40 * t))};
    };
    // Five-pointed star test around (cx, cy) with outer radius ro.
    auto inStar = [](double x, double y, double cx, double cy, double ro) {
        // dy is flipped so that up is positive, matching the "0 upwards" angle below.
        const double dx = x - cx, dy = cy - y;
        const double r = std::hypot(dx, dy);
        if (r > ro)
            return false;
        // atan2 with its arguments swapped measures the angle clockwise from straight up. Adding
        // 2π and taking fmod folds every direction into one 72-degree sector.
        double a = std::atan2(dx, dy);   // 0 upwards
        const double sector = 2 * M_PI / 5;
        a = std::fmod(a + 2 * M_PI, sector);
        const double half = sector / 2;
        // The inner corners sit at 45% of the outer radius.
        const double ri = ro * 0.45;
        // Edge between the outer point (angle 0) and the inner point (angle half).
        const double t = std::fabs(a - half) / half;   // 1 at a point, 0 at an inner corner
        const double edge = ri + (ro - ri) * t;
        // The factor pulls each edge inward by up to 0.15 × 0.25 = 3.75% at t = 0.5, so the sides
        // bow slightly inward.
        return r <= edge * (1 - 0.15 * (1 - t) * t);
    };
    const std::array<int, 3> red{178, 34, 34}, gold{218, 165, 32}, navy{25, 45, 110};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::array<int, 3> c = paper(y);
            // The distance to the nearest picture edge gives a red band 4 to 7 pixels in and a
            // navy band 11 to 12 pixels in, with paper between them.
            const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
            if (edge >= 4 && edge < 8)
                c = red;
            else if (edge >= 11 && edge < 13)
                c = navy;
            // The star centres are 26 pixels in from each corner: (26, 26), (279, 26), (26, 369)
            // and (279, 369). The stars are drawn after the bands and cover them where they meet.
            const double cornerX[2] = {26, w - 27.0}, cornerY[2] = {26, h - 27.0};
            for (double cx : cornerX)
                for (double cy : cornerY)
                    if (inStar(x, y, cx, cy, 11))
                        c = gold;
            // Bytes go in red, green, blue order, top row first, which is the layout bmp24 takes.
            rgb.append(char(c[0])).append(char(c[1])).append(char(c[2]));
        }
    }
    return bmp24(w, h, rgb);
}

} // namespace mkdata
