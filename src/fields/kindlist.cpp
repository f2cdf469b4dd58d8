// The table of kinds: one line a kind, in the order a message lists their
// letters. A kind's file defines a function of the line's name that gives
// its kind and its control (FIELDKINDENTRY).
#include "fields/kindlist.h"

#include "fields/fieldkind.h"

#include <mutex>

#define CVD_FIELDKINDS(KIND) \
    KIND(DescKindEntry)      \
    KIND(NumberKindEntry)    \
    KIND(RichKindEntry)      \
    KIND(BoardKindEntry)     \
    KIND(ImageKindEntry)

#define CVD_DECLARE_KIND(entry) FIELDKINDENTRY entry();
CVD_FIELDKINDS(CVD_DECLARE_KIND)
#undef CVD_DECLARE_KIND

void InstallFieldKinds()
{
    static std::once_flag once;
    std::call_once(once, [] {
#define CVD_ADD_KIND(entry) AddFieldKind(entry());
        CVD_FIELDKINDS(CVD_ADD_KIND)
#undef CVD_ADD_KIND
    });
}
