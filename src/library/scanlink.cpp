// The graphics manager's link to the scanning layer: the scanner object of
// the platform, owned by the manager, handing its pictures and errors to the
// manager's ONTWAINDIBACQUIRE and ONTWAINERROR.
#include "library/scanlink.h"

#include "platform/scan/scan.h"

namespace {

struct SaneLink : DLGIMAGES::SCANLINK {
    explicit SaneLink(DLGIMAGES* owner)
        : scanner(owner, [owner](const PACKEDDIB& p) { owner->ONTWAINDIBACQUIRE(p); },
                  [owner](int number) { owner->ONTWAINERROR(number); })
    {
    }
    bool AVAILABLE() override { return scanner.ISAVAILABLE(); }
    bool PRESENT() override { return scanner.ISPRESENT(); }
    void WHENLISTED(std::function<void(bool available)> done) override { scanner.WHENLISTED(std::move(done)); }
    void ACQUIRE() override { scanner.ACQUIRE(); }
    bool LISTED() override { return scanner.ISLISTED(); }
    bool UNANSWERED() override { return scanner.ISUNANSWERED(); }
    QString STATUS() const override { return scanner.LASTSTATUS(); }

    SCANNER scanner;
};

} // namespace

SEAM<DLGIMAGES::SCANLINK::FACTORY>& DLGIMAGES::SCANLINK::SCANNERFACTORY()
{
    static SEAM<FACTORY> factory("ScannerFactory",
                                 [](DLGIMAGES* owner) -> std::unique_ptr<SCANLINK> { return std::make_unique<SaneLink>(owner); });
    return factory;
}

std::unique_ptr<DLGIMAGES::SCANLINK> DLGIMAGES::SCANLINK::MAKE(DLGIMAGES* owner)
{
    return SCANNERFACTORY()(owner);
}
