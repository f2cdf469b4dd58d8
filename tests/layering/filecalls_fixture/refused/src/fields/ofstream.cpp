// A file stream of the C++ library.
#include <fstream>

bool WriteWord(const char* name)
{
    std::ofstream out(name);
    out << "word";
    return bool(out);
}
