// Fuzzes the object descriptor as it comes from layout.dbf: the input (as
// Windows-1252 text, then again as UTF-8) becomes an OBJECTSPEC and the slot
// text of one slot. The descriptor always has 80 columns, never a negative
// width or height, its geometry written back reads the same, and a record
// loaded into the layout model and saved again is unchanged.
#include "editor/core/editorcore.h"
#include "fields/kindlist.h"
#include "layout/layoutdoc.h"

#include <QGuiApplication>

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

    // The record of one slot, loaded into the layout model and saved from
    // it as the window saves, loads and saves the same.
    LAYOUTFIELDS fields;
    fields.OB << spec.TEXT();
    fields.OT << text;
    LAYOUTDOC loaded;
    loaded.LOAD(fields);
    const LAYOUTFIELDS first = loaded.SAVEFIELDS();
    LAYOUTDOC reloaded;
    reloaded.LOAD(first);
    const LAYOUTFIELDS second = reloaded.SAVEFIELDS();
    if (first.OB != second.OB || first.OT != second.OT)
        std::abort();
    for (const QString& ob : first.OB)
        if (OBJECTSPEC(ob).WIDTH() < 0 || OBJECTSPEC(ob).HEIGHT() < 0 || ob.size() != OBJECTSPEC::LENGTH)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // A rich-text slot's text becomes a rich document, which lays out text.
    static int argc = 1;
    static char arg0[] = "fuzz_descriptor";
    static char* argv[] = {arg0, nullptr};
    static QGuiApplication* app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The layout model asks the table of kinds for every object.
        InstallFieldKinds();
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    if (size > 400)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    check(QString::fromLatin1(raw));
    check(QString::fromUtf8(raw));
    return 0;
}
