#include "sets/core/dropimport.h"

#include "library/core/pictures.h"
#include "platform/files/files.h"
#include "platform/files/looks.h"

DROPIMPORT ImportDroppedPicture(const QStringList& files, const std::function<bool(const QString& path)>& showable,
                                const std::function<bool(const QString& name)>& replace)
{
    DROPIMPORT out;
    const QString path = files.isEmpty() ? QString() : files.first();
    if (path.trimmed().isEmpty())
        return out;
    const DiskAnswer dropped = FileThere(path);
    if (dropped.isNo())
        return out;
    out.source = ResolvePath(path);
    PICIMPORT plan = PlanPictureImport(path, &out.why);
    if (plan == PICIMPORT::REFUSED) {
        // A file that cannot be looked at (the dropped one, or one of its
        // name in "assets\") is neither copied nor asked about: nothing is
        // copied, and why tells which file and the cause.
        if (dropped.unknown() && out.why.isEmpty())
            out.why = QStringLiteral("The picture was not taken: %1").arg(dropped.why);
        out.result = out.why.isEmpty() ? DROPPEDPICTURE::NOTLOCAL : DROPPEDPICTURE::NOTCOPIED;
        return out;
    }
    if (!showable || !showable(out.source)) {
        out.result = DROPPEDPICTURE::NOTPICTURE;
        return out;
    }
    const QString bare = BareFileName(out.source);
    // Pictures that cannot be compared are taken for different ones: the
    // replacement is asked for, and its copy tells what it cannot read.
    if (plan == PICIMPORT::REPLACE && SameBytes(out.source, PicturePath(bare)).isYes())
        plan = PICIMPORT::INPLACE;
    if (plan == PICIMPORT::REPLACE && !(replace && replace(bare))) {
        out.result = DROPPEDPICTURE::DECLINED;
        return out;
    }
    out.name = plan == PICIMPORT::INPLACE ? bare : ImportPicture(path, &out.unproven, &out.why);
    out.result = out.name.isEmpty() ? DROPPEDPICTURE::NOTCOPIED : DROPPEDPICTURE::TAKEN;
    return out;
}
