// The three design tables: sheet formats (formats.dbf, FORMATS), bingo sets
// (bsets.dbf/.dbt, BSETS) and card layouts (layout.dbf/.dbt, LAYOUTS), each a
// table object with one read/write property per field, named as the field:
//   FieldRead FOID() const;  bool FOID(const QVariant& v);
// The read gives FIELDGET of the current record (a value, or "not read" with
// its cause: text() of a C or M field, number() of an N field), the write
// returns FIELDPUT's result. Construction opens the table and leaves it on its first record; an
// object whose open failed is inert (STATUS() not empty, reads empty, writes
// fail, ISEOF()/ISBOF() true, CLOSE() does nothing).
//
// Construction takes (file, shared, read-only, driver), each optional:
//   FORMATS()                    class defaults (shared = !SETEXCLUSIVE())
//   LAYOUTS({}, true, true)      shared, read-only
// The layouts table follows the network folder NetPath() (see _GETNETPATH).
//
// The lookups the rest of the program makes on these tables are in
// tables/lookups.h (included here); use them so that every caller compares
// names as they are stored.
#pragma once

#include "platform/dbf/dbf.h"
#include "tables/fieldlists.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// ---------------------------------------------------------------------------
// The network folder of the layouts table

// The process-wide copy of the NETPATH setting, read once at start from the
// settings table (leading and trailing blanks already removed).
void SetNetPath(const QString& path);
QString NetPath();

// The folder of the layouts table: NetPath() when the file NetPath() +
// "layout.dbf" (joined as they are, no separator added) exists, else an empty
// string (the data folder) after the warning "Invalid network path" / "No data
// files could be found, local data files will be used." (ShowWarning of
// platform/sys/sys.h; the shell installs the warning box). When the look at
// that file fails, NetPath() still, after the warning "Network path not
// checked" naming the file and the cause: the local table is never used in
// place of one that may be there.
QString _GETNETPATH();

// ---------------------------------------------------------------------------
// Field descriptions

// One entry of a field list: the field's symbol, its name and a new object of
// its description class.
struct FIELDDESCENTRY {
    QString SYMBOL;
    QString NAME;
    std::shared_ptr<FIELDSPEC> SPEC;
};
using FIELDDESCLIST = QList<FIELDDESCENTRY>;

// An index list entry (index file name and folder). All three classes have none.
struct INDEXLISTENTRY {
    QString FILE;
    QString FOLDER;
};
using INDEXLISTLIST = QList<INDEXLISTENTRY>;

// One description class per field, named TABLE_FIELD (FORMATS_FOID, BSETS_SETN,
// LAYOUTS_OB1, ...): label name = the field's symbol, caption = the name with
// only its first letter upper case ("Foid", "X10up"), empty description, help
// context "Formats_FOID" / "bsets_SETN" / "Layouts_LODE"; type, width, decimals.
#define CVD_DECLARE_FIELDSPEC(TABLE, FIELD, TYPE, LEN, DEC) \
    class TABLE##_##FIELD : public FIELDSPEC {              \
    public:                                                 \
        TABLE##_##FIELD();                                  \
    };
CVD_FORMATS_FIELDS(CVD_DECLARE_FIELDSPEC)
CVD_BSETS_FIELDS(CVD_DECLARE_FIELDSPEC)
CVD_LAYOUTS_FIELDS(CVD_DECLARE_FIELDSPEC)
#undef CVD_DECLARE_FIELDSPEC

// ---------------------------------------------------------------------------
// The common part of the three table classes

// The instance variables that decide how a table class opens its file.
struct TABLEVARS {
    QString CDBFPATH;                  // folder put in front of the file name
    QString CNAME;                     // file name with extension
    QVariant XDRIVER;                  // a driver name or a list of names
    bool LREADONLYMODE = false;
    std::optional<bool> LSHAREDMODE;   // no value: decided at opening
    int NORDER = 0;                    // controlling order after opening; 0 = none
};

class TABLECLASS : public DBSERVER {
public:
    QString CDBFPATH;
    QString CNAME;
    QVariant XDRIVER;
    bool LREADONLYMODE = false;
    std::optional<bool> LSHAREDMODE;
    int NORDER = 0;

    INDEXLISTLIST INDEXLIST() const { return {}; }
    const HYPERLABEL& HYPERLABEL_() const { return label_; }
    // The path handed to the table engine.
    QString OPENEDPATH() const { return spec_; }

protected:
    // `vars` holds the instance variables after the opening rules (shared mode,
    // read-only, driver, PREINIT, FILESPEC) and `spec` the path.
    TABLECLASS(const TABLEVARS& vars, const QString& spec, HYPERLABEL label);
    // Binds the data fields of a successfully opened table and goes to the top.
    void FinishOpening(const FIELDDESCLIST& fields);

private:
    HYPERLABEL label_;
    QString spec_;
};

// The arguments of a construction; an empty optional is "left out".
struct TABLEARGS {
    std::optional<QString> file;
    std::optional<bool> shared;
    std::optional<bool> readOnly;
    QVariant driver;                   // a string or a string list; anything else: left out
};

#define CVD_PROPERTY(TABLE, FIELD, TYPE, LEN, DEC)                                         \
    FieldRead FIELD() const { return FIELDGET(QStringLiteral(#FIELD)); }                   \
    bool FIELD(const QVariant& v) { return FIELDPUT(QStringLiteral(#FIELD), v); }

// ---------------------------------------------------------------------------
// formats.dbf

class FORMATS : public TABLECLASS {
public:
    explicit FORMATS(std::optional<QString> file = std::nullopt, std::optional<bool> shared = std::nullopt,
                     std::optional<bool> readOnly = std::nullopt, const QVariant& driver = QVariant());
    static FIELDDESCLIST FIELDDESC();
    CVD_FORMATS_FIELDS(CVD_PROPERTY)

private:
    explicit FORMATS(const std::pair<TABLEVARS, QString>& opening);
};

// ---------------------------------------------------------------------------
// bsets.dbf

class BSETS : public TABLECLASS {
public:
    explicit BSETS(std::optional<QString> file = std::nullopt, std::optional<bool> shared = std::nullopt,
                   std::optional<bool> readOnly = std::nullopt, const QVariant& driver = QVariant());
    static FIELDDESCLIST FIELDDESC();
    CVD_BSETS_FIELDS(CVD_PROPERTY)

private:
    explicit BSETS(const std::pair<TABLEVARS, QString>& opening);
};

// ---------------------------------------------------------------------------
// layout.dbf

class LAYOUTS : public TABLECLASS {
public:
    explicit LAYOUTS(std::optional<QString> file = std::nullopt, std::optional<bool> shared = std::nullopt,
                     std::optional<bool> readOnly = std::nullopt, const QVariant& driver = QVariant());
    static FIELDDESCLIST FIELDDESC();
    CVD_LAYOUTS_FIELDS(CVD_PROPERTY)

private:
    explicit LAYOUTS(const std::pair<TABLEVARS, QString>& opening);
};

#undef CVD_PROPERTY

// The opening rules, apart from the engine's open (exposed for tests and for
// code that must know where a table object will look): the instance variables
// after steps 1 to 5 and the path the engine opens.
std::pair<TABLEVARS, QString> FormatsOpening(const TABLEARGS& args);
std::pair<TABLEVARS, QString> BsetsOpening(const TABLEARGS& args);
std::pair<TABLEVARS, QString> LayoutsOpening(const TABLEARGS& args);   // runs PREINIT (_GETNETPATH)

#include "tables/lookups.h"
