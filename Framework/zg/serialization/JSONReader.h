#ifndef FRAMEWORK_ZG_SERIALIZATION_JSONREADER_H
#define FRAMEWORK_ZG_SERIALIZATION_JSONREADER_H

#include "Framework/zg/serialization/JSONValue.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zg {

/// Recursive-descent JSON parser over an abstract character source.
///
/// Beyond standard JSON it reads hexadecimal numbers with a 0x or 0X prefix and
/// lets a repeated member name replace the earlier one; \u escapes cover 0000 to
/// 00FF and give one byte; string bodies hold printable ASCII only. Text after
/// the top-level value is reported but tolerated. Objects and arrays nest at
/// most `kMaxDepth` deep. Bad input never throws: `parse` returns false and the
/// messages go to `reportError`.
///
/// One parse at a time per reader; not locked.
class JSONReader
{
public:
    /// Deepest nesting of objects and arrays that `parse` accepts.
    static constexpr uint32_t kMaxDepth = 256;
    /// What `peek` returns at the end of the input; equals no character.
    static constexpr int kEnd = -1;

    /// The next character (0 to 255) without consuming it, or `kEnd`.
    virtual int peek() = 0;
    /// Consumes one character.
    virtual void advance() = 0;
    /// Consumes one character and returns it.
    virtual int get();
    /// Whether the input has run into its end.
    virtual bool atEnd() = 0;
    /// Records one error message at the current position.
    virtual void reportError(char const* message) = 0;
    /// One object member: its name, white space, ":", white space, its value.
    virtual bool parsePair(std::string& name, JSONValue& value);
    /// A quoted string; its text is appended to `text`.
    virtual bool parseString(std::string& text);
    virtual ~JSONReader();

    /// Parses one value. On failure `value` is null and the result false. Unless
    /// `ignoreTrailing`, text after the value is reported; the parse still succeeds.
    bool parse(JSONValue& value, bool ignoreTrailing);

    bool skipWhitespace();
    bool accept(int character);
    bool acceptOneOf(char const* set, int& out);
    /// One character of a string body, escapes decoded; false at the closing
    /// quote and on a character or escape that is not allowed.
    bool parseStringBody(int& out);
    bool parseNumber(JSONValue& value);
    bool parseMembers(JSONValue& object);
    bool parseElements(JSONValue& array);
    bool parseValue(JSONValue& value);

private:
    enum class BodyResult
    {
        Character,
        End,
        Invalid
    };
    BodyResult stringBody(int& out);
    bool parseKeyword(char const* rest);
    bool parseObject(JSONValue& value);
    bool parseArray(JSONValue& value);
    /// The common frame of objects and arrays: the opening character, nesting,
    /// the items (none when the closing character follows at once) and the
    /// closing character. The value receives the container only on success.
    bool parseContainer(JSONValue& value, JSONValue container, char close, bool (JSONReader::*parseItems)(JSONValue&));
    bool enterNesting();

    // Depth of the object or array being parsed; bounds the recursion.
    uint32_t m_depth = 0;
};

/// `JSONReader` over a standard input stream (not owned). Line and column are
/// zero-based; the column counts the characters consumed on the current line.
/// Errors accumulate in the error text, one "Error: ..." entry per message.
class JSONStreamReader : public JSONReader
{
public:
    explicit JSONStreamReader(std::istream& stream);
    ~JSONStreamReader() override;

    int peek() override;
    void advance() override;
    int get() override;
    bool atEnd() override;
    void reportError(char const* message) override;

    uint32_t line() const { return m_line; }
    uint32_t column() const { return m_column; }
    /// Every message reported so far, in order, each as "Error: <message>\n"
    /// "at line <line> column <column>\n".
    std::string errorText() const;

private:
    // A successful parse reports the alternatives tried before each string,
    // object and array, so reports are kept compact and formatted on demand:
    // each distinct message once, then (message, line, column) per report.
    struct Report
    {
        uint32_t message;
        uint32_t line;
        uint32_t column;
    };

    std::istream& m_stream;
    uint32_t m_line = 0;
    uint32_t m_column = 0;
    std::vector<std::string> m_messages;
    std::vector<Report> m_reports;
};

}  // namespace zg

#endif
