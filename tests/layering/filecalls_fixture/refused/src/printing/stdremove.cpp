// A removal and a rename through <cstdio>.
#include <cstdio>

int Forget(const char* name)
{
    return std::remove(name);
}

int Move(const char* from, const char* to)
{
    return std::rename(from, to);
}
