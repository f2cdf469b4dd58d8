// Parsing and loading of dialog and menu templates.
#include "platform/gui/templates.h"

#include "resources/resources.h"

#include <QHash>

#include <functional>

namespace {

// A token remembers whether it was quoted, so a quoted word can never be taken as a keyword, an
// attribute word or a number, and a bare word can never serve where a string is required.
struct Token {
    QString text;
    bool quoted = false;
};

// Splits a line into words and quoted strings ("a \"b\"\tc").
bool tokenize(const QString& line, QList<Token>* out, QString* error)
{
    // The list is cleared first, so tokens from the previous line never carry over into this one.
    out->clear();
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            QString s;
            ++i;
            bool closed = false;
            while (i < n) {
                QChar ch = line[i++];
                if (ch == QLatin1Char('"')) {
                    closed = true;
                    break;
                }
                // A backslash as the last character is not treated as an escape: it is kept as
                // text, the loop ends without a closing quote, and the line fails as unterminated.
                if (ch == QLatin1Char('\\') && i < n) {
                    QChar e = line[i++];
                    switch (e.unicode()) {
                    case 't': s += QLatin1Char('\t'); break;
                    case 'n': s += QLatin1Char('\n'); break;
                    case 'r': s += QLatin1Char('\r'); break;
                    case '"': s += QLatin1Char('"'); break;
                    case '\\': s += QLatin1Char('\\'); break;
                    // Any other escape, such as \x, rejects the whole line rather than keeping the
                    // character.
                    default:
                        *error = QStringLiteral("unknown escape \\%1").arg(e);
                        return false;
                    }
                    continue;
                }
                s += ch;
            }
            if (!closed) {
                *error = QStringLiteral("unterminated string");
                return false;
            }
            out->append({s, true});
            continue;
        }
        // A bare word ends at white space or at a quote, so `a"b"` gives the word a followed by
        // the quoted string b.
        QString w;
        while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('"'))
            w += line[i++];
        out->append({w, false});
    }
    return true;
}

// Quoted tokens are refused, so "12" in quotes is a string and not the number 12.
bool toInt(const Token& t, int* v)
{
    if (t.quoted)
        return false;
    bool ok = false;
    *v = t.text.toInt(&ok);
    return ok;
}

// Sets what went wrong and answers false.
bool refuse(QString* what, const QString& text)
{
    *what = text;
    return false;
}

// A reader of one line of a template: its words and its keyword (the first
// word in upper case); false with what set when the line is not right.
using TemplateLine = std::function<bool(const QList<Token>& t, const QString& key, QString* what)>;

// The lines of a template: blank lines and # comments skipped, every other
// line split into words, the first of them the keyword. The first line must
// be "<head> <name>", once; body reads each further line. False with an error
// "line <n>: <what>", or "no <head> line".
bool ParseTemplateLines(const QString& text, const char* head, QString* name, QString* error,
                        const TemplateLine& body)
{
    // Without a caller's error string, messages go to a local dummy, so the code below can write
    // err without checking for null.
    QString dummy;
    QString& err = error ? *error : dummy;
    const QString headKey = QLatin1String(head);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool haveHead = false;
    QList<Token> t;
    for (int ln = 0; ln < lines.size(); ++ln) {
        // Lines are trimmed before the '#' test, so an indented comment is skipped; a '#' later in
        // a line stays part of the words.
        const QString line = lines[ln].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString what;
        bool ok = tokenize(line, &t, &what);
        // A trimmed non-empty line that tokenizes yields at least one token, so t[0] exists here.
        if (ok && t[0].quoted)
            ok = refuse(&what, QStringLiteral("keyword expected"));
        // Keywords are upper-cased before comparing, so "dialog", "Dialog" and "DIALOG" all match
        // the head; head is passed in upper case.
        const QString key = ok ? t[0].text.toUpper() : QString();
        if (ok && key == headKey) {
            // The head line must have exactly two tokens and may appear once; a second head line
            // fails even if its name matches.
            if (t.size() != 2 || haveHead) {
                ok = refuse(&what, QStringLiteral("%1 <name> expected once").arg(headKey));
            } else {
                *name = t[1].text;
                haveHead = true;
                continue;
            }
        } else if (ok && !haveHead) {
            ok = refuse(&what, QStringLiteral("%1 line expected first").arg(headKey));
        } else if (ok) {
            ok = body(t, key, &what);
        }
        if (!ok) {
            err = QStringLiteral("line %1: %2").arg(ln + 1).arg(what);
            return false;
        }
    }
    // Text that is empty or holds only comments never sets haveHead and fails here.
    if (!haveHead) {
        err = QStringLiteral("no %1 line").arg(headKey);
        return false;
    }
    return true;
}

