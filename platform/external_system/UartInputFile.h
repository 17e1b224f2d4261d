#ifndef PLATFORM_EXTERNAL_SYSTEM_UARTINPUTFILE_H
#define PLATFORM_EXTERNAL_SYSTEM_UARTINPUTFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Meridan_NMS {

/// The serial port's input file: the bytes it feeds to the receiver, where a
/// line made of the escape sequence, the word "WaitForPrompt" and a prompt
/// text is consumed and holds the input back until the software has
/// transmitted the prompt.
///
/// The line state survives closing and opening a file (the port keeps it
/// across resets); only setLineStart sets it back. Simulation thread only.
class UartInputFile
{
public:
    enum LineState : std::uint8_t
    {
        WithinLine = 0,
        LineStart = 1,
        WaitingForPrompt = 2
    };
    /// Longest escape line and longest prompt, in characters.
    static constexpr std::size_t kMaxLine = 498;

    UartInputFile() = default;
    ~UartInputFile() { close(); }
    UartInputFile(UartInputFile const&) = delete;
    UartInputFile& operator=(UartInputFile const&) = delete;

    /// Opens `path` for binary reading; false when it cannot be opened. A
    /// named pipe is read to its writer's end first, so that it is received
    /// as the same bytes from a regular file are; the wait for it fails once
    /// the host asked the run to end (os_open_input_file).
    bool open(std::string const& path);
    /// Reads from `file` (taken over: closed by close()).
    void adopt(std::FILE* file);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    /// Open and no read has met its end yet.
    bool readable() const { return file_ != nullptr && std::feof(file_) == 0; }

    /// The next received byte, or -1 when nothing is received in this
    /// character time (waiting for the prompt, an escape line consumed, the
    /// end of the file). `escape` is the escape sequence; an empty one
    /// begins every line.
    int next(std::string const& escape);
    /// One transmitted character, for the prompt: completes the wait when
    /// the whole prompt has been seen in a row. The index is 8 bits wide, so
    /// a prompt of 256 characters or more never completes.
    void transmitted(std::uint8_t ch);

    void setLineStart() { state_ = LineStart; }
    LineState state() const { return state_; }
    std::string const& prompt() const { return prompt_; }

private:
    /// State 1: an escape line at the current position, consumed; else the
    /// position is restored.
    bool takeEscapeLine(std::string const& escape);

    std::FILE* file_ = nullptr;
    LineState state_ = LineStart;
    std::string prompt_;
    std::uint8_t promptIndex_ = 0;
};

}  // namespace Meridan_NMS

#endif
