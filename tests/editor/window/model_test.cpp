// The layout model behind the layout window: loading fills it (the delivered
// SAMPLE layouts: what the controls show is what the model holds, and a
// model loaded without a window holds the same); every edit of an object
// writes it at once; the save writes it, an untouched rich text byte for
// byte.
#include "fixture.h"

#include "freespot.h"
#include "layouts.h"
#include "sources.h"
#include "structures.h"

#include "layout/layoutdoc.h"
#include "library/library.h"
#include "fields/pictures.h"
#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "platform/rich/rich.h"
#include "render/card_grid.h"
#include "render/rich_field.h"
#include "render/text_controls.h"
#include "support/scripted.h"
#include "support/layoutsession.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

// The sample data is read from the source tree: formats.csv and a layouts folder of .txt records
// beneath this path.
const QString kSources = QStringLiteral(CVD_SOURCE_DIR "/data");

// Reads the file whole as UTF-8. A file that cannot be opened gives an empty string instead of
// stopping the test, so the reader it is passed to reports the failure.
QString ReadSource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Pairs values with the structure's field names by position and stops at the shorter list. An
// invalid QVariant leaves its field out of the record, so three fields and two values give a
// record of at most two entries.
Record AsRecord(const DBSTRUCTURE& s, const QList<QVariant>& values)
{
    Record r;
    for (int i = 0; i < values.size() && i < int(s.size()); ++i)
        if (values.at(i).isValid())
            r[s.at(i).NAME] = values.at(i);
    return r;
}

// What a rich text draws, laid out in a box of the canvas as the printed
// form lays it out (96 dpi).
QImage DrawnRich(const std::function<int(DC&, QRect)>& range)
{
    // The white fill makes two drawings of the same text compare equal pixel for pixel. 3780 dots
    // per metre is 96 dpi, since 3780 × 0.0254 ≈ 96.
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    DC dc(&img);
    // Both drawings in a comparison use this same box, so they differ only in what is drawn. The
    // value the range returns is dropped because only the pixels are compared.
    range(dc, QRect(45, 15, 7800, 6000));
    dc.End();
    return img;
}

class ModelTest : public BingoTest {
protected:
    // The delivered formats, the SAMPLE layout of the file and the pictures
    // the samples name; the window that opens it.
    BINGO* OpenSample(const QString& file, QList<QVariant>* record)
    {
        // EXPECT is used here instead of ASSERT because gtest's ASSERT macros can only return from
        // a void function. A failed read is therefore recorded, and nullptr goes back to the
        // caller, which asserts on it.
        QString error;
        const auto formats = mkdata::readFormats(ReadSource(kSources + QStringLiteral("/formats.csv")), &error);
        EXPECT_TRUE(formats) << error.toStdString();
        const auto rec = mkdata::readLayout(ReadSource(kSources + QStringLiteral("/layouts/") + file), file, &error);
        EXPECT_TRUE(rec) << error.toStdString();
        if (!formats || !rec)
            return nullptr;
        *record = *rec;
        std::vector<Record> rows;
        for (const auto& r : formats->records)
            rows.push_back(AsRecord(formats->structure, r));
        // Both tables are made anew for each sample. formats.dbf gets every delivered format, and
        // layout.dbf holds only this one record.
        MakeTable(P("formats.dbf"), formats->structure, rows);
        MakeTable(P("layout.dbf"), LayoutsStructure(), {AsRecord(LayoutsStructure(), *rec)});
        QDir().mkpath(P("assets"));
        // The two pictures the samples name are written into assets, so the picture and grid
        // controls find real files.
        for (const auto& [name, bytes] : {std::pair{"assets/freespot.bmp", mkdata::freespotBmp()},
                                          std::pair{"assets/backdrop.bmp", mkdata::backdropBmp()}}) {
            QFile f(P(QString::fromLatin1(name)));
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
        const QString foid = Field(*rec, "FOID").toString();
        const QString name = Field(*rec, "LODE").toString();
        // answers is reset to one entry built from this record's FOID and LODE, so nothing from an
        // earlier sample stays queued.
        answers.clear();
        answers.append({1, foid, name, false});
        // The command is chosen by the FOID prefix. A FOID starting "BI2" opens with OPENBINGO2,
        // and one matching none of BI1 to BI4 opens with OPENBINGOCUSTOM.
        const char* command = foid.startsWith(QLatin1String("BI1"))   ? "OPENBINGO1"
                              : foid.startsWith(QLatin1String("BI2")) ? "OPENBINGO2"
                              : foid.startsWith(QLatin1String("BI3")) ? "OPENBINGO3"
                              : foid.startsWith(QLatin1String("BI4")) ? "OPENBINGOPOPOUT"
                                                                      : "OPENBINGOCUSTOM";
        return Open(command);
    }
    // QList::value gives a default QVariant for an index outside the list, so a name whose index
    // falls outside the record reads as an invalid value.
    static QVariant Field(const QList<QVariant>& rec, const char* name)
    {
        return rec.value(mkdata::fieldIndex(LayoutsStructure(), QLatin1String(name)));
    }
    // LQUITING is raised only around CLOSEALLCHILDREN. DBCLOSEALL then closes the tables before
    // the next sample's tables are made.
    void CloseAll()
    {
        shell->LQUITING = true;
        shell->CLOSEALLCHILDREN();
        shell->LQUITING = false;
        DBCLOSEALL();
    }
};

} // namespace

