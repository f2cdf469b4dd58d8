// The index key grammar: a fixed recursive-descent parser into a small tree,
// evaluated per record on the raw field bytes. See keyexpr.h.
#include "platform/dbf/keyexpr.h"

#include "platform/dbf/dbf.h"
#include "platform/dbf/dbfcore.h"
#include "platform/sys/cp1252.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace cvd {

namespace {

// Upper case of Windows-1252 bytes, one byte for one byte.
QByteArray upperCp1252(QByteArray bytes)
{
    // Each byte is rewritten in place and never removed or added, so the result has the same
    // length as the input; the Upper node relies on this when it keeps its argument's length. Only
    // the ASCII range a–z is shifted by 0x20 here; the remaining branches map single high bytes by
    // fixed offsets.
    for (char& c : bytes) {
        const uchar b = static_cast<uchar>(c);
        if (b >= 'a' && b <= 'z')
            c = static_cast<char>(b - 0x20);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
            c = static_cast<char>(b - 0x20);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)
            c = static_cast<char>(b - 0x10);
        else if (b == 0xFF)
            c = static_cast<char>(0x9F);
    }
    return bytes;
}

// Forces the bytes to exactly `len`, either by cutting the tail or by padding with blanks. For
// example, "AB" with len 4 becomes "AB  ", and "ABCDEF" with len 4 becomes "ABCD". Every text
// value in the tree passes through here, so each node's bytes always match its parsed `len`.
QByteArray fitted(QByteArray bytes, int len)
{
    if (bytes.size() > len)
        bytes.truncate(len);
    else if (bytes.size() < len)
        bytes.append(QByteArray(len - bytes.size(), ' '));
    return bytes;
}

// The value of a numeric field as FIELDGET reads it: blanks and garbage read 0.
double numberFromRaw(const QByteArray& raw)
{
    return dbfcore::parseNumber(raw.constData(), int(raw.size()));
}

// A dBASE date "YYYYMMDD"; anything that is not a valid date reads blank.
QByteArray dateFromRaw(const QByteArray& raw)
{
    // Fitting to eight bytes comes first. A short or empty field therefore gets blank padding,
    // which fails the digit test and reads as a blank date.
    const QByteArray d = fitted(raw, 8);
    for (char c : d) {
        if (c < '0' || c > '9')
            return QByteArray(8, ' ');
    }
    // QDate rejects an impossible year, month or day, such as month 13. Such values, and year 0,
    // give an eight-byte blank instead of the raw digits.
    const QDate date(d.left(4).toInt(), d.mid(4, 2).toInt(), d.mid(6, 2).toInt());
    return date.isValid() ? d : QByteArray(8, ' ');
}

// ---------------------------------------------------------------------------
// Registered key functions

using KeyFunction = std::function<QString(const QString&)>;

// A function-local static is built on its first call, and C++ makes that first construction
// thread-safe. Every access to the registry goes through this mutex.
QMutex& registryMutex()
{
    static QMutex m;
    return m;
}

// The map is keyed by the trimmed, upper-case name that DbRegisterKeyFunction stores. The parser
// looks names up in the same form.
QHash<QString, KeyFunction>& registry()
{
    static QHash<QString, KeyFunction> r;
    return r;
}

// The registry is searched first, so registering a function named SORT5 replaces the built-in one.
// In that case *builtinSort5 stays false, and KeyPlan::make then declines to compile such keys.
KeyFunction findKeyFunction(const QString& upperName, bool* builtinSort5)
{
    *builtinSort5 = false;
    {
        // The lock covers only the lookup. The function is returned as a copy, so a parsed key
        // keeps its own function even if it is unregistered later.
        QMutexLocker lock(&registryMutex());
        const auto it = registry().constFind(upperName);
        if (it != registry().constEnd())
            return it.value();
    }
    // Falls back to the built-in SORT5. It is returned as an ordinary KeyFunction so the parser
    // can measure its result length the same way as for a registered one.
    if (upperName == QLatin1String("SORT5")) {
        *builtinSort5 = true;
        return &sort5;
    }
    return {};
}

