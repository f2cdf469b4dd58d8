// The open table of layout-object kinds. A slot's object is of the kind its
// descriptor's letter (column 80) names; everything that treats objects by
// kind asks the kind found here and never tests a letter itself: the loading
// of a record (the slot text kept, what the model prepares), the load check,
// the order in which the controls are built, the save (what is written as
// held), the layer order of print, preview and underlay, the count of card
// grids and number fields a run needs.
//
// LAYOUTKIND is the model's side of a kind. The kinds themselves live above
// this module (each in one file of src/fields, which adds the painter and the
// control it builds) and are put into the table at the start of every program
// (InstallFieldKinds, fields/kindlist.h). Asking the table before it was
// filled is a broken soft check. An unknown letter has no kind: such an
// object is kept as stored and shown nowhere.
#pragma once

#include "layout/layoutslots.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class LAYOUTKIND;
class TestKinds;   // support/kinds.h: a test's own kinds in and out of the table

// Who draws the layers of a form.
enum class LAYERUSE {
    // A printed form: every layer.
    PRINT,
    // The layout window's preview: every layer, but number fields and
    // rich-text fields in one pass from the first slot to the last (both in
    // layer 7).
    PREVIEW,
    // What lies beneath a frame picture: the pictures of layers 1, 3 and 4,
    // then those of no layer (column 72 blank, in layer 4), then rotatable
    // texts and rich-text fields; no number fields, no card grids, and the
    // frame picture itself (the slot left out) not at all.
    UNDERLAY,
};

// Where an object is drawn among a form's layers: its layer (1 to 8, from
// the bottom), its pass within the layer (a lower pass first) and the
// direction of the pass (downwards: from the last slot to the first, so
// that slot 1 ends on top). Objects of one layer, pass and direction are
// drawn in one pass in slot order.
struct LAYERPLACE {
    int LAYER = 0;
    int PASS = 0;
    bool DOWNWARDS = true;
    bool operator==(const LAYERPLACE&) const = default;
    auto operator<=>(const LAYERPLACE&) const = default;
};

// A slot as the layer order sees it: the kind of its object (none for a
// free slot or a letter of no kind), its descriptor, and whether the kind
// can draw it (a picture whose file is missing cannot).
struct FORMSLOT {
    const LAYOUTKIND* KIND = nullptr;
    OBJECTSPEC SPEC;
    bool DRAWABLE = true;
};

// The checks a loading hands to the kinds' load checks: a reason why a
// picture file cannot be shown, why a rich text cannot be read ("" when it
// can); either may be absent (then nothing of that sort is checked).
struct LOADCHECKS {
    std::function<QString(const QString& file)> PICTURE;
    std::function<QString(const QString& text)> RICH;
};

// The place of a kind's controls among the build passes of a loading: the
// passes are built in ascending ORDER; kinds of one ORDER (and direction)
// share a pass in slot order. AFTERSET: built once the set in use is bound.
struct BUILDORDER {
    int ORDER = 0;
    bool LOADDOWNWARDS = false;     // a loading: from slot 42 down
    bool RELOADDOWNWARDS = false;   // a rebuild of every control
    bool AFTERSET = false;
};

class LAYOUTKIND {
public:
    virtual ~LAYOUTKIND() = default;

    // The kind letter of column 80, and the kind's name in messages.
    virtual QChar LETTER() const = 0;
    virtual QString NAME() const = 0;

    // ---- loading and saving ----
    // The slot text the loading keeps of a stored OT field (as stored by
    // default).
    virtual QString LOADEDTEXT(const OBJECTSPEC& spec, const QString& stored) const;
    // What the model prepares for a loaded object beside its slot text (its
    // rich text, the picture file found); nothing by default.
    virtual void PREPARE(LAYOUTSLOTS::ENTRY& entry) const;
    // The slot text as a save writes it (the slot text by default).
    virtual QString SAVEDTEXT(const LAYOUTSLOTS::ENTRY& entry) const;
    // A save writes the slot text into the object's OT field (by default);
    // false: the field is not written and keeps what the record holds.
    virtual bool WRITESTEXT() const;
    // An object a save writes as held (nothing of the program shows it).
    virtual bool KEPTASSTORED(const OBJECTSPEC& spec) const;

