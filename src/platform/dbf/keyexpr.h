// Index key expressions: the small fixed grammar in which index keys are
// written ("DSTAMP+TSTAMP", "SETN", "Sort5(StrZero(B1,2)+StrZero(B6,2)+...)").
//
//   expr     := term { "+" term }
//   term     := field | alias "->" field | "(" expr ")" | string literal
//             | STR( expr [, width [, decimals]] ) | STRZERO( expr [, width [, decimals]] )
//             | UPPER( expr ) | DTOS( expr ) | name( expr )     (a registered key function)
//
// Names of fields and functions ignore letter case. "+" joins texts; a key
// that is one numeric field is a numeric key (stored as its STR() text, with
// negative numbers transformed so that they sort below the positive ones); a
// key that is one date field is its DTOS() text; one logical field is "T"/"F".
// Every key has a fixed length, known when the text is parsed. The text is
// never compiled or run as code: it is read by a fixed small parser.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace cvd {

// One field of the table the key is evaluated on: name, type letter
// ('C', 'N', 'D', 'L', 'M'; 'F' counts as 'N'), width and decimals.
struct KeyField {
    QString name;
    QChar type;
    int len;
    int dec;
};

class KeyExpr {   // parsed key text: fields joined by "+", STR(), STRZERO(), UPPER(), DTOS(), registered functions (SORT5)
public:
    // Longest key an index file holds, and the longest key text.
    static constexpr int MaxKeyLength = 256;
    static constexpr int MaxTextLength = 255;

    // Parses the key text against the table's fields. nullopt and a message in
    // *error (when given) for an unknown field or function, a type mismatch,
    // unbalanced parentheses, a key longer than MaxKeyLength or an empty key.
    static std::optional<KeyExpr> parse(const QString& text, const QList<KeyField>& fields, QString* error);

    int keyLength() const;              // bytes of every key
    int keyDecimals() const;
    bool isNumeric() const;             // a key that is one N field
    QChar type() const;                 // 'C', 'N', 'D' or 'L': the kind of key
    QString text() const;               // the key text as given to parse()
    QStringList fieldNames() const;     // the fields the key reads, upper case, each once

    // rawField: raw field bytes of the record, by field name (upper case), as stored in the .dbf (Windows-1252, blank padded)
    // The result has exactly keyLength() bytes; raw values of the wrong width
    // are padded with blanks or cut.
    QByteArray evaluate(const std::function<QByteArray(const QString& field)>& rawField) const;

    struct Node;

private:
    friend class KeyPlan;
    QString text_;
    std::shared_ptr<const Node> root_;
    int length_ = 0;
    int decimals_ = 0;
    QChar type_ = QLatin1Char('C');
    QStringList fields_;
};

// A key compiled for one record layout: the key's bytes taken straight from
// the record for the usual forms (text fields and literals joined by "+",
// STR() and STRZERO() of whole numbers, SORT5() of such a key), with no
// allocation. run() writes exactly the bytes evaluate() gives, or returns
// false for a record it cannot do so (a negative or fractional number, ...):
// then evaluate() is used for that record.
class KeyPlan {
public:
    // fieldAt: offset and width of a field (upper-case name) in the record,
    // offset -1 when the table lacks it. nullopt when the key has a part the
    // plan does not cover.
    static std::optional<KeyPlan> make(const KeyExpr& expr,
                                       const std::function<std::pair<int, int>(const QString& field)>& fieldAt);
    int keyLength() const { return length_; }
    bool run(const char* record, char* out) const;

private:
    struct Step {
        enum Kind { Copy, Literal, Str, StrZero } kind = Copy;
        int offset = 0;   // Copy, Str, StrZero: the field's bytes in the record
        int len = 0;      // bytes read (Copy) or written (Literal, Str, StrZero)
        int fieldLen = 0; // Str, StrZero: width of the numeric field
        QByteArray literal;
    };
    bool add(const KeyExpr::Node& n, const std::function<std::pair<int, int>(const QString&)>& fieldAt);
    std::vector<Step> steps_;
    bool sort5_ = false;
    int length_ = 0;
};

// The text of a number as Clipper's STR(value, width, decimals) gives it:
// right-aligned in `width`, rounded half away from zero, "*" x width when it
// does not fit.
QByteArray keyStr(double value, int width, int decimals);

// The key bytes of a numeric key: the STR() text with leading blanks as "0";
// for a negative number the sign and digits are complemented (digit d becomes
// 0x5C - d, the sign ','), so that every negative key sorts below every
// positive one and more negative numbers sort lower.
QByteArray numericKey(double value, int width, int decimals);

// The key function SORT5: cuts ten characters into five pieces of two, sorts
// the pieces ascending and joins them. Shorter texts are blank-padded to ten
// first, longer ones cut to ten.
QString sort5(const QString& text);

} // namespace cvd
