// NEWGETFONT and FONTSAMPLE (see font_dialog.h).
#include "render/font_dialog.h"

#include "render/font_dialog_parts.h"
#include "render/fonts.h"

#include <algorithm>

namespace {

// The order of these names gives the style numbers NSTYLE uses: item 1 Regular, 2 Italic, 3 Bold,
// 4 Bold Italic. SETVALUES selects the item whose number equals NSTYLE, and LISTBOXSELECT maps the
// chosen text back, so both depend on this order.
const char* const kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};

// Pads with blanks to 40 characters for the face list search in SETVALUES; a longer text is kept
// whole rather than cut.
QString Pad40(const QString& s) { return s.leftJustified(40, QLatin1Char(' '), false); }

// The number at the start of a text (leading blanks skipped), 0 when none.
int LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    // At most 9 digits are taken, so toInt cannot overflow an int. For example "12 pt" gives 12,
    // while "pt12" and "" give 0.
    while (i < t.size() && t[i].isDigit() && i < 9)
        ++i;
    return i ? t.left(i).toInt() : 0;
}

// The character format of a sample: the ten attributes, with the given values.
CHARFORMAT SampleFormat(const QString& face, int points, bool bold, bool italic, bool underline, bool strike,
                        int r, int g, int b)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE | CFM_COLOR
              | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
    // The height is in twentieths of a point, so 12 points gives 240. Negative sizes count as 0
    // and sizes above kMaxSamplePoints are capped.
    cf.yHeight = 20 * std::clamp(points, 0, kMaxSamplePoints);
    if (bold) cf.dwEffects |= CFE_BOLD;
    if (italic) cf.dwEffects |= CFE_ITALIC;
    if (underline) cf.dwEffects |= CFE_UNDERLINE;
    if (strike) cf.dwEffects |= CFE_STRIKEOUT;
    cf.crTextColor = RGBCOLOR(r, g, b);
    cf.bCharSet = 1;
    cf.yOffset = 0;
    // Only the first 31 characters of the face are kept.
    cf.szFaceName = face.left(31);
    return cf;
}

}  // namespace

// ---------------------------------------------------------------------------
// What the font dialogs share (font_dialog_parts.h)

QString FontDialogTemplate(const char* name)
{
    // This helper runs in the dialogs' base initializers, so the registration happens before any
    // dialog is built from the returned template name.
    RegisterRichEditClasses();
    return QString::fromLatin1(name);
}

void ShowFontSample(RICHEDIT* sample, const CHARFORMAT& cf, int flags)
{
    if (!sample)
        return;
    // Selecting everything first makes the format apply to the whole sample. Collapsing the
    // selection to the start afterwards leaves no text shown as selected.
    sample->SELECTALL();
    sample->SETCHARFORMAT(cf, flags);
    sample->SETSELECTION(0, 0);
}

QStringList FontSizeTexts(std::initializer_list<int> sizes)
{
    QStringList texts;
    for (int s : sizes)
        texts << QString::number(s);
    return texts;
}

int FirstEntryBeginningWith(const LISTBOX& list, const QString& typed)
{
    // An empty text matches nothing. Entries are numbered from 1, and the first entry that starts
    // with the text in any case wins; 0 means no match.
    if (typed.isEmpty())
        return 0;
    for (int i = 1; i <= list.ITEMCOUNT(); ++i)
        if (list.GETITEM(i).startsWith(typed, Qt::CaseInsensitive))
            return i;
    return 0;
}

// ---------------------------------------------------------------------------
// NEWGETFONT

NEWGETFONT::NEWGETFONT(WINDOW* owner, int extra)
    : DIALOGWINDOW(owner, FontDialogTemplate("NewGetFont"), true)
{
    (void)extra;
    // The control pointers must be looked up before POSTINIT fills the lists; any pointer may be
    // null when its id is missing.
    buildControls();
    CAPTION(QStringLiteral("Font Selection"));
    POSTINIT();
}

NEWGETFONT::~NEWGETFONT() = default;

