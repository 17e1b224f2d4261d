#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include <string>

namespace zg {

namespace {

/// Longest field name a placeholder may carry; longer names are refused.
constexpr std::size_t kMaxFieldName = 127;
/// Bit numbers saturate here; any bit at or beyond 64 reads as zero anyway.
constexpr uint64_t kBitNumberLimit = 1000;

struct Placeholder
{
    std::string name;
    bool nameTooLong = false;
    bool decimal = false;
    bool hex = false;
    bool hasBits = false;
    bool hasTexts = false;
    std::unique_ptr<EnumBitsSpec> spec = std::make_unique<EnumBitsSpec>();
};

uint64_t maskOfWidth(uint64_t width)
{
    return width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
}

/// Makes room for `width` lower bits: earlier pieces form the high bits.
void widen(EnumBitsSpec& spec, uint64_t width)
{
    for (EnumBitsSpec::Piece& piece : spec.pieces) {
        piece.mask = width >= 64 ? 0 : piece.mask << width;
        piece.shift -= static_cast<int64_t>(width);
    }
}

Placeholder parsePlaceholder(std::string_view body)
{
    enum class State
    {
        Name,
        Bits,
        Flags,
        Texts,
    };
    Placeholder result;
    State state = State::Name;
    bool nameDone = false;
    std::size_t nameLength = 0;
    uint64_t number = 0;
    uint64_t high = 0;
    bool haveNumber = false;
    bool haveHigh = false;
    std::string text;

    for (char const c : body) {
        switch (state) {
        case State::Name:
            if (c == '[' || c == ':' || c == '(') {
                nameDone = true;
                if (c == '[') {
                    result.hasBits = true;
                    state = State::Bits;
                    number = high = 0;
                    haveNumber = haveHigh = false;
                } else if (c == ':') {
                    state = State::Flags;
                } else {
                    result.hasTexts = true;
                    state = State::Texts;
                }
            } else if (!nameDone) {
                if (++nameLength > kMaxFieldName)
                    result.nameTooLong = true;
                else
                    result.name += c;
            }
            break;
        case State::Bits:
            if (c >= '0' && c <= '9') {
                number = number * 10 + static_cast<uint64_t>(c - '0');
                if (number > kBitNumberLimit)
                    number = kBitNumberLimit;
                haveNumber = true;
            } else if (c == ':') {
                high = number;
                haveHigh = haveNumber;
                number = 0;
                haveNumber = false;
            } else if (c == '.' || c == ']') {
                if (haveNumber && haveHigh && high >= number) {
                    uint64_t const width = high - number + 1;
                    widen(*result.spec, width);
                    result.spec->pieces.push_back({static_cast<int64_t>(number), maskOfWidth(width)});
                } else if (haveNumber && !haveHigh) {
                    widen(*result.spec, 1);
                    result.spec->pieces.push_back({static_cast<int64_t>(number), 1});
                }
                number = high = 0;
                haveNumber = haveHigh = false;
                if (c == ']')
                    state = State::Name;
            }
            break;
        case State::Flags:
            if (c == 'd') {
                result.decimal = true;
            } else if (c == 'x') {
                result.hex = true;
            } else if (c == '(') {
                result.hasTexts = true;
                state = State::Texts;
            }
            break;
        case State::Texts:
            if (c == '|' || c == ')') {
                result.spec->texts.push_back(std::move(text));
                text.clear();
                if (c == ')')
                    state = State::Flags;
            } else {
                text += c;
            }
            break;
        }
    }
    if (state == State::Texts)
        result.spec->texts.push_back(std::move(text));
    return result;
}

void addPlaceholder(LineFormat& format, Placeholder placeholder, RUVO::v1::EventClass& eventClass)
{
    if (placeholder.nameTooLong)
        return;
    int32_t const index = eventClass.GetValueIndex(placeholder.name.c_str());
    if (index < 0)
        return;
    RUVO::v1::EventFieldType* const type = eventClass.GetFieldType(static_cast<uint32_t>(index));
    if (type == nullptr)
        return;
    uint64_t const offset = static_cast<uint64_t>(eventClass.GetValueOffset(static_cast<uint32_t>(index)));
    format.setDecimal(placeholder.decimal);
    if (placeholder.hasBits || placeholder.hasTexts) {
        if (VariablePrinter const printer = printers::enumBits(type->GetSize())) {
            EnumBitsSpec* const spec = format.keep(std::move(placeholder.spec));
            format.addVariableStep(LineFormat::kCopy, offset, printer, {0, spec});
        }
        return;
    }
    format.addFieldPrinter(offset, *type, placeholder.hex);
}

}  // namespace

void compileDisplayTemplate(LineFormat& format, std::string_view text, RUVO::v1::EventClass& eventClass,
                            std::string_view indentation)
{
    std::size_t at = 0;
    while (at < text.size()) {
        char const c = text[at];
        if (c == '\n' && at + 1 < text.size() && text[at + 1] == '\n')
            return;
        if (c == '%' && at + 1 < text.size() && text[at + 1] == '{') {
            std::size_t const close = text.find('}', at + 2);
            std::size_t const end = close == std::string_view::npos ? text.size() : close;
            addPlaceholder(format, parsePlaceholder(text.substr(at + 2, end - at - 2)), eventClass);
            at = close == std::string_view::npos ? text.size() : close + 1;
            continue;
        }
        format.appendChar(c);
        if (c == '\n')
            format.appendLiteral(indentation);
        ++at;
    }
}

}  // namespace zg
