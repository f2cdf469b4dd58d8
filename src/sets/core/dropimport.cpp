#include "sets/core/dropimport.h"

#include "library/core/pictures.h"
#include "platform/files/files.h"

DROPIMPORT ImportDroppedPicture(const QStringList& files, const std::function<bool(const QString& path)>& showable,
                                const std::function<bool(const QString& name)>& replace)
{
    DROPIMPORT out;
    const QString path = files.isEmpty() ? QString() : files.first();
    if (path.trimmed().isEmpty() || !FileExists(path))
        return out;
    out.source = ResolvePath(path);
    PICIMPORT plan = PlanPictureImport(path);
    if (plan == PICIMPORT::REFUSED) {
        out.result = DROPPEDPICTURE::NOTLOCAL;
        return out;
    }
    if (!showable || !showable(out.source)) {
        out.result = DROPPEDPICTURE::NOTPICTURE;
        return out;
    }
    const QString bare = BareFileName(out.source);
    if (plan == PICIMPORT::REPLACE && FileSameContents(out.source, PicturePath(bare)))
        plan = PICIMPORT::INPLACE;
    if (plan == PICIMPORT::REPLACE && !(replace && replace(bare))) {
        out.result = DROPPEDPICTURE::DECLINED;
        return out;
    }
    out.name = plan == PICIMPORT::INPLACE ? bare : ImportPicture(path, &out.unproven);
    out.result = out.name.isEmpty() ? DROPPEDPICTURE::NOTCOPIED : DROPPEDPICTURE::TAKEN;
    return out;
}
