// The graphics manager's link to the scanning layer.
#include "library/scanlink.h"

DLGIMAGES::SCANLINK::FACTORY& DLGIMAGES::SCANLINK::TESTFACTORY()
{
    static FACTORY factory;
    return factory;
}

std::unique_ptr<DLGIMAGES::SCANLINK> DLGIMAGES::SCANLINK::MAKE(DLGIMAGES* owner)
{
    if (const FACTORY& f = TESTFACTORY())
        return f(owner);
    // No scanning layer yet: the Scan button stays disabled, as with no device.
    return nullptr;
}
