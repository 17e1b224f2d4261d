#ifndef FRAMEWORK_TRACE_FORMAT_LINEFORMAT_H
#define FRAMEWORK_TRACE_FORMAT_LINEFORMAT_H

#include "Framework/trace/format/ValuePrinters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace RUVO {
namespace v1 {
class EventClass;
class EventFieldType;
}  // namespace v1
}  // namespace RUVO

namespace zg {

class TextBuffer;

/// A compiled line template: literal text and printer steps reading fields
/// of an event record by offset. Built once per trace source, in the order
/// the text appears, then finished and rendered once per event. Rendering
/// writes fixed-width digits into the format's own literals, so a format is
/// used by one thread at a time.
class LineFormat
{
public:
    enum StepKind : uint32_t
    {
        kCopy = 0,
        kHex = 1,
    };

    LineFormat();
    ~LineFormat();
    LineFormat(LineFormat const&) = delete;
    LineFormat& operator=(LineFormat const&) = delete;

    void appendLiteral(std::string_view text);
    void appendChar(char c);
    /// The printer writes `width` characters (twice that for kHex) into the
    /// literal at the current position.
    void addFixedStep(StepKind kind, uint64_t width, uint64_t fieldOffset, FixedPrinter printer);
    /// Closes the current literal; the printer's text follows it, copied or
    /// (kHex) as two hexadecimal digits per byte, last byte first.
    void addVariableStep(StepKind kind, uint64_t fieldOffset, VariablePrinter printer, PrinterExtra extra = {});
    /// "0x", then a kHex fixed step of `width` bytes.
    void addHexStep(uint64_t width, uint64_t fieldOffset, FixedPrinter printer);
    /// Adds the printer of a field by its type code and size.
    void addFieldPrinter(uint64_t fieldOffset, RUVO::v1::EventFieldType& type, bool hex);
    /// Closes the current literal as the last segment; call once, before render.
    void finish();

    /// When set, integer fields of 1, 2, 4 or 8 bytes added from now on print
    /// in decimal.
    void setDecimal(bool decimal) { decimal_ = decimal; }

    /// Appends the line of `record` to `buffer`. Allocates only when the
    /// buffer grows.
    void render(TextBuffer& buffer, void const* record);

    /// Takes ownership of a step's extra, kept as long as the format.
    EnumNameMap* keep(std::unique_ptr<EnumNameMap> map);
    EnumBitsSpec* keep(std::unique_ptr<EnumBitsSpec> spec);

private:
    struct Literal
    {
        std::size_t length = 0;
        std::size_t capacity = 0;
        char* bytes = nullptr;
    };
    struct Step
    {
        uint32_t kind;
        int64_t position;
        uint64_t width;
        uint64_t fieldOffset;
        FixedPrinter fixed;
        VariablePrinter variable;
        PrinterExtra extra;
    };

    char* reserveLiteral(std::size_t count);
    void closeLiteral();

    Literal current_;
    std::vector<Literal> segments_;
    std::vector<Step> steps_;
    bool decimal_ = false;
    bool finished_ = false;
    std::vector<std::unique_ptr<EnumNameMap>> nameMaps_;
    std::vector<std::unique_ptr<EnumBitsSpec>> bitSpecs_;
};

/// Appends a display template to `format`: literal text, with `indentation`
/// after each line feed, and one printer per "%{...}" placeholder naming a
/// field of `eventClass`. A blank line ends the template. Placeholders naming
/// no field of the class, or a name longer than 127 characters, add nothing.
void compileDisplayTemplate(LineFormat& format, std::string_view text, RUVO::v1::EventClass& eventClass,
                            std::string_view indentation);

}  // namespace zg

#endif
