// Parsing and loading of dialog and menu templates.
#include "platform/gui/templates.h"

#include "resources/resources.h"

#include <QDir>
#include <QFile>

namespace {

struct Token {
    QString text;
    bool quoted = false;
};

// Splits a line into words and quoted strings ("a \"b\"\tc").
bool tokenize(const QString& line, QList<Token>* out, QString* error)
{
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
                if (ch == QLatin1Char('\\') && i < n) {
                    QChar e = line[i++];
                    switch (e.unicode()) {
                    case 't': s += QLatin1Char('\t'); break;
                    case 'n': s += QLatin1Char('\n'); break;
                    case 'r': s += QLatin1Char('\r'); break;
                    case '"': s += QLatin1Char('"'); break;
                    case '\\': s += QLatin1Char('\\'); break;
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
        QString w;
        while (i < n && !line[i].isSpace() && line[i] != QLatin1Char('"'))
            w += line[i++];
        out->append({w, false});
    }
    return true;
}

bool toInt(const Token& t, int* v)
{
    if (t.quoted)
        return false;
    bool ok = false;
    *v = t.text.toInt(&ok);
    return ok;
}

QString fail(int lineNo, const QString& what) { return QStringLiteral("line %1: %2").arg(lineNo).arg(what); }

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

const CONTROLTEMPLATE* DIALOGTEMPLATE::CONTROLBYID(int id) const
{
    for (const CONTROLTEMPLATE& c : CONTROLS)
        if (c.ID == id)
            return &c;
    return nullptr;
}

const CONTROLTEMPLATE* DIALOGTEMPLATE::CONTROLBYNAME(const QString& name) const
{
    const QString n = name.trimmed().toUpper();
    for (const CONTROLTEMPLATE& c : CONTROLS)
        if (c.NAME == n)
            return &c;
    return nullptr;
}

bool ParseDialogTemplate(const QString& text, DIALOGTEMPLATE* out, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    *out = DIALOGTEMPLATE();
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool haveDialog = false;
    QList<Token> t;
    for (int ln = 0; ln < lines.size(); ++ln) {
        const QString line = lines[ln].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString terr;
        if (!tokenize(line, &t, &terr)) {
            err = fail(ln + 1, terr);
            return false;
        }
        const QString key = t[0].text.toUpper();
        if (t[0].quoted) {
            err = fail(ln + 1, QStringLiteral("keyword expected"));
            return false;
        }
        if (key == QLatin1String("DIALOG")) {
            if (t.size() != 2 || haveDialog) {
                err = fail(ln + 1, QStringLiteral("DIALOG <name> expected once"));
                return false;
            }
            out->NAME = t[1].text;
            haveDialog = true;
            continue;
        }
        if (!haveDialog) {
            err = fail(ln + 1, QStringLiteral("DIALOG line expected first"));
            return false;
        }
        if (key == QLatin1String("CAPTION")) {
            if (t.size() != 2 || !t[1].quoted) {
                err = fail(ln + 1, QStringLiteral("CAPTION \"text\" expected"));
                return false;
            }
            out->CAPTION = t[1].text;
        } else if (key == QLatin1String("STYLE")) {
            for (int i = 1; i < t.size(); ++i)
                out->STYLE << t[i].text.toUpper();
        } else if (key == QLatin1String("FONT")) {
            if (t.size() != 3 || !toInt(t[1], &out->FONTPOINTS) || !t[2].quoted || out->FONTPOINTS <= 0 || out->FONTPOINTS > 72) {
                err = fail(ln + 1, QStringLiteral("FONT <points> \"face\" expected"));
                return false;
            }
            out->FONTFACE = t[2].text;
        } else if (key == QLatin1String("RECT")) {
            if (t.size() != 5 || !toInt(t[1], &out->X) || !toInt(t[2], &out->Y) || !toInt(t[3], &out->CX)
                || !toInt(t[4], &out->CY) || out->CX < 0 || out->CY < 0) {
                err = fail(ln + 1, QStringLiteral("RECT x y cx cy expected"));
                return false;
            }
        } else if (key == QLatin1String("BACKGROUND")) {
            if (t.size() != 4 || !toInt(t[1], &out->BACKRED) || !toInt(t[2], &out->BACKGREEN)
                || !toInt(t[3], &out->BACKBLUE)) {
                err = fail(ln + 1, QStringLiteral("BACKGROUND r g b expected"));
                return false;
            }
        } else if (key == QLatin1String("CONTROL")) {
            CONTROLTEMPLATE c;
            if (t.size() < 9 || !toInt(t[1], &c.ID) || t[2].quoted || t[3].quoted || !t[4].quoted
                || !toInt(t[5], &c.X) || !toInt(t[6], &c.Y) || !toInt(t[7], &c.CX) || !toInt(t[8], &c.CY)
                || c.CX < 0 || c.CY < 0) {
                err = fail(ln + 1, QStringLiteral("CONTROL id kind name \"text\" x y cx cy [flags] expected"));
                return false;
            }
            c.KIND = t[2].text.toUpper();
            if (!controlKinds().contains(c.KIND)) {
                err = fail(ln + 1, QStringLiteral("unknown control kind %1").arg(t[2].text));
                return false;
            }
            c.NAME = t[3].text.toUpper();
            c.TEXT = t[4].text;
            for (int i = 9; i < t.size(); ++i)
                c.STYLE << t[i].text.toUpper();
            if (out->CONTROLBYID(c.ID) && c.ID != -1) {
                err = fail(ln + 1, QStringLiteral("control id %1 used twice").arg(c.ID));
                return false;
            }
            if (out->CONTROLBYNAME(c.NAME)) {
                err = fail(ln + 1, QStringLiteral("control name %1 used twice").arg(c.NAME));
                return false;
            }
            out->CONTROLS << c;
        } else {
            err = fail(ln + 1, QStringLiteral("unknown keyword %1").arg(t[0].text));
            return false;
        }
    }
    if (!haveDialog) {
        err = QStringLiteral("no DIALOG line");
        return false;
    }
    return true;
}

bool ParseMenuTemplate(const QString& text, MENUTEMPLATE* out, QString* error)
{
    QString dummy;
    QString& err = error ? *error : dummy;
    *out = MENUTEMPLATE();
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool haveMenu = false;
    // The pop-ups being filled: empty = the top level.
    QList<MENUITEMTEMPLATE*> stack;
    auto current = [&]() -> QList<MENUITEMTEMPLATE>& { return stack.isEmpty() ? out->ITEMS : stack.last()->ITEMS; };
    QList<Token> t;
    for (int ln = 0; ln < lines.size(); ++ln) {
        const QString line = lines[ln].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QString terr;
        if (!tokenize(line, &t, &terr)) {
            err = fail(ln + 1, terr);
            return false;
        }
        if (t[0].quoted) {
            err = fail(ln + 1, QStringLiteral("keyword expected"));
            return false;
        }
        const QString key = t[0].text.toUpper();
        if (key == QLatin1String("MENU")) {
            if (t.size() != 2 || haveMenu) {
                err = fail(ln + 1, QStringLiteral("MENU <name> expected once"));
                return false;
            }
            out->NAME = t[1].text;
            haveMenu = true;
            continue;
        }
        if (!haveMenu) {
            err = fail(ln + 1, QStringLiteral("MENU line expected first"));
            return false;
        }
        if (key == QLatin1String("POPUP") || key == QLatin1String("ITEM")) {
            MENUITEMTEMPLATE item;
            item.KIND = key == QLatin1String("POPUP") ? MENUITEMTEMPLATE::POPUP : MENUITEMTEMPLATE::ITEM;
            if (t.size() < 4 || !toInt(t[1], &item.ID) || t[2].quoted || !t[3].quoted || item.ID <= 0) {
                err = fail(ln + 1, QStringLiteral("%1 id name \"text\" expected").arg(key));
                return false;
            }
            item.NAME = t[2].text.toUpper();
            item.TEXT = t[3].text;
            if (!readLabelExtras(t, 4, &item, &terr)) {
                err = fail(ln + 1, terr);
                return false;
            }
            QList<MENUITEMTEMPLATE>& list = current();
            list << item;
            if (item.KIND == MENUITEMTEMPLATE::POPUP)
                stack << &list.last();
        } else if (key == QLatin1String("SEPARATOR")) {
            MENUITEMTEMPLATE sep;
            sep.KIND = MENUITEMTEMPLATE::SEPARATOR;
            current() << sep;
        } else if (key == QLatin1String("END")) {
            if (stack.isEmpty()) {
                err = fail(ln + 1, QStringLiteral("END without POPUP"));
                return false;
            }
            stack.removeLast();
        } else if (key == QLatin1String("ACCELERATOR")) {
            ACCELTEMPLATE a;
            if (t.size() != 3 || !t[1].quoted || !toInt(t[2], &a.COMMAND)) {
                err = fail(ln + 1, QStringLiteral("ACCELERATOR \"keys\" command expected"));
                return false;
            }
            a.KEYS = t[1].text;
            out->ACCELERATORS << a;
        } else {
            err = fail(ln + 1, QStringLiteral("unknown keyword %1").arg(t[0].text));
            return false;
        }
    }
    if (!haveMenu) {
        err = QStringLiteral("no MENU line");
        return false;
    }
    if (!stack.isEmpty()) {
        err = QStringLiteral("POPUP %1 without END").arg(stack.last()->NAME);
        return false;
    }
    return true;
}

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

bool LoadMenuTemplate(const QString& name, MENUTEMPLATE* out, QString* error)
{
    QString text;
    if (!ResourceText(QStringLiteral("menus"), name, &text)) {
        if (error)
            *error = QStringLiteral("no menu template %1").arg(name);
        return false;
    }
    return ParseMenuTemplate(text, out, error);
}

QStringList DialogTemplateNames() { return ResourceNames(QStringLiteral("dialogs")); }
QStringList MenuTemplateNames() { return ResourceNames(QStringLiteral("menus")); }
