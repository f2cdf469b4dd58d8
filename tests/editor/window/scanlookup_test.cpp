// "Scan &new image" of the layout window when the picture of that name in
// "assets\" cannot be looked at: the scan is not saved over it unasked, the
// object keeps its picture, and the file and the cause are told once.
#include "fixture.h"

#include "fields/pictures.h"
#include "platform/draw/draw.h"
#include "render/picture_controls.h"
#include "support/iofaults.h"
#include "support/layoutsession.h"
#include "support/pictures.h"

#include <QImage>

#include <cerrno>
#include <cstring>

namespace {

using ScanLookup = BingoTest;

TEST_F(ScanLookup, AScanIsNotSavedOverAPictureThatCannotBeLookedAt)
{
    QDir().mkpath(P("assets"));
    const QString old = WritePicture(P("assets/old.bmp"), 6, 6, [](int, int) { return qRgb(255, 0, 0); });
    StoreLayout("BI50", "Scan", {Spec(QString(), 100, 100, 80, 80, QStringLiteral("OB   090"), QLatin1Char('I'))},
                {old});
    Choose(1, "BI50", "Scan");
    BINGO* w = Open("OPENBINGOCUSTOM");
    ASSERT_NE(w, nullptr);
    w->EDITLAYOUT();
    w->SETRECT(w->CONTROLOF(1));
    LayoutTesting::SetMenuPicture(w, w->CONTROLOF(1));
    auto* a = dynamic_cast<ACONTROL*>(w->CONTROLOF(1));
    ASSERT_NE(a, nullptr);
    const QString oldFile = a->FILENAME();
    WriteFile(P("assets/same.bmp"), FileBytes(P("assets/old.bmp")));
    const QByteArray before = FileBytes(P("assets/same.bmp"));
    LayoutTesting::MarkUnchanged(w);
    GuiTest::ClearBoxes();
    GuiTest::QueueFileAnswer(P("elsewhere/same.bmp"));
    {
        const QByteArray target = QFile::encodeName(P("assets/same.bmp"));
        const iofaults::FailingLookup fault(target.constData(), iofaults::LOOK);
        QImage scanned(10, 7, QImage::Format_RGB32);
        scanned.fill(0x00ff00);
        w->SCANSAVE(PACKEDDIB::FromImage(scanned));
    }
    EXPECT_EQ(FileBytes(P("assets/same.bmp")), before);
    EXPECT_EQ(a->FILENAME(), oldFile);
    EXPECT_FALSE(w->LCHANGE());
    ASSERT_EQ(GuiTest::Boxes().size(), 1);
    EXPECT_EQ(GuiTest::Boxes()[0].TITLE, "Error saving scanned image");
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains("assets\\same.bmp")) << GuiTest::Boxes()[0].TEXT.toStdString();
    EXPECT_TRUE(GuiTest::Boxes()[0].TEXT.contains(QString::fromLocal8Bit(std::strerror(EIO))))
        << GuiTest::Boxes()[0].TEXT.toStdString();
}

} // namespace
