#include "Framework/zg/serialization/JSONStreamWriter.h"

#include "Framework/zg/serialization/JSONText.h"

#include <charconv>

namespace zg {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void writeNumber(std::ostream& stream, JSONValue const& value, bool hexNumbers)
{
    // Room for "0x" and 16 hex digits, a sign and 20 decimal digits, or a double.
    char text[kJSONDoubleChars];
    char* end = text;
    switch (value.type()) {
    case JSONValue::TypeUint:
        if (hexNumbers) {
            *end++ = '0';
            *end++ = 'x';
            end = std::to_chars(end, text + sizeof text, value.asUint64(), 16).ptr;
        } else {
            end = std::to_chars(text, text + sizeof text, value.asUint64()).ptr;
        }
        break;
    case JSONValue::TypeInt:
        end = std::to_chars(text, text + sizeof text, value.asInt64()).ptr;
        break;
    default:
        end = text + formatJSONDouble(text, value.asDouble());
        break;
    }
    stream.write(text, end - text);
}

}  // namespace

JSONStreamWriter::JSONStreamWriter(bool hexNumbers, bool pretty)
    : m_pretty(pretty), m_hexNumbers(hexNumbers), m_separator(pretty ? " " : "")
{
}

JSONStreamWriter::~JSONStreamWriter() = default;

void JSONStreamWriter::writeIndent(std::ostream& stream)
{
    if (!m_pretty)
        return;
    stream.put('\n');
    for (uint32_t level = 0; level < m_indent; ++level)
        stream.write("    ", 4);
}

void JSONStreamWriter::writeQuoted(std::ostream& stream, std::string const& text)
{
    stream.put('"');
    for (unsigned char byte : text) {
        if (byte == '\\' || byte == '"') {
            stream.put('\\');
            stream.put(static_cast<char>(byte));
        } else if (byte >= 0x20 && byte <= 0x7E) {
            stream.put(static_cast<char>(byte));
        } else {
            char escape[6] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
            switch (byte) {
            case '\b':
                stream.write("\\b", 2);
                break;
            case '\f':
                stream.write("\\f", 2);
                break;
            case '\n':
                stream.write("\\n", 2);
                break;
            case '\r':
                stream.write("\\r", 2);
                break;
            case '\t':
                stream.write("\\t", 2);
                break;
            default:
                stream.write(escape, sizeof escape);
                break;
            }
        }
    }
    stream.put('"');
}

void JSONStreamWriter::writeScalarOrArray(std::ostream& stream, JSONValue const& value)
{
    switch (value.type()) {
    case JSONValue::TypeString:
        writeQuoted(stream, value.asString());
        break;
    case JSONValue::TypeUint:
    case JSONValue::TypeInt:
    case JSONValue::TypeDouble:
        writeNumber(stream, value, m_hexNumbers);
        break;
    case JSONValue::TypeArray: {
        stream.put('[');
        JSONValue::Array const& elements = value.asArray();
        for (size_t i = 0; i < elements.size(); ++i) {
            write(stream, elements[i]);
            if (i + 1 < elements.size()) {
                stream.put(',');
                stream << m_separator;
            }
        }
        stream.put(']');
        break;
    }
    case JSONValue::TypeTrue:
        stream.write("true", 4);
        break;
    case JSONValue::TypeFalse:
        stream.write("false", 5);
        break;
    default:
        stream.write("null", 4);
        break;
    }
}

void JSONStreamWriter::write(std::ostream& stream, JSONValue const& value)
{
    std::ios_base::fmtflags flags = stream.flags();
    if (value.type() == JSONValue::TypeObject) {
        stream.put('{');
        if (m_pretty)
            ++m_indent;
        size_t remaining = value.memberCount();
        for (auto it = value.membersBegin(); it != value.membersEnd(); ++it) {
            writeIndent(stream);
            // Names are escaped like string values, so that any name reads back.
            writeQuoted(stream, it->first);
            stream << m_separator;
            stream.put(':');
            stream << m_separator;
            write(stream, it->second);
            if (--remaining > 0)
                stream.put(',');
        }
        if (m_pretty && m_indent > 0)
            --m_indent;
        writeIndent(stream);
        stream.put('}');
    } else {
        writeScalarOrArray(stream, value);
    }
    stream.flags(flags);
    stream.flush();
}

JSONCheckpointWriter::~JSONCheckpointWriter() = default;

void JSONCheckpointWriter::write(std::ostream& stream, JSONValue const& value)
{
    if (value.type() != JSONValue::TypeObject) {
        JSONStreamWriter::write(stream, value);
        return;
    }
    static const std::string kComponent("component");
    static const std::string kVersion("version");

    stream.put('{');
    if (m_pretty)
        ++m_indent;
    size_t remaining = value.memberCount();
    auto writeMember = [&](std::string const& name, JSONValue const& member) {
        writeQuoted(stream, name);
        stream.write(" : ", 3);
        write(stream, member);
        if (--remaining > 0)
            stream.put(',');
    };
    if (value.hasMember(kComponent)) {
        writeIndent(stream);
        writeMember(kComponent, value.getMember(kComponent));
    }
    if (value.hasMember(kVersion)) {
        writeIndent(stream);
        writeMember(kVersion, value.getMember(kVersion));
    }
    for (auto it = value.membersBegin(); it != value.membersEnd(); ++it) {
        if (it->first == kComponent || it->first == kVersion)
            continue;
        writeIndent(stream);
        writeMember(it->first, it->second);
    }
    if (m_pretty) {
        if (m_indent > 0)
            --m_indent;
        writeIndent(stream);
    }
    stream.put('}');
}

}  // namespace zg
