/*
 * Starts a program with posix_spawnp, which searches PATH for argv[0]. The child gets the parent's
 * environment and has stdout and stderr opened onto /dev/null. The parent then blocks in waitpid
 * until the child ends.
 */
#include "CBenchProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

bool CBenchProcess::Run(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument array passed to spawn must end with a null pointer. Its entries point into the
    // strings of argv, which must outlive the call.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // A child killed by a signal is not WIFEXITED, so it counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string CBenchProcess::Zelka() { return ZELKA_CLI_PATH; }
