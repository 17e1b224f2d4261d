#include "Framework/voka_logger/VOKALoggerXmlGenBase.h"

#include "Framework/voka_logger/Messages.h"
#include "Framework/zg/support/OSProcess.h"
#include "Framework/zg/support/OSSync.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <utility>

namespace VOKA2Logger {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

char const* const kFactoryErrorNames[14] = {
    "VOKAFACT_ERROR_0",  "VOKAFACT_ERROR_1",  "VOKAFACT_ERROR_2",  "VOKAFACT_ERROR_3",  "VOKAFACT_ERROR_4",
    "VOKAFACT_ERROR_5",  "VOKAFACT_ERROR_6",  "VOKAFACT_ERROR_7",  "VOKAFACT_ERROR_8",  "VOKAFACT_ERROR_9",
    "VOKAFACT_ERROR_10", "VOKAFACT_ERROR_11", "VOKAFACT_ERROR_12", "VOKAFACT_ERROR_13",
};

/// The name rule: what character c becomes in an element name.
char nameCharacter(char c, bool first)
{
    bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    bool const inner = (c >= '0' && c <= '9') || c == '-' || c == '.';
    return letter || (inner && !first) ? c : '_';
}

/// Emits the characters of name as the name rule writes them.
template <class Emit>
void emitName(XmlName name, Emit const& emit)
{
    if (name.head.empty() && name.tail.empty()) {
        for (char const c : std::string_view(msg::kEmptyName))
            emit(c);
        return;
    }
    bool first = true;
    for (std::string_view const part : {name.head, name.tail}) {
        for (char const c : part) {
            emit(nameCharacter(c, first));
            first = false;
        }
    }
}

}  // namespace

ListSelection listNameWithCount(std::string_view name, std::uint32_t desired, std::uint32_t const* actual)
{
    if (actual == nullptr)
        return {XmlName(name), 0};
    if (desired < *actual)
        return {XmlName(name, msg::kDesiredNumber), desired};
    return {XmlName(name, msg::kActualNumber), *actual};
}

std::size_t formatElapsedTime(std::uint64_t hundredNanoseconds, char (&text)[32])
{
    auto const seconds = static_cast<std::uint32_t>(hundredNanoseconds / 10000000u);
    auto const microseconds = static_cast<std::uint32_t>(hundredNanoseconds % 10000000u / 10u);
    char* end = std::to_chars(text, text + sizeof text, seconds).ptr;
    *end++ = '.';
    for (std::uint32_t unit = 100000; unit > 0; unit /= 10)
        *end++ = static_cast<char>('0' + microseconds / unit % 10);
    *end++ = ' ';
    *end++ = 's';
    return static_cast<std::size_t>(end - text);
}

VOKALoggerXmlGenBase::VOKALoggerXmlGenBase(std::string fileBaseName, std::string versionText)
    : fileBaseName_(std::move(fileBaseName)), versionText_(std::move(versionText))
{
    std::copy(std::begin(kFactoryErrorNames), std::end(kFactoryErrorNames), factoryErrorNames_);
}

VOKALoggerXmlGenBase::~VOKALoggerXmlGenBase() = default;

void VOKALoggerXmlGenBase::setKeepWellFormed(bool keep)
{
    keepWellFormed_ = keep;
}

void VOKALoggerXmlGenBase::openDocument()
{
    callNumber_ = 0;
    depth_ = 0;
    std::string const processId = std::to_string(os_getpid());
    std::string const fileName = fileBaseName_ + "-" + processId + ".xml";
    int error = 0;
    bool opened = false;
    if (out_.isOpen()) {
        out_.close();
    } else {
        error = out_.open(fileName, &opened);
    }
    if (!opened) {
        std::cerr << msg::kUnableToOpenLogfile << '"' << fileName << "\".\n";
        if (error != 0)
            std::cerr << msg::kErrorGivenByOS << os_error_text(error) << '\n';
        std::cerr.flush();
    }

    std::string root;
    appendName(root, XmlName(fileBaseName_, "-" + processId));
    rootEndTag_ = "</" + root + ">\n";

    put(msg::kXmlDeclaration);
    put('<');
    put(root);
    put('\n');
    startTime_ = os_performance_counter();
    std::time_t const now = std::time(nullptr);
    std::tm local{};
    char stamp[64] = {};
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, msg::kTimeFormat, &local);
    put(" time=\"");
    put(stamp);
    put("\"\n VOKA_version=\"");
    putEscaped(versionText_);
    put("\"\n hostname=\"");
    std::string host;
    bool const known = os_get_host_name(&host);
    putEscaped(host);
    if (!known)
        put(msg::kHostNameUnknown);
    put("\"\n OS=\"");
    put(msg::kOperatingSystem);
    put("\">\n");
    depth_ = 1;
    flushStep(true, {});
}

