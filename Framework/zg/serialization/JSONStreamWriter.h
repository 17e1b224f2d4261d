#ifndef FRAMEWORK_ZG_SERIALIZATION_JSONSTREAMWRITER_H
#define FRAMEWORK_ZG_SERIALIZATION_JSONSTREAMWRITER_H

#include "Framework/zg/serialization/JSONValue.h"

#include <cstdint>
#include <ostream>
#include <string>

namespace zg {

/// Writes `JSONValue`s as JSON text onto a standard output stream.
///
/// Non-negative integers are written in hexadecimal ("0x" and lowercase digits)
/// when `hexNumbers` is set; negative integers always in decimal. Doubles are
/// written in the shortest form that reads back as the same double. With
/// `pretty`, object members start new lines indented by four spaces per level
/// and separators get a space; arrays stay on one line.
///
/// Each value written leaves the stream's format flags as it found them and
/// flushes the stream; errors stay in the stream's state. One thread at a time.
class JSONStreamWriter
{
public:
    JSONStreamWriter(bool hexNumbers, bool pretty);
    virtual void write(std::ostream& stream, JSONValue const& value);
    virtual ~JSONStreamWriter();

    /// When pretty-printing: a newline and four spaces per indentation level.
    void writeIndent(std::ostream& stream);

protected:
    /// Writes the text as a quoted JSON string with the system's escapes.
    static void writeQuoted(std::ostream& stream, std::string const& text);
    /// Writes one value that is not an object.
    void writeScalarOrArray(std::ostream& stream, JSONValue const& value);

    bool m_pretty;
    uint32_t m_indent = 0;
    bool m_hexNumbers;
    std::string m_separator;
};

/// The checkpoint form: objects put their members component and version first
/// and separate names from values by " : ". Checkpoints use it with decimal
/// numbers and pretty-printing.
class JSONCheckpointWriter : public JSONStreamWriter
{
public:
    using JSONStreamWriter::JSONStreamWriter;
    void write(std::ostream& stream, JSONValue const& value) override;
    ~JSONCheckpointWriter() override;
};

}  // namespace zg

#endif
