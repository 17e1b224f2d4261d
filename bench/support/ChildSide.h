#ifndef BENCH_SUPPORT_CHILDSIDE_H
#define BENCH_SUPPORT_CHILDSIDE_H

// One side of a benchmark served by a child process of its own, forked
// before any simulation exists in the benchmark: what a process holds once
// (an elaborated kernel, loaded models, process-wide tables) stays out of the
// other side's figures. The benchmark sends one command byte per iteration;
// the child does the work and answers with one record.

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace child_side {

inline bool readAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t const done = read(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// In the child: its messages and banners stay out of the benchmark's
/// report (a failure shows as the benchmark's error).
inline void quietOutput()
{
    int const null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

/// The child serving Answer records, from fork to wait. Serve is called in
/// the child as serve(commandFd, answerFd) and must not return (it ends with
/// _exit once the command pipe closes).
template <class Answer>
class ChildSide
{
public:
    template <class Serve>
    explicit ChildSide(Serve&& serve)
    {
        int commands[2];
        int answers[2];
        if (pipe(commands) != 0)
            return;
        if (pipe(answers) != 0) {
            close(commands[0]);
            close(commands[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(commands[1]);
            close(answers[0]);
            serve(commands[0], answers[1]);
            _exit(0);
        }
        close(commands[0]);
        close(answers[1]);
        commands_ = commands[1];
        answers_ = answers[0];
    }
    ~ChildSide()
    {
        if (commands_ >= 0)
            close(commands_);
        if (answers_ >= 0)
            close(answers_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    ChildSide(ChildSide const&) = delete;
    ChildSide& operator=(ChildSide const&) = delete;

    /// One command and its answer; a default Answer when the child is lost.
    Answer ask()
    {
        char const command = 'r';
        Answer answer;
        if (pid_ <= 0 || write(commands_, &command, 1) != 1 || !readAll(answers_, &answer, sizeof answer))
            return Answer();
        return answer;
    }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

/// In the child: calls work() per command and writes its Answer back, until
/// the command pipe closes; then ends the process.
template <class Answer, class Work>
[[noreturn]] void serveEach(int commands, int answers, Work&& work)
{
    char command = 0;
    while (readAll(commands, &command, 1)) {
        Answer const answer = work();
        if (write(answers, &answer, sizeof answer) != static_cast<ssize_t>(sizeof answer))
            break;
    }
    _exit(0);
}

}  // namespace child_side

#endif