void VOKALoggerXmlGenBase::keepCallEndTag()
{
    closingPosition_ = out_.position();
    if (depth_ > 1)
        --depth_;
}

void VOKALoggerXmlGenBase::closeDocument()
{
    if (keepWellFormed_) {
        if (!lastClosingIsRoot_ && !lastClosingText_.empty())
            keepCallEndTag();
        else
            out_.seek(closingPosition_);
        flushStep(true, {});
    } else {
        if (depth_ > 1)
            writeTag(currentCallName_, false, true);
        put(rootEndTag_);
    }
    out_.close();
}

void VOKALoggerXmlGenBase::flushStep(bool betweenCalls, std::string_view callName)
{
    if (keepWellFormed_) {
        closingPosition_ = out_.position();
        if (betweenCalls) {
            lastClosingText_ = rootEndTag_;
        } else {
            lastClosingText_ = "    </";
            appendName(lastClosingText_, callName);
            lastClosingText_ += ">\n";
        }
        lastClosingIsRoot_ = betweenCalls;
        put(lastClosingText_);
    } else {
        lastClosingText_.clear();
    }
    out_.flush();
}

void VOKALoggerXmlGenBase::enterCall(std::string_view callName)
{
    if (keepWellFormed_) {
        if (lastClosingIsRoot_ && !lastClosingText_.empty())
            out_.seek(closingPosition_);
        else
            closingPosition_ = out_.position();
    }
    if (depth_ > 1) {
        if (keepWellFormed_)
            --depth_;
        else
            writeTag(currentCallName_, false, true);
        scratch_ = msg::kCallInterrupted;
        scratch_ += std::to_string(callNumber_);
        scratch_ += " (\"";
        scratch_ += currentCallName_;
        scratch_ += '"';
        scratch_ += msg::kCallInterruptedEnd;
        writeComment(scratch_);
    }
    currentCallName_.assign(callName.data(), callName.size());
    callOpen_ = true;
}

std::string_view VOKALoggerXmlGenBase::resumeCall(std::uint32_t callNumber, std::string_view callName)
{
    if (keepWellFormed_)
        out_.seek(closingPosition_);
    if (callNumber != callNumber_ || !callOpen_) {
        if (callOpen_) {
            writeTag(currentCallName_, false, true);
            closingPosition_ = out_.position();
        }
        if (callNumber != callNumber_) {
            scratch_ = msg::kContinuingCall;
            scratch_ += std::to_string(callNumber);
            scratch_ += " (\"";
            scratch_.append(callName.data(), callName.size());
            scratch_ += "\")";
            writeComment(scratch_);
        }
        writeIndent(true);
        put('<');
        putName(callName);
        put(" call_num=\"");
        putDecimal(callNumber);
        put("\">\n");
        ++depth_;
    }
    writeElapsedTime("return_time", true);
    callOpen_ = false;
    return callName;
}

void VOKALoggerXmlGenBase::writeComment(std::string_view text)
{
    if (keepWellFormed_)
        out_.seek(closingPosition_);
    writeIndent(false);
    put("\n<!-- ");
    put(text);
    put(" -->\n\n");
    out_.flush();
}

void VOKALoggerXmlGenBase::writeElapsedTime(std::string_view name, bool asElement)
{
    std::uint64_t const elapsed = (os_performance_counter() - startTime_) / 100u;
    char text[32];
    std::string_view const value(text, formatElapsedTime(elapsed, text));
    if (asElement) {
        writeIndent(true);
        put('<');
        put(name);
        put('>');
        putEscaped(value);
        put("</");
        put(name);
        put(">\n");
    } else {
        writeIndent(false);
        put(' ');
        put(name);
        put("=\"");
        put(value);
        put('"');
    }
}

void VOKALoggerXmlGenBase::writeTag(XmlName name, bool opening, bool lineBreak)
{
    writeIndent(opening);
    put(opening ? "<" : "</");
    putName(name);
    put('>');
    if (opening)
        ++depth_;
    else
        --depth_;
    if (lineBreak)
        put('\n');
}

