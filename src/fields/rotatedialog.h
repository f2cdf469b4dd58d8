// EDITDESC1, the dialog that edits the text of a rotatable-text field: one
// multi-line box (Enter starts a new line), "&OK" and "&Cancel".
#pragma once

#include "platform/gui/gui.h"

#include <QString>

class EDITDESC1 : public DIALOGWINDOW {
public:
    // The modal dialog of the template "EditDesc1" with the field's text.
    EDITDESC1(WINDOW* owner, const QString& text);

    // The text given at creation; after "&OK" the box's text without leading
    // and trailing blanks, lines separated by CR LF. Cancel, or closing the
    // dialog, keeps the text given.
    QString CTEXT;

    // The dialog's end value: 1 for "&OK", 0 otherwise (RESULT()).
    void BUTTONCLICK(const CONTROLEVENT& e) override;

private:
    void POSTINIT(const QString& text);
};