// Decimal text of |value| rounded half away from zero to `decimals` places;
// *isZero tells whether the rounded value is zero.
QByteArray roundedMagnitude(double value, int decimals, bool* isZero)
{
    // Whole numbers, the common case of index keys, need no rounding.
    const double magnitude = std::fabs(value);
    // Below 1e15 a whole double converts exactly to long long, and 24 bytes holds its digits. For
    // example, 42 with two decimals gives "42.00" and sets *isZero to false.
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        char buf[24];
        const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(magnitude)).ptr;
        QByteArray out(buf, end - buf);
        if (decimals > 0) {
            out.append('.');
            out.append(decimals, '0');
        }
        *isZero = magnitude == 0;
        return out;
    }
    // The shortest text that reads back as this double: the digits the field
    // held, so 2.675 rounds to 2.68 as it reads, not as the binary value is.
    QByteArray digits = QByteArray::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = digits.indexOf('.');
    QByteArray intPart = dot < 0 ? digits : digits.left(dot);
    QByteArray frac = dot < 0 ? QByteArray() : digits.mid(dot + 1);
    bool roundUp = false;
    // Rounds half away from zero on the decimal text: the first dropped digit decides. Tracing
    // 2.675 to two decimals: frac "675" has '5' at index 2, so roundUp is set and frac becomes
    // "67"; `all` is "267", which becomes "268", and the result is "2.68".
    if (frac.size() > decimals) {
        roundUp = frac.at(decimals) >= '5';
        frac.truncate(decimals);
    } else {
        // When fewer digits are stored than requested, they are padded with zeros. For example,
        // 1.5 with three decimals gives frac "500".
        frac.append(QByteArray(decimals - frac.size(), '0'));
    }
    QByteArray all = intPart + frac;
    // Adds one to the last digit and carries leftward through any 9s. With 9.995 to two decimals,
    // `all` "999" becomes "000" and the loop runs off the front, so a '1' is prepended to give
    // "1000", which splits into "10" and "00".
    if (roundUp) {
        qsizetype i = all.size() - 1;
        for (; i >= 0; --i) {
            if (all[i] == '9') {
                all[i] = '0';
            } else {
                all[i] = static_cast<char>(all[i] + 1);
                break;
            }
        }
        if (i < 0)
            all.prepend('1');
    }
    *isZero = std::all_of(all.cbegin(), all.cend(), [](char c) { return c == '0'; });
    // The decimal part is always the last `decimals` digits. Any digit gained by the carry lands
    // in the integer part.
    intPart = all.left(all.size() - decimals);
    frac = all.right(decimals);
    // Strips leading zeros but always keeps at least one integer digit. For example, "007" becomes
    // "7" and "0" stays "0".
    qsizetype lead = 0;
    while (lead < intPart.size() - 1 && intPart.at(lead) == '0')
        ++lead;
    intPart = intPart.mid(lead);
    if (intPart.isEmpty())
        intPart = "0";
    return decimals > 0 ? intPart + '.' + frac : intPart;
}

// STR() text plus whether the shown value is negative; empty when it does not fit.
QByteArray strText(double value, int width, int decimals, bool* negative)
{
    *negative = false;
    // NaN and infinities are printed as zero rather than being rejected.
    if (!std::isfinite(value))
        value = 0.0;
    // Huge magnitudes are reported as not fitting before any text is built. Every caller's width
    // is far smaller than their digit count anyway.
    if (std::fabs(value) >= 1e250)
        return {};
    bool isZero = true;
    QByteArray text = roundedMagnitude(value, decimals, &isZero);
    // The sign is based on the rounded value, so -0.001 with two decimals prints "0.00" rather
    // than "-0.00".
    if (value < 0 && !isZero) {
        *negative = true;
        text.prepend('-');
    }
    // The width counts the sign and the decimal point. For example, 123.45 with width 5 and two
    // decimals needs six characters, so the result is empty, meaning it does not fit.
    if (text.size() > width)
        return {};
    return QByteArray(width - text.size(), ' ') + text;
}

} // namespace

// Follows STR() rules: the text is right-aligned in `width`, and a value that does not fit gives
// `width` asterisks. For example, keyStr(1234, 3, 0) gives "***". Negative decimals are treated as
// 0, and a width of zero or less gives empty bytes.
QByteArray keyStr(double value, int width, int decimals)
{
    if (width <= 0)
        return {};
    bool negative = false;
    const QByteArray text = strText(value, width, std::max(0, decimals), &negative);
    return text.isEmpty() ? QByteArray(width, '*') : text;
}

// Builds a fixed-width key whose byte order follows numeric order. Positive values are
// zero-padded, so 42 at width 5 gives "00042". Negative values have every digit and the minus sign
// mapped to 0x5C minus the byte, so all of them fall below '0' and larger magnitudes come out
// lower. For example, -42 at width 5 goes from "  -42" to "00-42", then to bytes 2C 2C 2C 28 2A.
QByteArray numericKey(double value, int width, int decimals)
{
    if (width <= 0)
        return {};
    decimals = std::max(0, decimals);
    bool negative = false;
    QByteArray text = strText(value, width, decimals, &negative);
    // Saturates instead of failing. For example, width 5 with two decimals becomes "99.99". For a
    // negative value each '9' becomes 0x23, the lowest byte a negative digit can have, and the '.'
    // keeps its position.
    if (text.isEmpty()) {
        // Too large for the width: the largest (or, negative, the lowest)
        // value the width can show.
        negative = std::isfinite(value) && value < 0;
        text = QByteArray(width, '9');
        if (decimals > 0 && decimals < width)
            text[width - decimals - 1] = '.';
        if (!negative)
            return text;
        for (char& c : text) {
            if (c == '9')
                c = static_cast<char>(0x5C - '9');
        }
        return text;
    }
    // The blanks before the sign become zeros here, so the minus sign sits among zeros and is
    // mapped with them in the loop below.
    for (char& c : text) {
        if (c == ' ')
            c = '0';
    }
    if (negative) {
        for (char& c : text) {
            if (c >= '0' && c <= '9')
                c = static_cast<char>(0x5C - c);
            else if (c == '-')
                c = static_cast<char>(0x5C - '0');
        }
    }
    return text;
}

