// A file dropped onto a box's picture, in the set editor or the box editor,
// taken into the picture folder "assets\": a box stores only the bare name and
// every later drawing looks for it there. Both windows import through here and
// differ only in their questions and messages.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

enum class DROPPEDPICTURE {
    IGNORED,      // no file, or no regular file at that path: no message
    NOTLOCAL,     // a file that is not a whole local path or has no usable name
    NOTPICTURE,   // its contents are no picture the program can show
    DECLINED,     // a different file of that name is in "assets\" and stays
    NOTCOPIED,    // the copy into "assets\" failed, or was not made because a
                  // file could not be looked at (why); "assets\" is as it was
    TAKEN,        // the picture is in "assets\" under NAME
};

struct DROPIMPORT {
    DROPPEDPICTURE result = DROPPEDPICTURE::IGNORED;
    QString name;     // TAKEN: the bare name to store in the box
    QString source;   // the dropped file, resolved (empty when IGNORED)
    QString unproven; // TAKEN: the copy is in place, but not proven on the disk (to be told)
    QString why;      // NOTCOPIED: the file that could not be looked at and the cause (to be told), when that was it
};

// Imports the first of the dropped files. `showable` tells by the contents of
// the resolved file whether it is a picture the program can show (the
// extension does not matter). A file of the same name already in "assets\"
// with the same bytes is used as it is; one with other bytes is replaced only
// when `replace` (given the bare name) answers true. The copy goes through a
// temporary file, so a failed copy leaves "assets\" untouched.
DROPIMPORT ImportDroppedPicture(const QStringList& files, const std::function<bool(const QString& path)>& showable,
                                const std::function<bool(const QString& name)>& replace);