void VOKALoggerXmlGenBase::openCallElement(std::string_view callName)
{
    writeIndent(true);
    put('<');
    putName(callName);
    put(" call_num=\"");
    putDecimal(callNumber_);
    put('"');
    writeElapsedTime("call_time", false);
    put(">\n");
    ++depth_;
}

void VOKALoggerXmlGenBase::closeValueElement(XmlName name)
{
    put("</");
    putName(name);
    put(">\n");
    --depth_;
}

void VOKALoggerXmlGenBase::writeIndent(bool opening)
{
    static constexpr char kSpaces[] = "                                                                ";
    std::int64_t count = static_cast<std::int64_t>(depth_) - (opening ? 0 : 1);
    while (count > 0) {
        std::int64_t const now = count < 16 ? count : 16;
        put(std::string_view(kSpaces, static_cast<std::size_t>(now) * 4));
        count -= now;
    }
}

void VOKALoggerXmlGenBase::writeNull(XmlName name)
{
    writeTag(name, true, false);
    put(msg::kNull);
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writePointer(XmlName name, void const* pointer)
{
    if (pointer == nullptr) {
        writeNull(name);
        return;
    }
    writeHex(name, reinterpret_cast<std::uintptr_t>(pointer), 16);
}

void VOKALoggerXmlGenBase::advanceCallNumber()
{
    ++callNumber_;
}

std::uint32_t VOKALoggerXmlGenBase::getCallNumber()
{
    return callNumber_;
}

void VOKALoggerXmlGenBase::writeNumber(XmlName name, std::uint64_t value)
{
    writeTag(name, true, false);
    putDecimal(value);
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeHex(XmlName name, std::uint64_t value, unsigned width)
{
    writeTag(name, true, false);
    put("0x");
    putHex(value, width);
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeBool(XmlName name, bool value)
{
    writeTag(name, true, false);
    put(value ? "true" : "false");
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeString(XmlName name, std::string_view text)
{
    writeTag(name, true, false);
    putEscaped(text);
    closeValueElement(name);
}

void VOKALoggerXmlGenBase::writeNumberRef(XmlName name, std::uint32_t const* value)
{
    if (value == nullptr)
        writeNull(name);
    else
        writeNumber(name, *value);
}

void VOKALoggerXmlGenBase::writeNumberRef(XmlName name, std::uint64_t const* value)
{
    if (value == nullptr)
        writeNull(name);
    else
        writeNumber(name, *value);
}

void VOKALoggerXmlGenBase::writeBoolRef(XmlName name, bool const* value)
{
    if (value == nullptr)
        writeNull(name);
    else
        writeBool(name, *value);
}

void VOKALoggerXmlGenBase::writeText(XmlName name, char const* text)
{
    if (text == nullptr)
        writeNull(name);
    else
        writeString(name, text);
}

void VOKALoggerXmlGenBase::writeText(XmlName name, char const* text, std::uint64_t maxLength)
{
    if (text == nullptr) {
        writeNull(name);
        return;
    }
    auto const* const zero = static_cast<char const*>(std::memchr(text, '\0', static_cast<std::size_t>(maxLength)));
    writeString(name, std::string_view(text, zero != nullptr ? static_cast<std::size_t>(zero - text)
                                                             : static_cast<std::size_t>(maxLength)));
}

void VOKALoggerXmlGenBase::putDecimal(std::uint64_t value)
{
    char digits[24];
    char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void VOKALoggerXmlGenBase::putHex(std::uint64_t value, unsigned width)
{
    char digits[16];
    unsigned count = 0;
    do {
        digits[count++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (unsigned pad = count; pad < width; ++pad)
        put('0');
    while (count > 0)
        put(digits[--count]);
}

void VOKALoggerXmlGenBase::putEscaped(std::string_view text)
{
    for (char const c : text) {
        auto const byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            put("&quot;");
            break;
        case '&':
            put("&amp;");
            break;
        case '\'':
            put("&apos;");
            break;
        case '<':
            put("&lt;");
            break;
        case '>':
            put("&gt;");
            break;
        default:
            if (byte >= 0x20 && byte <= 0x7E) {
                put(c);
            } else {
                char const escape[4] = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
                put(std::string_view(escape, 4));
            }
        }
    }
}

void VOKALoggerXmlGenBase::putName(XmlName name)
{
    emitName(name, [this](char c) { put(c); });
}

void VOKALoggerXmlGenBase::appendName(std::string& text, XmlName name)
{
    emitName(name, [&text](char c) { text += c; });
}

}  // namespace VOKA2Logger