TEST_F(ModelTest, TheModelOfEachSampleLayoutHoldsWhatItsControlsShow)
{
    // The files are sorted by name, so the samples run in a fixed order. The ASSERT keeps an empty
    // folder from passing with nothing checked.
    const QStringList files = QDir(kSources + QStringLiteral("/layouts")).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    // These counts run across all samples. The checks at the end require the samples together to
    // reach each of the four kind branches at least once.
    int rich = 0, pictures = 0, grids = 0, numbers = 0;
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QList<QVariant> rec;
        BINGO* w = OpenSample(file, &rec);
        ASSERT_NE(w, nullptr);
        const LAYOUTDOC& m = w->MODEL();
        // This compares addresses: the window's slots are the model's own object.
        EXPECT_EQ(&w->SLOTS(), &m.SLOTS);
        EXPECT_EQ(m.NENDX, w->NENDX());
        EXPECT_EQ(m.NTOPY, w->NTOPY());
        EXPECT_GT(m.NENDX, 0);
        EXPECT_EQ(m.CSETN, TrimBlanks(Field(rec, "XTRA").toString()));
        EXPECT_EQ(m.AHEAD(), w->AHEAD());
        EXPECT_GT(m.FORMAT.SUBW, 0);

        // The same record read without a window.
        LAYOUTDOC alone;
        // LoadLayoutRecord fills alone from the same record, looked up field by field, with no
        // window. The fields it returns carry the raw OT texts used below.
        const LAYOUTFIELDS fields = LoadLayoutRecord(
            [&rec](const QString& f) { return Field(rec, f.toLatin1().constData()); }, alone);
        EXPECT_EQ(alone.CSETN, m.CSETN);

        // Slots are numbered from 1, while fields.OT is indexed from 0, hence the n - 1 below.
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n) {
            SCOPED_TRACE(n);
            const LAYOUTSLOTS::ENTRY& e = m.SLOTS.AT(n);
            WINDOW* control = w->CONTROLOF(n);
            EXPECT_EQ(m.KIND(n), alone.KIND(n));
            EXPECT_EQ(m.BOX(n), alone.BOX(n));
            // A slot without a control must also have no kind in either model.
            if (!control) {
                EXPECT_EQ(m.KIND(n), nullptr);
                continue;
            }
            EXPECT_EQ(m.BOX(n), ControlBox(control));
            const KINDCONTROL* kind = KindControlOfControl(control);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(m.SLOTTEXT(n), kind->TEXTOF(control, e.TEXT));
            switch (m.KIND(n)->LETTER().unicode()) {
            case 'R': {
                ++rich;
                auto* c = dynamic_cast<MULTIRICH*>(control);
                ASSERT_NE(c, nullptr);
                // The control and the model share one document object, not two equal ones.
                EXPECT_EQ(c->DOCUMENT(), m.RICH(n));
                EXPECT_EQ(m.RICH(n)->VALUE(), alone.RICH(n)->VALUE());
                EXPECT_EQ(m.RICH(n)->VALUE(), fields.OT.at(n - 1));
                EXPECT_EQ(m.BACKGROUND(n).has_value(), c->HASBACKGROUND());
                // The window-free rich text draws as the control draws.
                EXPECT_TRUE(DrawnRich([&](DC& dc, QRect t) { return alone.RICH(n)->FORMATRANGE(dc, t); }) ==
                            DrawnRich([&](DC& dc, QRect t) { return c->FORMATRANGE(dc, t); }));
                break;
            }
            case 'I':
                ++pictures;
                EXPECT_EQ(m.PICTUREFILE(n), PictureFileOf(control));
                EXPECT_EQ(m.PICTUREFILE(n), alone.PICTUREFILE(n));
                EXPECT_EQ(m.ROTATION(n), alone.ROTATION(n));
                EXPECT_EQ(m.IMAGEFIT(n), alone.IMAGEFIT(n));
                break;
            case 'B':
                ++grids;
                EXPECT_EQ(m.FREEPICTURE(n), alone.FREEPICTURE(n));
                break;
            case 'N':
                ++numbers;
                EXPECT_EQ(m.FONT(n), alone.FONT(n));
                EXPECT_EQ(m.ALIGNMENT(n), alone.ALIGNMENT(n));
                EXPECT_TRUE(m.SLOTTEXT(n).isEmpty());
                break;
            // For kinds not listed, only the slot text is compared with the window-free model.
            default:
                EXPECT_EQ(m.SLOTTEXT(n), alone.SLOTTEXT(n));
                break;
            }
        }
        CloseAll();
    }
    EXPECT_GT(rich, 0);
    EXPECT_GT(pictures, 0);
    EXPECT_GT(grids, 0);
    EXPECT_GT(numbers, 0);
}