// A CONTROL kind must be one of these after upper-casing; any other kind is refused.
const QStringList& controlKinds()
{
    static const QStringList kinds = {
        QStringLiteral("PUSHBUTTON"), QStringLiteral("RADIOBUTTON"), QStringLiteral("CHECKBOX"),
        QStringLiteral("GROUPBOX"), QStringLiteral("FIXEDTEXT"), QStringLiteral("BITMAP"), QStringLiteral("ICON"),
        QStringLiteral("SINGLELINEEDIT"), QStringLiteral("MULTILINEEDIT"), QStringLiteral("LISTBOX"),
        QStringLiteral("COMBOBOX"), QStringLiteral("COMBOBOXEX"), QStringLiteral("SPINNER"),
        QStringLiteral("MONTHCALENDAR"), QStringLiteral("RICHEDIT"), QStringLiteral("CUSTOM")};
    return kinds;
}

// Reads the optional DESCRIPTION "..." / HELPCONTEXT "..." pairs from index i on.
bool readLabelExtras(const QList<Token>& t, int i, MENUITEMTEMPLATE* item, QString* error)
{
    // Attributes come in pairs: a bare word, then a quoted string. For `DESCRIPTION "x"
    // HELPCONTEXT "y"`, i steps 4 → 6 → 8. A repeated attribute overwrites the earlier value, and
    // a lone word left at the end is an error.
    while (i < t.size()) {
        const QString key = t[i].text.toUpper();
        if (t[i].quoted || i + 1 >= t.size() || !t[i + 1].quoted) {
            *error = QStringLiteral("DESCRIPTION or HELPCONTEXT with a string expected");
            return false;
        }
        if (key == QLatin1String("DESCRIPTION"))
            item->DESCRIPTION = t[i + 1].text;
        else if (key == QLatin1String("HELPCONTEXT"))
            item->HELPCONTEXT = t[i + 1].text;
        else {
            *error = QStringLiteral("unknown attribute %1").arg(t[i].text);
            return false;
        }
        i += 2;
    }
    return true;
}

}  // namespace

// Returns the first control with this id, or nullptr. The pointer refers into CONTROLS and stays
// valid only until that list changes.
const CONTROLTEMPLATE* DIALOGTEMPLATE::CONTROLBYID(int id) const
{
    for (const CONTROLTEMPLATE& c : CONTROLS)
        if (c.ID == id)
            return &c;
    return nullptr;
}

const CONTROLTEMPLATE* DIALOGTEMPLATE::CONTROLBYNAME(const QString& name) const
{
    // The lookup name is trimmed and upper-cased to match the upper-case NAME the parser stores.
    const QString n = name.trimmed().toUpper();
    for (const CONTROLTEMPLATE& c : CONTROLS)
        if (c.NAME == n)
            return &c;
    return nullptr;
}

