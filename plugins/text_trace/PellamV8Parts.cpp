/*
 * Turns register-write and generic event records into finished text lines for a traced core. Each
 * fill method reads its fields through slots, appends one newline-terminated line to the part's
 * `lines_` and marks its end, so several events of one step stay separate lines. The slots and
 * name tables have to be set before records arrive. A generic part instead prepares its line
 * format once in `build`, and `fill` renders every later record through it.
 */
#include "plugins/text_trace/PellamV8Parts.h"

#include "Framework/trace/sources/RuvoTrace.h"

#include <cstring>
#include <string>

namespace dorvik {

char PellamInst64Part::letterOf(unsigned iset) const
{
    return iset == 4 ? 'O' : PellamInstPart::letterOf(iset);
}

void PellamReg64Part::fill(void const* record)
{
    // A missing ID field reads as 0, so the line then carries register 0's name, or "regid0" when
    // no name is known.
    auto const number = static_cast<uint8_t>(readUnsigned(record, id, 1));
    zg::TextBuffer& text = lines_.text();
    auto const found = names.find(number);
    if (found != names.end()) {
        appendRegisterName(text, found->second.c_str(), found->second.size());
    } else {
        text.append("R regid");
        text.appendDecimal32(number);
    }
    text.appendChar(' ');
    text.appendUpperHex64(readUnsigned(record, value));
    text.appendChar('\n');
    lines_.endLine();
}

void PellamRuskoRegPart::addNames(EnumNames const* elements)
{
    // A null table leaves the names as they are. Otherwise a number already present takes the new
    // name and the rest stay, so with overlapping tables the last call wins.
    if (elements == nullptr)
        return;
    for (auto const& [number, name] : elements->names)
        names[number] = name;
}

void PellamRuskoRegPart::fill(Slots const& slots, void const* record)
{
    // A narrow ID is read no wider than its field.
    auto const number = static_cast<uint32_t>(readUnsigned(record, slots.id, 4));
    zg::TextBuffer& text = lines_.text();
    auto const found = names.find(number);
    if (found != names.end()) {
        text.append("R ");
        text.append(found->second);
    } else {
        text.append("R regid");
        text.appendDecimal32(number);
    }
    text.appendChar(' ');
    std::size_t count = 0;
    // A missing value field gives a null pointer and a count of 0: the line is still written, with
    // no digits after the blank.
    unsigned char const* const bytes = readBytes(record, slots.value, &count);
    text.appendHexBytes(bytes, count, false);
    text.appendChar('\n');
    lines_.endLine();
}

void PellamPelkinSysregPart::appendRegister(zg::TextBuffer& text, Slots const& slots, uint32_t regnum)
{
    // An empty name counts as none, so the line still identifies the register by its encoding.
    char const* const name = slots.names != nullptr ? slots.names->find(regnum) : nullptr;
    if (name != nullptr && name[0] != '\0') {
        appendRegisterName(text, name, std::strlen(name));
        return;
    }
    // Without a name (or without an element table): op0/op1/CRn/CRm/op2
    // packed as the model packs them.
    text.append("R ");
    // Regnum 0xC43 gives crn 3 (bits 10-13), crm 1 (bits 6-9), opc2 0 (bits 3-5) and opc1 3 (bits
    // 0-2), written "R c3_3_c1_0".
    appendEncoding(text, "c", (regnum >> 10) & 0xf, regnum & 0x7, (regnum >> 6) & 0xf, (regnum >> 3) & 0x7);
}

void PellamPelkinSysregPart::fill64(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    appendRegister(text, write64, static_cast<uint32_t>(readUnsigned(record, write64.regnum, 4)));
    uint64_t const value = readUnsigned(record, write64.value);
    text.appendChar(' ');
    text.appendHex32(static_cast<uint32_t>(value >> 32));
    text.appendChar(':');
    text.appendHex32(static_cast<uint32_t>(value));
    text.appendChar('\n');
    lines_.endLine();
}

void PellamPelkinSysregPart::fill128(void const* record)
{
    zg::TextBuffer& text = lines_.text();
    appendRegister(text, write128, static_cast<uint32_t>(readUnsigned(record, write128.regnum, 4)));
    uint64_t low = 0;
    uint64_t high = 0;
    readUnsigned128(record, write128.value, &low, &high);
    text.appendChar(' ');
    text.appendHex64(high);
    text.appendChar(':');
    text.appendHex64(low);
    text.appendChar('\n');
    lines_.endLine();
}

void buildGenericLine(zg::LineFormat& format, char const* sourceName, RUVO::v1::EventClass& eventClass)
{
    format.appendLiteral(sourceName != nullptr ? sourceName : "");
    uint32_t const fields = eventClass.GetNumFields();
    if (fields != 0)
        format.appendChar(':');
    for (uint32_t index = 0; index < fields; ++index) {
        RUVO::v1::EventFieldType* const type = eventClass.GetFieldType(index);
        int64_t const offset = eventClass.GetValueOffset(index);
        // Records begin with their class number, so offset 0 cannot be a field. The colon above
        // depends on the declared field count, so a class whose fields are all skipped still
        // prints "NAME:".
        if (type == nullptr || offset <= 0)
            continue;
        char const* const name = type->GetName();
        format.appendChar(' ');
        format.appendLiteral(name != nullptr ? name : "");
        format.appendChar('=');
        format.addFieldPrinter(static_cast<uint64_t>(offset), *type, false);
    }
    format.appendChar('\n');
    format.finish();
}

PellamGenericPart::PellamGenericPart(Dorvik& plugin, LineOwner& owner, std::string const& shortName,
                                     PellamGenericPart* previous)
    : PirnLinePart(plugin, shortName), owner_(owner), previous_(previous)
{
}

void PellamGenericPart::build(char const* sourceName, RUVO::v1::EventClass& eventClass)
{
    buildGenericLine(format_, sourceName, eventClass);
}

void PellamGenericPart::fill(void const* record)
{
    // One buffer for every generic line of the process, made on first use;
    // records are printed one at a time on the simulation thread.
    static zg::TextBuffer line(513);
    // The buffer is shared, so the previous record's text must be dropped before rendering.
    line.reset();
    format_.render(line, record);
    // The text has to be copied out before the next generic record reuses the buffer. Its newline
    // already comes from the format, so none is added here.
    lines_.text().append(line.data(), static_cast<std::size_t>(line.size()));
    lines_.endLine();
}

}  // namespace dorvik
