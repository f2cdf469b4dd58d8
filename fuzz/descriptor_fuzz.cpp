// Fuzzes the object descriptor as it comes from layout.dbf: the input (as
// Windows-1252 text, then again as UTF-8) becomes an OBJECTSPEC and the slot
// text of one slot. The descriptor always has 80 columns, never a negative
// width or height, its geometry written back reads the same, and a record
// loaded into the slots and saved again is unchanged.
#include "editor/core/editorcore.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QString& text)
{
    const OBJECTSPEC spec(text);
    if (spec.TEXT().size() != OBJECTSPEC::LENGTH)
        std::abort();
    const CANVASBOX box = spec.GEOMETRY();
    if (box.W < 0 || box.H < 0)
        std::abort();
    OBJECTSPEC again = spec;
    again.SETGEOMETRY(box);
    if (again.GEOMETRY() != box || again.TEXT().size() != OBJECTSPEC::LENGTH
        || again.TEXT().left(51) != spec.TEXT().left(51) || again.TEXT().mid(71) != spec.TEXT().mid(71))
        std::abort();

    // Every kind's columns read without harm.
    (void)RichBackground(spec);
    (void)RichAlignment(spec);
    (void)ImageTurnsOnLoad(spec);
    (void)IsBackgroundImage(spec);
    (void)FieldAlignment(spec);
    (void)NumberRotation(spec);
    (void)DescRotation(spec);
    OBJECTSPEC edited = spec;
    RotateImage(edited);
    ToggleImageFit(edited);
    ToggleNumberRoman(edited);
    ToggleNumberRandom(edited);
    SetRichBackground(edited, RichBackground(spec));
    if (edited.TEXT().size() != OBJECTSPEC::LENGTH || ImageRotation(edited) < 0 || ImageRotation(edited) >= 360)
        std::abort();

    (void)BoardFreePicture(text);
    (void)BoardHeaderFont(text);

    // The record of one slot, saved as the window saves it (its control where
    // the descriptor says, holding the slot text), loads and saves the same.
    LAYOUTFIELDS fields;
    fields.OB << spec.TEXT();
    fields.OT << text;
    LAYOUTSLOTS loaded;
    loaded.LOAD(fields);
    static char control;
    auto save = [](LAYOUTSLOTS& layout) {
        auto& e = layout.AT(1);
        if (!e.SPEC.ISBLANK() && QStringLiteral("DNRBI").contains(e.SPEC.KIND()))
            e.CONTROL = reinterpret_cast<WINDOW*>(&control);
        return layout.SAVEFIELDS([&](const WINDOW*) { return CONTROLVIEW{e.SPEC.GEOMETRY(), e.TEXT}; });
    };
    const LAYOUTFIELDS first = save(loaded);
    LAYOUTSLOTS reloaded;
    reloaded.LOAD(first);
    const LAYOUTFIELDS second = save(reloaded);
    if (first.OB != second.OB || first.OT != second.OT)
        std::abort();
    for (const QString& ob : first.OB)
        if (OBJECTSPEC(ob).WIDTH() < 0 || OBJECTSPEC(ob).HEIGHT() < 0 || ob.size() != OBJECTSPEC::LENGTH)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 400)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    check(QString::fromLatin1(raw));
    check(QString::fromUtf8(raw));
    return 0;
}
