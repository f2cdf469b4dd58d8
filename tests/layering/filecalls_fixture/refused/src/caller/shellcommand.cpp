// Commands handed to the shell, which may work on any file.
#include <cstdio>
#include <cstdlib>

int CopyByShell(const char* command)
{
    return std::system(command);
}

FILE* ListByShell(const char* command)
{
    return ::popen(command, "r");
}
