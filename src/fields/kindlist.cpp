// The table of kinds: one line a kind, in the order a message lists their
// letters. A kind's file defines a function of the line's name that gives
// its kind and its control (FIELDKINDENTRY); a new kind is that file and one
// line here.
#include "fields/kindlist.h"

#include "fields/fieldkind.h"

#include <mutex>
#include <utility>

// The kind on a line of the list below (none on a line without one): each
// line declares its kind's function and puts it on the line it stands on.
using KindFunction = FIELDKINDENTRY (*)();
template <int LINE>
constexpr KindFunction KindOnLine = nullptr;
#define CVD_FIELDKIND(entry) FIELDKINDENTRY entry(); template <> constexpr KindFunction KindOnLine<__LINE__> = entry;
constexpr int FirstLine = __LINE__;

CVD_FIELDKIND(DescKindEntry)
CVD_FIELDKIND(NumberKindEntry)
CVD_FIELDKIND(RichKindEntry)
CVD_FIELDKIND(BoardKindEntry)
CVD_FIELDKIND(ImageKindEntry)

constexpr int LastLine = __LINE__;
#undef CVD_FIELDKIND

namespace {

template <int... I>
void AddKinds(std::integer_sequence<int, I...>)
{
    const auto add = [](KindFunction entry) {
        if (entry)
            AddFieldKind(entry());
    };
    (add(KindOnLine<FirstLine + I>), ...);
}
} // namespace

void InstallFieldKinds()
{
    static std::once_flag once;
    std::call_once(once, [] { AddKinds(std::make_integer_sequence<int, LastLine - FirstLine>()); });
}
