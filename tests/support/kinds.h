// The table of kinds in the test programs (header only; links with
// cvd_fields). Including it fills the table with the program's kinds before
// any test runs, as the program's start does; a kind of a test's own is put
// in for a scope (SCOPEDKIND), and a kind's painter is taken over for a
// scope by a stand-in (SCOPEDPAINTER). TestKinds is the one writer of the
// table that only tests have.
#pragma once

#include "fields/fieldkind.h"
#include "fields/kindlist.h"

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {
inline const bool kindsInstalled = (InstallFieldKinds(), true);
} // namespace testsupport

// The program only adds kinds; taking one out and swapping one are the
// tests' own, and live here (the table and the controls let this class
// alone reach their storage).
class TestKinds {
public:
    // Takes a letter's kind and its control out of the table; false when the
    // letter has no kind.
    static bool remove(QChar letter)
    {
        std::erase_if(KINDCONTROLS::ENTRIES(), [letter](const KINDCONTROL* c) { return c->LETTER() == letter; });
        return std::erase_if(KINDTABLE::ENTRIES(), [letter](const LAYOUTKIND* k) { return k->LETTER() == letter; }) > 0;
    }
    // Puts a kind in the place of the kind of its letter and gives that one
    // back; none, and nothing changes, when no kind has the letter.
    static const LAYOUTKIND* replace(const LAYOUTKIND& kind)
    {
        for (const LAYOUTKIND*& k : KINDTABLE::ENTRIES()) {
            if (k->LETTER() == kind.LETTER())
                return std::exchange(k, &kind);
        }
        return nullptr;
    }
};

// A test's own kind in the table (and its control, when it has one) for the
// life of the object: out again at its end.
class SCOPEDKIND {
public:
    explicit SCOPEDKIND(const FIELDKINDENTRY& entry) : letter_(entry.KIND.LETTER()), added_(AddFieldKind(entry)) {}
    ~SCOPEDKIND()
    {
        if (added_)
            TestKinds::remove(letter_);
    }
    bool ADDED() const { return added_; }
    SCOPEDKIND(const SCOPEDKIND&) = delete;
    SCOPEDKIND& operator=(const SCOPEDKIND&) = delete;

private:
    QChar letter_;
    bool added_;
};

// For the life of the object the kind of a letter paints through `paint`,
// which returns false to leave the job to the kind it stands in for; all
// else stays the kind's. Stand-ins nest: each ends before the one it wraps.
class SCOPEDPAINTER : public FIELDKIND {
public:
    using PAINTER = std::function<bool(const PAINTJOB&)>;
    SCOPEDPAINTER(QChar letter, PAINTER paint) : real_(*FieldKindOf(letter)), paint_(std::move(paint))
    {
        TestKinds::replace(*this);
    }
    ~SCOPEDPAINTER() override { TestKinds::replace(real_); }
    SCOPEDPAINTER(const SCOPEDPAINTER&) = delete;
    SCOPEDPAINTER& operator=(const SCOPEDPAINTER&) = delete;

    void PAINT(const PAINTJOB& job) const override
    {
        if (!paint_(job))
            real_.PAINT(job);
    }
    QChar LETTER() const override { return real_.LETTER(); }
    QString NAME() const override { return real_.NAME(); }
    QString LOADEDTEXT(const OBJECTSPEC& s, const QString& t) const override { return real_.LOADEDTEXT(s, t); }
    void PREPARE(LAYOUTSLOTS::ENTRY& e) const override { real_.PREPARE(e); }
    QString SAVEDTEXT(const LAYOUTSLOTS::ENTRY& e) const override { return real_.SAVEDTEXT(e); }
    bool KEPTASSTORED(const OBJECTSPEC& s) const override { return real_.KEPTASSTORED(s); }
    QString DESCRIPTORFAULT(const OBJECTSPEC& s) const override { return real_.DESCRIPTORFAULT(s); }
    QStringList SLOTPROBLEMS(const OBJECTSPEC& s, const QString& t, const LOADCHECKS& c) const override
    {
        return real_.SLOTPROBLEMS(s, t, c);
    }
    QStringList PICTUREFILES(const OBJECTSPEC& s, const QString& t) const override { return real_.PICTUREFILES(s, t); }
    BUILDORDER BUILDPASS() const override { return real_.BUILDPASS(); }
    std::optional<LAYERPLACE> LAYER(const FORMSLOT& s, bool b, LAYERUSE u) const override { return real_.LAYER(s, b, u); }
    bool DRAWABLE(const LAYOUTSLOTS::ENTRY& e) const override { return real_.DRAWABLE(e); }
    bool ISPICTURE() const override { return real_.ISPICTURE(); }
    bool GIVESBACKGROUND(const OBJECTSPEC& s) const override { return real_.GIVESBACKGROUND(s); }
    bool INBACKGROUNDLAYER(const OBJECTSPEC& s) const override { return real_.INBACKGROUNDLAYER(s); }
    bool SHOWNINSELECTMODE(const OBJECTSPEC& s) const override { return real_.SHOWNINSELECTMODE(s); }
    bool DEALSBOARD(const OBJECTSPEC& s) const override { return real_.DEALSBOARD(s); }
    bool PRINTSSERIAL(const OBJECTSPEC& s) const override { return real_.PRINTSSERIAL(s); }
    bool PRINTSRANDOM(const OBJECTSPEC& s) const override { return real_.PRINTSRANDOM(s); }

private:
    const FIELDKIND& real_;
    PAINTER paint_;
};
