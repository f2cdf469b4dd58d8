// FONTSELECTDIALOG, the font dialog of FONTSELECT (see font_dialog.h).
#include "render/font_dialog.h"

#include "render/font_dialog_parts.h"
#include "render/fonts.h"

#include <algorithm>
#include <cmath>

namespace {

// Each entry's position in this table, plus one, is its item number in the colour box. That makes
// items 1 to kColourCount the named colours, with the custom entry (when present) and "Other..."
// after them.
struct NamedColour { const char* name; int r, g, b; };
const NamedColour kColours[] = {
    {"Black", 0, 0, 0},       {"Maroon", 128, 0, 0},   {"Green", 0, 128, 0},      {"Olive", 128, 128, 0},
    {"Navy", 0, 0, 128},      {"Purple", 128, 0, 128}, {"Teal", 0, 128, 128},     {"Gray", 128, 128, 128},
    {"Silver", 192, 192, 192}, {"Red", 255, 0, 0},     {"Lime", 0, 255, 0},       {"Yellow", 255, 255, 0},
    {"Blue", 0, 0, 255},      {"Fuchsia", 255, 0, 255}, {"Aqua", 0, 255, 255},    {"White", 255, 255, 255},
};
// The number of named colours, 16. showColour and pickColour use it to tell the named items from
// the custom and "Other..." entries.
constexpr int kColourCount = int(sizeof(kColours) / sizeof(kColours[0]));
// The custom entry shows a colour that matches no table entry. It is added only by showColour and
// sits just before "Other...", which opens the colour picker.
const char* const kCustomColour = "Custom";
const char* const kOtherColour = "Other...";

// What the font system calls its upright and slanted cuts, in the words of
// the style list.
QString StyleName(QString name)
{
    // "Oblique" is replaced before comparing, so "Book Oblique" ends as "Italic". Names the style
    // list does not know keep their own case, trimmed: "Light Oblique" becomes "Light Italic" and
    // "SemiBold" stays "SemiBold".
    name.replace(QStringLiteral("Oblique"), QStringLiteral("Italic"), Qt::CaseInsensitive);
    const QString u = name.trimmed().toUpper();
    if (u == QLatin1String("BOOK") || u == QLatin1String("ROMAN") || u == QLatin1String("NORMAL")
        || u == QLatin1String("REGULAR") || u.isEmpty())
        return QStringLiteral("Regular");
    if (u == QLatin1String("BOOK ITALIC") || u == QLatin1String("REGULAR ITALIC"))
        return QStringLiteral("Italic");
    return name.trimmed();
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions

QList<FONTSTYLEENTRY> FontStyleEntries(const QList<FACESTYLE>& styles)
{
    // The four base entries go in first. Because of that, a face's own style with the same weight
    // and slant (its "Regular" at 400, say) is dropped in favour of the base name.
    QList<FONTSTYLEENTRY> entries = {
        {QStringLiteral("Regular"), 400, false},
        {QStringLiteral("Italic"), 400, true},
        {QStringLiteral("Bold"), 700, false},
        {QStringLiteral("Bold Italic"), 700, true},
    };
    for (const FACESTYLE& s : styles) {
        // The test runs against the list as it grows. So of two face styles with one weight and
        // slant, only the first is added. Styles with a weight of 0 or less are never added.
        const bool known = std::any_of(entries.begin(), entries.end(), [&](const FONTSTYLEENTRY& e) {
            return e.WEIGHT == s.WEIGHT && e.ITALIC == s.ITALIC;
        });
        if (!known && s.WEIGHT > 0)
            entries << FONTSTYLEENTRY{StyleName(s.NAME), s.WEIGHT, s.ITALIC};
    }
    // The sort is stable, ordered by weight with upright before slanted at equal weight. For
    // example, Light 300, Regular 400, Italic 400, SemiBold 600, Bold 700, Bold Italic 700.
    std::stable_sort(entries.begin(), entries.end(), [](const FONTSTYLEENTRY& a, const FONTSTYLEENTRY& b) {
        return a.WEIGHT != b.WEIGHT ? a.WEIGHT < b.WEIGHT : (!a.ITALIC && b.ITALIC);
    });
    return entries;
}

// Only entries with the wanted slant count. The strict comparison keeps the earlier, lighter entry
// on a tie: weight 550 against 400 and 700 gives the 400 entry, and 600 gives the 700 entry. A
// list from FontStyleEntries has both slants, so it never yields -1.
int FontStyleEntryFor(const QList<FONTSTYLEENTRY>& entries, int weight, bool italic)
{
    int best = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].ITALIC != italic)
            continue;
        if (best < 0 || std::abs(entries[i].WEIGHT - weight) < std::abs(entries[best].WEIGHT - weight))
            best = i;
    }
    return best;
}

