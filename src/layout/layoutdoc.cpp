#include "layout/layoutdoc.h"

#include "platform/files/files.h"
#include "platform/rich/rich.h"
#include "render/box_renderer.h"
#include "render/pictures.h"
#include "render/rich_field.h"

// The picture file an image object takes from its slot text: the file found
// for the name, or the name itself when none is found (kept for the save).
QString UsedPictureFile(const QString& slotText)
{
    const QString name = TrimBlanks(slotText);
    const QString found = name.isEmpty() ? QString() : FindPictureFile(name);
    return found.isEmpty() ? name : found;
}

// The free-space picture a card grid takes from its slot text's first line:
// the name as written when it is found as written, else its bare file name
// when found elsewhere; the name itself when none is found.
QString UsedFreePicture(const QString& slotText)
{
    const QString name = BoardFreePicture(slotText);
    if (BoxSpecIsBlank(name))
        return name;
    const QString found = BoxPictureFile(name);
    if (found.isEmpty())
        return name;
    return found == name ? name : BareFileName(name);
}

LAYOUTDOC::LAYOUTDOC() = default;
LAYOUTDOC::~LAYOUTDOC() = default;

std::shared_ptr<RICHDOC> LAYOUTDOC::NEWRICHTEXT(const OBJECTSPEC& spec)
{
    auto doc = std::make_shared<RICHDOC>();
    const RICHALIGN align = RichAlignment(spec);
    if (align == RICHALIGN::RIGHT)
        doc->SETALIGNMENT(PFA_RIGHT);
    else if (align == RICHALIGN::CENTER)
        doc->SETALIGNMENT(PFA_CENTER);
    doc->SETINSERTIONFORMAT(NewFieldCharFormat());
    return doc;
}

void LAYOUTDOC::LOAD(const LAYOUTFIELDS& fields)
{
    SLOTS.LOAD(fields);
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        LAYOUTSLOTS::ENTRY& e = SLOTS.AT(n);
        if (e.SPEC.ISBLANK())
            continue;
        if (e.SPEC.KIND() == QLatin1Char('R')) {
            e.RICH = NEWRICHTEXT(e.SPEC);
            e.RICH->VALUE(e.TEXT);
        } else if (e.SPEC.KIND() == QLatin1Char('I')) {
            e.FILE = UsedPictureFile(e.TEXT);
        } else if (e.SPEC.KIND() == QLatin1Char('B')) {
            e.FILE = UsedFreePicture(e.TEXT);
        }
    }
}

SLOTKIND LAYOUTDOC::KIND(int n) const
{
    if (!SLOTS.VALID(n))
        return SLOTKIND::FREE;   // the kind asked of no slot (0): free
    const OBJECTSPEC& s = SPEC(n);
    if (s.ISBLANK())
        return SLOTKIND::FREE;
    switch (s.KIND().unicode()) {
    case 'R': return SLOTKIND::RICH;
    case 'I': return SLOTKIND::IMAGE;
    case 'D': return SLOTKIND::TEXT;
    case 'N': return SLOTKIND::NUMBER;
    case 'B': return SLOTKIND::GRID;
    default: return SLOTKIND::OTHER;
    }
}

QString LAYOUTDOC::SLOTTEXT(int n) const
{
    const LAYOUTSLOTS::ENTRY& e = SLOTS.AT(n);
    switch (KIND(n)) {
    case SLOTKIND::RICH:
        return e.RICH ? e.RICH->VALUE() : e.TEXT;
    case SLOTKIND::IMAGE:
        return e.FILE;
    case SLOTKIND::GRID:
        // The header font is the grid's own override, which nothing sets.
        return BoardSlotText(e.FILE, QString());
    default:
        return e.TEXT;
    }
}

std::shared_ptr<RICHDOC> LAYOUTDOC::RICH(int n) const
{
    return KIND(n) == SLOTKIND::RICH ? SLOTS.AT(n).RICH : nullptr;
}

std::optional<RGBVALUE> LAYOUTDOC::BACKGROUND(int n) const
{
    return KIND(n) == SLOTKIND::RICH ? RichBackground(SPEC(n)) : std::nullopt;
}

QString LAYOUTDOC::PICTUREFILE(int n) const
{
    return KIND(n) == SLOTKIND::IMAGE ? SLOTS.AT(n).FILE : QString();
}

QChar LAYOUTDOC::IMAGELAYER(int n) const { return ImageLayer(SPEC(n)); }
bool LAYOUTDOC::IMAGEFIT(int n) const { return ImageFits(SPEC(n)); }
bool LAYOUTDOC::ISFRAME(int n) const { return ImageIsFrame(SPEC(n)); }
int LAYOUTDOC::ROTATION(int n) const { return ImageRotation(SPEC(n)); }

QString LAYOUTDOC::FREEPICTURE(int n) const
{
    return KIND(n) == SLOTKIND::GRID ? SLOTS.AT(n).FILE : QString();
}

QString LAYOUTDOC::HEADERFONT(int n) const
{
    return KIND(n) == SLOTKIND::GRID ? BoardHeaderFont(SLOTS.AT(n).TEXT) : QString();
}

QString LAYOUTDOC::FONT(int n) const { return FieldFontSpec(SPEC(n)); }
QChar LAYOUTDOC::ALIGNMENT(int n) const { return FieldAlignment(SPEC(n)); }

QChar LAYOUTDOC::ROTATIONLETTER(int n) const
{
    return KIND(n) == SLOTKIND::NUMBER ? NumberRotation(SPEC(n)) : DescRotation(SPEC(n));
}

bool LAYOUTDOC::SETSPEC(int n, const OBJECTSPEC& spec)
{
    if (!SLOTS.VALID(n))
        return false;
    SLOTS.AT(n).SPEC = spec;
    return true;
}

bool LAYOUTDOC::SETBOX(int n, const CANVASBOX& box) { return SLOTS.SETGEOMETRY(n, box); }

bool LAYOUTDOC::SETTEXT(int n, const QString& text)
{
    if (!SLOTS.VALID(n))
        return false;
    SLOTS.AT(n).TEXT = text;
    return true;
}

LAYOUTFIELDS LAYOUTDOC::SAVEFIELDS()
{
    SLOTS.COMPRESSLAYOUT();
    LAYOUTFIELDS out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        LAYOUTSLOTS::ENTRY& e = SLOTS.AT(n);
        const SLOTKIND kind = KIND(n);
        if (kind == SLOTKIND::FREE || kind == SLOTKIND::OTHER
            || (kind == SLOTKIND::GRID && CardGridSizeAbsurd(e.SPEC))) {
            // Written as held: nothing of the program shows such an object.
            out.OB << e.SPEC.TEXT();
            out.OT << e.TEXT;
        } else {
            // An object is written in the save's own form: its geometry
            // blank-padded (the padded form also stays in the slot), its
            // text as it is now.
            e.SPEC.SETGEOMETRY(e.SPEC.GEOMETRY(), false);
            out.OB << e.SPEC.TEXT();
            out.OT << SLOTTEXT(n);
        }
    }
    return out;
}

QList<SETITEM> LAYOUTDOC::ACOL(int column) const
{
    return column >= 1 && column <= 5 ? COLUMNS[size_t(column - 1)] : QList<SETITEM>();
}
