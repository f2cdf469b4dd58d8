// A picture import killed before its temporary copy went into place leaves
// that copy in "assets\" under the name the program gives it; the next
// import removes it, and its own copy goes into place.
#include "iofaults/loop.h"

#include "library/core/pictures.h"

namespace iofaultloop {
namespace {

// Fixture that adds a look at the temporary copies an import leaves in the assets folder.
class PictureTemporary : public IoFaultLoop {
protected:
    // Lists the files in the assets folder, hidden ones included, whose names IsLeftTemporaryName
    // accepts; the list is empty when none is left.
    QStringList Temporaries() const
    {
        QStringList out;
        for (const QString& name : QDir(folder + QStringLiteral("assets")).entryList(QDir::Files | QDir::Hidden))
            if (IsLeftTemporaryName(name))
                out << name;
        return out;
    }
};

TEST_F(PictureTemporary, TheNextImportRemovesTheCopyOfAnImportKilledBeforeItsRename)
{
    // Kept so the last check can compare the copy in place with the source: "BM" followed by 62
    // bytes.
    const QByteArray zebraBytes = QByteArray("BM") + QByteArray(62, 'z');
    // Run before each faulted import so that both runs start from the same lion and zebra files.
    auto prepare = [&] {
        WriteFile(folder + QStringLiteral("assets/lion.bmp"), QByteArray("BM") + QByteArray(62, 'l'));
        WriteFile(folder + QStringLiteral("incoming/zebra.bmp"), zebraBytes);
    };
    auto import = [this] {
        TOLD t;
        QString unproven;
        t.DONE = !ImportPicture(folder + QStringLiteral("incoming/zebra.bmp"), &unproven).isEmpty();
        t.ANSWER = unproven;
        return t;
    };
    Use(QStringLiteral("counted"), templateFiles);
    prepare();
    // A run with no fault that records every call, so the rename to kill at can be picked from it.
    const FAULTED clean = Faulted(import, 0, MODE::ONCE);
    ASSERT_TRUE(clean.TOLD_.DONE) << clean.TOLD_.text().toStdString();
    // The rename onto zebra.bmp, by what it is.
    int killAt = 0;
    // Takes the first rename whose path ends in /assets/zebra.bmp; killAt is its 1-based number
    // (index 7 gives 8), and 0 means none was found.
    for (size_t i = 0; i < clean.CALLS.size() && killAt == 0; ++i) {
        const iofaults::CALL& c = clean.CALLS[i];
        const std::string onto = "/assets/zebra.bmp";
        if (c.KIND == "rename" && c.PATH.size() >= onto.size()
            && c.PATH.compare(c.PATH.size() - onto.size(), onto.size(), onto) == 0)
            killAt = int(i) + 1;
    }
    ASSERT_GT(killAt, 0);
    Use(QStringLiteral("killed"), templateFiles);
    prepare();
    HOW how;
    // Names the rename by what it is, so the killed run stops at that same rename in its freshly
    // prepared folder.
    const HOW which = ByWhatItIs(clean, killAt);
    how.KILLWHICH = which.WHICH;
    how.KILLNTH = which.NTH;
    const FAULTED killed = Faulted(import, 0, MODE::ONCE, how);
    ASSERT_FALSE(killed.TOLD_.DIED.isEmpty()) << killed.TOLD_.text().toStdString();
    ASSERT_EQ(Temporaries().size(), 1) << QDir(folder + QStringLiteral("assets")).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("assets/zebra.bmp")));
    // Runs with no fault and no prepare, so it meets the leftover temporary the killed run left.
    const FAULTED again = Faulted(import, 0, MODE::ONCE);
    EXPECT_TRUE(again.TOLD_.DONE) << again.TOLD_.text().toStdString();
    EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(' ').toStdString();
    EXPECT_EQ(FileBytes(folder + QStringLiteral("assets/zebra.bmp")), zebraBytes);
}

} // namespace
} // namespace iofaultloop
