#ifndef FRAMEWORK_VOKA_LOGGER_VOKALOGGERXMLGENBASE_H
#define FRAMEWORK_VOKA_LOGGER_VOKALOGGERXMLGENBASE_H

#include "Framework/voka_logger/CallLogFile.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace VOKA2Logger {

/// An element name as the log writes it: one text, or two joined (a record
/// name and a list suffix). Written through the name rule: ASCII letters, "_"
/// and, after the first character, digits, "-" and "." stay; every other byte
/// becomes "_"; an empty name is written "emptyIdent".
struct XmlName
{
    XmlName(char const* text) : head(text) {}
    XmlName(std::string_view text) : head(text) {}
    XmlName(std::string const& text) : head(text) {}
    XmlName(std::string_view first, std::string_view second) : head(first), tail(second) {}

    std::string_view head;
    std::string_view tail;
};

/// The name of a list record and the number of entries it lists: with an
/// actual count, the name gets "[desiredNumber]" when the desired count is
/// the smaller (and lists that many), else "[actualNumber]"; without one, the
/// bare name and no entries.
struct ListSelection
{
    XmlName name;
    std::uint32_t count;
};
ListSelection listNameWithCount(std::string_view name, std::uint32_t desired, std::uint32_t const* actual);

/// "<seconds>.<microseconds, six digits> s" of an elapsed time in
/// 100-nanosecond units, the seconds cut to 32 bits; returns its length.
std::size_t formatElapsedTime(std::uint64_t hundredNanoseconds, char (&text)[32]);

/// The writer of one call log: a document named after a base name and the
/// process id, kept well-formed between calls and ending with the element of
/// the call that is inside its target while one is. Calls are numbered from 1
/// in the order they begin.
///
/// Not thread-safe: every operation runs under the lock of the logger that
/// owns the generator. The file is written only at the flushes of flushStep,
/// of the comments and of closeDocument.
class VOKALoggerXmlGenBase
{
public:
    VOKALoggerXmlGenBase(std::string fileBaseName, std::string versionText);
    virtual ~VOKALoggerXmlGenBase();
    VOKALoggerXmlGenBase(VOKALoggerXmlGenBase const&) = delete;
    VOKALoggerXmlGenBase& operator=(VOKALoggerXmlGenBase const&) = delete;

    virtual void setKeepWellFormed(bool keep);
    /// Creates "<base name>-<pid>.xml" in the current directory (reporting on
    /// standard error when it cannot), writes the header and leaves the root's
    /// end tag provisional.
    virtual void openDocument();
    /// Ends the document with the root's end tag and closes the file. A call
    /// still inside its target keeps its end tag before the root's.
    virtual void closeDocument();
    /// Writes the provisional closing text (the root's end tag between calls,
    /// else the call's end tag) and flushes; the next continuation overwrites it.
    virtual void flushStep(bool betweenCalls, std::string_view callName);
    /// Ends the element of a call still inside its target, with a comment
    /// saying it was interrupted, and makes callName the current call.
    virtual void enterCall(std::string_view callName);
    /// Continues call callNumber after its target returned: reopens its element
    /// (after a "Continuing call" comment when later calls began meanwhile) and
    /// writes the return time.
    virtual std::string_view resumeCall(std::uint32_t callNumber, std::string_view callName);
    virtual void writeElapsedTime(std::string_view name, bool asElement);
    virtual void writeTag(XmlName name, bool opening, bool lineBreak);
    /// The call element in one line (name, call_num, call_time).
    virtual void openCallElement(std::string_view callName);
    virtual void closeValueElement(XmlName name);
    virtual void writeIndent(bool opening);
    virtual void writeNull(XmlName name);
    virtual void writePointer(XmlName name, void const* pointer);
    virtual void advanceCallNumber();
    virtual std::uint32_t getCallNumber();