void NEWGETFONT::buildControls()
{
    // The controls come from the template "NewGetFont".
    faceList_ = CONTROLWITHID<LISTBOX>(100);
    styleList_ = CONTROLWITHID<LISTBOX>(107);
    sizeList_ = CONTROLWITHID<LISTBOX>(103);
    faceBox_ = CONTROLWITHID<SINGLELINEEDIT>(109);
    styleBox_ = CONTROLWITHID<SINGLELINEEDIT>(111);
    sizeBox_ = CONTROLWITHID<SINGLELINEEDIT>(110);
    underline_ = CONTROLWITHID<CHECKBOX>(105);
    strikeout_ = CONTROLWITHID<CHECKBOX>(106);
    sample_ = CONTROLWITHID<RICHEDIT>(114);
    if (styleBox_)
        styleBox_->READONLY(true);
    // Only the face and size boxes forward their events, so only they reach EDITCHANGE and
    // CONTROLNOTIFY. The style box is read-only and is set only from the list.
    for (CONTROL* c : {static_cast<CONTROL*>(faceBox_), static_cast<CONTROL*>(sizeBox_)})
        if (c)
            FORWARDCONTROLEVENTS(c);
    if (sample_) {
        sample_->CLIENTEDGE(true);
        sample_->AUTOURLDETECT(false);
    }
}

void NEWGETFONT::POSTINIT()
{
    // Filling the lists is no choice of the user's.
    setting_ = true;
    // While setting_ is raised, LISTBOXSELECT, EDITCHANGE and CONTROLNOTIFY ignore the selections
    // made here.
    _FILLAFONTS();
    if (faceList_) {
        faceList_->CLEAR();
        for (const QString& f : AFONTNAMES)
            faceList_->ADDITEM(f);
    }
    if (sizeList_)
        sizeList_->FILLUSING(FontSizeTexts({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 22, 24, 26, 28,
                                            30, 32, 36, 40, 48, 60, 72}));
    if (styleList_) {
        styleList_->CLEAR();
        for (const char* s : kStyles)
            styleList_->ADDITEM(QString::fromLatin1(s));
    }
    if (sample_)
        sample_->TEXTVALUE(QStringLiteral("AaBbCcDd..."));
    setting_ = false;
}

void NEWGETFONT::SETVALUES()
{
    setting_ = true;
    if (faceList_) {
        const int n = faceList_->FINDITEM(Pad40(CFACE), false);
        if (n > 0) {
            faceList_->CURRENTITEMNO(n);
        } else {
            // No entry equals the face: no entry is selected, and the box
            // shows the face as it is.
            faceList_->CURRENTITEMNO(0);
        }
        if (faceBox_)
            faceBox_->TEXTVALUE(n > 0 ? faceList_->GETITEM(n).trimmed() : CFACE.trimmed());
    }
    if (styleList_) {
        // An NSTYLE outside 1 to 4 leaves no style selected, and the style box keeps its old text.
        const int n = (NSTYLE >= 1 && NSTYLE <= 4) ? NSTYLE : 0;
        styleList_->CURRENTITEMNO(n);
        if (styleBox_ && n > 0)
            styleBox_->TEXTVALUE(styleList_->GETITEM(n).trimmed());
    }
    const QString size = QString::number(NSIZE);
    if (sizeList_) {
        const int n = sizeList_->FINDITEM(size, false);
        // A size missing from the list, for example 19, selects no entry, but the size box still
        // shows "19".
        sizeList_->CURRENTITEMNO(n > 0 ? n : 0);
    }
    if (sizeBox_)
        sizeBox_->TEXTVALUE(size);
    if (underline_) underline_->CHECKED(LULIN);
    if (strikeout_) strikeout_->CHECKED(LSTKO);
    // These record what the boxes show, so that takeTypedValues and EDITFOCUSCHANGE can tell a
    // typed change from the dialog's own values.
    shownFace_ = faceBox_ ? faceBox_->TEXTVALUE() : QString();
    shownSize_ = sizeBox_ ? sizeBox_->TEXTVALUE() : QString();
    setting_ = false;
    // The sample is redrawn only after setting_ is lowered.
    SETSAMPLE();
}

void NEWGETFONT::SETSAMPLE()
{
    // Style 3 is bold, 2 is italic and 4 is both; any other value gives a plain sample.
    const bool bold = NSTYLE == 3 || NSTYLE == 4;
    const bool italic = NSTYLE == 2 || NSTYLE == 4;
    ShowFontSample(sample_, SampleFormat(CFACE, NSIZE, bold, italic, LULIN, LSTKO, NRED, NGREEN, NBLUE),
                   SCF_SELECTION | SCF_WORD);
}

