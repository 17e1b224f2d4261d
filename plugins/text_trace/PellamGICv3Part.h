#ifndef PLUGINS_TEXT_TRACE_PELLAMGICV3PART_H
#define PLUGINS_TEXT_TRACE_PELLAMGICV3PART_H

// The lines of an interrupt-controller component (distributor,
// redistributor, CPU interface, interrupt translation service): where each
// traced value lies in the records of the component's sources, how each
// source's record becomes one line, and the lines collected until the
// plug-in writes the component's step.
//
// The component's per-component object binds the sources with the binding
// lists held here and hands every record to `PellamGICv3Part::format` with
// the source's line kind; nothing else of a line is decided outside. What
// decides whether an event makes a line at all (the trace window), the
// unbuffered write and the flush after a completed ITS command belong to that
// object's event callback. Simulation thread only; once the step's text has
// grown to its working size, an event allocates nothing.

#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/PerComponent.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dorvik {

/// The text of a text field, read no further than the field holds: its
/// stored count (a variable-size field) or its size (a fixed one), and
/// ending before the first zero byte within. A text the model stored without
/// its zero byte is shown whole and never makes a line read past it. Empty
/// for a missing field.
std::string_view boundedText(void const* record, FieldSlot const& slot);

/// Tag type of the enumerated descriptor.
struct EnumField
{};

/// One field of one interrupt-controller source: where its value lies in the
/// source's records (filled by `Dorvik::attachSource` through the field
/// set's binding list) and how a line shows it. Reads are bounded by the
/// field's own size, so a model that stores a field narrower than the
/// descriptor expects never makes a line read past it.
struct SimpleTraceFieldBase
{
    /// `width`: bytes read for the value (0 for a text).
    explicit SimpleTraceFieldBase(unsigned width) : width(width) {}
    virtual ~SimpleTraceFieldBase() = default;
    SimpleTraceFieldBase(SimpleTraceFieldBase const&) = delete;
    SimpleTraceFieldBase& operator=(SimpleTraceFieldBase const&) = delete;

    /// Appends the value in the descriptor's format.
    virtual void print(zg::TextBuffer& text, void const* record) const = 0;
    /// Called once the source was registered, with the source and this
    /// field's name. Only the enumerated descriptor learns anything.
    virtual void bindToSource(RUVO::v1::TraceSource* source, char const* fieldName);

    /// The value as an unsigned number, `width` bytes little-endian (for
    /// the lines that read a field directly).
    uint64_t read(void const* record) const { return readUnsigned(record, slot, width); }

    FieldSlot slot;
    unsigned const width;
};

/// An unsigned value of 8, 16, 32 or 64 bits: "0x" and 2, 4, 8 or 16
/// lower-case digits.
template <class T>
struct SimpleTraceField final : SimpleTraceFieldBase
{
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8, "an unsigned integer type");
    SimpleTraceField() : SimpleTraceFieldBase(sizeof(T)) {}
    void print(zg::TextBuffer& text, void const* record) const override
    {
        uint64_t const value = read(record);
        text.append("0x", 2);
        if constexpr (sizeof(T) == 1)
            text.appendHex8(static_cast<uint8_t>(value));
        else if constexpr (sizeof(T) == 2)
            text.appendHex16(static_cast<uint16_t>(value));
        else if constexpr (sizeof(T) == 4)
            text.appendHex32(static_cast<uint32_t>(value));
        else
            text.appendHex64(value);
    }
};

/// A flag byte: "1" when non-zero, else "0".
template <>
struct SimpleTraceField<bool> final : SimpleTraceFieldBase
{
    SimpleTraceField() : SimpleTraceFieldBase(1) {}
    void print(zg::TextBuffer& text, void const* record) const override { text.appendDigit(read(record) != 0); }
};

/// A text stored in the record: its characters (see `boundedText`).
template <>
struct SimpleTraceField<char const*> final : SimpleTraceFieldBase
{
    SimpleTraceField() : SimpleTraceFieldBase(0) {}
    void print(zg::TextBuffer& text, void const* record) const override { text.append(boundedText(record, slot)); }
};

/// A 32-bit code shown by its element name, the beginning all names share
/// taken off; "UNKNOWN_0x" and the code's digits for a code without one.
template <>
struct SimpleTraceField<EnumField> final : SimpleTraceFieldBase
{
    SimpleTraceField() : SimpleTraceFieldBase(4) {}
    void print(zg::TextBuffer& text, void const* record) const override;
    /// Learns the field's elements from the source (none when it has no
    /// such field or no elements), then strips the shared beginning.
    void bindToSource(RUVO::v1::TraceSource* source, char const* fieldName) override;

    /// Stores `name` under `code`, replacing an earlier name.
    void learn(uint32_t code, char const* name) { names[code] = name; }
    /// Takes the longest beginning every name shares off every name (none
    /// when the names share no first character).
    void stripSharedBeginning();

    std::map<uint32_t, std::string> names;
};

/// The descriptors of one source's fields in field order, with the binding
/// list that fills their slots (one required entry per field, then an empty
/// entry).
struct GICv3FieldSet
{
    std::vector<std::unique_ptr<SimpleTraceFieldBase>> fields;
    std::vector<Dorvik::FieldBinding> bindings;
    /// " NAME:" per field, made once: what a line shows before a value.
    std::vector<std::string> labels;