    // One-line value elements.
    void writeNumber(XmlName name, std::uint64_t value);
    /// "0x" and at least `width` lower-case hexadecimal digits.
    void writeHex(XmlName name, std::uint64_t value, unsigned width);
    void writeBool(XmlName name, bool value);
    /// The text escaped: printable ASCII stays (the five markup characters as
    /// entities), every other byte is written "\x" and two hexadecimal digits.
    void writeString(XmlName name, std::string_view text);
    void writeNumberRef(XmlName name, std::uint32_t const* value);
    void writeNumberRef(XmlName name, std::uint64_t const* value);
    void writeBoolRef(XmlName name, bool const* value);
    /// A zero-terminated text, or NULL.
    void writeText(XmlName name, char const* text);
    /// A text read up to its zero but no further than maxLength bytes, for
    /// buffers whose termination a failed call does not promise.
    void writeText(XmlName name, char const* text, std::uint64_t maxLength);

    // Enumerations, flag sets and addresses.
    void writeExecMode(XmlName name, std::uint32_t mode);
    void writeExecModeRef(XmlName name, std::uint32_t const* mode);
    void writeParamDataType(XmlName name, std::uint32_t type);
    void writeReturnStatus(XmlName name, std::uint32_t status);
    void writeExceptionAction(XmlName name, std::uint32_t action);
    void writeBptConfiguration(XmlName name, std::uint32_t configuration);
    void writeRegAccess(XmlName name, std::uint32_t attribute);
    void writeEndianness(XmlName name, std::uint8_t endianness);
    void writeBptFeatureSet(XmlName name, std::uint32_t flags);
    void writeTriggerSet(XmlName name, std::uint32_t flags);
    void writeMemAddress(XmlName name, vexal::VOKALocation_t const& address);
    void writeOverlayAddress(XmlName name, vexal::VOKAAddrComplete_t const& address);
    void writeFormalCondition(XmlName name, vexal::VOKABptRequest_t::FormalCondition const& condition);

    // Arrays. Counts are entries; a null pointer gives one NULL element.
    void writeBoolArray(XmlName name, std::uint8_t const* values, std::uint64_t count);
    void writeCharArray(XmlName name, std::uint8_t const* characters, std::uint64_t count);
    /// The 16 value bytes, most significant first, a blank after every four.
    void writeRegisterBytes(XmlName name, std::uint8_t const (&bytes)[16]);
    void writeUint32Array(XmlName name, std::uint32_t const* values, std::uint64_t count, bool hex);
    void writeUint64Array(XmlName name, std::uint64_t const* values, std::uint64_t count, bool hex);
    void writeByteArray(XmlName name, std::uint8_t const* bytes, std::uint64_t count, bool hex);