TEST_F(ModelTest, EveryEditOfAnObjectWritesTheModelAtOnce)
{
    const QStringList specs = FiveKindSpecs();
    QStringList texts = FiveKindTexts();
    QDir().mkpath(P("assets"));
    // Each picture is a 6 × 4 red bitmap, so every file a spec, the drop or the picker names
    // exists.
    for (const char* name : {"assets/logo.bmp", "assets/other.bmp", "assets/freespot.bmp", "assets/pear.bmp"}) {
        QImage img(6, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(P(QString::fromLatin1(name)), "BMP"));
    }
    StoreLayout("BI50", "Model", specs, texts);
    Choose(1, "BI50", "Model");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    LAYOUTDOC& m = w->MODEL();
    // Returns the first slot whose kind has the letter, or 0 if none does. Slots change on
    // reordering, so callers ask again after each move.
    auto slotOf = [&](char k) {
        for (int n = 1; n <= LAYOUTSLOTS::COUNT; ++n)
            if (m.KIND(n) && m.KIND(n)->LETTER() == QLatin1Char(k))
                return n;
        return 0;
    };
    // The control is both selected and given the menu picture, so the commands that follow act on
    // this object.
    auto select = [&](char k) {
        const int n = slotOf(k);
        LayoutTesting::Select(w, w->CONTROLOF(n));
        LayoutTesting::SetMenuPicture(w, w->CONTROLOF(n));
        return n;
    };

    // Moving a number field.
    int n = select('N');
    ASSERT_GT(n, 0);
    // The press and release at the same point come first; the drag then moves the field by 30
    // across and 50 down.
    w->MOUSEBUTTONDOWN(Press(40, 40));
    w->MOUSEBUTTONUP(Press(40, 40));
    Drag(w, {40, 40}, {70, 90});
    EXPECT_EQ(m.BOX(n), (CANVASBOX{60, 80, 120, 30}));
    EXPECT_EQ(m.BOX(n), ControlBox(w->CONTROLOF(n)));
    // Its alignment and kind of number.
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("NUMBERLEFT")));
    EXPECT_EQ(m.ALIGNMENT(n), QLatin1Char('L'));
    // The value is read before the command, so the check is that the command toggles it, whatever
    // it was.
    const bool roman = NumberIsRoman(m.SPEC(n));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("NUMCHANGE")));
    EXPECT_NE(NumberIsRoman(m.SPEC(n)), roman);
    const bool random = NumberIsRandom(m.SPEC(n));
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("NUMCHANGER")));
    EXPECT_NE(NumberIsRandom(m.SPEC(n)), random);

    // The picture: turned, stretched, layered, and a new file dropped.
    n = select('I');
    const int turned = m.ROTATION(n);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("IMAGEROTATE")));
    // A rotation of 270, for example, becomes (270 + 90) % 360 = 0.
    EXPECT_EQ(m.ROTATION(n), (turned + 90) % 360);
    const bool fit = m.IMAGEFIT(n);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("IMAGESTRETCH")));
    EXPECT_NE(m.IMAGEFIT(n), fit);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("SETUNDER")));
    EXPECT_EQ(m.IMAGELAYER(n), QLatin1Char('U'));
    w->DROPONPICTURE(w->CONTROLOF(n), {P("assets/other.bmp")});
    EXPECT_EQ(m.PICTUREFILE(n), PictureFileOf(w->CONTROLOF(n)));
    EXPECT_TRUE(m.PICTUREFILE(n).endsWith(QLatin1String("other.bmp"))) << m.PICTUREFILE(n).toStdString();
    // Dropping a new file resets the rotation to 0.
    EXPECT_EQ(m.ROTATION(n), 0);

    // The card grid's free-space picture, from the picture picker.
    n = select('B');
    EXPECT_EQ(m.FREEPICTURE(n), QStringLiteral("freespot.bmp"));
    // The handler answers only the picture picker. It makes pear.bmp current, sends the list's
    // selection-change event by hand, and then presses PUSHBUTTON1; any other dialog is left
    // alone.
    GuiTest::SetModalHandler([](DIALOGWINDOW* d) {
        auto* picker = dynamic_cast<DLGBIMAGES*>(d);
        if (!picker)
            return;
        const int item = picker->LIST()->FINDITEM(QStringLiteral("pear.bmp"));
        picker->LIST()->CURRENTITEMNO(item);
        CONTROLEVENT e;
        e.CONTROL_ = picker->LIST();
        e.ID = picker->LIST()->CONTROLID();
        e.NAME = picker->LIST()->NAME();
        e.NOTIFY = NOTIFYSELCHANGE;
        e.ITEMNO = item;
        picker->LISTBOXSELECT(e);
        picker->CONTROLNAMED<PUSHBUTTON>(QStringLiteral("PUSHBUTTON1"))->CLICK();
    });
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("FREEIMAGE")));
    // The handler is cleared, so later dialogs are not answered by it.
    GuiTest::SetModalHandler({});
    EXPECT_EQ(m.FREEPICTURE(n), QStringLiteral("pear.bmp"));
    EXPECT_EQ(m.FREEPICTURE(n), TrimBlanks(dynamic_cast<BCONTROL*>(w->CONTROLOF(n))->CFREE));

    // The rich-text field: its background colour; typed text is the
    // model's; clearing the background keeps it.
    n = select('R');
    // The colour reply is queued before BGCOLOR opens its dialog.
    GuiTest::QueueColor(true, 10, 200, 30);
    w->BGCOLOR();
    ASSERT_TRUE(m.BACKGROUND(n).has_value());
    EXPECT_EQ(*m.BACKGROUND(n), (RGBVALUE{10, 200, 30}));
    auto* rich = dynamic_cast<MULTIRICH*>(w->CONTROLOF(n));
    ASSERT_NE(rich, nullptr);
    rich->SETSELECTION(0, 0);
    rich->REPLACESELECTION(QStringLiteral("New "));
    EXPECT_TRUE(m.RICH(n)->TEXTVALUE().startsWith(QLatin1String("New Grand Prize")));
    // The document is kept so the test can show that clearing the background leaves the same
    // document in both the model and the control.
    const auto doc = m.RICH(n);
    ASSERT_TRUE(w->RUNCOMMAND(QStringLiteral("BGCOLORCLEAR")));
    // The slot is looked up again instead of being assumed unchanged after the command.
    n = slotOf('R');
    EXPECT_FALSE(m.BACKGROUND(n).has_value());
    EXPECT_EQ(m.RICH(n), doc);
    ASSERT_NE(w->CONTROLOF(n), nullptr);
    EXPECT_EQ(dynamic_cast<MULTIRICH*>(w->CONTROLOF(n))->DOCUMENT(), doc);

    // To the back, to the front, deleted: the model's slots follow.
    n = select('D');
    const QString desc = m.SPEC(n).TEXT();
    // With five objects, to the back is slot 5 and to the front is slot 1. After the delete, slot
    // 5 is blank.
    w->MOVETOBACK();
    EXPECT_EQ(m.SPEC(slotOf('D')).TEXT(), desc);
    EXPECT_EQ(slotOf('D'), 5);
    select('D');
    w->MOVETOFRONT();
    EXPECT_EQ(slotOf('D'), 1);
    select('D');
    w->DELETEOBJECT();
    EXPECT_EQ(slotOf('D'), 0);
    EXPECT_EQ(m.SLOTS.AT(5).SPEC.ISBLANK(), true);

    // The save writes the model, and the model is what the controls show.
    const LAYOUTFIELDS before = [&] {
        LAYOUTDOC copy;
        copy.SLOTS = m.SLOTS;
        return copy.SAVEFIELDS();
    }();
    SaveAs("Model");
    ASSERT_TRUE(w->SAVE());
    EXPECT_EQ(Stored("BI50", "Model", &LAYOUTFIELDS::OB), before.OB);
    // A number field's text is not written: the record keeps what it held
    // in that slot.
    QStringList written = before.OT;
    ASSERT_FALSE(before.KEPTTEXTS.isEmpty());
    // KEPTTEXTS holds 1-based slot numbers. For each one, the expected OT keeps the text the slot
    // had when stored.
    for (int k : before.KEPTTEXTS)
        written[k - 1] = texts.value(k - 1);
    EXPECT_EQ(Stored("BI50", "Model", &LAYOUTFIELDS::OT), written);
    for (int k = 1; k <= LAYOUTSLOTS::COUNT; ++k) {
        const LAYOUTSLOTS::ENTRY& e = m.SLOTS.AT(k);
        WINDOW* control = w->CONTROLOF(k);
        if (!control)
            continue;
        SCOPED_TRACE(k);
        EXPECT_EQ(m.BOX(k), ControlBox(control));
        const QString shown = KindControlOfControl(control)->TEXTOF(control, e.TEXT);
        if (m.KIND(k)->ISPICTURE()) {
            // The dropped picture is saved by its name from the data folder;
            // the control holds its full path: the same file.
            EXPECT_EQ(m.SLOTTEXT(k), QStringLiteral("assets\\other.bmp"));
            // Both paths are resolved, so a name relative to the data folder and a full path
            // compare as one file.
            EXPECT_EQ(ResolvePath(m.SLOTTEXT(k)), ResolvePath(shown));
        } else {
            EXPECT_EQ(m.SLOTTEXT(k), shown);
        }
    }
}