QStringList FontSelectFaces()
{
    // Latin and symbol faces go through FaceNamesOffered together, so a face reported in both
    // appears once. The sort then compares upper-case forms.
    QStringList faces = FaceNamesOffered(EnumerateFontFaces(false, true) + EnumerateFontFaces(true, true));
    std::stable_sort(faces.begin(), faces.end(),
                     [](const QString& a, const QString& b) { return a.toUpper() < b.toUpper(); });
    return faces;
}

// ---------------------------------------------------------------------------
// FONTSELECTDIALOG

FONTSELECTDIALOG::FONTSELECTDIALOG(WINDOW* owner, const FONTCHOICE& preset)
    : DIALOGWINDOW(owner, FontDialogTemplate("FontSelect"), true), preset_(preset)
{
    // These IDs are the controls of the "FontSelect" template. The later code tests each pointer
    // before using it.
    faceBox_ = CONTROLWITHID<SINGLELINEEDIT>(102);
    faceList_ = CONTROLWITHID<LISTBOX>(103);
    styleBox_ = CONTROLWITHID<SINGLELINEEDIT>(105);
    styleList_ = CONTROLWITHID<LISTBOX>(106);
    sizeBox_ = CONTROLWITHID<SINGLELINEEDIT>(108);
    sizeList_ = CONTROLWITHID<LISTBOX>(109);
    underline_ = CONTROLWITHID<CHECKBOX>(111);
    colours_ = CONTROLWITHID<COMBOBOX>(113);
    sample_ = CONTROLWITHID<RICHEDIT>(115);
    // The style can only be picked from the style list. The box just shows the name of the picked
    // entry.
    if (styleBox_)
        styleBox_->READONLY(true);
    // The sample is display only. With URL detection off, the fixed text never becomes a link.
    if (sample_) {
        sample_->READONLY(true);
        sample_->AUTOURLDETECT(false);
        sample_->TEXTVALUE(QStringLiteral("AaBbYyZz"));
    }
    // The flags keep the preset's character codes rather than booleans, so an untouched flag
    // returns as the FONTSPEC wrote it. The colour keeps its low 8 bits (300 becomes 44). weight_
    // must be set before fillFaces, whose fillStyles presets the style from it.
    weight_ = preset.WEIGHT;
    italic_ = preset.ITALIC;
    underlineCode_ = preset.UNDERLINE;
    red_ = preset.RED & 255;
    green_ = preset.GREEN & 255;
    blue_ = preset.BLUE & 255;
    // While setting_ is true, the handlers ignore the notifications the fills raise, and
    // showSample returns at once. The sample is therefore drawn once, after the flag is cleared.
    setting_ = true;
    fillFaces();
    fillSizes();
    fillColours();
    if (underline_)
        underline_->CHECKED(underlineCode_ != 0);
    setting_ = false;
    showSample();
}

FONTSELECTDIALOG::~FONTSELECTDIALOG() = default;

