// A removal through std::filesystem.
#include <filesystem>

bool DropFile(const std::filesystem::path& name)
{
    return std::filesystem::remove(name);
}
