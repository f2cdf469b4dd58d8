// Scanning a picture into the selected plain picture or background picture:
// one acquisition through the window's scanner, every picture delivered
// saved as a BMP file into the picture folder "assets\" under a name the
// user gives, and the last one saved becomes the object's picture, unturned.
// The save keeps the name as typed, whatever its extension (the file holds
// a BMP picture; pictures are read by their content), asks before it
// replaces a picture of that name in "assets\", refuses a name that is no
// file name of its own, and reports a file it could not write (none is left
// behind). A scanning error is told under the graphics manager's title.
#include "editor/bingo.h"

#include "layout/descriptor.h"
#include "fields/core/images.h"
#include "fields/pictures.h"
#include "library/core/pictures.h"
#include "platform/files/files.h"
#include "platform/scan/scan.h"
#include "render/pictures.h"

SCANNER& BINGO::scanner()
{
    if (!oscanner_)
        oscanner_ = std::make_shared<SCANNER>(
            this, [this](const PACKEDDIB& p) { ONTWAINDIBACQUIRE(p); }, [this](int number) { ONTWAINERROR(number); });
    return *oscanner_;
}

void BINGO::SCANNEW()
{
    // A frame picture is not scanned into.
    WINDOW* c = edit_.OSELEDIT.GET();
    if (!IsPlainPicture(c) || __GETLAYOUTBYOBJECT(c) <= 0)
        return;
    scanTarget_ = c;
    // Without a device the acquisition reports it (error 0). The window
    // refuses to close while it runs; ended all the same (Close all), it
    // stays an object until this returns, and the scanner with it.
    scanner();
    const std::shared_ptr<SCANNER> keep = oscanner_;
    scanning_ = true;
    keep->ACQUIRE();
    scanning_ = false;
    scanTarget_ = nullptr;
}

void BINGO::ONTWAINDIBACQUIRE(const PACKEDDIB& picture)
{
    SCANSAVE(picture);
}

void BINGO::ONTWAINERROR(int number)
{
    // From the scan: with the cause the scanner gave.
    const QString cause = scanning_ && oscanner_ ? oscanner_->LASTSTATUS() : QString();
    ERRORBOX(this, ScanErrorTitle(), ScanErrorMessage(number, cause));
}

void BINGO::SCANSAVE(const PACKEDDIB& picture)
{
    const QString chosen = SAVEFILEDIALOG(this, QStringLiteral("Save scanned image as .BMP file"),
                                          QStringLiteral("*.BMP"), {QStringLiteral("*.BMP (*.BMP *.bmp)")});
    if (TrimBlanks(chosen).isEmpty())
        return;
    const QString name = ScanSaveName(chosen);
    if (name.isEmpty()) {
        WARNINGBOX(this, ScanWriteErrorTitle(), ScanNameErrorText());
        return;
    }
    const QString target = PicturePath(name);
    // The save dialog asked about the very file it answers; a picture of
    // that name in the picture folder is asked about here.
    const bool asked = SaveDialogAskedAbout(chosen, target);
    const DiskAnswer taken = asked ? DiskAnswer::no() : FileThere(target);
    // A picture of that name that cannot be looked at is not written over.
    if (taken.unknown()) {
        ERRORBOX(this, ScanWriteErrorTitle(), ScanNotLookedText(name, taken.why));
        return;
    }
    if (taken.isYes()
        && QUESTIONBOX(this, ReplaceQuestionTitle(), ReplaceQuestionText(name), BUTTONYESNO) != BOXREPLYYES)
        return;
    if (!_SAVEDIBASBMP(picture, target)) {
        ERRORBOX(this, ScanWriteErrorTitle(), ScanWriteErrorText(name));
        return;
    }
    WINDOW* c = scanTarget_.GET() ? scanTarget_.GET() : edit_.OSELEDIT.GET();
    // The object takes the saved picture unless the folder shows none; one
    // that cannot be looked at is refused and told by takePicture.
    if (!FileThere(target).isNo() && IsPlainPicture(c))
        takePicture(c, target);
}
