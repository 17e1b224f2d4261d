#include "Framework/trace/format/LineFormat.h"

#include "Framework/trace/format/Messages.h"
#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/sources/RuvoTrace.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zg {

namespace {

constexpr std::size_t kInitialLiteralCapacity = 20;
constexpr std::size_t kInitialEntries = 10;

}  // namespace

LineFormat::LineFormat()
{
    segments_.reserve(kInitialEntries);
    steps_.reserve(kInitialEntries);
    current_.capacity = kInitialLiteralCapacity;
    current_.bytes = static_cast<char*>(std::malloc(current_.capacity));
    if (current_.bytes == nullptr)
        std::abort();
}

LineFormat::~LineFormat()
{
    std::free(current_.bytes);
    for (Literal& segment : segments_)
        std::free(segment.bytes);
}

char* LineFormat::reserveLiteral(std::size_t count)
{
    assert(!finished_);
    std::size_t const needed = current_.length + count;
    if (needed >= current_.capacity) {
        std::size_t capacity = current_.capacity == 0 ? 1 : current_.capacity;
        do
            capacity *= 2;
        while (capacity <= needed);
        char* const bytes = static_cast<char*>(std::realloc(current_.bytes, capacity));
        if (bytes == nullptr)
            std::abort();
        current_.bytes = bytes;
        current_.capacity = capacity;
    }
    char* const at = current_.bytes + current_.length;
    current_.length = needed;
    return at;
}

void LineFormat::closeLiteral()
{
    segments_.push_back(current_);
    current_ = Literal{};
    current_.capacity = kInitialLiteralCapacity;
    current_.bytes = static_cast<char*>(std::malloc(current_.capacity));
    if (current_.bytes == nullptr)
        std::abort();
}

void LineFormat::appendLiteral(std::string_view text)
{
    if (!text.empty())
        std::memcpy(reserveLiteral(text.size()), text.data(), text.size());
}

void LineFormat::appendChar(char c)
{
    *reserveLiteral(1) = c;
}

void LineFormat::addFixedStep(StepKind kind, uint64_t width, uint64_t fieldOffset, FixedPrinter printer)
{
    int64_t const position = static_cast<int64_t>(current_.length);
    char* const room = reserveLiteral(kind == kHex ? 2 * width : width);
    std::memset(room, ' ', kind == kHex ? 2 * width : width);
    steps_.push_back(Step{kind, position, width, fieldOffset, printer, nullptr, {}});
}

void LineFormat::addVariableStep(StepKind kind, uint64_t fieldOffset, VariablePrinter printer, PrinterExtra extra)
{
    closeLiteral();
    steps_.push_back(Step{kind, -1, 0, fieldOffset, nullptr, printer, extra});
}

void LineFormat::addHexStep(uint64_t width, uint64_t fieldOffset, FixedPrinter printer)
{
    appendLiteral("0x");
    addFixedStep(kHex, width, fieldOffset, printer);
}

EnumNameMap* LineFormat::keep(std::unique_ptr<EnumNameMap> map)
{
    nameMaps_.push_back(std::move(map));
    return nameMaps_.back().get();
}

EnumBitsSpec* LineFormat::keep(std::unique_ptr<EnumBitsSpec> spec)
{
    bitSpecs_.push_back(std::move(spec));
    return bitSpecs_.back().get();
}

void LineFormat::addFieldPrinter(uint64_t fieldOffset, RUVO::v1::EventFieldType& type, bool hex)
{
    uint32_t const code = type.GetType();
    unsigned const size = type.GetSize();
    bool const integer =
        code == RUVO::v1::kFieldUnsigned || code == RUVO::v1::kFieldSigned || (code == RUVO::v1::kFieldEnum && hex);
    if (integer) {
        if (FixedPrinter const fixed = printers::hexFixed(size)) {
            if (decimal_)
                addVariableStep(kCopy, fieldOffset, printers::decimal(size));
            else
                addHexStep(size, fieldOffset, fixed);
        } else if (size == 0) {
            appendLiteral("0x");
            addVariableStep(kHex, fieldOffset, &printers::variableBytes);
            appendChar(':');
            addVariableStep(kCopy, fieldOffset, &printers::variableLength);
        } else {
            appendLiteral("0x");
            addVariableStep(kHex, fieldOffset, &printers::sizedBytes, {size, nullptr});
            appendChar(':');
            appendLiteral(std::to_string(size));
        }
        return;
    }
    switch (code) {
    case RUVO::v1::kFieldBool:
        addVariableStep(kCopy, fieldOffset, &printers::boolean);
        return;
    case RUVO::v1::kFieldEnum: {
        auto map = std::make_unique<EnumNameMap>();
        map->size = size;
        uint32_t const count = type.GetNumEnumElements();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t value = 0;
            char const* name = nullptr;
            if (type.GetEnumElement(i, &value, &name) == vexal::VOKA_STATUS_OK && name != nullptr)
                map->names.emplace(value, name);
        }
        addVariableStep(kCopy, fieldOffset, &printers::enumName, {0, keep(std::move(map))});
        return;
    }
    case RUVO::v1::kFieldString:
        appendChar('"');
        if (size == 0)
            addVariableStep(kCopy, fieldOffset, &printers::variableText);
        else
            addVariableStep(kCopy, fieldOffset, &printers::sizedBytes, {size, nullptr});
        appendChar('"');
        return;
    default:
        appendLiteral(msg::format::kUnsupportedType);
        return;
    }
}

void LineFormat::finish()
{
    assert(!finished_);
    closeLiteral();
    finished_ = true;
}

void LineFormat::render(TextBuffer& buffer, void const* record)
{
    assert(finished_);
    std::size_t segment = 0;
    for (Step const& step : steps_) {
        if (step.position >= 0) {
            step.fixed(segments_[segment].bytes + step.position, step.fieldOffset, record);
            continue;
        }
        buffer.append(segments_[segment].bytes, segments_[segment].length);
        ++segment;
        std::size_t length = 0;
        char const* const text = step.variable(&length, step.fieldOffset, record, step.extra);
        if (step.kind == kHex)
            buffer.appendHexReversed(reinterpret_cast<unsigned char const*>(text), length);
        else
            buffer.append(text, length);
    }
    if (segment < segments_.size())
        buffer.append(segments_[segment].bytes, segments_[segment].length);
}

}  // namespace zg