    // ---- the load check ----
    // What is wrong with a descriptor of this kind beyond its geometry
    // (checked after the geometry reads, before its area); "" for nothing.
    virtual QString DESCRIPTORFAULT(const OBJECTSPEC& spec) const;
    // The problems of the object's loaded slot text, each a sentence
    // without the slot, by the loading's checks; none by default.
    virtual QStringList SLOTPROBLEMS(const OBJECTSPEC& spec, const QString& slotText, const LOADCHECKS& checks) const;
    // The picture files the object shows (none by default).
    virtual QStringList PICTUREFILES(const OBJECTSPEC& spec, const QString& slotText) const;

    // ---- building the controls ----
    virtual BUILDORDER BUILDPASS() const = 0;

    // ---- the layers ----
    // Where the object goes among the layers of a use; none: not drawn.
    // background: the layout has a background picture.
    virtual std::optional<LAYERPLACE> LAYER(const FORMSLOT& slot, bool background, LAYERUSE use) const = 0;
    // The object can be drawn as the model holds it (true by default).
    virtual bool DRAWABLE(const LAYOUTSLOTS::ENTRY& entry) const;
    // The object is a picture (TEXT MODE paints pictures alone).
    virtual bool ISPICTURE() const;
    // The object is the layout's background picture (card grids then go
    // beneath it): a plain picture of layer "B". A frame picture of that
    // layer is no background.
    virtual bool GIVESBACKGROUND(const OBJECTSPEC& spec) const;
    // The object stands in the background's layer (the background picture,
    // and a frame picture of layer "B" too): the edit modes hide it where
    // they hide the background.
    virtual bool INBACKGROUNDLAYER(const OBJECTSPEC& spec) const;
    // The canvas paints the object in SELECT MODE, where its control is
    // hidden (the background picture).
    virtual bool SHOWNINSELECTMODE(const OBJECTSPEC& spec) const;

    // ---- what a print run needs ----
    // The object deals one board of the run's board queue on every form.
    virtual bool DEALSBOARD(const OBJECTSPEC& spec) const;
    // The object prints the form's serial; the form's random number.
    virtual bool PRINTSSERIAL(const OBJECTSPEC& spec) const;
    virtual bool PRINTSRANDOM(const OBJECTSPEC& spec) const;
};

// The table: the kinds in the order they were added.
namespace LAYOUTKINDS {
// The kind of a letter; nullptr for a letter of no kind.
const LAYOUTKIND* OF(QChar letter);
// The kind of a descriptor; nullptr for a blank one or a letter of no kind.
const LAYOUTKIND* OF(const OBJECTSPEC& spec);
QList<const LAYOUTKIND*> ALL();
// Adds a kind; false (nothing added) when its letter is taken or blank.
bool ADD(const LAYOUTKIND& kind);
// The letters of the kinds as a message lists them: "D, N, R, B and I".
QString LETTERLIST();
} // namespace LAYOUTKINDS

// The table's storage: the kinds in the order they were added. The table's
// own functions read and fill it; the only other hand on it is the test
// support's (class TestKinds, support/kinds.h), which takes a test's own kind
// out again and puts a stand-in in a kind's place. The program has no way to
// take a kind out or swap one.
class KINDTABLE {
    friend class TestKinds;
    friend const LAYOUTKIND* LAYOUTKINDS::OF(QChar letter);
    friend QList<const LAYOUTKIND*> LAYOUTKINDS::ALL();
    friend bool LAYOUTKINDS::ADD(const LAYOUTKIND& kind);
    static std::vector<const LAYOUTKIND*>& ENTRIES();
};

// The kind's slot text of a stored OT field: the kind's LOADEDTEXT, the
// stored text for a letter of no kind, none for a blank descriptor.
QString LoadedSlotText(const OBJECTSPEC& spec, const QString& stored);

// The problems of the picture files of a slot, by the loading's picture
// check, as a load check words them.
QStringList PictureProblems(const QStringList& files, const LOADCHECKS& checks);
