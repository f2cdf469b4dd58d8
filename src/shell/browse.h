// The table browse window STDDATAWINDOW (any dBASE table, one record at a
// time with one control per field) and the picture window OPENSHOW.
#pragma once

#include "platform/dbf/dbf.h"
#include "platform/gui/gui.h"

#include <memory>

class STANDARDSHELLWINDOW;

class STDDATAWINDOW : public DATAWINDOW {
public:
    // server: a table object already open (not owned); none: the window opens
    // cFile itself, shared as the engine's default says, read-only when asked.
    STDDATAWINDOW(WINDOW* owner, const QString& cFile, bool lReadOnly = false, DBSERVER* server = nullptr);
    ~STDDATAWINDOW() override;

    // One record at a time, one control per field.
    void VIEWAS_FORMVIEW();
    bool USED() const;                      // the table is open
    DBSERVER* SERVER() const { return server_; }
    bool ISREADONLY() const { return readOnly_; }

    // Record moves; changed values of the current record are written first.
    void GOTOP();
    void SKIPNEXT();
    void SKIPPREVIOUS();
    void GOBOTTOM();
    // The text a field's control shows for the current record.
    QString FIELDTEXT(const QString& field) const;
    // Types a text into a field's control (as the user would).
    void SETFIELDTEXT(const QString& field, const QString& text);
    // Writes the changed controls into the current record; false when a
    // value was refused (the record keeps its old value for it).
    bool SAVERECORD();

    void FILEPRINT();
    void DESTROY() override;
    void FILECLOSE();
    void BUTTONCLICK(const CONTROLEVENT& e) override;
    bool QUERYCLOSE() override;

private:
    void showRecord();
    std::unique_ptr<DBSERVER> own_;
    DBSERVER* server_ = nullptr;
    bool readOnly_ = false;
    DBSTRUCTURE structure_;
    QList<CONTROL*> edits_;
    QStringList shown_;                     // the texts shown for the current record
    QString unread_;                        // why a field of the current record could not be read ("" when read)
    CONTROL* status_ = nullptr;
    bool formBuilt_ = false;
};

// The text a field value shows in the browse window and its reading back.
QString BrowseFieldText(const DBSTRUCTROW& field, const QVariant& value);
QVariant BrowseFieldValue(const DBSTRUCTROW& field, const QString& text, bool* ok);

// A picture window that nothing opens: the bitmap "IDT_WEXAM" over the whole
// window, caption "Dialog Caption".
class OPENSHOW : public DIALOGWINDOW {
public:
    OPENSHOW(WINDOW* owner, const QVariant& uExtra = QVariant());
};
