// The program's own start, as app/main.cpp makes it, from a data folder given
// as the argument (the program itself takes none and starts in the current
// folder), ended as soon as the main window is first exposed.
//
//     bench_startup_shell DATAFOLDER [-v]
//
// Pair it with bench_startup_bare (a bare Qt window of the same size) under a
// whole-process timer; with -v each prints the size of its window.
#include "exposed.h"
#include "shell/application.h"

#include <QDir>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: bench_startup_shell DATAFOLDER [-v]\n");
        return 2;
    }
    const bool report = argc > 2 && std::strcmp(argv[2], "-v") == 0;
    CALLOVERDYNEAPP app;
    EndWhenExposed(QStringLiteral("Calloverdyne"), report);
    app.START();
    std::fprintf(stderr, "the main window was never exposed\n");
    return 1;
}
