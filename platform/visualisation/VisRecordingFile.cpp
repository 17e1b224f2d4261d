#include "platform/visualisation/VisRecordingFile.h"

#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/support/OSFile.h"
#include "Framework/zg/support/ValueParsers.h"
#include "platform/visualisation/Messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace vis_recording_file_detail {

// ASCII only: the file is ASCII, and a byte above 0x7F is none of these
// whatever the locale says.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAlnum(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char const* skipSpace(char const* p)
{
    while (isSpace(*p))
        ++p;
    return p;
}

/// A number as the C library's strtoull reads one in base 0: white space,
/// an optional sign, "0x" for hexadecimal, a leading 0 for octal. The
/// magnitude saturates at the largest value; `negative` tells the sign. When
/// no digit follows, nothing is consumed and the answer is 0.
std::uint64_t scanMagnitude(char const*& text, bool& negative, bool& overflow)
{
    char const* p = skipSpace(text);
    negative = false;
    overflow = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && zg::digitValue(p[2]) < 16) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    if (zg::digitValue(*p) >= base) {
        negative = false;
        return 0;  // text left as it was
    }
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    for (int digit = zg::digitValue(*p); digit < base; digit = zg::digitValue(*++p)) {
        if (value > (kMax - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
            overflow = true;
            value = kMax;
        } else if (!overflow) {
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        }
    }
    text = p;
    return value;
}

/// Unsigned 64 bits: a minus sign negates modulo 2^64, as strtoull does.
std::uint64_t scanUnsigned(char const*& text)
{
    bool negative = false;
    bool overflow = false;
    std::uint64_t const value = scanMagnitude(text, negative, overflow);
    if (overflow)
        return std::numeric_limits<std::uint64_t>::max();
    return negative ? 0 - value : value;
}

/// A 32-bit field: read as a signed 64-bit number (saturating), then its
/// low 32 bits, so that "0xffffffff" and "-1" both give all ones.
std::int32_t scanField(char const*& text)
{
    bool negative = false;
    bool overflow = false;
    std::uint64_t const magnitude = scanMagnitude(text, negative, overflow);
    std::uint64_t bits = 0;
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative)
        bits = overflow || magnitude > kLimit + 1 ? kLimit + 1 : 0 - magnitude;
    else
        bits = overflow || magnitude > kLimit ? kLimit : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

void appendFormatted(std::string& out, char const* format, ...) __attribute__((format(printf, 2, 3)));

void appendFormatted(std::string& out, char const* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int const length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof small) {
        out.append(small, static_cast<std::size_t>(length));
    } else {
        std::size_t const start = out.size();
        out.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&out[start], static_cast<std::size_t>(length) + 1, format, again);
        out.resize(start + static_cast<std::size_t>(length));
    }
    va_end(again);
}

}  // namespace vis_recording_file_detail