void FONTSELECTDIALOG::fillFaces()
{
    // The list is filled before the preset face is looked up in it, since the lookup and
    // selectFace both search the filled entries.
    const QStringList faces = FontSelectFaces();
    if (faceList_)
        faceList_->FILLUSING(faces);
    const QString face = preset_.FACE.trimmed();
    if (face.isEmpty()) {
        // No face: nothing preset, neither face nor style nor size.
        if (faceBox_) faceBox_->TEXTVALUE(QString());
        fillStyles(QString());
        return;
    }
    // The face as listed, else the face the font system draws it with; the
    // box shows the face itself when neither is listed.
    auto listed = [&](const QString& name) {
        for (const QString& f : faces)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        return QString();
    };
    // The exact face is tried first, then the face the font system matches it to. presetEntry_
    // stays empty when neither is listed, and confirm then accepts the box only while it still
    // shows the preset face.
    presetEntry_ = listed(face);
    if (presetEntry_.isEmpty())
        presetEntry_ = listed(MatchedFaceName(face));
    selectFace(presetEntry_.isEmpty() ? face : presetEntry_);
}

void FONTSELECTDIALOG::selectFace(const QString& face)
{
    // The box is rewritten only when its text differs. Styles are rebuilt for the face even when
    // it is not listed, from whatever styles the font system reports for it.
    if (faceBox_ && faceBox_->TEXTVALUE() != face)
        faceBox_->TEXTVALUE(face);
    if (faceList_) {
        const int n = faceList_->FINDITEM(face, true);
        faceList_->CURRENTITEMNO(n);
    }
    fillStyles(face);
}

// The list keeps the chosen weight and slant across faces. For example, weight 600 italic on a
// face with only the base styles shows "Bold Italic", while weight_ stays 600 until the user picks
// a style.
void FONTSELECTDIALOG::fillStyles(const QString& face)
{
    styles_ = FontStyleEntries(face.isEmpty() ? QList<FACESTYLE>() : FontFaceStyles(face));
    if (!styleList_)
        return;
    // setting_ is saved and restored, not cleared. The constructor and the handlers call this
    // while already holding it true.
    const bool was = setting_;
    setting_ = true;
    QStringList names;
    for (const FONTSTYLEENTRY& e : styles_)
        names << e.NAME;
    styleList_->FILLUSING(names);
    // No weight yet (a FONTSPEC without a face): no style is preset.
    const int n = weight_ > 0 ? FontStyleEntryFor(styles_, weight_, italic_ != 0) : -1;
    // List items count from 1. So -1, meaning no entry, becomes item 0, and the style box is left
    // empty.
    styleList_->CURRENTITEMNO(n + 1);
    if (styleBox_)
        styleBox_->TEXTVALUE(n >= 0 ? styles_[n].NAME : QString());
    setting_ = was;
}

void FONTSELECTDIALOG::fillSizes()
{
    // Sizes offered for scalable faces; any other size can be typed.
    if (sizeList_)
        sizeList_->FILLUSING(FontSizeTexts({8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}));
    // The size of the preset height on the screen; none without a height.
    QString size;
    // The height converts to points at the screen's dpi, with halves rounded upward. At 96 dpi,
    // -13 gives 13 × 72 / 96 = 9.75, and floor(10.25) = 10, so the box shows "10".
    if (preset_.HEIGHT != 0)
        size = QString::number(int(std::floor(std::abs(preset_.HEIGHT) * 72.0 / SCREENLOGPIXELS + 0.5)));
    if (sizeBox_)
        sizeBox_->TEXTVALUE(size);
    if (sizeList_)
        sizeList_->CURRENTITEMNO(size.isEmpty() ? 0 : sizeList_->FINDITEM(size, false));
}

