#include "Framework/trace/format/SourceDescription.h"

#include "Framework/trace/format/Messages.h"

#include <cstdio>

namespace zg {

namespace {

bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace

SourceDescription parseSourceDescription(std::string_view description)
{
    constexpr std::string_view display = msg::format::kDisplayDirective;
    constexpr std::string_view primaryKey = msg::format::kPrimaryKeyDirective;
    constexpr std::string_view tags = msg::format::kTagsDirective;

    SourceDescription result;
    std::string displayText;
    unsigned displayCount = 0;
    unsigned primaryKeyCount = 0;
    bool inDisplay = false;

    std::size_t start = 0;
    for (;;) {
        std::size_t const end = description.find('\n', start);
        std::string_view const line =
            description.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (startsWith(line, display)) {
            ++displayCount;
            displayText.assign(line.substr(display.size()));
            inDisplay = true;
        } else if (startsWith(line, primaryKey)) {
            ++primaryKeyCount;
            result.primaryKey.emplace(line.substr(primaryKey.size()));
            inDisplay = false;
        } else if (startsWith(line, tags)) {
            std::string_view rest = line.substr(tags.size());
            while (!rest.empty()) {
                std::size_t const space = rest.find(' ');
                std::string_view const piece = rest.substr(0, space);
                if (!piece.empty())
                    result.tags.emplace(piece);
                if (space == std::string_view::npos)
                    break;
                rest.remove_prefix(space + 1);
            }
            inDisplay = false;
        } else if (inDisplay) {
            if (line.empty()) {
                inDisplay = false;
            } else {
                displayText += '\n';
                displayText.append(line);
            }
        } else {
            if (!result.text.empty())
                result.text += '\n';
            result.text.append(line);
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    std::size_t const first = displayText.find_first_not_of(" \t\n\v\f\r");
    if (first != std::string::npos)
        result.display = displayText.substr(first);

    if (displayCount > 1 || primaryKeyCount > 1) {
        char message[sizeof msg::format::kMoreThanOneDirective + 40];
        std::snprintf(message, sizeof message, msg::format::kMoreThanOneDirective, displayCount, primaryKeyCount);
        result.error = message;
    }
    return result;
}

}  // namespace zg
