#include "stand-ins/zentra/EventScript.h"

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/support/ValueParsers.h"
#include "stand-ins/zentra/Messages.h"

#include <cstdio>
#include <cstring>

namespace zentra_standin {

namespace {

// The message with each "%s" replaced by the next argument, in order.
std::string fill(char const* format, std::initializer_list<std::string> arguments)
{
    std::string text;
    auto next = arguments.begin();
    for (char const* c = format; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 's' && next != arguments.end()) {
            text += *next++;
            ++c;
            continue;
        }
        text += *c;
    }
    return text;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into words at blanks outside quotes; false when a quote is
// left open.
bool splitWords(std::string const& line, std::vector<std::string>* words)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        bool quoted = false;
        for (; i < line.size() && (quoted || !isSpace(line[i])); ++i) {
            char const c = line[i];
            word += c;
            if (quoted && c == '\\' && i + 1 < line.size()) {
                word += line[++i];
                continue;
            }
            if (c == '"')
                quoted = !quoted;
        }
        if (quoted)
            return false;
        words->push_back(std::move(word));
    }
    return true;
}

// Decimal or "0x" hexadecimal digits, up to 128 bits; false on anything else
// or more.
bool parseUnsigned(std::string const& text, std::uint64_t* low, std::uint64_t* high)
{
    *low = 0;
    *high = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (text.size() - 2 > 32)
            return false;
        for (std::size_t i = 2; i < text.size(); ++i) {
            int const digit = zg::hexDigitValue(text[i]);
            if (digit < 0)
                return false;
            *high = (*high << 4) | (*low >> 60);
            *low = (*low << 4) | static_cast<std::uint64_t>(digit);
        }
        return true;
    }
    if (text.empty() || text.size() > 20)
        return false;
    for (char const c : text) {
        if (c < '0' || c > '9')
            return false;
        std::uint64_t const digit = static_cast<std::uint64_t>(c - '0');
        if (*low > (UINT64_MAX - digit) / 10)
            return false;
        *low = *low * 10 + digit;
    }
    return true;
}

// A quoted text with \" and \\ inside; false when it is not one.
bool parseText(std::string const& text, std::string* decoded)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    decoded->clear();
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '"')
            return false;
        if (c == '\\') {
            if (i + 2 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\'))
                return false;
            c = text[++i];
        }
        *decoded += c;
    }
    return true;
}

// "#" and pairs of hex digits.
bool parseBytes(std::string const& text, std::string* bytes)
{
    if (text.empty() || text[0] != '#' || (text.size() - 1) % 2 != 0)
        return false;
    bytes->clear();
    for (std::size_t i = 1; i < text.size(); i += 2) {
        int const high = zg::hexDigitValue(text[i]);
        int const low = zg::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        *bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

}  // namespace

bool EventScript::parse(std::string const& text, ScriptTargets& targets, EventScript* script, std::string* error)
{
    script->events_.clear();
    script->storage_.clear();
    std::vector<std::uint64_t> lastCounts;
    std::size_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++number;
        std::string reason;
        if (end - start > kMaxLine)
            reason = zentra_msg::kScriptLineTooLong;
        else
            reason = script->parseLine(text.substr(start, end - start), targets, lastCounts);
        if (!reason.empty()) {
            script->events_.clear();
            script->storage_.clear();
            *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string EventScript::parseLine(std::string const& line, ScriptTargets& targets,
                                   std::vector<std::uint64_t>& lastCounts)
{
    namespace msg = zentra_msg;
    std::vector<std::string> words;
    if (!splitWords(line, &words))
        return msg::kScriptOpenQuote;
    if (words.empty())
        return "";
    if (words.size() < 4)
        return msg::kScriptTooFewWords;
    int const core = targets.coreIndex(words[0]);
    if (core < 0)
        return fill(msg::kScriptUnknownCore, {words[0]});
    std::uint64_t count = 0;
    std::uint64_t high = 0;
    if (!parseUnsigned(words[1], &count, &high) || high != 0)
        return fill(msg::kScriptBadCount, {words[1]});
    auto const index = static_cast<std::size_t>(core);
    if (lastCounts.size() <= index)
        lastCounts.resize(index + 1, 0);
    if (count < lastCounts[index])
        return fill(msg::kScriptCountBehind, {words[1], words[0]});
    ComponentSources const* const component = targets.component(words[2]);
    if (component == nullptr)
        return fill(msg::kScriptUnknownInstance, {words[2]});
    TableSource* const source = component->find(words[3].c_str());
    if (source == nullptr)
        return fill(msg::kScriptUnknownSource, {words[2], words[3]});

    TraceSourceRow const& row = source->row();
    ScriptEvent event{index, count, source, std::vector<TraceValue>(row.fieldCount)};
    std::vector<bool> given(row.fieldCount, false);
    for (std::size_t w = 4; w < words.size(); ++w) {
        std::string const& word = words[w];
        std::size_t const equals = word.find('=');
        if (equals == std::string::npos || equals == 0)
            return fill(msg::kScriptNotAField, {word});
        std::string const name = word.substr(0, equals);
        std::string const value = word.substr(equals + 1);
        std::size_t f = 0;
        while (f < row.fieldCount && name != row.fields[f].name)
            ++f;
        if (f == row.fieldCount)
            return fill(msg::kScriptUnknownField, {words[3], name});
        if (given[f])
            return fill(msg::kScriptFieldTwice, {name});
        given[f] = true;
        TraceFieldRow const& field = row.fields[f];
        TraceValue& slot = event.values[f];
        auto bad = [&name, &value] { return fill(msg::kScriptBadValue, {name, value}); };
        if (field.type == RUVO::v1::kFieldString || field.size == 0) {
            std::string decoded;
            bool const text = field.type == RUVO::v1::kFieldString;
            if (!(text ? parseText(value, &decoded) : parseBytes(value, &decoded)))
                return bad();
            // A text keeps room for its terminating zero.
            std::size_t const room = text ? std::size_t{field.maxSize} - 1 : field.maxSize;
            if (decoded.size() > room || decoded.size() > kMaxValue ||
                (text && decoded.find('\0') != std::string::npos))
                return bad();
            storage_.push_back(std::move(decoded));
            slot.data = storage_.back().c_str();
            slot.length = static_cast<std::uint16_t>(storage_.back().size());
            continue;
        }
        bool named = false;
        for (std::size_t e = 0; e < field.elementCount && !named; ++e) {
            if (value == field.elements[e].name) {
                slot.integer = field.elements[e].value;
                named = true;
            }
        }
        if (named)
            continue;
        bool const negative = field.type == RUVO::v1::kFieldSigned && !value.empty() && value[0] == '-';
        std::uint64_t low = 0;
        std::uint64_t upper = 0;
        if (!parseUnsigned(negative ? value.substr(1) : value, &low, &upper))
            return bad();
        if (field.size < 16 && upper != 0)
            return bad();
        if (field.type == RUVO::v1::kFieldBool && low > 1)
            return bad();
        if (field.size < 8) {
            unsigned const bits = 8u * field.size;
            std::uint64_t const most = field.type == RUVO::v1::kFieldSigned
                                           ? (std::uint64_t{1} << (bits - 1)) - (negative ? 0 : 1)
                                           : (std::uint64_t{1} << bits) - 1;
            if (low > most)
                return bad();
        } else if (negative && low > (std::uint64_t{1} << 63)) {
            return bad();
        }
        slot.integer = negative ? ~low + 1 : low;
        slot.high = upper;
    }
    lastCounts[index] = count;
    events_.push_back(std::move(event));
    return "";
}

}  // namespace zentra_standin