    /// `SimpleTraceFieldBase::bindToSource` on every descriptor, in order;
    /// called after the source was registered successfully.
    void bindToSource(RUVO::v1::TraceSource* source) const;
};

/// Where the values of a register read, write or update lie.
struct GICv3RegisterRecord
{
    FieldSlot value, banked, a0, a1, a2, a3, regName;
};

/// Where the values of a message between a CPU interface and a
/// redistributor lie, and the names of its command codes.
struct GICv3CommsRecord
{
    FieldSlot command, dataLength, data;
    std::map<uint8_t, std::string> names;
};

class PellamGICv3Part : public PellamPart
{
public:
    /// The line kinds, one per event callback: the six register-access
    /// groups, the four message directions, then one per field-set source in
    /// the order of `fieldSetSource` (the order the sources are attached in).
    enum LineKind : unsigned
    {
        kRegisterWrite32,
        kRegisterWrite64,
        kRegisterUpdate32,
        kRegisterUpdate64,
        kRegisterRead32,
        kRegisterRead64,
        kCpuInterfaceSend,
        kCpuInterfaceReceive,
        kRedistributorSendBelow,
        kRedistributorReceiveBelow,
        kFirstFieldSet
    };
    static constexpr unsigned kRegisterRecordCount = 6;
    static constexpr unsigned kCommsRecordCount = 4;
    /// 44 sources of an interrupt translation service, then the two LPI
    /// pending-change sources of a redistributor.
    static constexpr unsigned kFieldSetCount = 46;
    static constexpr unsigned kItsFieldSetCount = 44;
    /// The field set of "GICv3_CommandComplete", whose event also flushes.
    static constexpr unsigned kCommandCompleteSet = 19;
    static constexpr unsigned kLineKindCount = kFirstFieldSet + kFieldSetCount;

    /// `label`: the component's short name, which every line prefix shows.
    PellamGICv3Part(Dorvik& plugin, std::string const& label);

    /// The source of field set `index` (below kFieldSetCount).
    static char const* fieldSetSource(unsigned index);
    /// The field set of `source`'s line kind, or -1 for a source without one.
    static int fieldSetIndex(char const* source);

    /// Indexed by line kind (the first six and the next four).
    std::array<GICv3RegisterRecord, kRegisterRecordCount> registers;
    std::array<GICv3CommsRecord, kCommsRecordCount> comms;
    GICv3FieldSet& fieldSet(unsigned index) { return sets_[index]; }
    GICv3FieldSet const& fieldSet(unsigned index) const { return sets_[index]; }

    /// The binding list of a register-access kind: VALUE, REG_NAME, BANKED,
    /// A3 to A0; with `updatedValue` (writes) UPDATED_VALUE in VALUE's place;
    /// VALUE and REG_NAME alone for the two update kinds.
    Dorvik::FieldBinding const* registerBindings(unsigned kind, bool updatedValue) const;
    /// The binding list of a message kind: COMMAND, DATA_LENGTH, DATA.
    Dorvik::FieldBinding const* commsBindings(unsigned kind) const;
    /// Stores the names of `source`'s COMMAND elements under the low 8 bits
    /// of their values, later elements replacing earlier ones (nothing for a
    /// missing field or one without elements).
    void learnCommandNames(unsigned kind, RUVO::v1::TraceSource* source);

    /// Formats `record` of a source of line kind `kind` as one line and
    /// queues it: the one entry point of every event callback.
    void format(unsigned kind, void const* record);

    // The formatters by line shape; `format` picks one.
    void formatRegisterRead(bool wide, void const* record);
    void formatRegisterWrite(bool wide, void const* record);
    void formatRegisterUpdate(bool wide, void const* record);
    void formatMessage(unsigned kind, void const* record);
    /// Keyword, then " LABEL:value" per field, then the fixed suffix: the
    /// command starts, table reads and most table writes.
    void formatFieldLine(unsigned set, void const* record);
    void formatCommandComplete(unsigned set, void const* record);
    void formatCommandDecode(unsigned set, void const* record);
    /// The collection-table writes, labelled ID and TARGET.
    void formatCollectionWrite(unsigned set, void const* record);
    void formatTranslation(unsigned set, void const* record);
    void formatPendingUpdate(unsigned set, void const* record);

    /// Appends a finished line (without its line feed) to the pending lines.
    void queueLine(std::string_view text);
    bool pending() const { return lines_.lineCount() != 0; }
    /// Each pending line after its prefix, in arrival order.
    void emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit) const
    {
        lines_.writeLines(*this, text, timestamp, unit);
    }
    void reset() { lines_.clear(); }
    FBL const& lines() const { return lines_; }

private:
    /// "RR", "R": the register name text (with its bank owner), then the
    /// value.
    void formatRegisterAccess(char const* keyword, GICv3RegisterRecord const& slots, bool wide, void const* record);
    zg::TextBuffer& line() { return lines_.text(); }
    void endLine();

    std::array<GICv3FieldSet, kFieldSetCount> sets_;
    // Per register record: the list with VALUE, and with UPDATED_VALUE.
    std::array<std::array<std::array<Dorvik::FieldBinding, 8>, 2>, kRegisterRecordCount> registerBindings_{};
    std::array<std::array<Dorvik::FieldBinding, 4>, kCommsRecordCount> commsBindings_{};
    FBL lines_;
};

}  // namespace dorvik

#endif