// Takes the first ten characters, padded with blanks, splits them into five two-character pieces,
// sorts those by QString comparison and joins them. For example, "DCBA" becomes "DCBA      ", with
// pieces "DC", "BA" and three of "  ", which gives "      BADC". The result is always ten
// characters, which fixes the key length the parser measures.
QString sort5(const QString& text)
{
    QString t = text.left(10);
    if (t.size() < 10)
        t.append(QString(10 - t.size(), QLatin1Char(' ')));
    QStringList pieces;
    for (int i = 0; i < 10; i += 2)
        pieces.append(t.mid(i, 2));
    std::sort(pieces.begin(), pieces.end());
    return pieces.join(QString());
}

} // namespace cvd

// The name is trimmed and upper-cased to match the parser, which upper-cases identifiers before
// looking them up. A blank name is ignored. An empty function removes the registration instead of
// storing it.
void DbRegisterKeyFunction(const QString& name, std::function<QString(const QString&)> fn)
{
    const QString key = name.trimmed().toUpper();
    if (key.isEmpty())
        return;
    QMutexLocker lock(&cvd::registryMutex());
    if (fn)
        cvd::registry().insert(key, std::move(fn));
    else
        cvd::registry().remove(key);
}

namespace cvd {

// ---------------------------------------------------------------------------
// The parse tree

struct KeyExpr::Node {
    // Str, StrZero, Upper, Dtos and Func always have exactly one child, Concat has two or more,
    // and Field and Literal have none.
    enum Kind { Field, Literal, Concat, Str, StrZero, Upper, Dtos, Func };
    Kind kind = Literal;
    QChar type = QLatin1Char('C');  // 'C', 'N', 'D' or 'L'
    int len = 0;                    // bytes of the value (N: field width)
    int dec = 0;                    // N: field decimals
    QString field;                  // Field: upper-case name
    QByteArray literal;             // Literal
    int width = 0;                  // Str, StrZero
    int decimals = 0;
    KeyFunction fn;                 // Func
    bool sort5 = false;             // Func: the built-in SORT5, done on the bytes
    // Children are held as shared const pointers. KeyExpr copies share one immutable tree, and
    // KeyPlan can point into it.
    std::vector<std::shared_ptr<const Node>> kids;
};

namespace {

using NodeP = std::shared_ptr<KeyExpr::Node>;

// `pos` is a zero-based index into the key text; error messages show it plus one.
struct Token {
    enum Type { End, Ident, Number, String, Plus, LParen, RParen, Comma, Arrow, Bad };
    Type type = End;
    QString text;
    int pos = 0;
};

class Parser {
public:
    // Reads the first token at once, so tok_ always holds the current lookahead token. The text
    // and field list are held by reference, so the Parser must not outlive either one.
    Parser(const QString& text, const QList<KeyField>& fields) : text_(text), fields_(fields) { next(); }

    // After one full expression only the end of the text may follow. A stray ")" gets its own
    // unbalanced-parentheses message instead of the generic one.
    NodeP parseAll()
    {
        NodeP n = parseExpr(0);
        if (!n)
            return nullptr;
        if (tok_.type == Token::RParen)
            return fail(QStringLiteral("Unbalanced parentheses in index key: unexpected \")\" at position %1").arg(tok_.pos + 1));
        if (tok_.type != Token::End)
            return fail(QStringLiteral("Unexpected \"%1\" at position %2 of index key").arg(tok_.text).arg(tok_.pos + 1));
        return n;
    }

    // Holds only the first failure reported, which is normally the innermost and most exact one.
    QString error;
    // Upper-case names of the fields the key reads, in order of first use and without repeats.
    QStringList usedFields;

private:
    // Depth grows by one for each parenthesis and function argument, which bounds the recursion on
    // hostile or mistaken input.
    static constexpr int MaxDepth = 32;

    // Returns null so callers can write `return fail(...)`. A later message never overwrites an
    // earlier one.
    NodeP fail(const QString& message)
    {
        if (error.isEmpty())
            error = message;
        return nullptr;
    }