bool ParseDialogTemplate(const QString& text, DIALOGTEMPLATE* out, QString* error)
{
    *out = DIALOGTEMPLATE();
    // out was reset above, so a template without FONT or BACKGROUND keeps the defaults: 8 points,
    // "MS Shell Dlg", and -1 colour parts.
    return ParseTemplateLines(text, "DIALOG", &out->NAME, error,
                              [out](const QList<Token>& t, const QString& key, QString* what) {
        if (key == QLatin1String("CAPTION")) {
            if (t.size() != 2 || !t[1].quoted)
                return refuse(what, QStringLiteral("CAPTION \"text\" expected"));
            out->CAPTION = t[1].text;
        } else if (key == QLatin1String("STYLE")) {
            // Each STYLE line adds its flags to those already read, so several STYLE lines
            // combine.
            for (int i = 1; i < t.size(); ++i)
                out->STYLE << t[i].text.toUpper();
        } else if (key == QLatin1String("FONT")) {
            // The point size must be a bare integer from 1 to 72.
            if (t.size() != 3 || !toInt(t[1], &out->FONTPOINTS) || !t[2].quoted || out->FONTPOINTS <= 0 || out->FONTPOINTS > 72)
                return refuse(what, QStringLiteral("FONT <points> \"face\" expected"));
            out->FONTFACE = t[2].text;
        } else if (key == QLatin1String("RECT")) {
            // x and y may be negative, but a negative width or height is refused.
            if (t.size() != 5 || !toInt(t[1], &out->X) || !toInt(t[2], &out->Y) || !toInt(t[3], &out->CX)
                || !toInt(t[4], &out->CY) || out->CX < 0 || out->CY < 0) {
                return refuse(what, QStringLiteral("RECT x y cx cy expected"));
            }
        } else if (key == QLatin1String("BACKGROUND")) {
            if (t.size() != 4 || !toInt(t[1], &out->BACKRED) || !toInt(t[2], &out->BACKGREEN)
                || !toInt(t[3], &out->BACKBLUE)) {
                return refuse(what, QStringLiteral("BACKGROUND r g b expected"));
            }
        } else if (key == QLatin1String("CONTROL")) {
            CONTROLTEMPLATE c;
            // The first nine tokens are fixed: keyword, id, kind, name, text, x, y, cx, cy. Every
            // token after them becomes an upper-case style flag.
            if (t.size() < 9 || !toInt(t[1], &c.ID) || t[2].quoted || t[3].quoted || !t[4].quoted
                || !toInt(t[5], &c.X) || !toInt(t[6], &c.Y) || !toInt(t[7], &c.CX) || !toInt(t[8], &c.CY)
                || c.CX < 0 || c.CY < 0) {
                return refuse(what, QStringLiteral("CONTROL id kind name \"text\" x y cx cy [flags] expected"));
            }
            c.KIND = t[2].text.toUpper();
            if (!controlKinds().contains(c.KIND))
                return refuse(what, QStringLiteral("unknown control kind %1").arg(t[2].text));
            c.NAME = t[3].text.toUpper();
            c.TEXT = t[4].text;
            for (int i = 9; i < t.size(); ++i)
                c.STYLE << t[i].text.toUpper();
            // Id -1 may be shared by several controls; any other id must be unique. Names must
            // always be unique, and since they are upper-cased, "ok" and "OK" collide.
            if (out->CONTROLBYID(c.ID) && c.ID != -1)
                return refuse(what, QStringLiteral("control id %1 used twice").arg(c.ID));
            if (out->CONTROLBYNAME(c.NAME))
                return refuse(what, QStringLiteral("control name %1 used twice").arg(c.NAME));
            out->CONTROLS << c;
        } else {
            return refuse(what, QStringLiteral("unknown keyword %1").arg(t[0].text));
        }
        return true;
    });
}

