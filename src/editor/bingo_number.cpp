// The layout window's number-field commands: a new 50 x 50 number field at
// the add point (unturned, turned right or turned left), and the field menu's
// font, alignment, Arabic/Roman and random/sequential commands. The font and
// alignment commands serve rotatable-text fields too.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "fields/core/numbers.h"
#include "render/fonts.h"
#include "render/object_text_controls.h"

// Number-field commands work on the layout slots in model_.SLOTS and keep each field's canvas
// control matching its slot spec. addNumberField fills an open slot with a new spec at the point
// NewNumberPlace gives within the canvas, builds and shows its control, and marks the layout
// changed. changeField finds the selected control, edits its slot's spec through the change it is
// given, then calls syncSlot and repaints the control's box. The font, alignment, Roman and random
// commands pass changeField a change that first alters the spec and then copies the result onto
// the control.
void BINGO::addNumberField(QChar rotation)
{
    const QPoint at = NewNumberPlace(edit_.OADPOINT, model_.NENDX, model_.NTOPY, 0);
    const int n = model_.SLOTS.GETOPENLAYOUTNO();
    // A slot number of 0 or below adds no field, but the layout is still marked changed below.
    if (n > 0) {
        LAYOUTSLOTS::ENTRY& e = model_.SLOTS.AT(n);
        e.SPEC = NewNumberSpec(at.x(), at.y(), rotation);
        e.TEXT.clear();
        if (WINDOW* c = BUILDCONTROL(n)) {
            c->SHOW();
            c->DISABLE();
        }
    }
    edit_.LCHANGE = true;
}

void BINGO::ADDNUMBERFIELD() { addNumberField(QLatin1Char('C')); }
void BINGO::ADDNUMBERFIELD270() { addNumberField(QLatin1Char('R')); }
void BINGO::ADDNUMBERFIELD90() { addNumberField(QLatin1Char('L')); }

void BINGO::changeField(bool textFieldsToo, const std::function<void(OBJECTSPEC&, WINDOW*)>& change)
{
    WINDOW* c = edit_.OSELEDIT.GET();
    const bool number = dynamic_cast<TNCONTROL*>(c) != nullptr;
    if (!number && !(textFieldsToo && dynamic_cast<DECONTROL*>(c)))
        return;
    // The flag is set before the slot lookup and put back if the control has no slot, so a change
    // that is refused leaves it as it was.
    const bool was = edit_.LCHANGE;
    edit_.LCHANGE = true;
    const int n = __GETLAYOUTBYOBJECT(c);
    if (n <= 0) {
        edit_.LCHANGE = was;
        return;
    }
    change(model_.SLOTS.AT(n).SPEC, c);
    // The change runs before syncSlot and the repaint, so both see the new spec.
    syncSlot(n);
    c->INVALIDATE();
    const QPoint o = c->ORIGIN();
    REPAINTBOUNDINGBOX(QRect(o, c->SIZE()));
}

void BINGO::NUMFONT()
{
    changeField(true, [this](OBJECTSPEC& spec, WINDOW* c) {
        // The font is read back from the spec after SETSTYLE, so the control shows the style the
        // spec now holds.
        spec.SETSTYLE(FONTSELECT(FieldFontSpec(spec), this));
        if (auto* number = dynamic_cast<TNCONTROL*>(c))
            number->SETFONT(FieldFontSpec(spec), QString(NumberRotation(spec)));
        else if (auto* desc = dynamic_cast<DECONTROL*>(c))
            desc->SETFONT(FieldFontSpec(spec), QString(DescRotation(spec)));
    });
}

void BINGO::alignField(QChar align)
{
    changeField(true, [align](OBJECTSPEC& spec, WINDOW* c) {
        SetFieldAlignment(spec, align);
        if (auto* number = dynamic_cast<TNCONTROL*>(c))
            number->CALIGN = QString(align);
        else if (auto* desc = dynamic_cast<DECONTROL*>(c))
            desc->CALIGN = QString(align);
    });
}

void BINGO::NUMBERLEFT() { alignField(QLatin1Char('L')); }
void BINGO::NUMBERRIGHT() { alignField(QLatin1Char('R')); }
void BINGO::NUMBERCENTER() { alignField(QLatin1Char('C')); }

namespace {

// Both flags are copied after either toggle, so the control always matches the spec; a control
// that is not a number control is left alone.
void TakeNumberFlags(const OBJECTSPEC& spec, WINDOW* c)
{
    if (auto* number = dynamic_cast<TNCONTROL*>(c)) {
        number->LROMAN = NumberIsRoman(spec);
        number->LRAND = NumberIsRandom(spec);
    }
}

} // namespace

void BINGO::NUMCHANGE()
{
    // The value false keeps text fields out, since only number fields have Roman and random flags.
    changeField(false, [](OBJECTSPEC& spec, WINDOW* c) {
        ToggleNumberRoman(spec);
        TakeNumberFlags(spec, c);
    });
}

void BINGO::NUMCHANGER()
{
    changeField(false, [](OBJECTSPEC& spec, WINDOW* c) {
        ToggleNumberRandom(spec);
        TakeNumberFlags(spec, c);
    });
}

void BINGO::registerFieldCommands()
{
    struct ENTRY {
        const char* NAME;
        void (BINGO::*METHOD)();
    };
    static const ENTRY table[] = {
        {"ADDNUMBERFIELD", &BINGO::ADDNUMBERFIELD},
        {"ADDNUMBERFIELD270", &BINGO::ADDNUMBERFIELD270},
        {"ADDNUMBERFIELD90", &BINGO::ADDNUMBERFIELD90},
        {"NUMFONT", &BINGO::NUMFONT},
        {"NUMCHANGE", &BINGO::NUMCHANGE},
        {"NUMCHANGER", &BINGO::NUMCHANGER},
        {"NUMBERLEFT", &BINGO::NUMBERLEFT},
        {"NUMBERRIGHT", &BINGO::NUMBERRIGHT},
        {"NUMBERCENTER", &BINGO::NUMBERCENTER},
        {"FREEIMAGE", &BINGO::FREEIMAGE},
        {"SELECTSET", &BINGO::selectSetVoid},
    };
    // Each name is handed to registerCommand with its method, including FREEIMAGE and SELECTSET,
    // which are not number commands.
    for (const ENTRY& e : table)
        registerCommand(QString::fromLatin1(e.NAME), e.METHOD);
}
