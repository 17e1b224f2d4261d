#ifndef TESTS_SUPPORT_XVFBDISPLAY_H
#define TESTS_SUPPORT_XVFBDISPLAY_H

// A private X display per test (xvfb.py serve), pictures of its windows as a
// user sees them (xvfb.py picture, through xwd) and input as a user sends it
// (xdotool). xvfb.py is copied beside the test program by the test's
// CMakeLists. Without Xvfb, xwd, xdotool or python3 a test skips, but fails
// when CI is set (MERIDAN_REQUIRE_DISPLAY, on SkipOrFail.h's rule).

#include "tests/support/SkipOrFail.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zg_test {

struct XPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  ///< row after row, 3 bytes a pixel

    /// 0xRRGGBB; 0xFF000000 outside the picture.
    std::uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xFF000000u;
        std::size_t const i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
        return static_cast<std::uint32_t>(rgb[i]) << 16 | static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2];
    }
};

class XvfbDisplay
{
public:
    XvfbDisplay()
    {
        for (char const* tool : {"Xvfb", "xwd", "xdotool", "python3"}) {
            if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) {
                reason_ = std::string(tool) + " is not installed (scripts/install-deps.sh)";
                return;
            }
        }
        int toChild[2];
        int fromChild[2];
        if (pipe(toChild) != 0)
            return;
        if (pipe(fromChild) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[0]);
            close(toChild[1]);
            close(fromChild[0]);
            close(fromChild[1]);
            execlp("python3", "python3", script().c_str(), "serve", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        std::string line;
        char c;
        while (read(fromChild[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(fromChild[0]);
        if (line.size() > 1 && line[0] == ':')
            name_ = line;
        else
            reason_ = "Xvfb did not start: " + line;
    }
    ~XvfbDisplay()
    {
        if (input_ >= 0)
            close(input_);
        if (pid_ > 0) {
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    XvfbDisplay(XvfbDisplay const&) = delete;
    XvfbDisplay& operator=(XvfbDisplay const&) = delete;

    bool available() const { return !name_.empty(); }
    std::string const& reason() const { return reason_; }
    /// ":N"
    std::string const& name() const { return name_; }

    /// The window of that title as the X server shows it; empty when none.
    XPicture picture(std::string const& title) const
    {
        XPicture result;
        std::string const command = "python3 " + script() + " picture " + name_ + " " + quote(title) + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        int width = 0;
        int height = 0;
        int depth = 0;
        if (std::fscanf(pipe, "P6 %d %d %d", &width, &height, &depth) == 3 && std::fgetc(pipe) == '\n' && width > 0 &&
            height > 0 && width <= 8192 && height <= 8192) {
            result.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
            if (std::fread(result.rgb.data(), 1, result.rgb.size(), pipe) == result.rgb.size()) {
                result.width = width;
                result.height = height;
            } else {
                result.rgb.clear();
            }
        }
        pclose(pipe);
        return result;
    }

    /// Takes pictures, running poll before each, until done accepts one or
    /// about ten seconds passed; returns the last.
    XPicture pictureWhen(std::string const& title, std::function<void()> const& poll,
                         std::function<bool(XPicture const&)> const& done) const
    {
        XPicture shot;
        for (int attempt = 0; attempt < 100; ++attempt) {
            poll();
            shot = picture(title);
            if (shot.width > 0 && done(shot))
                return shot;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return shot;
    }

    /// Runs "xdotool <arguments>" on this display; its exit status.
    int xdotool(std::string const& arguments) const
    {
        return std::system(("DISPLAY=" + name_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str());
    }

    static std::string quote(std::string const& text)
    {
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

private:
    static std::string script()
    {
        for (char const* candidate : {"./xvfb.py", "../xvfb.py"})
            if (access(candidate, R_OK) == 0)
                return candidate;
        return "xvfb.py";
    }

    std::string name_;
    std::string reason_;
    pid_t pid_ = -1;
    int input_ = -1;
};

}  // namespace zg_test

/// Skips the test without a display server, but fails it when CI is set.
#define MERIDAN_REQUIRE_DISPLAY(display)                                                                               \
    do {                                                                                                               \
        if (!(display).available())                                                                                    \
            MERIDAN_SKIP_OR_FAIL("no display server: " + (display).reason());                                          \
    } while (false)

#endif