bool ParseMenuTemplate(const QString& text, MENUTEMPLATE* out, QString* error)
{
    *out = MENUTEMPLATE();
    // The pop-ups being filled: empty = the top level.
    QList<MENUITEMTEMPLATE*> stack;
    // New items go into the innermost open pop-up, or into the top level when none is open.
    auto current = [&]() -> QList<MENUITEMTEMPLATE>& { return stack.isEmpty() ? out->ITEMS : stack.last()->ITEMS; };
    const bool read = ParseTemplateLines(text, "MENU", &out->NAME, error,
                                         [&](const QList<Token>& t, const QString& key, QString* what) {
        if (key == QLatin1String("POPUP") || key == QLatin1String("ITEM")) {
            MENUITEMTEMPLATE item;
            item.KIND = key == QLatin1String("POPUP") ? MENUITEMTEMPLATE::POPUP : MENUITEMTEMPLATE::ITEM;
            // A menu id must be a positive bare integer, the name a bare word and the text quoted.
            if (t.size() < 4 || !toInt(t[1], &item.ID) || t[2].quoted || !t[3].quoted || item.ID <= 0)
                return refuse(what, QStringLiteral("%1 id name \"text\" expected").arg(key));
            item.NAME = t[2].text.toUpper();
            item.TEXT = t[3].text;
            if (!readLabelExtras(t, 4, &item, what))
                return false;
            QList<MENUITEMTEMPLATE>& list = current();
            list << item;
            // The pointer to the new pop-up stays valid while it is open: lines now go into its
            // own ITEMS, and nothing is added to the list that holds it until END pops it.
            if (item.KIND == MENUITEMTEMPLATE::POPUP)
                stack << &list.last();
        } else if (key == QLatin1String("SEPARATOR")) {
            MENUITEMTEMPLATE sep;
            sep.KIND = MENUITEMTEMPLATE::SEPARATOR;
            current() << sep;
        } else if (key == QLatin1String("END")) {
            // END closes only the innermost open pop-up; an END with none open is an error.
            if (stack.isEmpty())
                return refuse(what, QStringLiteral("END without POPUP"));
            stack.removeLast();
        } else if (key == QLatin1String("ACCELERATOR")) {
            ACCELTEMPLATE a;
            // The command number is not checked against the menu's items.
            if (t.size() != 3 || !t[1].quoted || !toInt(t[2], &a.COMMAND))
                return refuse(what, QStringLiteral("ACCELERATOR \"keys\" command expected"));
            a.KEYS = t[1].text;
            out->ACCELERATORS << a;
        } else {
            return refuse(what, QStringLiteral("unknown keyword %1").arg(t[0].text));
        }
        return true;
    });
    // A pop-up still open after the last line fails with its name but no line number; this check
    // runs only when every line parsed.
    if (read && !stack.isEmpty()) {
        if (error)
            *error = QStringLiteral("POPUP %1 without END").arg(stack.last()->NAME);
        return false;
    }
    return read;
}

// Dialog templates are looked up by name in the "dialogs" resources and parsed on every call, with
// no caching.
bool LoadDialogTemplate(const QString& name, DIALOGTEMPLATE* out, QString* error)
{
    QString text;
    if (!ResourceText(QStringLiteral("dialogs"), name, &text)) {
        if (error)
            *error = QStringLiteral("no dialog template %1").arg(name);
        return false;
    }
    return ParseDialogTemplate(text, out, error);
}

// The cache key is the name trimmed and lower-cased, so "Shell" and " shell " share one entry.
// Failed loads are not cached, so a missing name is looked up again each time.
bool LoadMenuTemplate(const QString& name, MENUTEMPLATE* out, QString* error)
{
    // The menu templates are resources built into the program, the same
    // while it runs: each is read once (every rich-text field of a layout
    // builds its context menu from the same template).
    static QHash<QString, MENUTEMPLATE> read;
    const QString key = name.trimmed().toLower();
    if (const auto known = read.constFind(key); known != read.cend()) {
        *out = *known;
        return true;
    }
    QString text;
    if (!ResourceText(QStringLiteral("menus"), name, &text)) {
        if (error)
            *error = QStringLiteral("no menu template %1").arg(name);
        return false;
    }
    if (!ParseMenuTemplate(text, out, error))
        return false;
    // Only a template that parsed is stored, and callers receive copies of it.
    read.insert(key, *out);
    return true;
}

// The names of the available templates come from the "dialogs" and "menus" resource groups.
QStringList DialogTemplateNames() { return ResourceNames(QStringLiteral("dialogs")); }
QStringList MenuTemplateNames() { return ResourceNames(QStringLiteral("menus")); }
