#ifndef DEBUG_VOKA_SERVER_VOKAMARSHALLER_H
#define DEBUG_VOKA_SERVER_VOKAMARSHALLER_H

#include <cstdint>
#include <map>
#include <string>

namespace vexal {

/// Encoder and decoder of remote call bodies for one peer's protocol version
/// (major number in the upper, minor in the lower 16 bits; 0x20000 is 2.0),
/// with the text limit that follows from it, and the names of every call and
/// callback number for debug lines.
class VOKAMarshaller
{
public:
    VOKAMarshaller();

    /// Stores the version; the text limit becomes 64 below 0x70000, else 1,024.
    void setVersion(uint32_t version);
    uint32_t version() const { return version_; }
    uint32_t textLimit() const { return textLimit_; }

    /// Kind 0 names a call number, kinds 1 and 2 a callback number; any other
    /// kind is "Unknown Call Type", a number without a name "Unknown Call".
    char const* callName(uint32_t kind, uint32_t number) const;
    /// The name of a body's call: by its third and fourth words behind the
    /// sequence prefix (first word 3), else by its first and second.
    char const* messageName(uint32_t const words[4]) const;

private:
    uint32_t version_ = 0x20000;
    uint32_t textLimit_ = 64;
    std::map<uint32_t, std::string> callNames_;
    std::map<uint32_t, std::string> callbackNames_;
};

}  // namespace vexal

#endif
