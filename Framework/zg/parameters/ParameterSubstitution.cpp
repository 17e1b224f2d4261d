#include "Framework/zg/parameters/ParameterSubstitution.h"

namespace zg {

std::string substituteParameters(Params const& params, std::string text, std::vector<SubstitutionError>& errors,
                                 size_t start, size_t end)
{
    if (start == kNpos || start > text.size())
        return text;
    // The range's end moves with the text as substitutions change its length;
    // `shift` is how much longer the text has become so far.
    bool const toTextEnd = end >= text.size();
    const size_t givenLimit = toTextEnd ? text.size() : end;
    long long shift = 0;
    auto limitNow = [&]() -> size_t {
        return toTextEnd ? text.size() : static_cast<size_t>(static_cast<long long>(givenLimit) + shift);
    };
    auto original = [&](size_t position) -> size_t {
        return static_cast<size_t>(static_cast<long long>(position) - shift);
    };

    size_t position = start;
    for (;;) {
        const size_t limit = limitNow();
        const size_t dollar = text.find('$', position);
        if (dollar == std::string::npos || dollar >= limit)
            return text;
        const size_t i = dollar + 1;
        if (i >= limit) {
            errors.push_back({std::string(), original(i)});
            return text;
        }
        size_t nameBegin = i;
        size_t referenceEnd;
        std::string name;
        if (text[i] == '{') {
            nameBegin = i + 1;
            if (nameBegin >= limit) {
                errors.push_back({std::string(), original(nameBegin)});
                return text;
            }
            const size_t close = text.find('}', nameBegin);
            if (close == std::string::npos) {
                errors.push_back({text.substr(nameBegin), original(nameBegin)});
                return text;
            }
            name = text.substr(nameBegin, close - nameBegin);
            referenceEnd = close + 1;
        } else if (text[i] == '$') {
            text.replace(dollar, 2, "$");
            shift -= 1;
            position = dollar + 1;
            continue;
        } else {
            size_t j = i;
            if (j < limit && isIdentStart(text[j])) {
                ++j;
                while (j < limit && isIdentChar(text[j]))
                    ++j;
            }
            name = text.substr(i, j - i);
            referenceEnd = j;
        }
        if (name.empty()) {
            errors.push_back({std::string(), original(nameBegin)});
            position = referenceEnd;
            continue;
        }
        auto found = params.find(name);
        if (found == params.end()) {
            errors.push_back({name, original(nameBegin)});
            position = referenceEnd;
            continue;
        }
        std::string const& value = found->second;
        text.replace(dollar, referenceEnd - dollar, value);
        shift += static_cast<long long>(value.size()) - static_cast<long long>(referenceEnd - dollar);
        position = dollar + value.size();
    }
}

}  // namespace zg
