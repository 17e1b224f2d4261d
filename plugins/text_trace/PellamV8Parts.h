#ifndef PLUGINS_TEXT_TRACE_PELLAMV8PARTS_H
#define PLUGINS_TEXT_TRACE_PELLAMV8PARTS_H

// The line parts of a 64-bit core: its instruction line, 64-bit core
// registers ("R <name> <16 digits>"), wide vector and matrix registers,
// 64- and 128-bit system-register writes, and the lines of generic event
// sources printed field by field. Lines go into the part's FBL as the events
// come, each with its line end; a steady trace allocates nothing per event.

#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/PirnCoreEvents.h"

#include <cstdint>
#include <map>
#include <string>

class Dorvik;

namespace RUVO {
namespace v1 {
class EventClass;
}  // namespace v1
}  // namespace RUVO

namespace dorvik {

/// The instruction line of a 64-bit core: A64 code (ISET 4) shows "O" and
/// its opcode as 8 hexadecimal digits.
class PellamInst64Part : public PellamInstPart
{
public:
    using PellamInstPart::PellamInstPart;

protected:
    char letterOf(unsigned iset) const override;
};

/// "R <name> <16 uppercase digits>" of CORE_REGS64; "R regid<n> …" for a
/// register number without a name.
class PellamReg64Part : public PirnLinePart
{
public:
    using PirnLinePart::PirnLinePart;
    FieldSlot id, value;
    /// Register names by the element value's low 8 bits.
    std::map<uint8_t, std::string> names;
    void fill(void const* record);
};

/// "R <name> <bytes>" of a wide register write: the value's bytes last
/// first, "_" between groups of four. The vector register sources share one
/// part, each with its own field positions.
class PellamRuskoRegPart : public PirnLinePart
{
public:
    using PirnLinePart::PirnLinePart;
    struct Slots
    {
        FieldSlot id, value;
    } write, update;
    /// Register names by the full element value; a later source's element of
    /// the same value replaces an earlier one.
    std::map<uint32_t, std::string> names;
    void addNames(EnumNames const* elements);
    void fillWrite(void const* record) { fill(write, record); }
    void fillUpdate(void const* record) { fill(update, record); }

private:
    void fill(Slots const& slots, void const* record);
};

/// "R <name> <high>:<low>" of SYSREG_WRITE64 and SYSREG_WRITE128, or the
/// register number's encoded form without a name.
class PellamPelkinSysregPart : public PirnLinePart
{
public:
    using PirnLinePart::PirnLinePart;
    struct Slots
    {
        FieldSlot regnum, value;
        /// REGNUM's elements (not owned); null when it is no enumeration.
        EnumNames const* names = nullptr;
    } write64, write128;
    void fill64(void const* record);
    void fill128(void const* record);

private:
    /// "R " and the name of `regnum`, or its encoded form.
    static void appendRegister(zg::TextBuffer& text, Slots const& slots, uint32_t regnum);
};

/// Appends to `format` the line of a generic source named `sourceName`
/// whose records are those of `eventClass`: the name, ":" when it has
/// fields, " <field>=<value>" per field in class order, and a line feed.
void buildGenericLine(zg::LineFormat& format, char const* sourceName, RUVO::v1::EventClass& eventClass);

/// The lines of one generic source. The parts of a core form a chain, each
/// linked to the one made before it.
class PellamGenericPart : public PirnLinePart
{
public:
    /// `owner`: the object whose step the lines go into; `previous`: the part
    /// made before this one (null for the first).
    PellamGenericPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName, PellamGenericPart* previous);

    /// Builds the record printer once, at subscription.
    void build(char const* sourceName, RUVO::v1::EventClass& eventClass);
    void fill(void const* record);
    PellamGenericPart* previous() const { return previous_; }
    LineOwner& owner() const { return owner_; }

private:
    LineOwner& owner_;
    PellamGenericPart* previous_;
    zg::LineFormat format_;
};

}  // namespace dorvik

#endif
