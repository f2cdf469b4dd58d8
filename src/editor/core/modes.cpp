/*
 * Derives everything a layout window's edit mode sets, from the mode number alone: the mouse and
 * text flags, the mode method name, the mode's button, the tool-bar item states, the font boxes,
 * and how each object control is shown and enabled. Every function is a switch on nmode, and any
 * value outside 1 to 3 is treated as PREVIEW MODE. ModeControlState also asks the object's kind in
 * the kind table whether the object is the background or the plain picture.
 */
#include "editor/core/modes.h"

#include "layout/kindtable.h"
#include "shell/core/shelldefs.h"

MODEFLAGS ModeFlags(int nmode)
{
    switch (nmode) {
    case SELECTMODE:
    case BACKGROUNDMODE:
        // The order is {LEDLAY, LTEDIT}.
        return {true, false};
    case TEXTMODE:
        return {false, true};
    default:
        return {false, false};
    }
}

QString ModeMethod(int nmode)
{
    switch (nmode) {
    case SELECTMODE:
        return QStringLiteral("EDITLAYOUT");
    case TEXTMODE:
        return QStringLiteral("EDITFORM");
    case BACKGROUNDMODE:
        return QStringLiteral("EDITBACK");
    default:
        return QStringLiteral("FORMVIEW");
    }
}

int ModeButton(int nmode)
{
    switch (nmode) {
    case SELECTMODE:
        return cmd::EDITLAYOUT;
    case TEXTMODE:
        return cmd::EDITFORM;
    case BACKGROUNDMODE:
        return cmd::EDITBACK;
    default:
        return cmd::FORMVIEW;
    }
}

namespace {

// Items are appended in the order given, which is the order the window applies them.
void Set(QList<TOOLSTATE>& out, std::initializer_list<int> commands, bool enabled)
{
    for (int c : commands)
        out.append({c, enabled});
}

// Alignment (13111 to 13114) and character format (13130 to 13133).
const std::initializer_list<int> kTextFormat = {cmd::TEXTLEFT, cmd::TEXTCENTER,    cmd::TEXTRIGHT, cmd::TEXTJUSTIFY,
                                                cmd::FONTBOLD, cmd::FONTITALIC, cmd::FONTUNDERLINE, cmd::FONTCOLOR};

} // namespace

QList<TOOLSTATE> ModeToolbar(int nmode, bool viewOnly)
{
    QList<TOOLSTATE> out;
    switch (nmode) {
    case SELECTMODE:
        // Each mode first disables its own button; the text-format tools are usable only in TEXT
        // MODE.
        Set(out, {cmd::EDITLAYOUT}, false);
        Set(out, kTextFormat, false);
        Set(out, {cmd::EDITFORM, cmd::FORMVIEW, cmd::EDITBACK, cmd::SELECTSET, cmd::SAVE}, true);
        break;
    case TEXTMODE:
        Set(out, {cmd::EDITFORM, cmd::SELECTSET}, false);
        Set(out, {cmd::EDITLAYOUT, cmd::FORMVIEW, cmd::EDITBACK}, true);
        Set(out, kTextFormat, true);
        Set(out, {cmd::SAVE}, true);
        break;
    case BACKGROUNDMODE:
        Set(out, {cmd::EDITBACK, cmd::SELECTSET}, false);
        Set(out, kTextFormat, false);
        Set(out, {cmd::EDITLAYOUT, cmd::EDITFORM, cmd::FORMVIEW, cmd::SAVE}, true);
        break;
    default:
        // A view-only window disables every mode button and SAVE, FORMVIEW included; otherwise
        // only FORMVIEW, the current mode's button, is disabled.
        if (viewOnly) {
            Set(out, {cmd::EDITLAYOUT, cmd::FORMVIEW, cmd::EDITFORM, cmd::EDITBACK, cmd::SAVE}, false);
        } else {
            Set(out, {cmd::EDITLAYOUT, cmd::EDITFORM, cmd::EDITBACK, cmd::SAVE}, true);
            Set(out, {cmd::FORMVIEW}, false);
        }
        Set(out, {cmd::SELECTSET}, false);
        Set(out, kTextFormat, false);
        break;
    }
    return out;
}

bool ModeDisablesFontBoxes(int nmode)
{
    // False for TEXT MODE means the boxes are left as they are, not enabled.
    return nmode != TEXTMODE;
}

CONTROLSTATE ModeControlState(int nmode, const OBJECTSPEC& spec, bool typedIn)
{
    const LAYOUTKIND* kind = LAYOUTKINDS::OF(spec);
    // Without a known kind (blank or unknown descriptor), both tests are false, so the object
    // counts as neither background nor plain picture.
    const bool background = kind && kind->INBACKGROUNDLAYER(spec);
    const bool plainBackground = kind && kind->SHOWNINSELECTMODE(spec);
    const bool rich = typedIn;
    using S = CONTROLSHOW;
    using E = CONTROLENABLE;
    switch (nmode) {
    case SELECTMODE:
        // SELECT MODE disables every control, so objects are moved rather than edited;
        // background-layer objects are hidden.
        return {background ? S::HIDE : S::SHOW, E::DISABLE, false};
    case TEXTMODE:
        if (background)
            return {S::HIDE, E::KEEP, false};
        return {S::SHOW, rich ? E::ENABLE : E::DISABLE, false};
    case BACKGROUNDMODE:
        if (plainBackground)
            return {S::SHOW, E::DISABLE, true};
        return {S::HIDE, E::KEEP, false};
    default:
        return {S::HIDE, rich ? E::ENABLE : E::DISABLE, false};
    }
}
