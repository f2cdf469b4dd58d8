// A removal through the C++ library's older std::experimental::filesystem.
#include <experimental/filesystem>

bool DropFileExperimental(const char* name)
{
    return std::experimental::filesystem::remove(name);
}
