// Fuzzes the journal readers of the table engine. The first byte of the input
// chooses the file the rest becomes: a change's journal beside the table
// t.dbf, a pointer beside the table u.dbf, or a replacement's or a move's
// journal beside t.dbf; its top bit asks for the change journal's sum to be
// made right (the sum is no secret, and a reader must hold without it).
// The bytes are first read by the parsers, whose results must keep every
// bound they promise and read back the same once written again; then the
// file is laid beside the tables and the tables opened and written, which
// settles whatever the file describes. Nothing may be written outside the
// folder, and no table may grow by a roll-back. The folders lie in memory and
// nothing is flushed to a disk (cheapdisk.h).
#include "cheapdisk.h"
#include "support/seams.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/journal.h"
#include "platform/files/files.h"
#include "platform/sys/error.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace j = cvd::dbfcore::journal;

namespace {

struct Work {
    QString folder;
    QString outside;
    QByteArray t, tm, u, far;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Work& work()
{
    static QTemporaryDir dirs[2] = {QTemporaryDir(FuzzScratchTemplate("journals")),
                                    QTemporaryDir(FuzzScratchTemplate("journals-outside"))};
    static Work made;
    static Work* w = [] {
        QTemporaryDir* dir = &dirs[0];
        QTemporaryDir* out = &dirs[1];
        if (!dir->isValid() || !out->isValid())
            std::abort();
        Work* x = &made;
        x->folder = dir->path();
        x->outside = out->path();
        SetDataFolder(dir->path());
        TESTSEAMS::SET(ErrorLogFolder()) = dir->path() + QStringLiteral("/no-log-here");
        TESTSEAMS::SET(ErrorUi()) = [](const ERRORINFO&) { return ErrorChoice::Ignore; };
        SETDELETED(true);
        const DBSTRUCTURE s = {{QStringLiteral("NAME"), QLatin1Char('C'), 10, 0}, {QStringLiteral("M"), QLatin1Char('M'), 10, 0}};
        for (const char* name : {"t.dbf", "u.dbf"}) {
            const QString p = dir->path() + QLatin1Char('/') + QLatin1String(name);
            if (!DBSERVER::CREATE(p, s))
                std::abort();
            DBSERVER t(p, false);
            for (int i = 0; i < 3; ++i) {
                t.APPEND();
                t.FIELDPUT(QStringLiteral("NAME"), QStringLiteral("r%1").arg(i));
                t.FIELDPUT(QStringLiteral("M"), QStringLiteral("text %1").arg(i));
            }
        }
        x->t = readFile(dir->path() + QStringLiteral("/t.dbf"));
        x->tm = readFile(dir->path() + QStringLiteral("/t.dbt"));
        x->u = readFile(dir->path() + QStringLiteral("/u.dbf"));
        x->far = QByteArray(600, 'k');
        writeFile(out->path() + QStringLiteral("/far.dbf"), x->far);
        return x;
    }();
    return *w;
}

void checkUnit(const QByteArray& bytes)
{
    QString why;
    bool whole = false;
    const std::optional<j::Unit> u = j::parseUnit(bytes, &why, &whole);
    if (!u) {
        if (why.isEmpty())
            std::abort();   // a refusal always says why
        return;
    }
    if (!whole || u->parts.isEmpty() || u->part < 0 || u->part >= u->parts.size())
        std::abort();
    for (const j::Image& im : u->images) {
        if (!j::isPlainName(im.name) || im.oldSize < 0 || im.oldSize > j::kMaxFileSize)
            std::abort();
        for (const j::Range& r : im.ranges)
            if (r.at < 0 || r.at > im.oldSize || r.bytes.size() > im.oldSize - r.at)
                std::abort();
    }
    // Written again, it reads the same.
    const std::optional<j::Unit> again = j::parseUnit(j::encodeUnit(*u), &why);
    if (!again || again->images.size() != u->images.size() || again->parts.size() != u->parts.size()
        || again->sharedDecider != u->sharedDecider || again->part != u->part || (!u->legacy && again->id != u->id))
        std::abort();
    // A deciding folder shared by the workstations is one of two or more.
    if (u->sharedDecider && u->parts.size() < 2)
        std::abort();
    for (qsizetype i = 0; i < u->images.size(); ++i)
        if (again->images.at(i).name != u->images.at(i).name || again->images.at(i).oldSize != u->images.at(i).oldSize)
            std::abort();
}

void checkOthers(const QByteArray& bytes)
{
    if (const std::optional<j::Pointer> p = j::parsePointer(bytes)) {
        if (!j::isPlainName(p->journal))
            std::abort();
        // A pointer of the earlier version names no unit; this version's
        // always does, and reads back the same.
        if (p->id.size() != j::kUnitIdSize && !p->id.isEmpty())
            std::abort();
        const std::optional<j::Pointer> again = p->id.isEmpty() ? p : j::parsePointer(j::encodePointer(*p));
        if (!again || again->journal != p->journal || again->id != p->id)
            std::abort();
    }
    if (const std::optional<j::RolledBack> n = j::parseRolledBack(bytes)) {
        // A note is for a part other than the deciding one, and its name is
        // a plain name of the deciding folder.
        if (n->id.size() != j::kUnitIdSize || n->part < 1 || n->part >= j::kMaxParts
            || !j::isPlainName(j::rolledBackName(n->id, n->part)))
            std::abort();
        const std::optional<j::RolledBack> again = j::parseRolledBack(j::encodeRolledBack(*n));
        if (!again || again->id != n->id || again->part != n->part || j::encodeRolledBack(*n) != bytes)
            std::abort();
    }
    if (const std::optional<QByteArray> id = j::parseCommitted(bytes)) {
        // A commit note names one unit, under a plain name of the deciding
        // folder, and reads back as the bytes it was made of.
        if (id->size() != j::kUnitIdSize || !j::isPlainName(j::committedName(*id)) || j::encodeCommitted(*id) != bytes)
            std::abort();
    }
    if (const std::optional<j::PairRenames> r = j::parsePair(bytes)) {
        if (!j::isPlainName(r->memo) || r->memoTmp != r->memo + QStringLiteral(".cvdnew"))
            std::abort();
        const std::optional<j::PairRenames> again = j::parsePair(j::encodePair(*r));
        if (!again || again->memo != r->memo)
            std::abort();
    }
    bool isMove = false;
    if (const std::optional<j::Move> m = j::parseMove(bytes, &isMove)) {
        if (!isMove || !j::isPlainName(m->sourceTable) || !j::isPlainName(m->targetMemo))
            std::abort();
        const std::optional<j::Move> again = j::parseMove(j::encodeMove(*m), &isMove);
        if (!again || again->sourceTable != m->sourceTable || again->tableNo != m->tableNo)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 16))
        return 0;
    Work& w = work();
    const int kind = data[0] & 3;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if ((data[0] & 0x80) && kind == 0 && bytes.size() >= 8) {
        bytes.chop(8);
        const quint64 h = j::checksum(bytes.constData(), bytes.size());
        for (int i = 0; i < 8; ++i)
            bytes.append(char((h >> (8 * i)) & 0xFF));
    }
    checkUnit(bytes);
    checkOthers(bytes);