    // Identifiers start with an ASCII letter or underscore and may continue with digits. Numbers
    // are unsigned digit runs with no point. Text runs to the next quote of the same kind, with no
    // escapes. Any other character, including accented letters, becomes a one-character token, or
    // Bad.
    void next()
    {
        int i = pos_;
        while (i < text_.size() && text_.at(i).isSpace())
            ++i;
        tok_ = Token();
        tok_.pos = i;
        if (i >= text_.size()) {
            pos_ = i;
            return;
        }
        const QChar c = text_.at(i);
        auto isIdentStart = [](QChar ch) { return (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || ch == QLatin1Char('_'); };
        auto isDigit = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
        if (isIdentStart(c)) {
            int j = i;
            while (j < text_.size() && (isIdentStart(text_.at(j)) || isDigit(text_.at(j))))
                ++j;
            tok_.type = Token::Ident;
            tok_.text = text_.mid(i, j - i);
            pos_ = j;
        } else if (isDigit(c)) {
            int j = i;
            while (j < text_.size() && isDigit(text_.at(j)))
                ++j;
            tok_.type = Token::Number;
            tok_.text = text_.mid(i, j - i);
            pos_ = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A string closes only on its own quote character, so "it's" is valid text with an
            // apostrophe inside. An unclosed quote consumes the rest of the key.
            const int close = text_.indexOf(c, i + 1);
            if (close < 0) {
                tok_.type = Token::Bad;
                tok_.text = QStringLiteral("unterminated text");
                pos_ = text_.size();
                return;
            }
            tok_.type = Token::String;
            tok_.text = text_.mid(i + 1, close - i - 1);
            pos_ = close + 1;
        } else if (c == QLatin1Char('-') && i + 1 < text_.size() && text_.at(i + 1) == QLatin1Char('>')) {
            tok_.type = Token::Arrow;
            tok_.text = QStringLiteral("->");
            pos_ = i + 2;
        } else {
            tok_.text = QString(c);
            pos_ = i + 1;
            if (c == QLatin1Char('+'))
                tok_.type = Token::Plus;
            else if (c == QLatin1Char('('))
                tok_.type = Token::LParen;
            else if (c == QLatin1Char(')'))
                tok_.type = Token::RParen;
            else if (c == QLatin1Char(','))
                tok_.type = Token::Comma;
            else
                tok_.type = Token::Bad;
        }
    }

    // The grammar here is term ("+" term)*. A single term is returned unwrapped, so it keeps its
    // own type: a bare numeric or date field is a valid key by itself. Only joined terms must all
    // be text.
    NodeP parseExpr(int depth)
    {
        if (depth > MaxDepth)
            return fail(QStringLiteral("Index key is nested too deeply"));
        std::vector<NodeP> terms;
        NodeP t = parseTerm(depth);
        if (!t)
            return nullptr;
        terms.push_back(t);
        while (tok_.type == Token::Plus) {
            next();
            t = parseTerm(depth);
            if (!t)
                return nullptr;
            terms.push_back(t);
        }
        if (terms.size() == 1)
            return terms.front();
        auto n = std::make_shared<KeyExpr::Node>();
        n->kind = KeyExpr::Node::Concat;
        for (const NodeP& term : terms) {
            if (term->type != QLatin1Char('C'))
                return fail(QStringLiteral("\"+\" in an index key joins texts only; use STR(), STRZERO() or DTOS() for %1 values")
                                .arg(term->type == QLatin1Char('N') ? QStringLiteral("numeric")
                                     : term->type == QLatin1Char('D') ? QStringLiteral("date")
                                                                      : QStringLiteral("logical")));
            // The length is checked as it grows, so a long chain fails as soon as it passes
            // MaxKeyLength rather than after all terms are built.
            n->len += term->len;
            if (n->len > KeyExpr::MaxKeyLength)
                return fail(QStringLiteral("Index key is longer than %1 bytes").arg(KeyExpr::MaxKeyLength));
            n->kids.push_back(term);
        }
        return n;
    }

    // Consumes the token when it matches. When ")" is expected but the text ends or a comma
    // follows instead, the message reports unbalanced parentheses.
    bool expect(Token::Type type, const char* what)
    {
        if (tok_.type == type) {
            next();
            return true;
        }
        if (type == Token::RParen && (tok_.type == Token::End || tok_.type == Token::Comma))
            fail(QStringLiteral("Unbalanced parentheses in index key: \")\" expected at position %1").arg(tok_.pos + 1));
        else
            fail(QStringLiteral("Index key: %1 expected at position %2").arg(QLatin1String(what)).arg(tok_.pos + 1));
        return false;
    }

    // An optional ", <whole number>" argument.
    bool optionalNumber(int* value, bool* present)
    {
        *present = false;
        if (tok_.type != Token::Comma)
            return true;
        next();
        if (tok_.type != Token::Number) {
            fail(QStringLiteral("Index key: a whole number expected at position %1").arg(tok_.pos + 1));
            return false;
        }
        // More than four digits are rejected before toInt, so the value stays within 0–9999;
        // leading zeros count, so "00005" fails.
        if (tok_.text.size() > 4) {
            fail(QStringLiteral("Index key: number %1 is too large").arg(tok_.text));
            return false;
        }
        *value = tok_.text.toInt();
        *present = true;
        next();
        return true;
    }

    // Handles a parenthesised expression, a text literal, a field (optionally written as
    // alias->FIELD), or a function call on one argument. Every other token ends the parse with a
    // message naming it.
    NodeP parseTerm(int depth)
    {
        if (depth > MaxDepth)
            return fail(QStringLiteral("Index key is nested too deeply"));
        switch (tok_.type) {
        case Token::LParen: {
            next();
            NodeP inner = parseExpr(depth + 1);
            if (!inner || !expect(Token::RParen, "\")\""))
                return nullptr;
            return inner;
        }
        case Token::String: {
            auto n = std::make_shared<KeyExpr::Node>();
            n->kind = KeyExpr::Node::Literal;
            // parse() has already rejected characters above 0xFF, so each character becomes
            // exactly one byte and `len` equals the literal's length. An empty literal has length
            // 0.
            n->literal = tok_.text.toLatin1();
            n->len = int(n->literal.size());
            next();
            return n;
        }
        case Token::Ident:
            break;
        case Token::End:
            return fail(text_.trimmed().isEmpty() ? QStringLiteral("Index key is empty")
                                                  : QStringLiteral("Index key ends where a field or function is expected"));
        case Token::RParen:
            return fail(QStringLiteral("Unbalanced parentheses in index key: unexpected \")\" at position %1").arg(tok_.pos + 1));
        case Token::Bad:
            if (tok_.text == QLatin1String("unterminated text"))
                return fail(QStringLiteral("Index key: unterminated text starting at position %1").arg(tok_.pos + 1));
            return fail(QStringLiteral("Index key: unexpected character \"%1\" at position %2").arg(tok_.text).arg(tok_.pos + 1));
        default:
            return fail(QStringLiteral("Index key: a field or function expected at position %1").arg(tok_.pos + 1));
        }

        // The name as typed stays reachable through namePos, so "Unknown ..." messages quote the
        // user's own spelling.
        const QString name = tok_.text.toUpper();
        const int namePos = tok_.pos;
        next();
        // The alias itself is not checked. Only the field after the arrow is looked up among this
        // table's fields.
        if (tok_.type == Token::Arrow) {
            // alias->FIELD: the alias names the table the key is built on.
            next();
            if (tok_.type != Token::Ident)
                return fail(QStringLiteral("Index key: a field name expected after \"->\" at position %1").arg(tok_.pos + 1));
            const QString field = tok_.text.toUpper();
            const int fieldPos = tok_.pos;
            next();
            return fieldNode(field, fieldPos);
        }
        // An identifier not followed by "(" is a field name.
        if (tok_.type != Token::LParen)
            return fieldNode(name, namePos);

        next();  // "("
        NodeP arg = parseExpr(depth + 1);
        if (!arg)
            return nullptr;
        auto n = std::make_shared<KeyExpr::Node>();
        const QString fnLabel = name + QStringLiteral("()");
        if (name == QLatin1String("STR") || name == QLatin1String("STRZERO")) {
            if (arg->type != QLatin1Char('N'))
                return fail(QStringLiteral("%1 in an index key needs a numeric value").arg(fnLabel));
            // Without arguments, the width and decimals come from the numeric field. Giving a
            // width resets decimals to 0. For example, on an N 10,2 field, STR(AMOUNT) is width 10
            // with two decimals, while STR(AMOUNT,6) is width 6 with none.
            int width = arg->len, decimals = arg->dec;
            bool hasWidth = false, hasDecimals = false;
            if (!optionalNumber(&width, &hasWidth))
                return nullptr;
            if (hasWidth) {
                decimals = 0;
                if (!optionalNumber(&decimals, &hasDecimals))
                    return nullptr;
            }
            if (!expect(Token::RParen, "\")\""))
                return nullptr;
            if (width < 1 || width > KeyExpr::MaxKeyLength)
                return fail(QStringLiteral("%1 width %2 is out of range in index key").arg(fnLabel).arg(width));
            // Decimals are limited to 0–15 and must leave at least one position for the integer
            // part, so width 3 allows at most two decimals.
            if (decimals < 0 || decimals > 15 || (decimals > 0 && decimals >= width))
                return fail(QStringLiteral("%1 decimals %2 do not fit width %3 in index key").arg(fnLabel).arg(decimals).arg(width));
            n->kind = name == QLatin1String("STR") ? KeyExpr::Node::Str : KeyExpr::Node::StrZero;
            n->width = width;
            n->decimals = decimals;
            n->len = width;
        } else if (name == QLatin1String("UPPER")) {
            if (!expect(Token::RParen, "\")\""))
                return nullptr;
            // The argument type is checked after ")" is consumed. A key with both mistakes
            // therefore reports the parenthesis first.
            if (arg->type != QLatin1Char('C'))
                return fail(QStringLiteral("UPPER() in an index key needs a text value"));
            n->kind = KeyExpr::Node::Upper;
            n->len = arg->len;
        } else if (name == QLatin1String("DTOS")) {
            if (!expect(Token::RParen, "\")\""))
                return nullptr;
            if (arg->type != QLatin1Char('D'))
                return fail(QStringLiteral("DTOS() in an index key needs a date value"));
            n->kind = KeyExpr::Node::Dtos;
            n->len = 8;
        } else {
            // Any other name must be a registered function or the built-in SORT5. These take
            // exactly one text argument.
            bool builtinSort5 = false;
            KeyFunction fn = findKeyFunction(name, &builtinSort5);
            if (!fn)
                return fail(QStringLiteral("Unknown function \"%1\" in index key").arg(text_.mid(namePos, name.size())));
            if (tok_.type == Token::Comma)
                return fail(QStringLiteral("%1 in an index key takes one argument").arg(fnLabel));
            if (!expect(Token::RParen, "\")\""))
                return nullptr;
            if (arg->type != QLatin1Char('C'))
                return fail(QStringLiteral("%1 in an index key needs a text value").arg(fnLabel));
            // The key length is the length of the function's result for a
            // blank argument, as the key of an empty record.
            const qsizetype len = fn(QString(arg->len, QLatin1Char(' '))).size();
            // The function runs once here on a blank argument. Its result length becomes this
            // node's fixed length, and later results are cut or padded to it.
            if (len < 1 || len > KeyExpr::MaxKeyLength)
                return fail(QStringLiteral("%1 gives a key of %2 characters in index key").arg(fnLabel).arg(len));
            n->kind = KeyExpr::Node::Func;
            n->fn = std::move(fn);
            n->sort5 = builtinSort5;
            n->len = int(len);
        }
        // Every function call yields text, including STR() of a number and DTOS() of a date.
        n->type = QLatin1Char('C');
        n->kids.push_back(arg);
        return n;
    }

    // Field names are compared trimmed and case-insensitively against the table's fields, and the
    // first match wins. F fields are treated as N, memo and other types are refused, and only
    // fields that resolve are recorded in usedFields.
    NodeP fieldNode(const QString& name, int pos)
    {
        const KeyField* f = nullptr;
        for (const KeyField& k : fields_) {
            if (k.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                f = &k;
                break;
            }
        }
        if (!f)
            return fail(QStringLiteral("Unknown field \"%1\" in index key").arg(text_.mid(pos, name.size())));
        auto n = std::make_shared<KeyExpr::Node>();
        n->kind = KeyExpr::Node::Field;
        n->field = name;
        const QChar t = f->type.toUpper();
        if (t == QLatin1Char('C')) {
            n->type = t;
            n->len = f->len;
        } else if (t == QLatin1Char('N') || t == QLatin1Char('F')) {
            n->type = QLatin1Char('N');
            n->len = f->len;
            n->dec = f->dec;
            // These are the same limits on decimals that STR() applies, so default STR arguments
            // taken from the field are always acceptable.
            if (n->dec < 0 || n->dec > 15 || (n->dec > 0 && n->dec >= n->len))
                return fail(QStringLiteral("Field \"%1\" has unusable decimals for an index key").arg(name));
        } else if (t == QLatin1Char('D')) {
            n->type = t;
            n->len = 8;
        } else if (t == QLatin1Char('L')) {
            n->type = t;
            n->len = 1;
        } else if (t == QLatin1Char('M')) {
            return fail(QStringLiteral("Memo field \"%1\" cannot be part of an index key").arg(name));
        } else {
            return fail(QStringLiteral("Field \"%1\" has a type an index key cannot use").arg(name));
        }
        // D and L lengths are set to fixed values above, so in practice this bounds only text and
        // numeric widths.
        if (n->len < 1 || n->len > 65535)
            return fail(QStringLiteral("Field \"%1\" has an unusable width for an index key").arg(name));
        if (!usedFields.contains(name))
            usedFields.append(name);
        return n;
    }

    const QString& text_;
    const QList<KeyField>& fields_;
    int pos_ = 0;
    Token tok_;
};

// SORT5 on Windows-1252 bytes, without the way through QString: the pieces
// are ordered as sort5() orders their characters.
QByteArray sort5Bytes(const QByteArray& text)
{
    // Each byte becomes its Unicode code unit, so pieces compare as sort5() compares the QString
    // form. Packing the first character above the second in 32 bits orders the pairs by first
    // character, then by second.
    QByteArray t = fitted(text, 10);
    std::array<std::pair<quint32, int>, 5> pieces;
    for (int i = 0; i < 5; ++i) {
        const quint32 a = cp1252::ToChar(uchar(t.at(2 * i))).unicode();
        const quint32 b = cp1252::ToChar(uchar(t.at(2 * i + 1))).unicode();
        // The second member keeps each piece's starting offset, so the original bytes are copied
        // out after sorting.
        pieces[i] = {(a << 16) | b, 2 * i};
    }
    std::sort(pieces.begin(), pieces.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    QByteArray out(10, Qt::Uninitialized);
    for (int i = 0; i < 5; ++i) {
        out[2 * i] = t.at(pieces[i].second);
        out[2 * i + 1] = t.at(pieces[i].second + 1);
    }
    return out;
}

// Text, date and logical nodes use `bytes`; numeric nodes use only `number`.
struct Value {
    QByteArray bytes;  // C, D, L
    double number = 0; // N
};

// Evaluates the tree depth-first. rawField is asked for a field's raw record bytes by its
// upper-case name. When there is no callback, every field reads as empty bytes, so dates read
// blank, logicals read "F" and text reads blank.
Value evalNode(const KeyExpr::Node& n, const std::function<QByteArray(const QString&)>& rawField)
{
    Value v;
    switch (n.kind) {
    case KeyExpr::Node::Field: {
        const QByteArray raw = rawField ? rawField(n.field) : QByteArray();
        if (n.type == QLatin1Char('N')) {
            v.number = numberFromRaw(raw);
        } else if (n.type == QLatin1Char('D')) {
            v.bytes = dateFromRaw(raw);
        } else if (n.type == QLatin1Char('L')) {
            const char c = raw.isEmpty() ? ' ' : raw.at(0);
            // Only T, t, Y or y count as true. A blank, '?' or any other byte gives "F".
            v.bytes = (c == 'T' || c == 't' || c == 'Y' || c == 'y') ? QByteArray("T") : QByteArray("F");
        } else {
            v.bytes = fitted(raw, n.len);
        }
        break;
    }
    case KeyExpr::Node::Literal:
        v.bytes = n.literal;
        break;
    case KeyExpr::Node::Concat:
        // Each child is already fitted to its own length, so the joined bytes are exactly n.len
        // long.
        v.bytes.reserve(n.len);
        for (const auto& k : n.kids)
            v.bytes += evalNode(*k, rawField).bytes;
        break;
    case KeyExpr::Node::Str:
        v.bytes = keyStr(evalNode(*n.kids.front(), rawField).number, n.width, n.decimals);
        break;
    // Builds the STR() text, then turns blanks into zeros and moves any minus sign to the first
    // column. For example, -42 at width 5 goes from "  -42" to "   42", then "00042", then
    // "-0042". A result of all asterisks is kept unchanged.
    case KeyExpr::Node::StrZero: {
        const double x = evalNode(*n.kids.front(), rawField).number;
        QByteArray s = keyStr(x, n.width, n.decimals);
        if (!s.startsWith('*')) {
            const bool negative = s.contains('-');
            s.replace('-', ' ');
            for (char& c : s) {
                if (c == ' ')
                    c = '0';
            }
            if (negative)
                s[0] = '-';
        }
        v.bytes = s;
        break;
    }
    case KeyExpr::Node::Upper:
        v.bytes = upperCp1252(evalNode(*n.kids.front(), rawField).bytes);
        break;
    case KeyExpr::Node::Dtos:
        // The date child is already "YYYYMMDD" or eight blanks, which is DTOS() form, so the bytes
        // pass through unchanged.
        v.bytes = evalNode(*n.kids.front(), rawField).bytes;
        break;
    case KeyExpr::Node::Func:
        if (n.sort5) {
            v.bytes = sort5Bytes(evalNode(*n.kids.front(), rawField).bytes);
            break;
        }
        // Other functions work on QString: the bytes are decoded from Windows-1252, passed to the
        // function, and the result is encoded back. The fit below then forces the length measured
        // at parse time.
        v.bytes = cp1252::Encode(n.fn(cp1252::Decode(evalNode(*n.kids.front(), rawField).bytes)));
        break;
    }
    // Cuts or pads every non-numeric result to its node length, so parents can rely on `len`
    // without checking.
    if (n.type != QLatin1Char('N'))
        v.bytes = fitted(v.bytes, n.len);
    return v;
}

} // namespace

// The text is limited in size, and each character must lie in 1–0xFF so it can be stored as one
// byte. The Parser is used only within this call, which keeps its references to `text` and
// `fields` valid. On failure *error, when given, gets the message.
std::optional<KeyExpr> KeyExpr::parse(const QString& text, const QList<KeyField>& fields, QString* error)
{
    auto failWith = [error](const QString& message) -> std::optional<KeyExpr> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (text.size() > MaxTextLength)
        return failWith(QStringLiteral("Index key text is longer than %1 characters").arg(MaxTextLength));
    for (QChar c : text) {
        if (c.unicode() > 0xFF || c.unicode() == 0)
            return failWith(QStringLiteral("Index key text holds a character an index file cannot store"));
    }
    Parser parser(text, fields);
    NodeP root = parser.parseAll();
    if (!root)
        return failWith(parser.error.isEmpty() ? QStringLiteral("Index key cannot be read") : parser.error);
    // Catches keys made only of empty literals, such as '' or ""+"", which parse cleanly but have
    // no bytes.
    if (root->len < 1)
        return failWith(QStringLiteral("Index key is empty"));
    if (root->len > MaxKeyLength)
        return failWith(QStringLiteral("Index key is longer than %1 bytes").arg(MaxKeyLength));
    KeyExpr k;
    k.text_ = text;
    k.length_ = root->len;
    k.type_ = root->type;
    // Decimals are reported only for a numeric key, which can only be a bare numeric field; text
    // keys report 0.
    k.decimals_ = root->type == QLatin1Char('N') ? root->dec : 0;
    k.fields_ = parser.usedFields;
    k.root_ = root;
    return k;
}

int KeyExpr::keyLength() const { return length_; }
int KeyExpr::keyDecimals() const { return decimals_; }
bool KeyExpr::isNumeric() const { return type_ == QLatin1Char('N'); }
QChar KeyExpr::type() const { return type_; }
QString KeyExpr::text() const { return text_; }
QStringList KeyExpr::fieldNames() const { return fields_; }

// A numeric key becomes numericKey() text at the field's width and decimals. Any other key is
// fitted to the parsed length. A KeyExpr with no tree gives empty bytes.
QByteArray KeyExpr::evaluate(const std::function<QByteArray(const QString& field)>& rawField) const
{
    if (!root_)
        return {};
    const Value v = evalNode(*root_, rawField);
    if (type_ == QLatin1Char('N'))
        return numericKey(v.number, root_->len, root_->dec);
    return fitted(v.bytes, length_);
}

// ---------------------------------------------------------------------------
// Compiled keys

bool KeyPlan::add(const KeyExpr::Node& n, const std::function<std::pair<int, int>(const QString&)>& fieldAt)
{
    // Flattens the tree into byte steps that run directly on a record. Only text fields whose
    // record width equals the parsed width, literals, joins, and whole-number STR/STRZERO of a
    // plain numeric field are accepted. Anything else returns false, and the caller gets no plan.
    switch (n.kind) {
    case KeyExpr::Node::Field: {
        if (n.type != QLatin1Char('C'))
            return false;
        // fieldAt gives the field's byte offset in the record and its width. A negative offset
        // means the field is not there.
        const auto [offset, len] = fieldAt(n.field);
        if (offset < 0 || len != n.len)
            return false;
        Step s;
        s.kind = Step::Copy;
        s.offset = offset;
        s.len = len;
        steps_.push_back(s);
        return true;
    }
    case KeyExpr::Node::Literal: {
        Step s;
        s.kind = Step::Literal;
        // The literal is stored already fitted, so run() can copy exactly `len` bytes.
        s.literal = fitted(n.literal, n.len);
        s.len = n.len;
        steps_.push_back(s);
        return true;
    }
    case KeyExpr::Node::Concat:
        for (const auto& k : n.kids)
            if (!add(*k, fieldAt))
                return false;
        return true;
    case KeyExpr::Node::Str:
    case KeyExpr::Node::StrZero: {
        const KeyExpr::Node& arg = *n.kids.front();
        // Only the zero-decimal form whose width is its own length is compiled, and only on a
        // field read directly. The field's own decimals are not checked here, so run() refuses any
        // '.' it meets and leaves the key to evaluate().
        if (n.decimals != 0 || n.len != n.width || arg.kind != KeyExpr::Node::Field || arg.type != QLatin1Char('N'))
            return false;
        const auto [offset, len] = fieldAt(arg.field);
        if (offset < 0)
            return false;
        Step s;
        s.kind = n.kind == KeyExpr::Node::Str ? Step::Str : Step::StrZero;
        s.offset = offset;
        s.fieldLen = len;
        s.len = n.width;
        steps_.push_back(s);
        return true;
    }
    default:
        return false;
    }
}

std::optional<KeyPlan> KeyPlan::make(const KeyExpr& expr,
                                     const std::function<std::pair<int, int>(const QString&)>& fieldAt)
{
    // Only text keys are compiled. A root SORT5 is accepted only when it is the built-in one, in
    // which case the plan covers its argument and run() applies the sort afterwards.
    if (!expr.root_ || expr.type_ != QLatin1Char('C'))
        return std::nullopt;
    KeyPlan plan;
    const KeyExpr::Node* root = expr.root_.get();
    if (root->kind == KeyExpr::Node::Func) {
        if (!root->sort5)
            return std::nullopt;
        plan.sort5_ = true;
        root = root->kids.front().get();
    }
    if (!plan.add(*root, fieldAt))
        return std::nullopt;
    int total = 0;
    for (const Step& s : plan.steps_)
        total += s.len;
    // The steps must fill the compiled node exactly. The whole key must be ten bytes for SORT5, or
    // the steps' own total otherwise.
    if (total != root->len || (plan.sort5_ ? 10 : total) != expr.length_)
        return std::nullopt;
    plan.length_ = total;
    return plan;
}

bool KeyPlan::run(const char* record, char* out) const
{
    // The plan length never exceeds MaxKeyLength, so this buffer holds SORT5's argument. When it
    // returns true, `out` has been given length_ bytes, or 10 for SORT5.
    char sortBuf[KeyExpr::MaxKeyLength];
    char* o = sort5_ ? sortBuf : out;
    for (const Step& s : steps_) {
        switch (s.kind) {
        case Step::Copy:
            std::memcpy(o, record + s.offset, size_t(s.len));
            break;
        case Step::Literal:
            std::memcpy(o, s.literal.constData(), size_t(s.len));
            break;
        case Step::Str:
        case Step::StrZero: {
            // A whole number of at most 15 digits, blank-padded (or all
            // blank: zero); anything else is left to evaluate().
            const char* f = record + s.offset;
            // Trims blanks and NULs from both ends, then drops leading zeros but keeps one. For
            // example, "  0042 " gives "42", so STR width 5 writes "   42" and STRZERO writes
            // "00042". A sign, point or other byte returns false, and the caller must then use
            // evaluate(); `out` may be partly written by then.
            int i = 0, j = s.fieldLen;
            while (i < j && (f[i] == ' ' || f[i] == '\0'))
                ++i;
            while (j > i && (f[j - 1] == ' ' || f[j - 1] == '\0'))
                --j;
            while (i < j - 1 && f[i] == '0')
                ++i;
            for (int k = i; k < j; ++k)
                if (f[k] < '0' || f[k] > '9')
                    return false;
            int digits = j - i;
            if (digits > 15)
                return false;
            const char* text = f + i;
            // A blank field reads as zero: STR width 3 gives "  0".
            if (digits == 0) {
                text = "0";
                digits = 1;
            }
            // Too many digits fill the width with asterisks, just as keyStr() does and STRZERO
            // keeps.
            if (digits > s.len) {
                std::memset(o, '*', size_t(s.len));
                break;
            }
            std::memset(o, s.kind == Step::Str ? ' ' : '0', size_t(s.len - digits));
            std::memcpy(o + s.len - digits, text, size_t(digits));
            break;
        }
        }
        // Each step writes exactly s.len bytes, so the output pointer moves by that much.
        o += s.len;
    }
    if (sort5_) {
        // SORT5: the first ten bytes (blank-padded) as five pieces of two,
        // ordered as sort5Bytes() orders them.
        char t[10];
        // An argument shorter than ten bytes is padded with blanks and a longer one is cut to ten,
        // matching the fit to ten in sort5Bytes().
        const int have = std::min(length_, 10);
        std::memcpy(t, sortBuf, size_t(have));
        std::memset(t + have, ' ', size_t(10 - have));
        std::array<std::pair<quint32, int>, 5> pieces;
        for (int i = 0; i < 5; ++i) {
            const quint32 a = cp1252::ToChar(uchar(t[2 * i])).unicode();
            const quint32 b = cp1252::ToChar(uchar(t[2 * i + 1])).unicode();
            pieces[i] = {(a << 16) | b, 2 * i};
        }
        std::sort(pieces.begin(), pieces.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (int i = 0; i < 5; ++i) {
            out[2 * i] = t[pieces[i].second];
            out[2 * i + 1] = t[pieces[i].second + 1];
        }
    }
    return true;
}

} // namespace cvd
