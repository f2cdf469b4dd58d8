// The picture folder "assets\" of the data folder as the graphics manager
// (DLGIMAGES), the picture picker (DLGBIMAGES), the box editor and the set
// editor's picture drop use it: listing, rename, delete, the picker's result
// and taking in a picture from elsewhere. Names are bare file names with
// extension ("apple.bmp"); the full path of a name is the data folder +
// "assets\" + the name, resolved by the file layer ignoring letter case.
#pragma once

#include "platform/files/files.h"

#include <QString>
#include <QStringList>

// The four type check boxes, in list order.
enum PICTURETYPE { PICBMP = 1, PICJPG = 2, PICPCX = 4, PICTIF = 8, PICALL = 15 };

// GETFILES: the names of the checked types ("*.bmp", "*.jpg", "*.pcx",
// "*.tif", letter case ignored) in one list sorted by name without regard to
// case, as the sorted list box shows them. Empty with no type checked. A
// picture folder that cannot be listed gives what could be listed, and *why
// says which and why (a listing that failed is not an empty folder).
QStringList PictureList(int types = PICALL, QString* why = nullptr);

// The entry (1-based) to select for a name: the entry equal to it ignoring
// case, else entry 1; 0 for an empty list.
int PictureEntry(const QStringList& list, const QString& name);

// The path of a name in "assets\" (resolved; empty for a name that is not a
// bare file name) and whether that file exists. PictureThere answers in
// three: cannot tell when the look failed (why: "assets\<name> cannot be
// looked at (<path>: <cause>)"); PictureExists is its Yes, for the windows'
// own display questions (which entry to preview, whether a button acts).
QString PicturePath(const QString& name);
DiskAnswer PictureThere(const QString& name);
bool PictureExists(const QString& name);

// A new name the rename dialog accepts: not empty, a bare file name (no '\'
// or '/', not "." or "..", no drive), without control characters.
bool IsValidPictureName(const QString& name);

// "&Rename" of DLGRENAME: renames "assets\" + from to the trimmed new name
// in the same folder. Refused when the name is not valid or another file has
// that name (a change of letter case alone is allowed); failed when the file
// system refuses. On RENAMED the list is rebuilt and the new name selected.
// Each rename is proven by what the folder then shows (one reported failed
// may have been carried out); on FAILED, *why (when not empty) says what
// failed and where the picture then is: under its old name, or that it
// cannot be told. A change of letter case alone is one rename too.
enum class PICRENAME { RENAMED, INVALID, EXISTS, FAILED };
PICRENAME RenamePicture(const QString& from, const QString& typed, QString* why = nullptr);
// "Error renaming file" / "Invalid or duplicate file name."
QString RenameErrorTitle();
QString RenameErrorText();

// "&Delete": erases the picture; false when the file is missing or the erase
// failed (the window reports a failed erase: DeleteErrorTitle/Text). The
// erase is proven by a look at the folder afterwards, whatever the call
// answered. False with *why set when it can say more than "could not be
// deleted": a look before the erase failed (the picture is kept) or the
// erase failed ("assets\<name> was not deleted: <cause>"), or the look after
// it failed ("Whether assets\<name> was deleted cannot be told (<cause>).");
// the window then tells why in place of its own text.
bool DeletePicture(const QString& name, QString* why = nullptr);
QString DeleteErrorTitle();
QString DeleteErrorText(const QString& name);
// "Delete selected image file?" / "The selected image file will be permanently deleted."
QString DeleteQuestionTitle();
QString DeleteQuestionText();

// The entry to select after a delete: the entry before when the last one was
// selected, else the same number; applied to the rebuilt list only when it
// lies between 1 and its count (else entry 1, or none for an empty list).
int EntryBeforeDelete(int selected, int count);
int EntryAfterDelete(int remembered, int newCount);

// The entry to select after a rename: the entry named newName in the rebuilt
// list, else entry 1 (0 for an empty list).
int EntryAfterRename(const QStringList& list, const QString& newName);