void FONTSELECTDIALOG::fillColours()
{
    if (!colours_)
        return;
    colours_->CLEAR();
    for (const NamedColour& c : kColours)
        colours_->ADDITEM(QString::fromLatin1(c.name));
    // The swatches are set after all the names are added, by item number from 1. "Other..." is
    // item kColourCount+1 until showColour inserts the custom entry.
    for (int i = 0; i < kColourCount; ++i)
        COMBOBOXITEMCOLOR(colours_, i + 1, kColours[i].r, kColours[i].g, kColours[i].b);
    colours_->ADDITEM(QString::fromLatin1(kOtherColour));
    showColour();
}

void FONTSELECTDIALOG::showColour()
{
    if (!colours_)
        return;
    const bool was = setting_;
    setting_ = true;
    int n = 0;
    // The first named colour equal in all three components wins.
    for (int i = 0; i < kColourCount && !n; ++i)
        if (kColours[i].r == red_ && kColours[i].g == green_ && kColours[i].b == blue_)
            n = i + 1;
    // A colour outside the list is the custom entry, just before "Other...".
    const int custom = colours_->ITEMCOUNT() > kColourCount + 1 ? kColourCount + 1 : 0;
    if (!n) {
        if (!custom) {
            // The box has no insert: rebuild the tail with the custom entry.
            colours_->CLEAR();
            for (const NamedColour& c : kColours)
                colours_->ADDITEM(QString::fromLatin1(c.name));
            colours_->ADDITEM(QString::fromLatin1(kCustomColour));
            colours_->ADDITEM(QString::fromLatin1(kOtherColour));
            for (int i = 0; i < kColourCount; ++i)
                COMBOBOXITEMCOLOR(colours_, i + 1, kColours[i].r, kColours[i].g, kColours[i].b);
        }
        // Once added, the custom entry stays for the rest of the dialog. Its swatch is repainted
        // with each colour outside the table.
        n = kColourCount + 1;
        COMBOBOXITEMCOLOR(colours_, n, red_, green_, blue_);
    }
    colours_->CURRENTITEMNO(n);
    setting_ = was;
}

void FONTSELECTDIALOG::pickColour(int itemNo)
{
    const QString entry = colours_ ? colours_->GETITEM(itemNo) : QString();
    // Named items map straight to the table. "Other..." is recognised by its text, because it is
    // item kColourCount+1 or +2 depending on the custom entry.
    if (itemNo >= 1 && itemNo <= kColourCount) {
        red_ = kColours[itemNo - 1].r;
        green_ = kColours[itemNo - 1].g;
        blue_ = kColours[itemNo - 1].b;
    } else if (entry == QLatin1String(kOtherColour)) {
        int r = red_, g = green_, b = blue_;
        // The picker opens on the current colour. When it returns false, the colour stays as it
        // was.
        if (COLORDIALOG(this, r, g, b)) {
            red_ = r & 255;
            green_ = g & 255;
            blue_ = b & 255;
        }
    }
    // "Custom" keeps its colour; every choice ends on the entry of the colour.
    showColour();
    showSample();
}

QString FONTSELECTDIALOG::faceShown() const
{
    return faceBox_ ? faceBox_->TEXTVALUE().trimmed() : QString();
}

void FONTSELECTDIALOG::showSample()
{
    // Redraws are skipped while the dialog fills its controls. The sample then holds setting_
    // itself, so the change notifications its own update raises are ignored.
    if (!sample_ || setting_)
        return;
    const bool was = setting_;
    setting_ = true;
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE;
    const QString face = faceShown();
    cf.szFaceName = face.isEmpty() ? QStringLiteral("Arial") : face;
    bool ok = false;
    // A size that is not a number, or is 0 or below, shows as 10 points. The rest are held to 1 to
    // kMaxSamplePoints and turned into twips (× 20): "12.5" becomes 250, and "5000" becomes 1638,
    // giving 32760.
    const double points = sizeBox_ ? sizeBox_->TEXTVALUE().trimmed().toDouble(&ok) : 0;
    cf.yHeight = int(std::lround(20 * std::clamp(ok && points > 0 ? points : 10.0, 1.0, double(kMaxSamplePoints))));
    // Weights above 550 show bold: a 600 SemiBold does, a 500 Medium does not. Strikeout is in the
    // mask but never set, so the sample always shows it off.
    if (weight_ > 550)
        cf.dwEffects |= CFE_BOLD;
    if (italic_ != 0)
        cf.dwEffects |= CFE_ITALIC;
    if (underlineCode_ != 0)
        cf.dwEffects |= CFE_UNDERLINE;
    cf.crTextColor = RGBCOLOR(red_, green_, blue_);
    ShowFontSample(sample_, cf, SCF_SELECTION);
    setting_ = was;
}

