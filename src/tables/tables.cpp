#include "tables/tables.h"

#include "platform/files/files.h"
#include "platform/sys/sys.h"

namespace {

QString& netPathRef()
{
    static QString path;
    return path;
}

// "FOID" -> "Foid", "X10UP" -> "X10up".
QString captionOf(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1).toLower();
}

HYPERLABEL fieldLabel(const char* field, const char* helpPrefix)
{
    const QString name = QString::fromLatin1(field);
    return HYPERLABEL{name, captionOf(name), QString(), QString::fromLatin1(helpPrefix) + name};
}

const char* helpPrefix(const char* table)
{
    const QString t = QString::fromLatin1(table);
    if (t == QLatin1String("FORMATS"))
        return "Formats_";
    if (t == QLatin1String("BSETS"))
        return "bsets_";
    return "Layouts_";
}

// The current drive of the system's file names: there is none on this system.
QString currentDrive()
{
    return QString();
}

// The current folder as a FILESPEC folder: the data folder, which is
// the default folder of every file operation.
QString currentFolder()
{
    return DataFolder();
}

QString driverName(const QVariant& driver)
{
    if (driver.typeId() == QMetaType::QStringList) {
        const QStringList l = driver.toStringList();
        return l.isEmpty() ? QStringLiteral("DBFNTX") : l.first();
    }
    const QString s = driver.toString();
    return s.isEmpty() ? QStringLiteral("DBFNTX") : s;
}

// Steps 1 to 3 of the opening: shared mode, read-only, driver.
void applyArguments(TABLEVARS& v, const TABLEARGS& a)
{
    if (a.shared.has_value())
        v.LSHAREDMODE = a.shared;
    else if (!v.LSHAREDMODE.has_value())
        v.LSHAREDMODE = !SETEXCLUSIVE();
    if (a.readOnly.has_value())
        v.LREADONLYMODE = *a.readOnly;
    const int t = a.driver.typeId();
    if (t == QMetaType::QString || t == QMetaType::QStringList)
        v.XDRIVER = a.driver;
}

// The FILESPEC path of CNAME in the folder CDBFPATH.
QString defaultSpec(const TABLEVARS& v)
{
    FILESPEC s(v.CNAME);
    s.PATH(v.CDBFPATH);
    return s.FULLPATH();
}

// Step 5 for the sets and layouts tables.
QString namedSpec(TABLEVARS& v, const TABLEARGS& a)
{
    if (!a.file.has_value())
        return defaultSpec(v);
    const QString& file = *a.file;
    FILESPEC reference(v.CDBFPATH + v.CNAME);
    FILESPEC spec(file);
    if (spec.DRIVE().isEmpty())
        spec.DRIVE(currentDrive());
    if (spec.PATH().isEmpty())
        spec.PATH(currentFolder());
    if (spec.FILENAME().isEmpty() && spec.EXTENSION().isEmpty()) {
        FILESPEC name(v.CNAME);
        spec.FILENAME(name.FILENAME());
        spec.EXTENSION(name.EXTENSION());
    }
    if (spec.FULLPATH() == reference.FULLPATH())
        return spec.FULLPATH();
    // A network name ("\\server\share\...") keeps its folder without a drive.
    v.CDBFPATH = file.startsWith(QLatin1String("\\\\")) ? spec.PATH() : spec.DRIVE() + spec.PATH();
    v.CNAME = spec.FILENAME() + spec.EXTENSION();
    return v.CDBFPATH + v.CNAME;
}