    const QString t = w.folder + QStringLiteral("/t.dbf"), u = w.folder + QStringLiteral("/u.dbf");
    for (const QString& f : QDir(w.folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.contains(QStringLiteral(".cvd")))
            QFile::remove(w.folder + QLatin1Char('/') + f);
    writeFile(t, w.t);
    writeFile(w.folder + QStringLiteral("/t.dbt"), w.tm);
    writeFile(u, w.u);
    static const char* names[] = {"/t.dbf.cvdunit", "/u.dbf.cvdunitref", "/t.dbf.cvdjournal", "/t.dbf.cvdjournal"};
    writeFile(w.folder + QLatin1String(names[kind]), kind == 3 ? QByteArray("move2\n") + bytes : bytes);
    {
        DBSERVER a(t, true), b(u, true);
        if (a.USED() && a.GOTO(1))
            a.PUTRECORD({{QStringLiteral("NAME"), QStringLiteral("x")}});
        if (b.USED())
            b.LOCKRECORDS({1, 2}, true, 0);
    }
    DbRecoverTable(t);
    if (QFileInfo(t).size() > w.t.size() + 64 || QFileInfo(u).size() > w.u.size())
        std::abort();   // grown by a roll-back (a change of one record adds none)
    if (readFile(w.outside + QStringLiteral("/far.dbf")) != w.far)
        std::abort();
    return 0;
}