void FONTSELECTDIALOG::LISTBOXSELECT(const CONTROLEVENT& e)
{
    // The base handler runs first. Selections raised by the dialog's own fills are dropped after
    // it.
    DIALOGWINDOW::LISTBOXSELECT(e);
    if (setting_)
        return;
    setting_ = true;
    if (e.CONTROL_ == faceList_ && faceList_) {
        const QString face = faceList_->CURRENTITEM();
        if (faceBox_) faceBox_->TEXTVALUE(face);
        fillStyles(face);
    } else if (e.CONTROL_ == styleList_ && styleList_) {
        const int n = styleList_->CURRENTITEMNO() - 1;
        if (n >= 0 && n < styles_.size()) {
            const FONTSTYLEENTRY& s = styles_[n];
            weight_ = s.WEIGHT;
            // A slant kept keeps its flag as the FONTSPEC wrote it.
            if (!s.ITALIC)
                italic_ = 0;
            else if (italic_ == 0)
                italic_ = 255;
            if (styleBox_) styleBox_->TEXTVALUE(s.NAME);
        }
    } else if (e.CONTROL_ == sizeList_ && sizeList_) {
        // The text written into an edit box here raises EDITCHANGE, which ignores it because
        // setting_ is still true.
        if (sizeBox_) sizeBox_->TEXTVALUE(sizeList_->CURRENTITEM());
    }
    setting_ = false;
    showSample();
}

void FONTSELECTDIALOG::EDITCHANGE(const CONTROLEVENT& e)
{
    DIALOGWINDOW::EDITCHANGE(e);
    if (setting_ || (e.CONTROL_ != faceBox_ && e.CONTROL_ != sizeBox_))
        return;   // the sample's own changes included
    setting_ = true;
    if (e.CONTROL_ == faceBox_ && faceList_) {
        // Typing moves the list to the first face that begins with the text;
        // a face typed whole brings its styles.
        const QString typed = faceShown();
        // An exact face is tried before the prefix search. For example, typing "Ti" moves the list
        // to the first face beginning with "Ti" but keeps the styles, and only a whole name
        // rebuilds them. The box keeps the user's spelling.
        int n = typed.isEmpty() ? 0 : faceList_->FINDITEM(typed, true);
        if (!n)
            n = FirstEntryBeginningWith(*faceList_, typed);
        faceList_->CURRENTITEMNO(n);
        if (n && faceList_->GETITEM(n).compare(typed, Qt::CaseInsensitive) == 0)
            fillStyles(faceList_->GETITEM(n));
    } else if (e.CONTROL_ == sizeBox_ && sizeList_ && sizeBox_) {
        // The size list follows the typed text.
        sizeList_->CURRENTITEMNO(sizeList_->FINDITEM(sizeBox_->TEXTVALUE().trimmed(), false));
    }
    setting_ = false;
    showSample();
}

void FONTSELECTDIALOG::CONTROLNOTIFY(const CONTROLEVENT& e)
{
    DIALOGWINDOW::CONTROLNOTIFY(e);
    if (setting_ || e.CONTROL_ != colours_ || !colours_)
        return;
    // Only a completed selection counts. The event's item number is used when given, otherwise the
    // box's current item.
    if (e.NOTIFY == NOTIFYSELENDOK)
        pickColour(e.ITEMNO > 0 ? e.ITEMNO : colours_->CURRENTITEMNO());
}

