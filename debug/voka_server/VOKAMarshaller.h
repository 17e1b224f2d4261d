#ifndef DEBUG_VOKA_SERVER_VOKAMARSHALLER_H
#define DEBUG_VOKA_SERVER_VOKAMARSHALLER_H

#include "Framework/zg/interfaces/VOKATypes.h"
#include "debug/voka_server/VOKAProfilingRecords.h"
#include "debug/voka_server/VOKAWire.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexal {

/// Encoder and decoder of remote call bodies (protocol version: major number
/// in the upper, minor in the lower 16 bits; 0x20000 is 2.0), and the names
/// of every call and callback number for debug lines. Records are read and
/// written at the version of the reader or writer they are given, so one
/// marshaller serves peers of different versions at once from any thread;
/// the stored version only chooses the version of writer() and reader().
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

    /// A writer and a reader at this marshaller's version.
    WireWriter writer(WireBytes& out) const { return WireWriter(out, version_); }
    WireReader reader(uint8_t const* bytes, size_t size) const { return WireReader(bytes, size, version_); }
    /// A writer and a reader at the version given (one peer's).
    static WireWriter writer(WireBytes& out, uint32_t version) { return WireWriter(out, version); }
    static WireReader reader(uint8_t const* bytes, size_t size, uint32_t version)
    {
        return WireReader(bytes, size, version);
    }

    // One write and one read per record, at the version of the writer or
    // reader. A read fills the fields that the version carries and leaves the others as the caller prepared them; it
    // returns false when the body ends first (what was read stays).
    void write(WireWriter& out, VOKALocation_t const& record) const;
    bool read(WireReader& in, VOKALocation_t& record) const;
    void write(WireWriter& out, VOKAAddrComplete_t const& record) const;
    bool read(WireReader& in, VOKAAddrComplete_t& record) const;
    void write(WireWriter& out, VOKATargetFeatures_t const& record) const;
    bool read(WireReader& in, VOKATargetFeatures_t& record) const;
    void write(WireWriter& out, VOKABptRequest_t const& record) const;
    bool read(WireReader& in, VOKABptRequest_t& record) const;
    void write(WireWriter& out, VOKABptDescription_t const& record) const;
    bool read(WireReader& in, VOKABptDescription_t& record) const;
    void write(WireWriter& out, VOKAExecMode_t const& record) const;
    bool read(WireReader& in, VOKAExecMode_t& record) const;
    void write(WireWriter& out, VOKAResetLevel_t const& record) const;
    bool read(WireReader& in, VOKAResetLevel_t& record) const;
    void write(WireWriter& out, VOKAException_t const& record) const;
    bool read(WireReader& in, VOKAException_t& record) const;
    /// The u32 after the name has no field in the record: written as 0,
    /// read over.
    void write(WireWriter& out, VOKAPipeStage_t const& record) const;
    bool read(WireReader& in, VOKAPipeStage_t& record) const;
    void write(WireWriter& out, VOKAPipeStageField_t const& record) const;
    bool read(WireReader& in, VOKAPipeStageField_t& record) const;
    void write(WireWriter& out, VOKAMemSpaceInfo_t const& record) const;
    bool read(WireReader& in, VOKAMemSpaceInfo_t& record) const;
    void write(WireWriter& out, VOKAMemBlockInfo_t const& record) const;
    bool read(WireReader& in, VOKAMemBlockInfo_t& record) const;
    void write(WireWriter& out, VOKARegGroup_t const& record) const;
    bool read(WireReader& in, VOKARegGroup_t& record) const;
    void write(WireWriter& out, VOKARegInfo_t const& record) const;
    /// The symbol texts are kept in symbols, their pointers in pointers (the
    /// record points into them).
    bool read(WireReader& in, VOKARegInfo_t& record, std::vector<std::string>& symbols,
              std::vector<char const*>& pointers) const;
    void write(WireWriter& out, VOKAReg_t const& record) const;
    bool read(WireReader& in, VOKAReg_t& record) const;
    void write(WireWriter& out, VOKACacheInfo_t const& record) const;
    bool read(WireReader& in, VOKACacheInfo_t& record) const;
    void write(WireWriter& out, VOKAParameterInfo_t const& record) const;
    bool read(WireReader& in, VOKAParameterInfo_t& record) const;
    void write(WireWriter& out, VOKAParameterValue_t const& record) const;
    bool read(WireReader& in, VOKAParameterValue_t& record) const;
    void write(WireWriter& out, VOKATargetInfo_t const& record) const;
    bool read(WireReader& in, VOKATargetInfo_t& record) const;
    void write(WireWriter& out, VOKAProfileSetupEntry_t const& record) const;
    bool read(WireReader& in, VOKAProfileSetupEntry_t& record) const;
    void write(WireWriter& out, VOKAProfileTraceEntry_t const& record) const;
    bool read(WireReader& in, VOKAProfileTraceEntry_t& record) const;
    void write(WireWriter& out, VOKAProfileRegAccessEntry_t const& record) const;
    bool read(WireReader& in, VOKAProfileRegAccessEntry_t& record) const;
    void write(WireWriter& out, VOKAProfileMemAccessEntry_t const& record) const;
    bool read(WireReader& in, VOKAProfileMemAccessEntry_t& record) const;
    void write(WireWriter& out, VOKAProfileInstructionEntry_t const& record) const;
    bool read(WireReader& in, VOKAProfileInstructionEntry_t& record) const;

private:
    uint32_t version_ = 0x20000;
    uint32_t textLimit_ = 64;
    std::map<uint32_t, std::string> callNames_;
    std::map<uint32_t, std::string> callbackNames_;
};

}  // namespace vexal

#endif
