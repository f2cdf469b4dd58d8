// RICHEDIT20, MULTIRICH and SETFONT (see rich_field.h).
#include "render/rich_field.h"

#include <algorithm>

// Built once, on the first call. FORMATNOTIFY reads the format through these hooks and writes it
// back, so with these defaults its writes are dropped.
SEAM<TEXTFORMATHOOKS>& TextFormatHooks()
{
    // Without a main window: a plain format read, nothing written.
    static SEAM<TEXTFORMATHOOKS> hooks("TextFormatHooks", TEXTFORMATHOOKS{[] { return TEXTFORMAT(); },
                                                                          [](const TEXTFORMAT&) {}, [](int) {}});
    return hooks;
}

// ---------------------------------------------------------------------------
// RICHEDIT20

RICHEDIT20::RICHEDIT20(WINDOW* owner, int id, QPoint origin, QSize size, int style)
    : RICHEDIT(owner, id, origin, size)
{
    (void)style;
    // The delegated constructor's style is ignored, so every RICHEDIT20 starts with automatic link
    // detection on.
    AUTOURLDETECT(true);
}

RICHEDIT20::RICHEDIT20(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown)
    : RICHEDIT(owner, t, rectYDown)
{
    AUTOURLDETECT(true);
}

HMETAFILE RICHEDIT20::GETMETA()
{
    // Clamped to at least 1 pixel each way. A control 4 pixels wide gives a frame of 1, not -2.
    const QSize frame(std::max(1, SIZE().width() - 6), std::max(1, SIZE().height() - 6));
    auto meta = std::make_shared<METAFILE>();
    {
        // The surface lives in its own block, so End runs and the surface is gone before the
        // recording is handed out.
        DC dc(meta.get(), frame);
        SETFORMAT(this, dc, QRect(QPoint(0, 0), frame));
        dc.End();
    }
    return meta;
}

bool RICHEDIT20::PASTE()
{
    // Snapshot of the text before the paste changes it.
    CTEXT = VALUE();
    return RICHEDIT::PASTE();
}

void RICHEDIT20::RESIZE()
{
    // Snapshot taken before the base class lays the control out again.
    CTEXT = VALUE();
    RICHEDIT::RESIZE();
}

void RICHEDIT20::SETFORMAT(RICHEDIT* control, DC& dc, QRect box)
{
    if (!control)
        return;
    if (control->HASBACKGROUND())
        dc.FillRect(box, control->BACKGROUNDCOLOR());
    // The floor of 1 keeps the twips conversion below from dividing by zero.
    const int dpiX = std::max(1, dc.LogPixelsX());
    const int dpiY = std::max(1, dc.LogPixelsY());
    // Pixels become twips at 1440 per inch, truncated. For example, a width of 96 at 96 dpi gives
    // 1440, and 100 at 96 dpi gives 1500.
    const QRect twips(box.left() * 1440 / dpiX, box.top() * 1440 / dpiY,
                      box.width() * 1440 / dpiX, box.height() * 1440 / dpiY);
    // The range 0 to -1 renders the whole text.
    control->FORMATRANGE(dc, twips, 0, -1, true);
}

// ---------------------------------------------------------------------------
// MULTIRICH

MULTIRICH::MULTIRICH(WINDOW* owner, int id, QPoint origin, QSize size)
    : RICHEDIT20(owner, id, origin, size)
{
    init();
}

MULTIRICH::MULTIRICH(WINDOW* owner, const CONTROLTEMPLATE& t, QRect rectYDown)
    : RICHEDIT20(owner, t, rectYDown)
{
    init();
}

MULTIRICH::~MULTIRICH()
{
    // The menu is detached only if it is still this field's own. menu_ is destroyed after this
    // body, and the control would otherwise keep pointing at it.
    if (CONTEXTMENU() == menu_.get())
        CONTEXTMENU(nullptr);
}

// Runs after RICHEDIT20's constructor, so the AUTOURLDETECT(false) here overrides the true set
// there.
void MULTIRICH::init()
{
    WANTRETURN(true);
    SCROLLBARS(false, false);
    AUTOURLDETECT(false);          // typed addresses never become links
    CLIENTEDGE(true);
    ADVANCEDTYPOGRAPHY(true);
    menu_ = std::make_unique<MENU>(QStringLiteral("BBTMenu"));
    // The merge command is removed from this field's copy of the menu only.
    menu_->DELETEITEM(RICHMENUMERGE);
    CONTEXTMENU(menu_.get());
    CTEXT.clear();
}

