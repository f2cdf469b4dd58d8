// The C library's call through the std namespace.
#include <cstdio>

std::FILE* OpenStd(const char* name)
{
    return std::fopen(name, "rb");
}
