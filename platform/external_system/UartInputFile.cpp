/*
 * Feeds a file to the receiver byte by byte and pauses at lines that ask to wait for a prompt. At
 * each line start next() lets takeEscapeLine() look ahead; a match stores the prompt and blocks
 * next() until transmitted() has seen the prompt go out, and anything else is rewound and
 * delivered as data.
 */
#include "platform/external_system/UartInputFile.h"

#include "Framework/zg/support/OSFile.h"

#include <cstring>

namespace Meridan_NMS {

namespace uart_input_detail {

// The width must equal kMaxLine, as the receiving buffer holds that many characters plus the
// terminator.
constexpr char const kWaitForPrompt[] = " WaitForPrompt %498[^\n]";

}  // namespace uart_input_detail

bool UartInputFile::open(std::string const& path)
{
    close();
    file_ = os_open_input_stream(path);
    return file_ != nullptr;
}

void UartInputFile::adopt(std::FILE* file)
{
    close();
    file_ = file;
}

void UartInputFile::close()
{
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
}

int UartInputFile::next(std::string const& escape)
{
    if (file_ == nullptr || state_ == WaitingForPrompt)
        return -1;
    if (state_ == LineStart) {
        if (takeEscapeLine(escape))
            return -1;
        state_ = WithinLine;
    }
    // fgetc returns bytes as 0 to 255, so a 0xFF byte stays distinct from the -1 for no input.
    int const byte = std::fgetc(file_);
    if (byte == EOF)
        return -1;
    if (byte == '\n')
        state_ = LineStart;
    return byte;
}

bool UartInputFile::takeEscapeLine(std::string const& escape)
{
    // Remembered for the rewind, so the stream must be seekable.
    long const start = std::ftell(file_);
    char line[kMaxLine + 1];
    std::size_t length = 0;
    int c = EOF;
    while (length < kMaxLine) {
        c = std::fgetc(file_);
        if (c == EOF || c == '\r' || c == '\n')
            break;
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    bool ended = false;
    // An empty line, or a last line without a line feed, is never an escape line.
    if (length > 0) {
        if (c == '\n') {
            ended = true;
        } else if (c == '\r') {
            ended = std::fgetc(file_) == '\n';
        } else if (length == kMaxLine) {
            // A full line counts only when its end follows at once.
            int const after = std::fgetc(file_);
            ended = after == '\n' || (after == '\r' && std::fgetc(file_) == '\n');
        }
    }
    char prompt[kMaxLine + 1];
    if (ended && length >= escape.size() && std::memcmp(line, escape.data(), escape.size()) == 0 &&
        std::sscanf(line + escape.size(), uart_input_detail::kWaitForPrompt, prompt) == 1) {
        prompt_ = prompt;
        promptIndex_ = 0;
        state_ = WaitingForPrompt;
        return true;
    }
    std::clearerr(file_);
    std::fseek(file_, start, SEEK_SET);
    return false;
}

void UartInputFile::transmitted(std::uint8_t ch)
{
    if (state_ != WaitingForPrompt)
        return;
    if (promptIndex_ < prompt_.size() && ch == static_cast<std::uint8_t>(prompt_[promptIndex_])) {
        ++promptIndex_;
        if (promptIndex_ == prompt_.size())
            state_ = LineStart;
    } else {
        promptIndex_ = 0;
    }
}

}  // namespace Meridan_NMS
