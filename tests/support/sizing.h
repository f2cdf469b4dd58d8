// The ways a user changes a window's size, as a table for tests that check
// that nothing stored or painted moves with it.
#pragma once

#include <QList>
#include <QSize>

#include <functional>

template <class W>
struct SIZECHANGE {
    const char* what;
    std::function<void(W*)> change;
};

// Maximized, made larger by `larger`, made smaller by `smaller`.
template <class W>
QList<SIZECHANGE<W>> WindowSizeChanges(QSize larger, QSize smaller)
{
    return {
        {"maximized", [](W* w) { w->SHOWMAXIMIZED(); }},
        {"made larger", [larger](W* w) { w->SIZE(w->SIZE() + larger); }},
        {"made smaller", [smaller](W* w) { w->SIZE(w->SIZE() - smaller); }},
    };
}
