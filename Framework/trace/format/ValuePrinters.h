#ifndef FRAMEWORK_TRACE_FORMAT_VALUEPRINTERS_H
#define FRAMEWORK_TRACE_FORMAT_VALUEPRINTERS_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Printers of event record fields, one per field type and width. Values are
// read little-endian at the field offset of the record. Printers that build
// text keep it in scratch storage of the calling thread, valid until that
// thread's next printer call; the renderer copies it at once.

namespace zg {

/// Per-step argument of a variable-width printer: a byte count, or an
/// EnumNameMap or EnumBitsSpec owned by the line format.
struct PrinterExtra
{
    uint64_t size = 0;
    void const* data = nullptr;
};

/// Writes exactly its width of characters at `destination`.
using FixedPrinter = void (*)(char* destination, uint64_t fieldOffset, void const* record);
/// Returns its text and writes the text's length to `length`.
using VariablePrinter = char const* (*)(std::size_t* length, uint64_t fieldOffset, void const* record,
                                        PrinterExtra extra);

/// Extra of the enumeration printer.
struct EnumNameMap
{
    uint32_t size = 0;
    std::map<uint32_t, std::string> names;
};

/// Extra of the bit/enumeration printers. A positive shift moves the value
/// right, zero or a negative shift moves it left by its magnitude.
struct EnumBitsSpec
{
    struct Piece
    {
        int64_t shift;
        uint64_t mask;
    };
    std::vector<std::string> texts;
    std::vector<Piece> pieces;
};

namespace printers {

/// Lowercase zero-padded hexadecimal of a 1, 2, 4 or 8 byte field; writes
/// twice the size in characters. Null for other sizes.
FixedPrinter hexFixed(unsigned size);
/// Unsigned decimal of a 1, 2, 4 or 8 byte field. Null for other sizes.
VariablePrinter decimal(unsigned size);
/// Bit/enumeration printer of a 1, 2, 4 or 8 byte field (extra: EnumBitsSpec).
/// Null for other sizes.
VariablePrinter enumBits(unsigned size);

/// The data bytes of a variable-size field (length from the 16-bit length in
/// front of it), raw.
char const* variableBytes(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra);
/// The 16-bit length in front of a variable-size field, in decimal.
char const* variableLength(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra);
/// `extra` bytes of the field, raw.
char const* sizedBytes(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra);
char const* boolean(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra);
/// Name of an enumeration value (extra: EnumNameMap).
char const* enumName(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra);
/// Text of a variable-size text field, without its stored terminating zero.
char const* variableText(std::size_t* length, uint64_t fieldOffset, void const* record, PrinterExtra extra);

}  // namespace printers
}  // namespace zg

#endif
