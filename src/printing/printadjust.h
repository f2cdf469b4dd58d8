// The printer adjustments dialog PRINTADJUST ("PrintAdjustDlg", "Print
// adjustments"): moves the printed output across and up in 1/32 inch and
// scales it by up to 20 percent, with a small diagram of the scale, and asks
// whether to keep the adjustments with the sheet format.
//
// The print dialog opens it through RunPrintAdjust with its current
// adjustments and the format's description; after OK it takes the new
// values, and with LUPDT it stores them into the layout's format record and
// calls the window's UPFORMAT.
#pragma once

#include "platform/gui/gui.h"

#include <QRect>
#include <QString>

struct PRINTADJUSTINPUT {
    int NHADJ = 0;     // across, 1/32 inch, positive to the right
    int NVADJ = 0;     // up, 1/32 inch, positive upwards
    int NSADJ = 0;     // scale change, percent, positive larger
    QString FODE;      // the format's description (its record's FODE, trimmed)
};

struct PRINTADJUSTOUTCOME {
    int RESULT = 0;    // 1 after "&OK", 0 after "&Cancel" or the system menu
    int NADJH = 0;
    int NADJV = 0;
    int NADJS = 0;
    bool LUPDT = false;    // keep the adjustments with the format
    bool CONFIRMED() const { return RESULT == 1; }
};

PRINTADJUSTOUTCOME RunPrintAdjust(WINDOW* owner, const PRINTADJUSTINPUT& in);

class PRINTADJUST : public DIALOGWINDOW {
public:
    PRINTADJUST(WINDOW* owner, const PRINTADJUSTINPUT& in);
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void CONTROLNOTIFY(const CONTROLEVENT& e) override;
    void EXPOSE(DC& dc) override;

    PRINTADJUSTOUTCOME OUTCOME() const;

    int NADJH = 0;
    int NADJV = 0;
    int NADJS = 0;
    bool LUPDT = false;

    // The diagram in the dialog's canvas (origin bottom-left, y up): the
    // reference rectangle and the scaled one.
    QRect REFERENCERECT() const;
    QRect SCALEDRECT() const { return scaled_; }

private:
    void HORIZONTALSPIN();
    void VERTICALSPIN();
    void SHOWTEXT(int box);
    QRect scaled_;
};
