// Files dragged over the set editor and dropped onto the pictures of its
// boxes. A dropped picture becomes the box's picture file; one from outside
// "assets\" is copied there first, since a box stores only the bare name and
// every later drawing looks for it in "assets\".
#include "sets/setedit.h"

#include "platform/draw/draw.h"
#include "platform/files/files.h"
#include "render/picture_controls.h"
#include "sets/core/dropimport.h"


namespace {

const QString kDropTitle = QStringLiteral("Picture not taken");

} // namespace

bool BINGOSET::DRAGOVER(const QStringList& files)
{
    (void)files;
    __ENABLEIMAGES();
    return true;
}

void BINGOSET::DRAGLEAVE()
{
    __DISABLEIMAGES();
}

void BINGOSET::__ENABLEIMAGES()
{
    for (const WEAK<ACONTROL>& c : AIHANS)
        if (ACONTROL* control = c.GET())
            control->ENABLE();
}

void BINGOSET::__DISABLEIMAGES()
{
    for (const WEAK<ACONTROL>& c : AIHANS)
        if (ACONTROL* control = c.GET())
            control->DISABLE();
}

void BINGOSET::DROP(const QStringList& files)
{
    DATAWINDOW::DROP(files);
    // The picture under the drop: of overlapping pictures the one made last
    // lies on top.
    const QPoint at = DROPPOSITION();
    int target = 0;
    for (int k = SETBOXCOUNT; k >= 1 && !target; --k)
        if (ACONTROL* control = AIHANS[size_t(k - 1)].GET())
            if (control->RECTIN(this).contains(at))
                target = k;
    if (target)
        DROPONBOX(target, files);
    __DISABLEIMAGES();
}

void BINGOSET::DROPONBOX(int k, const QStringList& files)
{
    if (k < 1 || k > SETBOXCOUNT)
        return;
    ACONTROL* control = AIHANS[size_t(k - 1)].GET();
    if (!control)
        return;
    BEEP();
    const DROPIMPORT got = ImportDroppedPicture(
        files, [](const QString& path) { return !PICTURE::Load(path).IsNull(); },
        [this](const QString& bare) {
            return QUESTIONBOX(this, QStringLiteral("Replace picture"),
                               QStringLiteral("The picture folder already holds a different file named ") + bare
                                   + QStringLiteral(".\r\nReplace it with the dropped picture?"),
                               BUTTONYESNO)
                   == BOXREPLYYES;
        });
    switch (got.result) {
    case DROPPEDPICTURE::IGNORED:
    case DROPPEDPICTURE::DECLINED:
        return;
    case DROPPEDPICTURE::NOTPICTURE: {
        // One that cannot be looked at, opened or read may hold a picture:
        // told with the file and the cause, never as a file that is none.
        QString why;
        bool unreadable = false;
        if (PICTURE::Load(got.source, &why, &unreadable).IsNull() && unreadable) {
            WARNINGBOX(this, kDropTitle, QStringLiteral("The picture was not taken: %1.").arg(why));
            return;
        }
        [[fallthrough]];
    }
    case DROPPEDPICTURE::NOTLOCAL:
        // Only a picture file of this machine is taken.
        WARNINGBOX(this, kDropTitle,
                   QStringLiteral("Only picture files of this computer can be dropped onto a box:\r\n") + files.first());
        return;
    case DROPPEDPICTURE::NOTCOPIED:
        WARNINGBOX(this, kDropTitle,
                   got.why.isEmpty() ? QStringLiteral("The picture could not be copied into the picture folder.")
                                     : got.why);
        return;
    case DROPPEDPICTURE::TAKEN:
        if (!got.unproven.isEmpty())
            WARNINGBOX(this, kDropTitle, got.unproven);
        break;
    }
    const QString& name = got.name;
    control->FILENAME(name);
    control->TOOLTIPTEXT(QStringLiteral("Image - ") + name);
    SETBOX& box = BoxAt(ACOLS, k);
    if (!IsBlankText(box.IMAGESPEC))
        box.IMAGEFILE = name;
    LCHANGE = true;
    control->INVALIDATE();
    boxEditorPictureDropped(k, name);
}