    // Records and lists of records.
    void writeBptRequest(XmlName name, vexal::VOKABptRequest_t const* request);
    void writeBreakpointList(XmlName name, vexal::VOKABptDescription_t const* list, std::uint64_t count);
    void writeCacheInfo(XmlName name, vexal::VOKACacheInfo_t const* info);
    void writeExceptionInfo(XmlName name, vexal::VOKAException_t const& exception);
    void writeExceptionList(XmlName name, vexal::VOKAException_t const* list, std::uint64_t count);
    void writeExecModeInfo(XmlName name, vexal::VOKAExecMode_t const& mode);
    void writeExecModeList(XmlName name, vexal::VOKAExecMode_t const* list, std::uint64_t count);
    void writeFactoryError(XmlName name, vexal::VOKAFactoryErrorMessage_t const& error);
    void writeFactoryErrorRef(XmlName name, vexal::VOKAFactoryErrorMessage_t const* error);
    /// Named after the block.
    void writeMemBlockInfo(vexal::VOKAMemBlockInfo_t const& block);
    void writeMemBlockList(XmlName name, vexal::VOKAMemBlockInfo_t const* list, std::uint64_t count);
    /// Named after the space.
    void writeMemSpaceInfo(vexal::VOKAMemSpaceInfo_t const& space);
    void writeMemSpaceList(XmlName name, vexal::VOKAMemSpaceInfo_t const* list, std::uint64_t count);
    void writeOverlayIdList(XmlName name, std::uint32_t const* list, std::uint64_t count);
    void writeParameterInfo(XmlName name, vexal::VOKAParameterInfo_t const& info);
    void writeParameterInfoList(XmlName name, vexal::VOKAParameterInfo_t const* list, std::uint64_t count);
    void writeParameterInfoRef(XmlName name, vexal::VOKAParameterInfo_t const* info);
    void writeParameterValue(XmlName name, vexal::VOKAParameterValue_t const& value);
    void writeParameterValueList(XmlName name, vexal::VOKAParameterValue_t const* list, std::uint64_t count);
    void writePipeStage(XmlName name, vexal::VOKAPipeStage_t const& stage);
    void writePipeStageList(XmlName name, vexal::VOKAPipeStage_t const* list, std::uint64_t count);
    void writePipeStageFieldList(XmlName name, vexal::VOKAPipeStageField_t const* list, std::uint64_t count);
    /// Named after the register when its number has a name, else `name`.
    void writeRegister(XmlName name, vexal::VOKAReg_t const& reg);
    void writeRegisterList(XmlName name, vexal::VOKAReg_t const* list, std::uint64_t count);
    void writeRegDetails(XmlName name, vexal::VOKARegInfo_t::Details const& details);
    void writeRegGroupList(XmlName name, vexal::VOKARegGroup_t const* list, std::uint64_t count);
    /// Named after the register.
    void writeRegInfo(vexal::VOKARegInfo_t const& info);
    void writeRegInfoList(XmlName name, vexal::VOKARegInfo_t const* list, std::uint64_t count);
    void writeResetLevelList(XmlName name, vexal::VOKAResetLevel_t const* list, std::uint64_t count);
    void writeTargetFeatures(XmlName name, vexal::VOKATargetFeatures_t const* features);
    void writeTargetInfo(XmlName name, vexal::VOKATargetInfo_t const& info);
    void writeTargetInfoRef(XmlName name, vexal::VOKATargetInfo_t const* info);

protected:
    /// Name tables read by the address and register writers; set by the
    /// generator that holds them, never modified here.
    using NameTable = std::map<std::uint32_t, std::string>;
    NameTable const* memSpaceNames_ = nullptr;
    NameTable const* registerNames_ = nullptr;

    void put(std::string_view text) { out_.write(text); }
    void put(char c) { out_.write(c); }
    void putDecimal(std::uint64_t value);
    void putHex(std::uint64_t value, unsigned width);
    void putEscaped(std::string_view text);
    void putName(XmlName name);
    static void appendName(std::string& text, XmlName name);
    /// A comment between empty lines, flushed.
    void writeComment(std::string_view text);

    std::uint32_t callNumber_ = 0;
    std::uint32_t depth_ = 0;

private:
    /// Names of the values 0 to count - 1; any other value is written as the
    /// fallback text followed by the value, in hexadecimal without leading
    /// zeros or, with decimalFallback, in decimal.
    struct EnumTable
    {
        char const* const* names;
        std::size_t count;
        char const* fallback;
        bool decimalFallback;
    };
    void writeEnum(XmlName name, std::uint32_t value, EnumTable const& table);
    void writeFlagSet(XmlName name, std::uint32_t flags, char const* prefix, char const* const* bitNames,
                      unsigned namedBits);
    template <class T, class Entry>
    void writeList(XmlName name, T const* list, std::uint64_t count, XmlName nullName, Entry const& entry);
    std::string_view memSpaceName(std::uint32_t id) const;
    /// closingPosition_ where the provisional end tag of a call inside its
    /// target ends, so that it stays and ends that call's element.
    void keepCallEndTag();

    std::string fileBaseName_;
    std::string versionText_;
    std::string lastClosingText_;
    CallLogFile out_;
    bool keepWellFormed_ = true;
    bool lastClosingIsRoot_ = false;
    std::uint64_t closingPosition_ = 0;
    std::string currentCallName_;
    bool callOpen_ = false;
    // When the document was opened, in nanoseconds of the monotonic clock: the
    // times in the log measure from here, unmoved by steps of the wall clock.
    std::uint64_t startTime_ = 0;
    std::string rootEndTag_;
    std::string scratch_;
    char const* factoryErrorNames_[14];
};

}  // namespace VOKA2Logger

#endif
