// A file opened for a started process, by its name, in the process.
#include <fcntl.h>
#include <spawn.h>

int OutputIntoFile(posix_spawn_file_actions_t* actions, const char* name)
{
    return posix_spawn_file_actions_addopen(actions, 1, name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
}