// The picker's result: the chosen name when its file still exists in
// "assets\", else the empty name.
QString PickedPicture(const QString& cfile);

// A file dropped onto a box, or a scanned picture about to be saved.
enum class PICIMPORT {
    REFUSED,     // not a local file that exists (a remote or foreign name, a folder)
    INPLACE,     // already the file of that name in "assets\": used as it is
    COPY,        // no file of that name in "assets\": copied there
    REPLACE,     // a different file of that name is in "assets\": ask first
};
// REFUSED too when the dropped file or a file of its name in "assets\" cannot
// be looked at: nothing is copied or asked, and *why (when given) names the
// file and the cause (empty for the other refusals).
PICIMPORT PlanPictureImport(const QString& path, QString* why = nullptr);
// Copies the file into "assets\" under its own name (replacing one there only
// when the caller asked). The bare name stored in the set, or empty on failure.
// A copy in place whose folder could not be flushed after it is taken, and
// *unproven says that it is not proven on the disk (the caller tells it).
// *why as PlanPictureImport's, or, when the copy fails, the file and the
// cause as the disk layer answered them. First the temporary copies that imports
// killed before they were done left in "assets\" are removed (those a live
// import still holds stay: RemoveLeftTemporaries, files.h).
QString ImportPicture(const QString& path, QString* unproven = nullptr, QString* why = nullptr);

// The name a scanned picture is saved under in "assets\", one rule for both
// scans (the graphics manager's and the layout window's): the file name of
// the path chosen in the save dialog, its folder and any drive dropped,
// blanks trimmed (also those after a drive's colon, "A: scan1.bmp"), and
// ".bmp" added when it does not end so (in any letters), since the file
// holds a BMP picture and the manager lists a BMP picture by that extension:
// "scan1" gives "scan1.bmp", "scan1." too (dots at the end dropped, as the
// system's own file names drop them), and a name typed with another
// extension keeps it whole before the ".bmp" ("photo.jpg" gives
// "photo.jpg.bmp", "J.Smith" gives "J.Smith.bmp"): what was typed is never
// cut, and no file is named as a format it does not hold.
// Empty when the name is no file name of its own: empty, beginning with "."
// (".jpg" would be a hidden file), holding "..", a separator, a colon, a
// wildcard ("*", "?") or a control character. The
// window then warns (ScanWriteErrorTitle / ScanNameErrorText) and writes
// nothing. Whether a file of that name exists in "assets\" (the window then
// asks before replacing it, and writes nothing when that cannot be told):
// PictureThere.
QString ScanSaveName(const QString& chosenPath);
// Whether the save dialog that answered `chosenPath` has itself asked about
// replacing `target` (the path of the picture the scan is written to): it
// asks only about the file it answers, as it answers it, and names match
// byte for byte on this system. A name in other letters, with a blank or a
// dot after it, without ".bmp", or in another folder was asked about as
// another file (or none), and the window asks about `target` itself.
bool SaveDialogAskedAbout(const QString& chosenPath, const QString& target);

// The graphics manager's own questions and reports:
//   a scanned picture about to replace a picture of the folder
//     "Replace image file?" / "assets\<name> already exists. ..."
//   a scanned picture that could not be written
//     "Error saving scanned image" / "The scanned image could not be written to ..."
//     (or, for a name that is no bare file name, "... needs a file name ...";
//     for a name that cannot be looked at, ScanNotLookedText)
//   a picture file the preview cannot show: "<name>: <reason>"
//   an error the scanner reports: "Scanner error" (the layout window's scan
//     titles its error box the same)
QString ReplaceQuestionTitle();
QString ReplaceQuestionText(const QString& name);
QString ScanWriteErrorTitle();
QString ScanWriteErrorText(const QString& name);
QString ScanNameErrorText();
// "The scanned image was not saved: whether assets\<name> is already there
// cannot be told (<cause>). The picture folder is as it was."
QString ScanNotLookedText(const QString& name, const QString& why);
QString ScanErrorTitle();
QString BadPictureNote(const QString& name, const QString& reason);
