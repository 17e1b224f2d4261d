#ifndef TESTS_SUPPORT_CHILDPROCESS_H
#define TESTS_SUPPORT_CHILDPROCESS_H

// Runs a function in a forked child and collects how it ended and what it wrote
// to standard output and standard error. For tests whose subject is
// process-wide state (the environment, the per-process registries, loaded
// libraries) and must start fresh or must not leak into the test process.

#include <cerrno>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ChildResult
{
    bool exited = false;
    int status = -1;  // exit status when exited, else the signal
    std::string output;
};

inline ChildResult runInChild(std::function<int()> const& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    pid_t const child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[1]);
        int const code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(fds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(count));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    return result;
}

struct ChildSplitResult
{
    bool exited = false;
    int status = -1;  // exit status when exited, else the signal
    std::string out;  // standard output
    std::string err;  // standard error
};

/// As runInChild, with standard output and standard error kept apart. Both
/// pipes are drained together, so a child filling one cannot block.
inline ChildSplitResult runInChildSplit(std::function<int()> const& body)
{
    int outFds[2];
    int errFds[2];
    if (pipe(outFds) != 0)
        return {};
    if (pipe(errFds) != 0) {
        close(outFds[0]);
        close(outFds[1]);
        return {};
    }
    std::fflush(nullptr);
    pid_t const child = fork();
    if (child == 0) {
        close(outFds[0]);
        close(errFds[0]);
        dup2(outFds[1], 1);
        dup2(errFds[1], 2);
        close(outFds[1]);
        close(errFds[1]);
        int const code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(outFds[1]);
    close(errFds[1]);
    ChildSplitResult result;
    struct pollfd fds[2] = {{outFds[0], POLLIN, 0}, {errFds[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            ssize_t const count = read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    return result;
}

/// Occurrences of text in output.
inline int countOf(std::string const& output, std::string const& text)
{
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
}

#endif