namespace visrec {

using vis_recording_file_detail::appendFormatted;

std::string formatHeaderRecord(std::string const& instance, char const* ctimeText, std::string const& fileName)
{
    int width = static_cast<int>(std::strlen(ctimeText)) - 1;
    if (width < 0)
        width = 0;
    std::string out;
    appendFormatted(out, msg::kHeaderRecord, 0u, instance.c_str(), width, width, ctimeText, fileName.c_str());
    return out;
}

std::string formatTimeBaseRecord(std::uint64_t ticksPerSecond)
{
    std::string out;
    appendFormatted(out, msg::kTimeBaseRecord, static_cast<unsigned long long>(ticksPerSecond));
    return out;
}

std::string formatEndRecord(std::uint64_t stamp)
{
    std::string out;
    appendFormatted(out, msg::kEndRecord, static_cast<unsigned long long>(stamp));
    return out;
}

bool formatEventRecord(std::string& out, std::uint64_t stamp, std::uint64_t instructions, VisEvent const& event,
                       char const* regionName, char const* suffix)
{
    char const* name = visEventTypeName(event.eventType);
    bool const known = name != nullptr;
    out.clear();
    appendFormatted(out, msg::kEventRecord, static_cast<unsigned long long>(stamp),
                    static_cast<unsigned long long>(instructions), known ? name : "None", event.keysym, event.rel_x,
                    event.rel_y, event.abs_x, event.abs_y, event.button, regionName, suffix);
    return known;
}

ReaderClient::~ReaderClient() = default;

RecordingReader::RecordingReader(ReaderClient& client, std::string fileName, std::vector<PlaybackEntry>& entries)
    : client_(client), fileName_(std::move(fileName)), entries_(entries)
{
}

bool RecordingReader::readFile()
{
    // Only a regular file is a recording: a named pipe would hold the reset
    // until a writer came, a device such as /dev/zero would be read for
    // ever, and a directory would read as an empty recording.
    int descriptor = -1;
    if (os_open_regular_file(fileName_, &descriptor) != 0)
        return false;
    std::FILE* const file = fdopen(descriptor, "rb");
    if (file == nullptr) {
        os_close_file(descriptor);
        return false;
    }
    char line[kBufferSize];
    int lineNumber = 0;
    while (std::fgets(line, sizeof line, file) != nullptr)
        readLine(line, ++lineNumber);
    std::fclose(file);
    return true;
}

void RecordingReader::readLine(char* line, int lineNumber)
{
    using vis_recording_file_detail::isSpace;
    char* end = line;
    while (*end != '\0' && *end != '#' && *end != '\n')
        ++end;
    while (end > line && isSpace(end[-1]))
        --end;
    *end = '\0';
    char const* text = vis_recording_file_detail::skipSpace(line);
    switch (*text) {
    case '\0':
    case 'H':
    case 'Z':
        return;
    case 'T':
        readTimeBase(text + 1, lineNumber);
        return;
    case 'E':
        readEvent(text + 1, lineNumber);
        return;
    default:
        reportCharacter(lineNumber, static_cast<unsigned char>(*text));
        return;
    }
}

void RecordingReader::readTimeBase(char const* text, int lineNumber)
{
    char const* p = text;
    std::uint64_t const rate = vis_recording_file_detail::scanUnsigned(p);
    if (*p != '\0') {
        report(msg::kTimeBaseSyntax, lineNumber, text);
        return;
    }
    client_.setTimeBase(rate);
    if (client_.wantsNotes()) {
        message_.clear();
        appendFormatted(message_, msg::kSettingTimeBase, fileName_.c_str(), lineNumber,
                        static_cast<unsigned long long>(rate));
        client_.readerMessage(message_, FennickComponent::kSeverityInfo);
    }
}

void RecordingReader::readEvent(char const* text, int lineNumber)
{
    using vis_recording_file_detail::isAlnum;
    using vis_recording_file_detail::scanField;
    using vis_recording_file_detail::skipSpace;
    PlaybackEntry entry{};
    char const* p = text;
    entry.stamp = vis_recording_file_detail::scanUnsigned(p);
    entry.instructions = vis_recording_file_detail::scanUnsigned(p);
    if (!entries_.empty() && entry.stamp < entries_.back().stamp)
        report(msg::kTimestampBackwards, lineNumber, text);

    p = skipSpace(p);
    char const* const name = p;
    while (isAlnum(*p))
        ++p;
    VisEventType type = VisEventNone;
    if (!visEventTypeFromName(name, static_cast<std::size_t>(p - name), type))
        report(msg::kUnknownEventType, lineNumber, std::string(name, p).c_str());
    entry.event.eventType = type;

    entry.event.keysym = static_cast<std::uint32_t>(scanField(p));
    entry.event.rel_x = scanField(p);
    entry.event.rel_y = scanField(p);
    entry.event.abs_x = scanField(p);
    entry.event.abs_y = scanField(p);
    entry.event.button = scanField(p);

    p = skipSpace(p);
    char const* const region = p;
    while (isAlnum(*p) || *p == '_')
        ++p;
    if (p == region || *p != '\0') {
        report(msg::kEventSyntax, lineNumber, text);
        return;
    }
    std::string const regionName(region, p);
    if (!client_.findRegion(regionName, entry.event.region)) {
        report(msg::kUnknownRegion, lineNumber, regionName.c_str());
        entry.event.region = nullptr;
    }
    entries_.push_back(entry);
}

void RecordingReader::report(char const* format, int lineNumber, char const* text)
{
    message_.clear();
    appendFormatted(message_, format, fileName_.c_str(), lineNumber, text);
    client_.readerMessage(message_, FennickComponent::kSeverityError);
}

void RecordingReader::reportCharacter(int lineNumber, unsigned char c)
{
    char const shown = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    message_.clear();
    appendFormatted(message_, msg::kUnknownRecord, fileName_.c_str(), lineNumber, shown, static_cast<unsigned>(c));
    client_.readerMessage(message_, FennickComponent::kSeverityError);
}

}  // namespace visrec
