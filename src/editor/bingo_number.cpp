// The layout window's number-field commands: a new 50 x 50 number field at
// the add point, unturned, turned right or turned left.
#include "editor/bingo.h"

#include "editor/core/descriptor.h"
#include "fields/core/numbers.h"

void BINGO::addNumberField(QChar rotation)
{
    const QPoint at = NewNumberPlace(OADPOINT, nendx_, ntopy_, LBSBAR ? 17 : 0);
    const int n = slots_.GETOPENLAYOUTNO();
    if (n > 0) {
        LAYOUTSLOTS::ENTRY& e = slots_.AT(n);
        e.SPEC = NewNumberSpec(at.x(), at.y(), rotation);
        e.TEXT.clear();
        if (WINDOW* c = BUILDCONTROL(n)) {
            c->SHOW();
            c->DISABLE();
        }
    }
    LCHANGE = true;
}

void BINGO::ADDNUMBERFIELD() { addNumberField(QLatin1Char('C')); }
void BINGO::ADDNUMBERFIELD270() { addNumberField(QLatin1Char('R')); }
void BINGO::ADDNUMBERFIELD90() { addNumberField(QLatin1Char('L')); }
