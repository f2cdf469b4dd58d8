// The board-source print dialogs "Print Bingo sheets" of a layout window,
// beside the print dialog BIPRINTDLGX. Each takes the quantity, offers the
// printer setup and adjustments and leaves the quantity and adjustments in
// its result fields; they differ in where the boards of the run come from:
//   BIPRINTDLG2  the delivered table bboards.dbf, boards newly calculated for
//                the set in use (the owner's board builder, "&Recalculate"),
//                or the boards earlier runs left unused in boards.dbf
//   BIPRINTDLG1  the delivered table or the unused boards
//   BIPRINTDLG   the delivered table only, with the card grids on the layout
//                and the largest number of sheets the table allows
// The board source is held by the check boxes alone: the one clicked ends up
// the only ticked one. Print refuses a quantity above the forms the boards
// permit, and boards that do not fit the set in use (a queue left by a run
// of another set); a missing or unreadable board table is a warning with
// Print disabled.
#pragma once

#include "platform/gui/gui.h"

#include <functional>
#include <optional>

class PRINTINGDEVICE;
class PRINTSOURCE;
struct PRINTOUTCOME;

// The owner's board table builder (ANALYZEPRINT): true when it replaced
// boards.dbf; on failure it has shown its own message.
using BOARDBUILDER = std::function<bool()>;

// The generated classes: the controls of their templates and the caption.
class BISTDPRINTDLG : public DIALOGWINDOW {
public:
    explicit BISTDPRINTDLG(WINDOW* owner);       // "BIStdPrintDlg"
};

class BISTDPRINTDLG2 : public DIALOGWINDOW {
public:
    explicit BISTDPRINTDLG2(WINDOW* owner);      // "BIStdPrintDlg2"
};

// The result fields the opener reads once the dialog has ended. These
// dialogs fill NCARDS and the adjustments; they take no serial start, no
// random range and no form number.
struct BOARDSOURCERESULT {
    int NFORM = 0;
    int NCARDS = 0;
    int NSADJ = 0;
    int NHADJ = 0;
    int NVADJ = 0;
    QString NSTART;
    bool LROW = false;
    bool LNONO = false;
    bool LNOLZ = false;
};

// The behaviour of the two dialogs with a choice of board source, over the
// controls of either template (found by name: the two templates number them
// apart). BASE is BISTDPRINTDLG or BISTDPRINTDLG2.
template <class BASE>
class BOARDSOURCEDIALOG : public BASE, public BOARDSOURCERESULT {
public:
    int BOARDSPERFORM() const;

    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void PUSHBUTTON1();                          // Print
    void PUSHBUTTON2();                          // Setup
    void PUSHBUTTON3();                          // Cancel
    void PUSHBUTTON4();                          // Adjustments
    void PUSHBUTTON5();                          // Recalculate (BIPRINTDLG2)
    void CHECKBOX1();                            // the delivered table
    void CHECKBOX2();                            // newly calculated boards (BIPRINTDLG2)
    void CHECKBOX3();                            // the unused boards

protected:
    // Opening: the default quantity and adjustments, then the unused boards
    // when the set was not changed and boards.dbf keeps some after packing;
    // else the delivered table copied to boards.dbf for a complete set; else
    // (BIPRINTDLG2) the newly calculated boards preselected with Print off,
    // or (BIPRINTDLG1) no source at all. The generator is reseeded.
    BOARDSOURCEDIALOG(PRINTSOURCE& owner, PRINTINGDEVICE* device, BOARDBUILDER builder);

private:
    void tick(int box);                          // 1-3: that one alone
    void showCounts(qint64 records);
    void showNoCounts();
    void showUnread();                           // counts that cannot be read: none shown
    void enable(const char* name, bool on);
    bool offersRecalculate() const;

    PRINTSOURCE& owner_;
    PRINTINGDEVICE* device_ = nullptr;
    BOARDBUILDER builder_;
    int forms_ = 1;                              // forms per page
    int grids_ = 0;                              // card grids on the layout
};

extern template class BOARDSOURCEDIALOG<BISTDPRINTDLG>;
extern template class BOARDSOURCEDIALOG<BISTDPRINTDLG2>;

class BIPRINTDLG1 : public BOARDSOURCEDIALOG<BISTDPRINTDLG> {
public:
    BIPRINTDLG1(PRINTSOURCE& owner, PRINTINGDEVICE* device);
};

class BIPRINTDLG2 : public BOARDSOURCEDIALOG<BISTDPRINTDLG2> {
public:
    // builder: the owner's ANALYZEPRINT; empty when the owner has none.
    BIPRINTDLG2(PRINTSOURCE& owner, PRINTINGDEVICE* device, BOARDBUILDER builder = {});
};

// The dialog without a choice: boards.dbf is refreshed from bboards.dbf as it
// opens; it shows the card grids and the maximum sheets (records / q, q the
// card grids divided by the forms per page, records / card grids when q is 0)
// and Print refuses a larger quantity.
class BIPRINTDLG : public DIALOGWINDOW, public BOARDSOURCERESULT {
public:
    BIPRINTDLG(PRINTSOURCE& owner, PRINTINGDEVICE* device);

    int BOARDSPERFORM() const;
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    void PUSHBUTTON1();                          // Print
    void PUSHBUTTON2();                          // Setup
    void PUSHBUTTON3();                          // Cancel
    void PUSHBUTTON4();                          // Adjustments

private:
    void POSTINIT();

    PRINTSOURCE& owner_;
    PRINTINGDEVICE* device_ = nullptr;
    int forms_ = 1;
    int grids_ = 0;
};

// Which of the three a layout window opens.
enum class BOARDSOURCEKIND { PLAIN, CHOICE, CHOICEANDNEW };

// Opens the dialog over the layout and, after Print, runs the print with its
// quantity and adjustments from the serial 1 (these dialogs take no serial
// start; a random-number field draws from 1 to the quantity). The default
// printer is used unless a device is given.
PRINTOUTCOME PRINTFROMBOARDSOURCE(PRINTSOURCE& source, BOARDSOURCEKIND kind, BOARDBUILDER builder = {},
                                  PRINTINGDEVICE* device = nullptr);
