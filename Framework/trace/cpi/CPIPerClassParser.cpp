/*
 * Reads CPI definition files line by line into a Definitions store. LoadFile takes in the whole
 * text, ParseLine passes each line to the Parse function of its directive, and that function picks
 * out the attributes and hands a record to a store operation. An include is read by a nested
 * parser with a store of its own, which is merged once it has loaded. After the last line, groups
 * that name mix-ins are expanded into new classes and groups, and the store is sorted and checked.
 * The first failure ends the load, and the including file then fails too.
 */
#include "Framework/trace/cpi/CPIPerClassParser.h"

#include "Framework/trace/cpi/Messages.h"
#include "Framework/zg/support/OSFile.h"
#include "Framework/zg/support/TqPrintfHelper.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <limits.h>
#include <sstream>
#include <stdlib.h>
#include <string_view>
#include <sys/stat.h>

using namespace CPIPerClass;

namespace {

namespace msg = zg::msg::cpi;

// Helpers of the reader, apart from those of the other sources of the
// library that may share a compilation with this one.
namespace reader {

// Has to hold the same characters as isBlank: ParseLine finds the first character of a line with
// this set, and the scanners that follow use isBlank.
constexpr char const kBlanks[] = " \t";
// Environment variable naming the directory that ResolveIncludePath searches last.
constexpr char const kIncludeRootVariable[] = "PVLIB_HOME";

bool isBlank(char c)
{
    // A carriage return is not a blank, so one left at the end of a line would become part of the
    // last value; ParseLine cuts it off before any scanning.
    return c == ' ' || c == '\t';
}

std::size_t skipBlanks(std::string const& text, std::size_t pos)
{
    // The result equals text.size() when only blanks remain, so callers compare it with the size
    // before they index the text.
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// End of a bare token: the next tab, space or "=", or the end of the text.
std::size_t bareTokenEnd(std::string const& text, std::size_t pos)
{
    // When pos already stands on a blank or "=", the result is pos itself, an empty token. Commas
    // do not end a token, so "a,b" is one token here, while GetStringListAttribute splits it.
    while (pos < text.size() && !isBlank(text[pos]) && text[pos] != '=')
        ++pos;
    return pos;
}

// Names of classes, groups and mix-ins and mix-in suffixes.
bool followsNameRule(std::string const& name)
{
    // Explicit ranges keep the rule independent of the locale. An empty name passes, because
    // all_of is true for no characters; GetNameProperty tests for emptiness separately. Quotes are
    // refused, so a quoted name or suffix is invalid.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// Number attributes are read as the C library's strtoul reads them where
// unsigned long has 32 bits, which is what definition files were written
// against: leading white space skipped, an optional sign, base 16 after "0x"
// or "0X" (when a hex digit follows), base 8 after a leading "0", else base
// 10; conversion stops at the first other character; a magnitude beyond 32
// bits saturates at 0xFFFFFFFF whatever the sign, and "-" negates modulo
// 2^32. A 64-bit strtoul would give other values for both, so the host's is
// not used.
uint32_t toUnsigned32(std::string_view token)
{
    std::size_t i = 0;
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed,
    // as isspace does in the C locale.
    while (i < token.size() && (token[i] == ' ' || (token[i] >= '\t' && token[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < token.size() && token[i] == '0') {
        // The prefix counts only with a hex digit behind it: "0x1F" gives 31. For "0x" alone the
        // base is 8, the "0" is read as a digit and the "x" stops the conversion, giving 0. "017"
        // gives 15.
        if (i + 2 < token.size() && (token[i + 1] == 'x' || token[i + 1] == 'X') && zg::digitValue(token[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    uint64_t magnitude = 0;
    bool overflow = false;
    // Clamping after each digit keeps the next product below 2^36, so the 64-bit accumulator
    // cannot wrap however long the token is. The flag is needed besides the clamp, since
    // 0xFFFFFFFF is also a legal exact value.
    for (; i < token.size(); ++i) {
        int const digit = zg::digitValue(token[i]);
        if (digit >= base)
            break;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > 0xFFFFFFFFu) {
            overflow = true;
            magnitude = 0xFFFFFFFFu;
        }
    }
    // Has to come before the sign is applied: negating the clamped value would turn "-4294967296"
    // into 1 instead of 0xFFFFFFFF.
    if (overflow)
        return 0xFFFFFFFFu;
    uint32_t const value = static_cast<uint32_t>(magnitude);
    // Unsigned subtraction wraps by definition, so "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

// A token that converts to 0 is taken as a value only when it spells zero:
// an optional sign, then nothing or "0", an optional lowercase "x" and any
// further "0"s.
bool spellsZero(std::string_view token)
{
    // Tells a real zero from text where the conversion stopped before any other digit. "08"
    // converts to 0, because 8 is no octal digit, but the "8" is left over here and
    // GetIntAttribute refuses the token.
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-'))
        ++i;
    if (i == token.size())
        return true;
    if (token[i] != '0')
        return false;
    ++i;
    if (i < token.size() && token[i] == 'x')
        ++i;
    while (i < token.size() && token[i] == '0')
        ++i;
    return i == token.size();
}

// A name that is the same for every spelling of the file's path that the
// system resolves (relative, through links, with "." and ".."); the path
// itself when it does not resolve.
std::string fileIdentity(std::string const& path)
{
    // With a null buffer realpath allocates the result with malloc, so it is released with free
    // once it has been copied.
    if (char* resolved = realpath(path.c_str(), nullptr)) {
        std::string identity(resolved);
        std::free(resolved);
        return identity;
    }
    return path;
}

// An include candidate is readable when it is a regular file that opens: a
// directory, a device or a pipe would read as an empty or endless file.
bool isReadableFile(std::string const& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file qualifies. The type is tested
    // before the file is opened, because opening a pipe could block.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return std::ifstream(path).is_open();
}

std::string withoutCarriageReturn(std::string const& line)
{
    // std::getline splits at the line feed only, so a line ended by CR LF arrives with the CR
    // still on it. One CR is removed at most.
    if (!line.empty() && line.back() == '\r')
        return line.substr(0, line.size() - 1);
    return line;
}

}  // namespace reader
}  // namespace

// Returns 0 on success and -1 after a reported failure. The name is stored first because the
// reports print it and relative includes are resolved against its directory. For an included file,
// parent is the store of the including file; it is only read, and only while mixing looks up group
// members. Null means that there is no including file.
int CPIPerClassParser::LoadFile(std::string const& path, Definitions const* parent)
{
    fileName = path;
    try {
        return loadLines(parent);
    } catch (std::exception const& e) {
        // Only resource exhaustion gets here (a line or a store too large
        // for memory); the plug-in goes on without the file.
        ReportFileError(std::string(msg::kReadingStopped) + e.what());
        return -1;
    }
}

// Reads the text, parses its lines, then does the two steps that need the complete file: mixing
// and sorting. Records stored before a failure stay in the store, so its contents are complete
// only after a return of 0.
int CPIPerClassParser::loadLines(Definitions const* parent)
{
    // A named pipe is read to its writer's end first; the wait for it ends
    // when the host asks the run to end, as a file that did not open.
    std::string text;
    if (os_read_input_file(fileName, &text) != 0) {
        ReportFileError(msg::kFileNotOpened);
        return -1;
    }
    std::istringstream in(text);
    // Registered before the first line is parsed, so that a file including itself is recognised.
    // The entry is not removed at the end: a nested parser works on its own copy of the list,
    // which goes away with it.
    openFiles_.push_back(OpenFile{fileName, reader::fileIdentity(fileName)});

    std::string line;
    unsigned lineNumber = 0;
    while (std::getline(in, line)) {
        // Counted before parsing, so blank and comment lines count too and the reported number is
        // the one an editor shows.
        ++lineNumber;
        // The step that failed has usually reported the exact cause already; this report adds the
        // text of the line. Parsing stops here, so later errors in the file do not show until this
        // one is gone.
        if (!ParseLine(line, lineNumber)) {
            // A line ended by CR LF reports as the same line ended by LF.
            ReportLineError(lineNumber, reader::withoutCarriageReturn(line), msg::kLineContainsErrors);
            return -1;
        }
    }

    // Runs after the last line, so a group may name a mix-in or a member that is defined further
    // down in the file.
    if (!ResolveMixIns(parent))
        return -1;
    if (!definitions.SortAndCheck()) {
        std::fputs(msg::kFailedToSort, stderr);
        std::fflush(stderr);
        return -1;
    }
    return 0;
}

// Returns true for a line that is blank, a comment or a stored directive. A "#" starts a comment
// only as the first non-blank character; further along it is ordinary text.
bool CPIPerClassParser::ParseLine(std::string const& rawLine, unsigned lineNumber)
{
    std::string const line = reader::withoutCarriageReturn(rawLine);
    std::size_t const first = line.find_first_not_of(reader::kBlanks);
    if (first == std::string::npos || line[first] == '#')
        return true;

    using Step = bool (CPIPerClassParser::*)(std::string const&, std::size_t, unsigned);
    // Pairs a keyword with the member function that parses the rest of its line. That function
    // receives the whole line, for its reports, and the position just behind the keyword.
    struct Directive
    {
        std::string_view keyword;
        Step parse;
    };
    static Directive const directives[] = {
        {"DefineCpi", &CPIPerClassParser::ParseDefineCpi},
        {"DefineClass", &CPIPerClassParser::ParseDefineClass},
        {"DefineGroup", &CPIPerClassParser::ParseDefineGroup},
        {"MapCpu", &CPIPerClassParser::ParseMapCpu},
        {"DefineCpuType", &CPIPerClassParser::ParseDefineCpuType},
        {"Defaults", &CPIPerClassParser::ParseDefaults},
        {"Include", &CPIPerClassParser::ParseInclude},
        {"DefineMixIn", &CPIPerClassParser::ParseDefineMixIn},
    };
    // No keyword begins another, so the first directive whose keyword begins
    // the line is the only one that recognises it and decides it.
    std::string_view const rest = std::string_view(line).substr(first);
    for (Directive const& d : directives)
        if (rest.substr(0, d.keyword.size()) == d.keyword)
            return (this->*d.parse)(line, first + d.keyword.size(), lineNumber);
    // An unknown keyword gets no message of its own; the line report in loadLines is the only one.
    return false;
}

// Splits the text behind the keyword into a name, which runs up to the next blank, and the
// attributes. The rule is checked first, so a malformed name is Invalid even when nothing follows
// it. A name that ends the line is Missing, as every directive with a name needs at least one
// attribute. On Ok, attributes starts with the blank behind the name, which GetStringListAttribute
// relies on.
CPIPerClassParser::NameResult CPIPerClassParser::GetNameProperty(std::string const& line, std::size_t keywordEnd,
                                                                 bool checkRule, std::string& name,
                                                                 std::string& attributes) const
{
    std::size_t const begin = reader::skipBlanks(line, keywordEnd);
    std::size_t end = begin;
    while (end < line.size() && !reader::isBlank(line[end]))
        ++end;
    name = line.substr(begin, end - begin);
    if (checkRule && !reader::followsNameRule(name))
        return NameResult::Invalid;
    if (name.empty() || end == line.size())
        return NameResult::Missing;
    attributes = line.substr(end);
    return NameResult::Ok;
}

// Turns the result of GetNameProperty into a report. A null invalidMessage also switches the name
// rule off: DefineCpi, DefineCpuType and MapCpu pass null, so that an instance pattern with "*",
// for instance, gets through.
bool CPIPerClassParser::TakeNameProperty(std::string const& line, std::size_t keywordEnd, unsigned lineNumber,
                                         char const* invalidMessage, char const* missingMessage, std::string& name,
                                         std::string& attributes)
{
    switch (GetNameProperty(line, keywordEnd, invalidMessage != nullptr, name, attributes)) {
    case NameResult::Invalid:
        ReportError(lineNumber, invalidMessage);
        return false;
    case NameResult::Missing:
        ReportError(lineNumber, missingMessage);
        return false;
    case NameResult::Ok:
        break;
    }
    return true;
}

// Walks the text as a sequence of name, "=" and value, and returns the number of names, or -1
// after reporting a syntax error. The names themselves are not checked; callers compare the count
// with the attributes they found, which exposes unknown and repeated ones. " ISet=x Classes=a, b
// Mix=c" gives 3, because "b" is read as a further value of Classes.
int CPIPerClassParser::CountAttributes(std::string const& text, unsigned lineNumber)
{
    enum class Expect
    {
        Name,
        Equals,
        Value
    };
    Expect state = Expect::Name;
    int count = 0;
    std::size_t pos = 0;
    while ((pos = reader::skipBlanks(text, pos)) < text.size()) {
        char const c = text[pos];
        switch (state) {
        case Expect::Name:
            if (c == '=') {
                ReportError(lineNumber, msg::kEqualsMissingLeftHandSide);
                return -1;
            }
            if (c == '"') {
                std::size_t const close = text.find('"', pos + 1);
                if (close == std::string::npos) {
                    ReportError(lineNumber, msg::kNameUnmatchedQuote);
                    return -1;
                }
                pos = close + 1;
            } else {
                pos = reader::bareTokenEnd(text, pos);
            }
            // Counted when the name is read, before its "=" and value have been seen.
            ++count;
            state = Expect::Equals;
            break;
        case Expect::Equals:
            if (c != '=') {
                ReportError(lineNumber, msg::kUnexpectedToken);
                return -1;
            }
            ++pos;
            state = Expect::Value;
            break;
        case Expect::Value: {
            bool endsWithComma = false;
            if (c == '"') {
                std::size_t const close = text.find('"', pos + 1);
                if (close == std::string::npos) {
                    ReportError(lineNumber, msg::kValueUnmatchedQuote);
                    return -1;
                }
                pos = close + 1;
            } else {
                // An empty token (at "=") leaves pos where it is: the next
                // state reads the "=" as a missing name.
                std::size_t const end = reader::bareTokenEnd(text, pos);
                // The test end > pos keeps an empty token from looking at the character before it.
                endsWithComma = end > pos && text[end - 1] == ',';
                pos = end;
            }
            // A comma at the end of the token ("a, b") or as the next non-blank ("a ,b") means
            // that another list item follows. Without this test the item would be taken for an
            // attribute name and the count would be too high.
            std::size_t const next = reader::skipBlanks(text, pos);
            bool const commaFollows = next < text.size() && text[next] == ',';
            state = (endsWithComma || commaFollows) ? Expect::Value : Expect::Name;
            break;
        }
        }
    }
    return count;
}

// Returns the position of the "=" that belongs to the name, not of the name, so callers read the
// value from the next position on; npos when there is none.
std::size_t CPIPerClassParser::FindAttribute(std::string const& text, std::string const& name, std::size_t start)
{
    for (std::size_t pos = text.find(name, start); pos != std::string::npos; pos = text.find(name, pos + 1)) {
        // A match has to start a word: the "Mask" inside "ProhibitedMask" is passed over, so the
        // two attributes can stand in either order.
        if (pos != 0 && !reader::isBlank(text[pos - 1]))
            continue;
        // The "=" has to follow directly or after blanks, so a search for "ISet" does not stop at
        // "ISets=".
        std::size_t const equals = reader::skipBlanks(text, pos + name.size());
        if (equals < text.size() && text[equals] == '=')
            return equals;
    }
    return std::string::npos;
}

// Sets begin to the first character of the value and returns the position just behind it. npos
// means that no value follows or that a quote is not closed. The quotes belong to the range, so
// they stay in the text that callers cut out.
std::size_t CPIPerClassParser::GetValueEnd(std::string const& text, std::size_t pos, std::size_t& begin)
{
    pos = reader::skipBlanks(text, pos);
    if (pos >= text.size())
        return std::string::npos;
    begin = pos;
    if (text[pos] == '"') {
        std::size_t const close = text.find('"', pos + 1);
        return close == std::string::npos ? std::string::npos : close + 1;
    }
    return reader::bareTokenEnd(text, pos);
}

// Leaves value untouched when it returns false. Callers use this to preset a default, such as any
// CPU type, and let the attribute replace it.
bool CPIPerClassParser::GetStringAttribute(std::string const& text, std::string const& name, std::string& value)
{
    std::size_t const equals = FindAttribute(text, name, 0);
    if (equals == std::string::npos)
        return false;
    std::size_t begin = 0;
    std::size_t const end = GetValueEnd(text, equals + 1, begin);
    if (end == std::string::npos)
        return false;
    value = text.substr(begin, end - begin);
    return true;
}

// On success end is the position behind the value, from which the caller can search for the next
// attribute of the same name. On failure neither value nor end is changed.
bool CPIPerClassParser::GetIntAttribute(std::string const& text, std::string const& name, std::size_t start,
                                        uint32_t& value, std::size_t& end)
{
    std::size_t const equals = FindAttribute(text, name, start);
    if (equals == std::string::npos)
        return false;
    std::size_t begin = 0;
    std::size_t const tokenEnd = GetValueEnd(text, equals + 1, begin);
    if (tokenEnd == std::string::npos)
        return false;
    std::string_view const token = std::string_view(text).substr(begin, tokenEnd - begin);
    uint32_t const converted = reader::toUnsigned32(token);
    // A result of 0 is ambiguous: it may be a written zero or text that is no number. Only the
    // first is accepted, so "Mask=abc" is treated like a missing attribute.
    if (converted == 0 && !reader::spellsZero(token))
        return false;
    value = converted;
    end = tokenEnd;
    return true;
}

bool CPIPerClassParser::GetDoubleAttribute(std::string const& text, std::string const& name, double& value)
{
    std::string token;
    if (!GetStringAttribute(text, name, token))
        return false;
    // strtod ignores whatever follows the number and gives 0 for text that does not start with
    // one. There is no error here; GetCpiAttributes refuses the 0 because a CPI has to be
    // positive.
    value = std::strtod(token.c_str(), nullptr);
    return true;
}

// Reads items separated by commas, with blanks allowed around each comma. An absent attribute
// returns false silently; an open quote or a comma at the end of the text is reported, and the
// list is cleared so that no partial list is used.
bool CPIPerClassParser::GetStringListAttribute(std::string const& text, std::string const& name,
                                               std::vector<std::string>& list)
{
    if (!list.empty())
        ReportFileError(msg::kListNotEmpty);
    // The search can start at 1 because the text begins with the blank that ended the name, so no
    // attribute starts at 0.
    std::size_t const equals = FindAttribute(text, name, 1);
    if (equals == std::string::npos)
        return false;
    std::size_t pos = reader::skipBlanks(text, equals + 1);
    if (pos >= text.size())
        return false;
    for (;;) {
        if (text[pos] == '"') {
            std::size_t const close = text.find('"', pos + 1);
            if (close == std::string::npos)
                break;
            list.push_back(text.substr(pos, close + 1 - pos));
            pos = close + 1;
        } else {
            std::size_t end = pos;
            // Unlike a bare token, an item ends at a comma and may contain "=".
            while (end < text.size() && !reader::isBlank(text[end]) && text[end] != ',')
                ++end;
            list.push_back(text.substr(pos, end - pos));
            pos = end;
        }
        pos = reader::skipBlanks(text, pos);
        // Anything but a comma ends the list successfully; what stands here is the start of the
        // next attribute.
        if (pos >= text.size() || text[pos] != ',')
            return true;
        pos = reader::skipBlanks(text, pos + 1);
        if (pos >= text.size())
            break;
    }
    ReportFileError(msg::kIllFormedList);
    list.clear();
    return false;
}

// Shared by classes and mix-ins. The order in the line is free, since both searches start at 0.
bool CPIPerClassParser::GetMaskAndValue(std::string const& attributes, unsigned lineNumber, uint32_t& mask,
                                        uint32_t& value)
{
    std::size_t end = 0;
    if (!GetIntAttribute(attributes, "Mask", 0, mask, end)) {
        ReportError(lineNumber, msg::kMissingMask);
        return false;
    }
    if (!GetIntAttribute(attributes, "Value", 0, value, end)) {
        ReportError(lineNumber, msg::kMissingValue);
        return false;
    }
    return true;
}

// Looks each attribute up by name and uses the count only afterwards, so a missing attribute is
// reported by name rather than as a wrong number.
bool CPIPerClassParser::ParseDefineClass(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string name;
    std::string attributes;
    if (!TakeNameProperty(line, keywordEnd, lineNumber, msg::kInvalidClassName, msg::kMissingClassName, name,
                          attributes))
        return false;
    int const count = CountAttributes(attributes, lineNumber);
    uint32_t mask = 0;
    uint32_t value = 0;
    if (!GetMaskAndValue(attributes, lineNumber, mask, value))
        return false;
    std::string iset;
    if (!GetStringAttribute(attributes, "ISet", iset)) {
        ReportError(lineNumber, msg::kMissingISet);
        return false;
    }
    std::string cpuType = msg::kAnyCpuType;
    bool const hasCpuType = GetStringAttribute(attributes, "CpuType", cpuType);

    // The k-th ProhibitedMask pairs with the k-th ProhibitedValue: each is
    // searched from the end of its predecessor's value.
    std::vector<MaskValue> prohibited;
    std::size_t maskFrom = 0;
    std::size_t valueFrom = 0;
    for (;;) {
        MaskValue pattern;
        std::size_t maskEnd = 0;
        std::size_t valueEnd = 0;
        // A failed search and an unreadable number both give false. When both halves fail the loop
        // ends, and if unread attributes remain, the count below no longer fits.
        bool const hasMask = GetIntAttribute(attributes, "ProhibitedMask", maskFrom, pattern.mask, maskEnd);
        bool const hasValue = GetIntAttribute(attributes, "ProhibitedValue", valueFrom, pattern.value, valueEnd);
        if (hasMask != hasValue) {
            ReportLineError(lineNumber, line, msg::kUnpairedProhibited);
            return false;
        }
        if (!hasMask)
            break;
        prohibited.push_back(pattern);
        maskFrom = maskEnd;
        valueFrom = valueEnd;
    }

    // Mask, Value and ISet make 3. With a CpuType and two prohibited pairs the line must have 3 +
    // 1 + 4 = 8 attributes. A misspelt CpuType or a second Mask is counted but not expected, so
    // the line is refused. The test for a negative count comes first because the cast would make
    // -1 a huge number.
    std::size_t const expected = 3 + (hasCpuType ? 1 : 0) + 2 * prohibited.size();
    if (count < 0 || static_cast<std::size_t>(count) != expected) {
        ReportLineError(lineNumber, line, msg::kClassUnknownAttribute);
        return false;
    }
    // The width is derived from the patterns and the instruction set, as the line has no attribute
    // for it.
    int const size = Utils::GetInstructionSize(mask, value, prohibited, iset);
    return definitions.AddClass(name, mask, value, prohibited, iset, cpuType, size);
}

// ISet and Classes are required, CpuType and Mix optional. Member and mix-in names are only
// collected here; ResolveMixIns looks them up after the whole file has been read.
bool CPIPerClassParser::ParseDefineGroup(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string name;
    std::string attributes;
    if (!TakeNameProperty(line, keywordEnd, lineNumber, msg::kInvalidGroupName, msg::kMissingGroupName, name,
                          attributes))
        return false;
    int const count = CountAttributes(attributes, lineNumber);
    if (count < 2 || count > 4) {
        ReportLineError(lineNumber, line, msg::kGroupAttributeCount);
        return false;
    }
    std::string iset;
    if (!GetStringAttribute(attributes, "ISet", iset)) {
        ReportError(lineNumber, msg::kMissingISet);
        return false;
    }
    std::vector<std::string> members;
    if (!GetStringListAttribute(attributes, "Classes", members)) {
        ReportError(lineNumber, msg::kMissingClasses);
        return false;
    }
    std::string cpuType = msg::kAnyCpuType;
    bool const hasCpuType = GetStringAttribute(attributes, "CpuType", cpuType);
    std::vector<std::string> mixIns;
    bool const hasMix = GetStringListAttribute(attributes, "Mix", mixIns);
    int const absent = (hasCpuType ? 0 : 1) + (hasMix ? 0 : 1);
    // Attributes present plus optional ones absent must make 4. ISet, Classes and Mix give 3 + 1 =
    // 4; ISet, Classes and an unknown name give 3 + 2 = 5. A Mix whose list is ill-formed counts
    // as absent, so the line fails instead of losing its mix-ins.
    if (count + absent != 4) {
        ReportLineError(lineNumber, line, msg::kGroupUnknownAttribute);
        return false;
    }
    return definitions.AddGroup(name, members, iset, cpuType, mixIns);
}

bool CPIPerClassParser::ParseDefineMixIn(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string name;
    std::string attributes;
    if (!TakeNameProperty(line, keywordEnd, lineNumber, msg::kInvalidMixInName, msg::kMissingMixInName, name,
                          attributes))
        return false;
    // With exactly three attributes, and Suffix, Mask and Value all found below, there is no room
    // for an unknown one.
    if (CountAttributes(attributes, lineNumber) != 3) {
        ReportLineError(lineNumber, line, msg::kMixInAttributeCount);
        return false;
    }
    std::string suffix;
    if (!GetStringAttribute(attributes, "Suffix", suffix)) {
        ReportError(lineNumber, msg::kMissingSuffix);
        return false;
    }
    // The suffix becomes the tail of generated class and group names, so it has to obey the same
    // rule as they do.
    if (!reader::followsNameRule(suffix)) {
        ReportError(lineNumber, msg::kInvalidSuffix);
        return false;
    }
    uint32_t mask = 0;
    uint32_t value = 0;
    if (!GetMaskAndValue(attributes, lineNumber, mask, value))
        return false;
    return definitions.AddMixIn(name, mask, value, suffix);
}

// Common part of DefineCpi and Defaults. The outputs are complete only when it returns true.
bool CPIPerClassParser::GetCpiAttributes(std::string const& line, std::string const& attributes, unsigned lineNumber,
                                         std::string& iset, std::string& cpuType, double& cpi)
{
    int const count = CountAttributes(attributes, lineNumber);
    if (count != 2 && count != 3) {
        ReportLineError(lineNumber, line, msg::kCpiAttributeCount);
        return false;
    }
    if (!GetStringAttribute(attributes, "ISet", iset)) {
        ReportError(lineNumber, msg::kMissingISet);
        return false;
    }
    if (!GetDoubleAttribute(attributes, "Cpi", cpi)) {
        ReportError(lineNumber, msg::kMissingCpi);
        return false;
    }
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative values.
    if (!(cpi > 0)) {
        ReportLineError(lineNumber, line, msg::kCpiNotPositive);
        return false;
    }
    if (GetStringAttribute(attributes, "CpuType", cpuType))
        return true;
    // ISet and Cpi were found and CpuType was not, so a third attribute has to be an unknown or
    // repeated one.
    if (count == 3) {
        ReportLineError(lineNumber, line, msg::kCpiUnknownAttribute);
        return false;
    }
    cpuType = msg::kAnyCpuType;
    return true;
}

// The name is not looked up here, so a CPI may precede the class or group it refers to.
bool CPIPerClassParser::ParseDefineCpi(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string name;
    std::string attributes;
    if (!TakeNameProperty(line, keywordEnd, lineNumber, nullptr, msg::kMissingClassName, name, attributes))
        return false;
    std::string iset;
    std::string cpuType;
    double cpi = 0;
    return GetCpiAttributes(line, attributes, lineNumber, iset, cpuType, cpi) &&
           definitions.AddClassCpi(name, iset, cpuType, cpi);
}

bool CPIPerClassParser::ParseDefaults(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string iset;
    std::string cpuType;
    double cpi = 0;
    // Defaults has no name, so the attributes start right behind the keyword.
    return GetCpiAttributes(line, line.substr(keywordEnd), lineNumber, iset, cpuType, cpi) &&
           definitions.AddDefault(iset, cpuType, cpi);
}

bool CPIPerClassParser::ParseDefineCpuType(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string name;
    std::string attributes;
    if (!TakeNameProperty(line, keywordEnd, lineNumber, nullptr, msg::kMissingCpuTypeName, name, attributes))
        return false;
    if (CountAttributes(attributes, lineNumber) != 1) {
        ReportLineError(lineNumber, line, msg::kCpuTypeAttributeCount);
        return false;
    }
    std::vector<std::string> isets;
    if (!GetStringListAttribute(attributes, "ISets", isets)) {
        ReportError(lineNumber, msg::kMissingISets);
        return false;
    }
    return definitions.AddCpuType(name, isets);
}

bool CPIPerClassParser::ParseMapCpu(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string name;
    std::string attributes;
    if (!TakeNameProperty(line, keywordEnd, lineNumber, nullptr, msg::kMissingInstanceName, name, attributes))
        return false;
    // One attribute is allowed and ToCpuType must be found, so together the two tests rule out
    // unknown names.
    if (CountAttributes(attributes, lineNumber) != 1) {
        ReportLineError(lineNumber, line, msg::kMapCpuAttributeCount);
        return false;
    }
    std::string cpuType;
    if (!GetStringAttribute(attributes, "ToCpuType", cpuType)) {
        ReportError(lineNumber, msg::kMissingToCpuType);
        return false;
    }
    return definitions.AddCpuMap(name, cpuType);
}

bool CPIPerClassParser::GetFilePathAttribute(std::string const& line, std::string const& attributes,
                                             unsigned lineNumber, std::string& path)
{
    if (CountAttributes(attributes, lineNumber) != 1) {
        ReportLineError(lineNumber, line, msg::kIncludeAttributeCount);
        return false;
    }
    if (!GetStringAttribute(attributes, "FilePath", path)) {
        ReportError(lineNumber, msg::kMissingFilePath);
        return false;
    }
    return true;
}

// Tries the path as written, then relative to the directory of the including file, then below the
// root variable's directory if that is set; the first readable candidate wins. tried has to come
// in empty, since every entry in it is tested, and it is left filled for the caller's report. An
// empty result means that none was readable.
std::string CPIPerClassParser::ResolveIncludePath(std::string const& path, std::vector<std::string>& tried) const
{
    tried.push_back(path);
    tried.push_back(Utils::AppendPath(Utils::GetDirectory(fileName), path));
    std::string root;
    if (VLMEnvironmentVariables::get_env_if_present(reader::kIncludeRootVariable, root, true))
        tried.push_back(Utils::AppendPath(root, path));
    for (std::string const& candidate : tried)
        if (reader::isReadableFile(candidate))
            return candidate;
    return std::string();
}

// Resolves the path, refuses a cycle, reads the file with a nested parser and merges the result.
// The merge happens at this line, so the directives after it are checked against a store that
// already holds the included definitions.
bool CPIPerClassParser::ParseInclude(std::string const& line, std::size_t keywordEnd, unsigned lineNumber)
{
    std::string path;
    if (!GetFilePathAttribute(line, line.substr(keywordEnd), lineNumber, path))
        return false;

    std::vector<std::string> tried;
    std::string const found = ResolveIncludePath(path, tried);
    if (found.empty()) {
        std::string message = tq::formatString(msg::kIncludeUnreadable, path.c_str(), fileName.c_str());
        for (std::string const& candidate : tried)
            message += tq::formatString(msg::kIncludeTried, candidate.c_str());
        ReportError(lineNumber, message);
        std::string root;
        if (!VLMEnvironmentVariables::get_env_if_present(reader::kIncludeRootVariable, root, true) || root.empty())
            ReportError(lineNumber, msg::kPvlibHomeUnset);
        return false;
    }

    // A file that is already being read, whatever the spelling of its path,
    // would include itself again for ever.
    std::string const identity = reader::fileIdentity(found);
    // Only files still being read are compared. The same file included twice in succession is no
    // cycle and passes this test, because the first nested parser's entry was in its own copy of
    // the list.
    for (OpenFile const& open : openFiles_) {
        if (open.identity == identity) {
            // Prints the whole path of the cycle: each open file in order, then the file that
            // would be opened again.
            std::string message = msg::kIncludeCycle;
            for (OpenFile const& f : openFiles_)
                message += f.name + msg::kIncludes;
            ReportError(lineNumber, message + found);
            return false;
        }
    }

    CPIPerClassParser nested;
    // The nested parser needs the chain of open files to recognise a cycle through several files,
    // as when a includes b and b includes a.
    nested.openFiles_ = openFiles_;
    // The nested parser sees this store as it stands now, with the definitions above the Include
    // line. It fills its own store, so a failed include adds nothing to this one.
    if (nested.LoadFile(found, &definitions) != 0)
        return false;
    return definitions.Merge(nested.definitions);
}

// Mix-ins are looked up in this store alone; parent serves only to find the members of a group.
bool CPIPerClassParser::ResolveMixIns(Definitions const* parent)
{
    // Groups that mixing adds carry no mix-ins: only the groups read from
    // the file are visited.
    std::vector<InstructionGroup> const readGroups = definitions.groups;
    for (InstructionGroup const& group : readGroups) {
        for (std::string const& mixName : group.mixIns) {
            auto const named = [&mixName](MixIn const& m) { return m.name == mixName; };
            auto const found = std::find_if(definitions.mixIns.begin(), definitions.mixIns.end(), named);
            if (found == definitions.mixIns.end()) {
                std::fprintf(stderr, msg::kNoMixIn, mixName.c_str());
                std::fflush(stderr);
                return false;
            }
            MixIn const mixIn = *found;
            if (!MixGroup(group, mixIn, definitions, parent))
                return false;
        }
    }
    return true;
}

// Starts the chain with the group itself, so that a member naming this group is recognised as a
// cycle.
bool CPIPerClassParser::MixGroup(InstructionGroup const& group, MixIn const& mixIn, Definitions& store,
                                 Definitions const* parent)
{
    std::vector<std::string> chain{group.name};
    return MixGroupIn(group, mixIn, store, parent, chain);
}

// Builds the mixed copy of a group, depth first: members are mixed before the group is inserted.
// Group G with members A and B and suffix "s" becomes G_s with members A_s and B_s. New records go
// into store even when the member was found in parent, which is never changed. Each nested group
// looks up its members in its own instruction set and CPU type.
bool CPIPerClassParser::MixGroupIn(InstructionGroup const& group, MixIn const& mixIn, Definitions& store,
                                   Definitions const* parent, std::vector<std::string>& chain)
{
    // The chain includes the outermost group, so its size less 1 is the nesting depth: 65 names
    // are depth 64 and pass, 66 are refused.
    if (chain.size() - 1 > kMaxGroupNesting) {
        ReportGroupChain(msg::kEndlessGroupIndirection, chain, nullptr);
        return false;
    }
    std::string const mixedName = group.name + "_" + mixIn.suffix;
    InstructionGroup existing;
    // A group reached along several paths is mixed once. This test does not stop a cycle, since a
    // group is inserted only after its members; the chain does that.
    if (store.FindGroup(mixedName, group.iset, group.cpuType, existing))
        return true;

    std::vector<std::string> mixedMembers;
    mixedMembers.reserve(group.members.size());
    for (std::string const& member : group.members) {
        InstructionClass memberClass;
        InstructionGroup memberGroup;
        // Classes are tried before groups and this store before parent, so a class in parent wins
        // over a group of the same name in this store.
        if (store.FindClass(member, group.iset, group.cpuType, memberClass) ||
            (parent && parent->FindClass(member, group.iset, group.cpuType, memberClass))) {
            if (!MixClass(memberClass, mixIn, store))
                return false;
            mixedMembers.push_back(memberClass.name + "_" + mixIn.suffix);
        } else if (store.FindGroup(member, group.iset, group.cpuType, memberGroup) ||
                   (parent && parent->FindGroup(member, group.iset, group.cpuType, memberGroup))) {
            if (std::find(chain.begin(), chain.end(), member) != chain.end()) {
                ReportGroupChain(msg::kCircularDependency, chain, &member);
                return false;
            }
            chain.push_back(member);
            bool const mixed = MixGroupIn(memberGroup, mixIn, store, parent, chain);
            // Removed before the result is tested, so the chain holds only the current path and
            // two sibling groups may share a member group.
            chain.pop_back();
            if (!mixed)
                return false;
            mixedMembers.push_back(memberGroup.name + "_" + mixIn.suffix);
        } else {
            std::fprintf(stderr, msg::kNoMemberDefinition, member.c_str());
            std::fflush(stderr);
            return false;
        }
    }

    // mixIns stays empty, so the new group is not itself a request for mixing.
    InstructionGroup mixed;
    mixed.name = mixedName;
    mixed.members = std::move(mixedMembers);
    mixed.iset = group.iset;
    mixed.cpuType = group.cpuType;
    if (!store.InsertGroup(mixed)) {
        std::fprintf(stderr, msg::kUnableToMixGroup, mixIn.name.c_str(), group.name.c_str());
        std::fflush(stderr);
        return false;
    }
    return true;
}

// Narrows a class by the bits of the mix-in. Mask 0xFF000000, value 0x0A000000 mixed with mask
// 0x00F00000, value 0x00100000 gives mask 0xFFF00000, value 0x0A100000. Instruction set, CPU type
// and width are kept from the class.
bool CPIPerClassParser::MixClass(InstructionClass const& instructionClass, MixIn const& mixIn, Definitions& store)
{
    InstructionClass const& c = instructionClass;
    // The two masks must not share a bit; otherwise both would fix it, and combining the values
    // with "or" could give a value that neither asked for.
    if ((c.mask & mixIn.mask) != 0) {
        std::fprintf(stderr, msg::kMixMaskConflict, mixIn.name.c_str(), c.name.c_str());
        std::fflush(stderr);
        return false;
    }
    InstructionClass mixed = c;
    mixed.name = c.name + "_" + mixIn.suffix;
    mixed.mask = c.mask | mixIn.mask;
    mixed.value = c.value | mixIn.value;
    // Bits that the mix-in fixes no longer take part in a prohibited pattern.
    for (MaskValue& p : mixed.prohibited) {
        if ((p.mask & mixIn.mask) != 0) {
            p.mask &= ~mixIn.mask;
            p.value &= ~mixIn.mask;
        }
    }

    InstructionClass existing;
    // Finding the name is normal when two groups share a class, and an identical definition is
    // accepted. Different classes can also meet in one name: "A" with suffix "B_C" and "A_B" with
    // suffix "C" both give "A_B_C", which is a conflict unless the patterns agree.
    if (store.FindClass(mixed.name, c.iset, c.cpuType, existing)) {
        if (existing.mask == mixed.mask && existing.value == mixed.value &&
            ProhibitionsEqual(existing.prohibited, mixed.prohibited))
            return true;
        std::fprintf(stderr, msg::kMixedClassConflict, mixed.name.c_str(), c.name.c_str(), mixIn.name.c_str());
        std::fflush(stderr);
        return false;
    }
    if (!store.InsertClass(mixed)) {
        std::fprintf(stderr, msg::kUnableToMixClass, mixIn.name.c_str(), c.name.c_str());
        std::fflush(stderr);
        return false;
    }
    return true;
}

// For errors where the reader needs to see the line itself. The text is passed as an argument and
// not as the format, so a "%" in it is printed as it stands.
void CPIPerClassParser::ReportLineError(unsigned lineNumber, std::string const& line, char const* message) const
{
    std::fprintf(stderr, msg::kReportLineText, fileName.c_str(), lineNumber, line.c_str(), message);
    std::fflush(stderr);
}

// For errors whose message already names the problem, so the line's number is enough.
void CPIPerClassParser::ReportError(unsigned lineNumber, std::string const& message) const
{
    std::fprintf(stderr, msg::kReportLineNumber, fileName.c_str(), lineNumber, message.c_str());
    std::fflush(stderr);
}

// For problems that belong to no single line, or that are found where the line number is not at
// hand, as in GetStringListAttribute.
void CPIPerClassParser::ReportFileError(std::string const& message) const
{
    std::fprintf(stderr, msg::kReportFile, fileName.c_str(), message.c_str());
    std::fflush(stderr);
}