void MULTIRICH::FORMATNOTIFY()
{
    const CHARFORMAT cf = GETCHARFORMAT(true);
    // The whole current format is read first, so NALIGN and any member this method does not set
    // are written back unchanged.
    TEXTFORMAT f = TextFormatHooks()->READ();
    // The height is in twips, 20 to a point. A yHeight of 200 gives 10 points.
    f.NPTS = cf.yHeight / 20;
    f.LBOLD = cf.dwEffects & CFE_BOLD;
    f.LITALIC = cf.dwEffects & CFE_ITALIC;
    f.LUNDERLINE = cf.dwEffects & CFE_UNDERLINE;
    f.SFACE = cf.szFaceName;
    f.NRED = GETRVALUE(cf.crTextColor);
    f.NGREEN = GETGVALUE(cf.crTextColor);
    f.NBLUE = GETBVALUE(cf.crTextColor);
    TextFormatHooks()->WRITEFONT(f);
    const PARAFORMAT pf = GETPARAFORMAT();
    TextFormatHooks()->WRITEALIGN(pf.wAlignment);
}

void MULTIRICH::KEYDOWN(const KEYEVENT& e)
{
    // Snapshot before the base handler lets the key change the text.
    CTEXT = VALUE();
    RICHEDIT20::KEYDOWN(e);
}

void MULTIRICH::KEYUP(const KEYEVENT& e)
{
    RICHEDIT20::KEYUP(e);
    // Arrow keys move the caret without the mouse, so the shown format is refreshed after the base
    // handler has moved it.
    if (e.KEYCODE == ::KEYLEFT || e.KEYCODE == ::KEYUP || e.KEYCODE == ::KEYRIGHT || e.KEYCODE == ::KEYDOWN)
        FORMATNOTIFY();
}

void MULTIRICH::MOUSEBUTTONDOWN(const MOUSEEVENT& e)
{
    RICHEDIT20::MOUSEBUTTONDOWN(e);
    WINDOW* owner = OWNER();
    // The reference is taken before the owner's redraw command runs. If that command destroys this
    // field, the check on self stops before menu_ is touched.
    WINDOWREF self(this);
    if (owner && owner->HASCOMMAND(QStringLiteral("__REDRAW")))
        owner->RUNCOMMAND(QStringLiteral("__REDRAW"));
    if (!self || !e.ISRIGHTBUTTON() || !menu_)
        return;
    const bool sel = HASSELECTION();
    // Cut, copy and delete are enabled only while text is selected, and undo only while CANUNDO
    // holds.
    for (int item : {int(RICHMENUCUT), int(RICHMENUCOPY), int(RICHMENUDELETE)})
        sel ? menu_->ENABLEITEM(item) : menu_->DISABLEITEM(item);
    CANUNDO() ? menu_->ENABLEITEM(RICHMENUUNDO) : menu_->DISABLEITEM(RICHMENUUNDO);
}

void MULTIRICH::MOUSEBUTTONUP(const MOUSEEVENT& e)
{
    RICHEDIT20::MOUSEBUTTONUP(e);
    INVALIDATE();
    // Only a left click refreshes the format the main window shows.
    if (e.ISLEFTBUTTON())
        FORMATNOTIFY();
}

// ---------------------------------------------------------------------------

void SETFONT(CONTROL* control)
{
    auto* rich = dynamic_cast<RICHEDIT20*>(control);
    if (!rich)
        return;
    // Snapshot of the text before the format is applied.
    rich->CTEXT = rich->VALUE();
    rich->SETCHARFORMAT(NewFieldCharFormat(), SCF_SELECTION | SCF_WORD);
}

CHARFORMAT NewFieldCharFormat()
{
    CHARFORMAT cf;
    // The mask names every member applied. With dwEffects 0, bold, italic, underline, strikeout
    // and protection are all cleared.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE | CFM_COLOR
              | CFM_FACE | CFM_OFFSET | CFM_CHARSET;
    cf.dwEffects = 0;
    cf.yHeight = 200;
    cf.yOffset = 0;
    cf.crTextColor = RGBCOLOR(0, 0, 0);
    cf.bCharSet = 0;
    cf.szFaceName = QStringLiteral("Arial");
    return cf;
}

void RegisterRichEditClasses()
{
    // This runs both from the static initialiser below and from callers, so the flag keeps the
    // class from being registered twice.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The quick-help viewer's page is a MULTIRICH; every other template's
    // rich-edit line a RICHEDIT20.
    REGISTERCONTROLCLASS(QStringLiteral("RICHEDIT"), [](WINDOW* owner, const CONTROLTEMPLATE& t, QRect r) -> CONTROL* {
        // The owner's class name is compared case-insensitively.
        if (owner && owner->CLASSNAME().compare(QLatin1String("QuickHelp"), Qt::CaseInsensitive) == 0)
            return new MULTIRICH(owner, t, r);
        return new RICHEDIT20(owner, t, r);
    });
}

namespace {
// Dialog templates build the program's rich-edit classes from the start.
const bool kRichEditClassesRegistered = (RegisterRichEditClasses(), true);
}  // namespace
