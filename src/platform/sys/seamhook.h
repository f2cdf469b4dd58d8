// A seam's value for a hook that other threads call while the test that
// plugged it in ends: a plain function pointer, read and written atomically,
// so that the reset after a test never races a scan's or a writer's thread
// that is still inside (or about to enter) the hook. Used as SEAM<SeamHook<F>>:
// the module calls the seam, the writers of seams assign a function to it.
#pragma once

#include <atomic>
#include <utility>

template <class F>
class SeamHook;

template <class R, class... A>
class SeamHook<R (*)(A...)> {
public:
    using Function = R (*)(A...);
    SeamHook(Function f) : fn_(f) {}
    SeamHook(const SeamHook& other) : fn_(other.function()) {}
    SeamHook& operator=(const SeamHook& other)
    {
        fn_.store(other.function(), std::memory_order_release);
        return *this;
    }
    SeamHook& operator=(Function f)
    {
        fn_.store(f, std::memory_order_release);
        return *this;
    }
    Function function() const { return fn_.load(std::memory_order_acquire); }
    R operator()(A... args) const { return function()(std::forward<A>(args)...); }

private:
    std::atomic<Function> fn_;
};
