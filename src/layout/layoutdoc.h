// The layout model: one card layout as a document, without a window. It
// holds the 42 typed slots (descriptor, slot text, the rich text of a
// rich-text field), the card canvas size, the set in use and the format
// record. The layout window fills it when it loads a layout (through the
// layout store, layoutstore.h), builds its object controls from it, writes
// every edit of an object into it at once and saves from it; the painters
// of the preview, the frame underlay and the printed form read it alone.
//
// The model holds no control: the window keeps its controls by the key of
// the object each shows. It treats no object by its letter: what the loading
// prepares, what a save writes and which objects are kept as stored are
// asked of the slot's kind in the table of kinds (kindtable.h).
#pragma once

#include "layout/kindtable.h"
#include "layout/layoutslots.h"
#include "render/object_owner.h"
#include "tables/formatrecord.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <optional>

class RICHDOC;

// The picture file an image object takes from its slot text: the file found
// for the name, or the name itself when none is found (kept for the save).
QString UsedPictureFile(const QString& slotText);
// The free-space picture a card grid takes from its slot text's first line:
// the name as written when it is found as written, else its bare file name
// when found elsewhere; the name itself when none is found.
QString UsedFreePicture(const QString& slotText);
// The name a save writes for an image object's picture: its stored slot text
// byte for byte while the picture in use (file) is the one that text gives;
// a picture taken since by its name from the data folder (DataRelativeName),
// so that a copied or moved data folder shows its own pictures.
QString SavedPictureName(const QString& stored, const QString& file);
// The name a save writes for a card grid's free-space picture in use: its
// name from the data folder.
QString SavedFreePicture(const QString& file);

class LAYOUTDOC : public CARDOWNER {
public:
    LAYOUTDOC();
    ~LAYOUTDOC() override;

    // ---- the slots ----
    LAYOUTSLOTS SLOTS;

    // Reads a layout record's slot fields (as LAYOUTSLOTS::LOAD), then each
    // object's kind prepares what the model holds beside the slot text
    // (LAYOUTKIND::PREPARE): a rich-text field its rich text, formatted as a
    // new field of its descriptor would be (alignment, Arial 10 black) before
    // the text is put in; a picture or a card grid the picture file found.
    void LOAD(const LAYOUTFIELDS& fields);
    // The rich text a rich-text field of this descriptor starts with when
    // text is put into it.
    static std::shared_ptr<RICHDOC> NEWRICHTEXT(const OBJECTSPEC& spec);

    // The kind of a slot's object; none for a free slot, no slot, or a
    // letter of no kind.
    const LAYOUTKIND* KIND(int n) const;
    const OBJECTSPEC& SPEC(int n) const { return SLOTS.AT(n).SPEC; }
    // The object's place and size on the canvas (design pixels, y up).
    CANVASBOX BOX(int n) const { return SLOTS.AT(n).SPEC.GEOMETRY(); }
    // The slot text as a save writes it, as the kind says (SAVEDTEXT): a
    // rich-text field's rich text, a picture's stored name while it shows
    // the picture that name gives (else the picture by its name from the
    // data folder), a rotatable text's lines, the free-space picture a card
    // grid uses by its name from the data folder (with an empty header font
    // line); for a number field, which shows none, the text its slot held
    // (which a save does not write: SAVEFIELDS). The slot's own TEXT is the
    // text as loaded (or last given to the object), from which its control
    // is built.
    QString SLOTTEXT(int n) const;
    // A rich-text field's rich text; none for a slot that holds none.
    std::shared_ptr<RICHDOC> RICH(int n) const;
    // A rich-text field's background colour; none: transparent (and for a
    // slot without rich text).
    std::optional<RGBVALUE> BACKGROUND(int n) const;
    // An image object's picture file (the file found for the stored name,
    // else that name; what the slot holds as its file), its layer
    // ("U", "B", "O"), fit (true) or stretch, frame picture, rotation.
    QString PICTUREFILE(int n) const;
    QChar IMAGELAYER(int n) const;
    bool IMAGEFIT(int n) const;
    bool ISFRAME(int n) const;
    int ROTATION(int n) const;
    // A card grid's free-space picture (as the grid uses it; what the slot
    // holds as its file) and the header font its slot text names.
    QString FREEPICTURE(int n) const;
    QString HEADERFONT(int n) const;
    // A number field's or rotatable text's font (FONTSPEC) and alignment
    // ("L", "C", "R").
    QString FONT(int n) const;
    QChar ALIGNMENT(int n) const;

    // Edits of one slot. False (nothing changes) when n is no slot.
    bool SETSPEC(int n, const OBJECTSPEC& spec);
    bool SETBOX(int n, const CANVASBOX& box);
    bool SETTEXT(int n, const QString& text);

    // The save: compresses the slots, then gives OB and OT of all 42 from
    // the model alone. An object of a kind is written in the save's form
    // (geometry blank-padded, also in the slot; SLOTTEXT); a free slot, an
    // object of a letter of no kind and an object its kind keeps as stored
    // (a card grid of an absurd size, which nothing shows) as held. The OT
    // field of a slot whose kind writes no text (a number field) is not
    // written (KEPTTEXTS): it keeps what the record holds, which after the
    // compression may be the text of another object that stood there.
    LAYOUTFIELDS SAVEFIELDS();

    // ---- the card canvas (design pixels) ----
    int NENDX = 0;
    int NTOPY = 0;

    // ---- the set in use ----
    QString CSETN = QStringLiteral("Numbers (default)");
    bool LSETCOMPLETE = true;      // all five column records were found
    int NSETBOXES = 0;             // boxes of the set in use
    int NSETITEMS = 75;            // usable items of the set as read (a missing column holds none)
    QList<SETITEM> HEAD = QList<SETITEM>(5);
    std::array<QList<SETITEM>, 5> COLUMNS;
    // Why the set in use could not be read, told as a sentence naming the
    // set, the file and the cause; empty once a set is read. The model then
    // holds no set (no items, not complete), which is never told as a set
    // that holds no items: a print refuses with these words.
    QString SETNOTREAD;
    QList<SETITEM> AHEAD() const override { return HEAD; }
    QList<SETITEM> ACOL(int column) const override;
    bool LGROUPSET() const override { return false; }

    // ---- the format record ----
    FORMATRECORD FORMAT;                // the record of the layout's sheet format
};
