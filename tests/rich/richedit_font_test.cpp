// The rich-edit control keeps its own default face when the widget's font
// changes under it.
#include "platform/gui/gui_qt.h"
#include "platform/rich/rich.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTextEdit>

namespace {

// A change of the widget's font (the application's font, a style) does not
// become the text's face: typed text stays in the control's own default.
TEST(RichEditTyping, TypedTextKeepsTheControlsFace)
{
    DATAWINDOW owner(nullptr);
    owner.SIZE(QSize(400, 300));
    owner.SHOW();
    auto* r = new RICHEDIT(&owner, 4002, QPoint(10, 10), QSize(200, 60));
    r->SHOW();
    auto* edit = qobject_cast<QTextEdit*>(WindowWidget(r));
    ASSERT_NE(edit, nullptr);
    // The program's own font reaches every widget after it is made.
    QFont app = edit->font();
    app.setFamilies({QStringLiteral("DejaVu Serif")});
    app.setPointSize(13);
    edit->setFont(app);
    edit->setFocus();
    for (const char* k : {"B", "i", "n"}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(k));
        QCoreApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(r->TEXTVALUE(), QStringLiteral("Bin"));
    r->SETSELECTION(0, -1);
    EXPECT_EQ(r->GETCHARFORMAT(true).szFaceName, QStringLiteral("Arial"));
    EXPECT_TRUE(r->VALUE().contains(QLatin1String("Arial;"))) << r->VALUE().toStdString();
    owner.DESTROY();
}

} // namespace