void NEWGETFONT::takeTypedValues()
{
    // A face or size typed into its box counts on "&OK" even when the box
    // still has the focus; it is a change the user made, so its flag is
    // raised and the opener applies it.
    if (faceBox_) {
        const QString typed = faceBox_->TEXTVALUE().trimmed();
        if (typed != shownFace_.trimmed()) {
            CFACE = typed;
            LCFACE = true;
        }
    }
    if (sizeBox_) {
        const QString typed = sizeBox_->TEXTVALUE().trimmed();
        if (typed != shownSize_.trimmed()) {
            // NSIZE is replaced even when the text holds no number, for example "abc" gives 0, but
            // then the flag stays down.
            NSIZE = LeadingNumber(typed);
            if (NSIZE > 0)
                LCSIZE = true;   // text that is no size is not applied
        }
    }
}

void NEWGETFONT::BUTTONCLICK(const CONTROLEVENT& e)
{
    // "&OK" and "Cancel".
    if (OKCANCELCLICK(this, e, [this] { takeTypedValues(); return true; }, QStringLiteral("PUSHBUTTON2"),
                      QStringLiteral("PUSHBUTTON3")))
        return;
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("PUSHBUTTON1")) {
        // Working on copies leaves the colour unchanged when the colour dialog is cancelled.
        int r = NRED, g = NGREEN, b = NBLUE;
        if (COLORDIALOG(this, r, g, b)) {
            NRED = r;
            NGREEN = g;
            NBLUE = b;
            LCCOLOR = true;
            SETSAMPLE();
        }
    } else if (name == QLatin1String("CHECKBOX1")) {
        // A missing checkbox reads as unchecked. The flag is raised on every click, even when the
        // resulting state is the same as before.
        LULIN = underline_ && underline_->CHECKED();
        LCULIN = true;
        SETSAMPLE();
    } else if (name == QLatin1String("CHECKBOX2")) {
        LSTKO = strikeout_ && strikeout_->CHECKED();
        LCSTKO = true;
        SETSAMPLE();
    }
}

void NEWGETFONT::CONTROLNOTIFY(const CONTROLEVENT& e)
{
    DIALOGWINDOW::CONTROLNOTIFY(e);
    // The base handler always runs, but the focus handling is skipped while the dialog sets its
    // own values.
    if (setting_)
        return;
    if (e.NOTIFY == NOTIFYKILLFOCUS)
        EDITFOCUSCHANGE(e, false);
    else if (e.NOTIFY == NOTIFYSETFOCUS)
        EDITFOCUSCHANGE(e, true);
}

void NEWGETFONT::LISTBOXSELECT(const CONTROLEVENT& e)
{
    DIALOGWINDOW::LISTBOXSELECT(e);
    if (setting_)
        return;   // a selection made by the dialog itself
    const QString name = e.NAME.toUpper();
    if (name == QLatin1String("LISTBOX1") && faceList_) {
        const QString entry = faceList_->CURRENTITEM().trimmed();
        if (faceBox_) faceBox_->TEXTVALUE(entry);
        // Updating shownFace_ keeps takeTypedValues from treating the chosen entry as a typed
        // change.
        shownFace_ = entry;
        CFACE = entry;
        LCFACE = true;
    } else if (name == QLatin1String("LISTBOX3") && styleList_) {
        const QString entry = styleList_->CURRENTITEM().trimmed();
        if (styleBox_) styleBox_->TEXTVALUE(entry);
        // Any other text counts as Regular, style 1.
        if (entry == QLatin1String("Bold Italic")) NSTYLE = 4;
        else if (entry == QLatin1String("Italic")) NSTYLE = 2;
        else if (entry == QLatin1String("Bold")) NSTYLE = 3;
        else NSTYLE = 1;
        LCSTYLE = true;
    } else if (name == QLatin1String("LISTBOX2") && sizeList_) {
        const QString entry = sizeList_->CURRENTITEM().trimmed();
        if (sizeBox_) sizeBox_->TEXTVALUE(entry);
        shownSize_ = entry;
        // A size picked from the list always raises the flag, since every entry is a number.
        NSIZE = LeadingNumber(entry);
        LCSIZE = true;
    } else {
        // Events from other lists do not change the sample.
        return;
    }
    SETSAMPLE();
}

