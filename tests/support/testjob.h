// A printer job whose page handler is a function of the test (the platform's
// printing tests and the print run's tests).
#pragma once

#include "platform/print/print.h"

#include <functional>
#include <utility>

class TESTJOB : public PRINTER {
public:
    TESTJOB(PRINTINGDEVICE* dev, std::function<void(TESTJOB&)> pages)
        : PRINTER(QStringLiteral("Test job"), dev), pages_(std::move(pages)) {}
    bool PRINTEREXPOSE() override
    {
        pages_(*this);
        return false;
    }
private:
    std::function<void(TESTJOB&)> pages_;
};