void FONTSELECTDIALOG::BUTTONCLICK(const CONTROLEVENT& e)
{
    DIALOGWINDOW::BUTTONCLICK(e);
    // OKCANCELCLICK receives confirm as the check for OK. When it returns true, the click has been
    // handled and nothing else runs.
    if (OKCANCELCLICK(this, e, [this] { return confirm(); }))
        return;
    if (e.CONTROL_ == underline_ && underline_) {
        const bool on = underline_->CHECKED();
        // Turning underline on again restores the preset's own code when it had one, otherwise
        // 255. Off is always 0.
        if (!on)
            underlineCode_ = 0;
        else if (underlineCode_ == 0)
            underlineCode_ = preset_.UNDERLINE != 0 ? preset_.UNDERLINE : 255;
        showSample();
    }
}

bool FONTSELECTDIALOG::confirm()
{
    FONTCHOICE c;
    // The face: the FONTSPEC's own name while the entry it resolved to stands,
    // otherwise the listed face as the list spells it.
    const QString typed = faceShown();
    // The cases are tried in order. For example, a preset "helvetica" resolved to a listed entry
    // comes back as "helvetica" while that entry stands; a typed "arial" comes back as the list's
    // "Arial"; and an unlisted preset face is accepted only when typed as it was.
    if (typed.isEmpty()) {
        // An empty face passes. FontSelectResult stores it as "Arial".
        c.FACE.clear();
    } else if (!presetEntry_.isEmpty() && typed.compare(presetEntry_, Qt::CaseInsensitive) == 0) {
        c.FACE = preset_.FACE.trimmed();
    } else if (const int n = faceList_ ? faceList_->FINDITEM(typed, true) : 0) {
        c.FACE = faceList_->GETITEM(n);
    } else if (typed.compare(preset_.FACE.trimmed(), Qt::CaseInsensitive) == 0) {
        c.FACE = preset_.FACE.trimmed();
    } else {
        WARNINGBOX(this, QStringLiteral("Font"),
                   QStringLiteral("There is no font with that name.\nChoose a font from the list of fonts."));
        if (faceBox_) faceBox_->SETFOCUS();
        return false;
    }
    const QString size = sizeBox_ ? sizeBox_->TEXTVALUE().trimmed() : QString();
    // An empty size leaves POINTTENTHS at 0, which FontSelectResult stores as 10 points.
    if (!size.isEmpty()) {
        bool ok = false;
        const double points = size.toDouble(&ok);
        // Zero passes and negatives fail.
        if (!ok || !std::isfinite(points) || points < 0) {
            WARNINGBOX(this, QStringLiteral("Font"), QStringLiteral("Size must be a number."));
            if (sizeBox_) sizeBox_->SETFOCUS();
            return false;
        }
        // Sizes are held to 100000 points before the × 10, so the tenths stay inside an int. For
        // example, "10.5" gives 105.
        c.POINTTENTHS = int(std::lround(std::min(points, 100000.0) * 10));
    }
    // A dialog opened without a face has no weight; if the user never picks a style, the choice
    // gets the normal weight.
    c.WEIGHT = weight_ > 0 ? weight_ : FW_NORMAL;
    c.ITALIC = italic_;
    c.UNDERLINE = underlineCode_;
    c.RED = red_;
    c.GREEN = green_;
    c.BLUE = blue_;
    chosen_ = c;
    return true;
}

FONTDIALOG FontSelectDialog()
{
    // Each call builds a fresh modal dialog on the stack. chosen is written only when RESULT() is
    // 1.
    return [](WINDOW* owner, const FONTCHOICE& preset, FONTCHOICE& chosen) {
        FONTSELECTDIALOG d(owner, preset);
        d.SHOW();
        if (d.RESULT() != 1)
            return false;
        chosen = d.CHOSEN();
        return true;
    };
}
