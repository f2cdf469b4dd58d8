// The process-wide seams of the program: services a module asks for through
// a replaceable value (a window's factory, a dialog, a clock, a printing
// device) instead of calling it directly.
//
// Each seam is a SEAM<T> that its own module declares and reads. The value
// starts as the module's default and registers itself here. The default is
// real: what the module does with nothing plugged in (the module's own
// dialog, the current time, the default printer, nothing opened when the
// window that would open lives in a module above). A seam holding functions
// never holds an empty one, so the module calls it and never asks whether
// something is plugged in.
//
// Nothing writes a seam but the services object of the program (class
// SERVICES, app/services.h), which lists every seam, plugs the program's
// real services in at start-up and offers the one reset that puts every
// seam back to its default; and, in the test programs and fuzz targets, the
// test-support header (class TESTSEAMS, support/seams.h).
#pragma once

#include <QStringList>

#include <functional>
#include <utility>

class SERVICES;    // app/services.h: the program's writer of the seams
class TESTSEAMS;   // support/seams.h: the tests' writer of the seams

// Every seam made so far, by name, with a way back to its default.
class SEAMREGISTRY {
public:
    // The names of the seams made so far, in the order they were made.
    static QStringList NAMES();

private:
    template <class T> friend class SEAM;
    friend class SERVICES;
    friend class TESTSEAMS;
    static void add(const char* name, std::function<void()> reset);
    static void resetAll();
};

template <class T>
class SEAM {
public:
    explicit SEAM(const char* name, T moduleDefault = T{})
        : value_(moduleDefault), default_(std::move(moduleDefault))
    {
        SEAMREGISTRY::add(name, [this] { value_ = default_; });
    }
    SEAM(const SEAM&) = delete;
    SEAM& operator=(const SEAM&) = delete;

    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    // A seam holding a function: the call (its default when nothing is
    // plugged in).
    template <class... A>
    decltype(auto) operator()(A&&... args) const
    {
        return value_(std::forward<A>(args)...);
    }

private:
    friend class SERVICES;
    friend class TESTSEAMS;
    T& edit() { return value_; }
    T value_;
    const T default_;
};