TEST_F(ModelTest, AnUntouchedRichTextIsSavedByteForByteAndAnEditedOneAsTheFieldShowsIt)
{
    // Rich text of another writer: this one would write it otherwise.
    const QString foreign = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\r\n"
                                           "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs40 Bingo\\b0\\par\r\n}\r\n");
    QStringList specs = FiveKindSpecs();
    QStringList texts = FiveKindTexts();
    // The foreign text goes into slot 1, which is read back below as control 1.
    texts[0] = foreign;
    StoreLayout("BI50", "Foreign", specs, texts);
    Choose(1, "BI50", "Foreign");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    SaveAs("Foreign");
    ASSERT_TRUE(w->SAVE());
    // A save with no edit must write the stored text unchanged, even though this writer would
    // write it differently.
    EXPECT_EQ(Stored("BI50", "Foreign", &LAYOUTFIELDS::OT).value(0), foreign);

    auto* rich = dynamic_cast<MULTIRICH*>(w->CONTROLOF(1));
    ASSERT_NE(rich, nullptr);
    // Replacing this selection with "!" edits the text, so the document is no longer untouched.
    rich->SETSELECTION(-1, -1);
    rich->REPLACESELECTION(QStringLiteral("!"));
    ASSERT_TRUE(w->SAVE());
    const QString saved = Stored("BI50", "Foreign", &LAYOUTFIELDS::OT).value(0);
    EXPECT_NE(saved, foreign);
    // Once edited, the text is saved as the control writes it, and this is also the model
    // document's value.
    EXPECT_EQ(saved, rich->VALUE());
    EXPECT_EQ(saved, w->MODEL().RICH(1)->VALUE());
}
