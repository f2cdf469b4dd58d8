/*
 * Gives the layout model its picture-name helpers, its slot accessors, its edits, and its load and
 * save. Every slot access goes through SLOTS. An invalid slot number meets AT's soft check, which
 * hands back an empty entry. LOAD reads the fields first and only then lets each kind prepare.
 * SAVEFIELDS compresses the slots before writing, so the slot numbers of its output, and of
 * KEPTTEXTS, are the positions after the compression.
 */
#include "layout/layoutdoc.h"

#include "platform/files/files.h"
#include "platform/rich/rich.h"
#include "render/box_renderer.h"
#include "render/pictures.h"
#include "render/rich_field.h"

// For example, "  logo.bmp " is trimmed to "logo.bmp". The path FindPictureFile gives is returned,
// or "logo.bmp" itself when that is empty. A blank text is never searched.
QString UsedPictureFile(const QString& slotText)
{
    const QString name = TrimBlanks(slotText);
    const QString found = name.isEmpty() ? QString() : FindPictureFile(name);
    return found.isEmpty() ? name : found;
}

// A blank name is returned untouched. A name found exactly as written stays as written. A name
// found under another path becomes its bare file name.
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

// While the stored text still resolves to the file in use, it is written back exactly as stored,
// blanks included. Otherwise the file is named from the data folder.
QString SavedPictureName(const QString& stored, const QString& file)
{
    if (UsedPictureFile(stored) == file)
        return stored;
    return DataRelativeName(TrimBlanks(file));
}

QString SavedFreePicture(const QString& file)
{
    return BoxSpecIsBlank(file) ? file : DataRelativeName(TrimBlanks(file));
}

LAYOUTDOC::LAYOUTDOC() = default;
LAYOUTDOC::~LAYOUTDOC() = default;

// Left alignment is the document's own, so only RIGHT and CENTER are set. The insertion format
// then applies to text put in later.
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

// SLOTS.LOAD clears every slot and sets the slot texts before any kind prepares. A free slot has
// no kind and is left unprepared.
void LAYOUTDOC::LOAD(const LAYOUTFIELDS& fields)
{
    SLOTS.LOAD(fields);
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        LAYOUTSLOTS::ENTRY& e = SLOTS.AT(n);
        if (const LAYOUTKIND* kind = LAYOUTKINDS::OF(e.SPEC))
            kind->PREPARE(e);
    }
}

// VALID is tested first so that SPEC(n) never reaches AT with an invalid number.
const LAYOUTKIND* LAYOUTDOC::KIND(int n) const
{
    // The kind asked of no slot (0): none.
    return SLOTS.VALID(n) ? LAYOUTKINDS::OF(SPEC(n)) : nullptr;
}

// AT runs before KIND, so an invalid n trips the soft check and yields the empty entry's text.
QString LAYOUTDOC::SLOTTEXT(int n) const
{
    const LAYOUTSLOTS::ENTRY& e = SLOTS.AT(n);
    const LAYOUTKIND* kind = KIND(n);
    return kind ? kind->SAVEDTEXT(e) : e.TEXT;
}

std::shared_ptr<RICHDOC> LAYOUTDOC::RICH(int n) const
{
    return SLOTS.VALID(n) ? SLOTS.AT(n).RICH : nullptr;
}

std::optional<RGBVALUE> LAYOUTDOC::BACKGROUND(int n) const
{
    // Only a slot holding rich text has a background colour.
    return RICH(n) ? RichBackground(SPEC(n)) : std::nullopt;
}

// The same FILE field holds an image's picture and a card grid's free-space picture.
QString LAYOUTDOC::PICTUREFILE(int n) const
{
    return SLOTS.AT(n).FILE;
}

QChar LAYOUTDOC::IMAGELAYER(int n) const { return ImageLayer(SPEC(n)); }
bool LAYOUTDOC::IMAGEFIT(int n) const { return ImageFits(SPEC(n)); }
bool LAYOUTDOC::ISFRAME(int n) const { return ImageIsFrame(SPEC(n)); }
int LAYOUTDOC::ROTATION(int n) const { return ImageRotation(SPEC(n)); }

QString LAYOUTDOC::FREEPICTURE(int n) const
{
    return SLOTS.AT(n).FILE;
}

QString LAYOUTDOC::HEADERFONT(int n) const
{
    return BoardHeaderFont(SLOTS.AT(n).TEXT);
}

QString LAYOUTDOC::FONT(int n) const { return FieldFontSpec(SPEC(n)); }
QChar LAYOUTDOC::ALIGNMENT(int n) const { return FieldAlignment(SPEC(n)); }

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
    // Compression first moves every object up to the front, so slot n of the output is the slot's
    // new position.
    SLOTS.COMPRESSLAYOUT();
    LAYOUTFIELDS out;
    for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
        LAYOUTSLOTS::ENTRY& e = SLOTS.AT(n);
        const LAYOUTKIND* kind = KIND(n);
        if (!kind || kind->KEPTASSTORED(e.SPEC)) {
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
            // A kind that writes no text (the number field) leaves OTn as
            // the record holds it, whatever stood in this slot before.
            if (!kind->WRITESTEXT())
                out.KEPTTEXTS << n;
        }
    }
    return out;
}

// Columns 1 to 5 map to COLUMNS[0] to COLUMNS[4]. Any other number, such as 0 or 6, gives an empty
// list.
QList<SETITEM> LAYOUTDOC::ACOL(int column) const
{
    return column >= 1 && column <= 5 ? COLUMNS[size_t(column - 1)] : QList<SETITEM>();
}