void NEWGETFONT::EDITCHANGE(const CONTROLEVENT& e)
{
    DIALOGWINDOW::EDITCHANGE(e);
    if (setting_)
        return;
    // Typing moves the list to the first entry that begins with the text;
    // no value and no flag changes.
    const QString name = e.NAME.toUpper();
    LISTBOX* list = nullptr;
    SINGLELINEEDIT* box = nullptr;
    if (name == QLatin1String("SINGLELINEEDIT1")) { list = faceList_; box = faceBox_; }
    else if (name == QLatin1String("SINGLELINEEDIT2")) { list = sizeList_; box = sizeBox_; }
    if (!list || !box)
        return;
    // For example, typing "ar" moves the face list to the first entry beginning with "Ar" in any
    // case. No match leaves the list where it was.
    const int n = FirstEntryBeginningWith(*list, box->TEXTVALUE().trimmed());
    if (!n)
        return;
    // The guard keeps the selection event that this move may raise from setting CFACE or NSIZE and
    // their flags.
    setting_ = true;
    list->CURRENTITEMNO(n);
    setting_ = false;
}

void NEWGETFONT::EDITFOCUSCHANGE(const CONTROLEVENT& e, bool gotFocus)
{
    // Only losing the focus takes the typed value.
    if (gotFocus)
        return;
    const QString name = e.NAME.toUpper();
    // What the user typed and now sees in the sample is a change of the
    // attribute: its flag is raised, so that the opener applies it.
    if (name == QLatin1String("SINGLELINEEDIT1") && faceBox_) {
        if (faceBox_->TEXTVALUE().trimmed() != shownFace_.trimmed())
            LCFACE = true;
        // CFACE takes the box text even when it is unchanged. SETVALUES then shows it again and
        // resets the shown values.
        CFACE = faceBox_->TEXTVALUE().trimmed();
        SETVALUES();
    } else if (name == QLatin1String("SINGLELINEEDIT2") && sizeBox_) {
        // A text with no leading number sets NSIZE to 0 without raising LCSIZE.
        NSIZE = LeadingNumber(sizeBox_->TEXTVALUE());
        if (sizeBox_->TEXTVALUE().trimmed() != shownSize_.trimmed() && NSIZE > 0)
            LCSIZE = true;
        SETVALUES();
    }
}

// ---------------------------------------------------------------------------
// FONTSAMPLE

FONTSAMPLE::FONTSAMPLE(WINDOW* owner, int extra)
    : DIALOGWINDOW(owner, FontDialogTemplate("FontSample"), false)
{
    (void)extra;
    sample_ = CONTROLWITHID<RICHEDIT>(100);
    // When the template has no control 100, a rich edit is made to fill the canvas. If the
    // template itself was not found, the window is first sized to 138 x 64 dialog units.
    if (!sample_) {
        if (!TEMPLATEFOUND())
            SIZE(DIALOGUNITSTOPIXELS(QRect(0, 0, 138, 64)).size());
        sample_ = new RICHEDIT20(this, 100, QPoint(0, 0), CANVASAREA().size());
        sample_->CLIENTEDGE(false);
    }
    sample_->AUTOURLDETECT(false);
    CAPTION(QStringLiteral("Dialog Caption"));
    POSTINIT();
}

void FONTSAMPLE::POSTINIT()
{
    if (sample_)
        sample_->TEXTVALUE(QStringLiteral("AaBbCc..."));
    const TEXTFORMAT f = TextFormatHooks()->READ();
    // Passing 0 points gives the 12-point default in FONTSET.
    FONTSET(f.SFACE, 0);
}

void FONTSAMPLE::FONTSET(const QString& face, int points)
{
    if (!sample_)
        return;
    if (points == 0)
        points = 12;
    const TEXTFORMAT f = TextFormatHooks()->READ();
    // Weight, slant, underline and colour come from the text format in use; strikeout is always
    // off in this sample.
    ShowFontSample(sample_, SampleFormat(face, points, f.LBOLD, f.LITALIC, f.LUNDERLINE, false, f.NRED, f.NGREEN, f.NBLUE),
                   SCF_SELECTION | SCF_WORD);
}