TABLEVARS defaults(const char* name, std::optional<bool> shared)
{
    TABLEVARS v;
    v.CNAME = QString::fromLatin1(name);
    v.XDRIVER = QStringLiteral("DBFNTX");
    v.LSHAREDMODE = shared;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------

void SetNetPath(const QString& path)
{
    netPathRef() = path;
}

QString NetPath()
{
    return netPathRef();
}

QString _GETNETPATH()
{
    const QString net = NetPath();
    const DiskAnswer there = FileThere(net + QStringLiteral("layout.dbf"));
    if (there.isYes())
        return net;
    if (there.unknown()) {
        // Only a network folder that is not there gives way to the local
        // tables: one whose table cannot be looked at is kept, so that no
        // window writes the local layouts in its place. Its opening then
        // answers for itself (the network table, or a failed open).
        // Without a network folder the data folder's table is the one
        // either way; only the failed look is told.
        ShowWarning(QStringLiteral("Network path not checked"),
                    net.isEmpty() ? QStringLiteral("The layout table cannot be looked at: %1.").arg(there.why)
                                  : QStringLiteral("Whether the network folder holds the layout table cannot be "
                                                   "told: %1. The local data files are not used in its place.")
                                        .arg(there.why));
        return net;
    }
    ShowWarning(QStringLiteral("Invalid network path"),
                QStringLiteral("No data files could be found, local data files will be used."));
    return QString();
}

// ---------------------------------------------------------------------------
// Field description classes

#define CVD_DEFINE_FIELDSPEC(TABLE, FIELD, TYPE, LEN, DEC) \
    TABLE##_##FIELD::TABLE##_##FIELD()                     \
        : FIELDSPEC(fieldLabel(#FIELD, helpPrefix(#TABLE)), QLatin1Char(#TYPE[0]), LEN, DEC) {}
CVD_FORMATS_FIELDS(CVD_DEFINE_FIELDSPEC)
CVD_BSETS_FIELDS(CVD_DEFINE_FIELDSPEC)
CVD_LAYOUTS_FIELDS(CVD_DEFINE_FIELDSPEC)
#undef CVD_DEFINE_FIELDSPEC

#define CVD_FIELDDESC_ENTRY(TABLE, FIELD, TYPE, LEN, DEC) \
    list.append(FIELDDESCENTRY{QStringLiteral(#FIELD), QStringLiteral(#FIELD), std::make_shared<TABLE##_##FIELD>()});

FIELDDESCLIST FORMATS::FIELDDESC()
{
    FIELDDESCLIST list;
    CVD_FORMATS_FIELDS(CVD_FIELDDESC_ENTRY)
    return list;
}

FIELDDESCLIST BSETS::FIELDDESC()
{
    FIELDDESCLIST list;
    CVD_BSETS_FIELDS(CVD_FIELDDESC_ENTRY)
    return list;
}

FIELDDESCLIST LAYOUTS::FIELDDESC()
{
    FIELDDESCLIST list;
    CVD_LAYOUTS_FIELDS(CVD_FIELDDESC_ENTRY)
    return list;
}
#undef CVD_FIELDDESC_ENTRY

// ---------------------------------------------------------------------------
// Opening

std::pair<TABLEVARS, QString> FormatsOpening(const TABLEARGS& args)
{
    TABLEVARS v = defaults("Formats.dbf", std::nullopt);
    applyArguments(v, args);
    // A given name is opened as it is; CDBFPATH is not used for it.
    if (args.file.has_value()) {
        v.CNAME = *args.file;
        return {v, *args.file};
    }
    return {v, defaultSpec(v)};
}

std::pair<TABLEVARS, QString> BsetsOpening(const TABLEARGS& args)
{
    TABLEVARS v = defaults("BSETS.DBF", std::nullopt);
    applyArguments(v, args);
    const QString spec = namedSpec(v, args);
    return {v, spec};
}

std::pair<TABLEVARS, QString> LayoutsOpening(const TABLEARGS& args)
{
    TABLEVARS v = defaults("LAYOUT.DBF", true);
    applyArguments(v, args);
    v.CDBFPATH = _GETNETPATH();          // PREINIT
    const QString spec = namedSpec(v, args);
    return {v, spec};
}

TABLECLASS::TABLECLASS(const TABLEVARS& v, const QString& spec, HYPERLABEL label)
    : DBSERVER(spec, v.LSHAREDMODE, v.LREADONLYMODE, driverName(v.XDRIVER)),
      CDBFPATH(v.CDBFPATH),
      CNAME(v.CNAME),
      XDRIVER(v.XDRIVER),
      LREADONLYMODE(v.LREADONLYMODE),
      LSHAREDMODE(v.LSHAREDMODE),
      NORDER(v.NORDER),
      label_(std::move(label)),
      spec_(spec)
{
}

void TABLECLASS::FinishOpening(const FIELDDESCLIST& fields)
{
    if (!STATUS().isEmpty())
        return;
    for (const FIELDDESCENTRY& f : fields) {
        const int pos = FIELDPOS(f.NAME);
        if (pos <= 0)
            continue;              // a listed field the file lacks stays unbound
        SETDATAFIELD(pos, DATAFIELD{f.SYMBOL, f.SPEC});
        if (f.SYMBOL != f.NAME.toUpper())
            FIELDINFO(5, pos, f.SYMBOL);
    }
    // No index list and NORDER 0: natural order.
    GOTOP();
}

FORMATS::FORMATS(std::optional<QString> file, std::optional<bool> shared, std::optional<bool> readOnly,
                 const QVariant& driver)
    : FORMATS(FormatsOpening(TABLEARGS{std::move(file), shared, readOnly, driver}))
{
}

FORMATS::FORMATS(const std::pair<TABLEVARS, QString>& o)
    : TABLECLASS(o.first, o.second, HYPERLABEL{QStringLiteral("FORMATS"), QStringLiteral("Formats"), QString(),
                                                QStringLiteral("Formats")})
{
    FinishOpening(FIELDDESC());
}

BSETS::BSETS(std::optional<QString> file, std::optional<bool> shared, std::optional<bool> readOnly,
             const QVariant& driver)
    : BSETS(BsetsOpening(TABLEARGS{std::move(file), shared, readOnly, driver}))
{
}

BSETS::BSETS(const std::pair<TABLEVARS, QString>& o)
    : TABLECLASS(o.first, o.second, HYPERLABEL{QStringLiteral("BSETS"), QStringLiteral("bsets"), QString(),
                                                QStringLiteral("bsets")})
{
    FinishOpening(FIELDDESC());
}

LAYOUTS::LAYOUTS(std::optional<QString> file, std::optional<bool> shared, std::optional<bool> readOnly,
                 const QVariant& driver)
    : LAYOUTS(LayoutsOpening(TABLEARGS{std::move(file), shared, readOnly, driver}))
{
}

LAYOUTS::LAYOUTS(const std::pair<TABLEVARS, QString>& o)
    : TABLECLASS(o.first, o.second, HYPERLABEL{QStringLiteral("LAYOUTS"), QStringLiteral("Layouts"), QString(),
                                                QStringLiteral("Layouts")})
{
    FinishOpening(FIELDDESC());
}
