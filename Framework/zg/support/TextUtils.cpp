#include "Framework/zg/support/TextUtils.h"

#include <cctype>
#include <iomanip>

namespace zg {

namespace {

bool isIdentifier(std::string const& text)
{
    if (text.empty())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        bool const letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool const digit = c >= '0' && c <= '9';
        if (!(letter || (i > 0 && digit)))
            return false;
    }
    return true;
}

}  // namespace

std::string joinNames(std::vector<std::string> const& items, std::string const& separator, bool quote)
{
    std::string result;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            result += separator;
        result += (quote && !isIdentifier(items[i])) ? quoteText(items[i]) : items[i];
    }
    return result;
}

std::string quoteText(std::string const& text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            result += '\\';
        result += c;
    }
    result += '"';
    return result;
}

size_t replaceAll(std::string& text, std::string const& search, std::string const& replacement)
{
    if (search.empty())
        return 0;
    size_t count = 0;
    size_t position = 0;
    while ((position = text.find(search, position)) != std::string::npos) {
        text.replace(position, search.size(), replacement);
        position += replacement.size();
        ++count;
    }
    return count;
}

std::string toLower(std::string const& text)
{
    std::string result = text;
    for (char& c : result)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

std::string toUpper(std::string const& text)
{
    std::string result = text;
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::ostream& printHex64(std::ostream& out, uint64_t value)
{
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize width = out.width();
    char const fill = out.fill();
    out << "0x" << std::hex << std::nouppercase << std::setw(16) << std::setfill('0') << std::right << value;
    out.flags(flags);
    out.width(width);
    out.fill(fill);
    return out;
}

std::string quoteCString(std::string const& text, bool splitLines)
{
    std::string result = "\"";
    for (char ch : text) {
        unsigned char const c = static_cast<unsigned char>(ch);
        switch (c) {
        case 0:
            result += "\\000";
            break;
        case 7:
            result += "\\a";
            break;
        case 8:
            result += "\\b";
            break;
        case 9:
            result += "\\t";
            break;
        case 10:
            result += splitLines ? "\\n\"\n\"" : "\\n";
            break;
        case 11:
            result += "\\v";
            break;
        case 12:
            result += "\\f";
            break;
        case 13:
            result += "\\r";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        default:
            if (c < 32 || c > 126) {
                result += '\\';
                result += static_cast<char>('0' + ((c >> 6) & 7));
                result += static_cast<char>('0' + ((c >> 3) & 7));
                result += static_cast<char>('0' + (c & 7));
            } else {
                result += ch;
            }
        }
    }
    result += '"';
    return result;
}

}  // namespace zg
