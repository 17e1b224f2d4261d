/*
 * Turns the event records of interrupt-controller sources into text lines. kSourceRows describes
 * each field-set source once, and the constructor makes readers, labels and binding lists from it;
 * the bindings point to the slots through which the formatters find a value in a record. format
 * picks the formatter by kind: fixed functions for register accesses and messages, the row's own
 * member function for the rest. A formatter takes the line buffer, appends its text and finishes
 * with endLine. Rows, sets and kinds are tied together by index, so their orders have to agree.
 */
#include "plugins/text_trace/PellamGICv3Part.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace dorvik {

namespace {

/// The formatter of a source's line: from its row and field set.
using Formatter = void (PellamGICv3Part::*)(unsigned set, void const* record);

// Chooses the reader that makeField builds for a field. None is the zero value and so fills the
// entries a row leaves unused.
enum class Kind : uint8_t
{
    None,
    U8,
    U16,
    U32,
    U64,
    Flag,
    Enum,
    Text,
};

// A null name marks an unused entry and thereby the end of the row's fields.
struct FieldRow
{
    char const* name;
    Kind kind;
};

// The rows of GICv3_CommandDecode, GICv3_VMOVI and GICv3_MOVI use all seven entries, so a row need
// not have a null name after its last field.
constexpr std::size_t kMostFields = 7;

/// One interrupt-controller source with a field set: its fields in record
/// order, its formatter, the line's first words and the text after its last
/// value. A pending-change line begins with the keyword when its flag is set
/// and with the suffix when not; a translation ends with the suffix when its
/// flag is set.
struct SourceRow
{
    char const* source;
    // The formatter gets the row's index as its set, which lets one function serve many rows.
    Formatter format;
    // Where a formatter appends the first value directly, the keyword brings its own blank or
    // prefix, as in "EXEC_END " and "DECODE 0x".
    char const* keyword;
    char const* suffix;
    FieldRow fields[kMostFields];
};

constexpr Kind k8 = Kind::U8;
constexpr Kind k16 = Kind::U16;
constexpr Kind k32 = Kind::U32;
constexpr Kind k64 = Kind::U64;
constexpr Kind kFlag = Kind::Flag;
constexpr Kind kEnum = Kind::Enum;
constexpr Kind kText = Kind::Text;
constexpr Formatter kFields = &PellamGICv3Part::formatFieldLine;

// The sources in the order they are attached: the 44 of an interrupt
// translation service, then the two of a redistributor. Like fields do not
// always have like widths (DEVICE of the three virtual mappings, ID of the
// two collection walks), so each row spells its own.
constexpr SourceRow kSourceRows[] = {
    {"GICv3_CommandStart_MOVI", kFields, "EXEC MOVI", "", {{"DEVICE", k32}, {"ID", k32}, {"COLLECTION", k16}}},
    {"GICv3_CommandStart_INT", kFields, "EXEC INT", "", {{"DEVICE", k32}, {"ID", k32}}},
    {"GICv3_CommandStart_CLEAR", kFields, "EXEC CLEAR", "", {{"DEVICE", k32}, {"ID", k32}}},
    {"GICv3_CommandStart_SYNC", kFields, "EXEC SYNC", "", {{"TARGET", k64}}},
    {"GICv3_CommandStart_MAPD",
     kFields,
     "EXEC MAPD",
     "",
     {{"VALID", kFlag}, {"DEVICE", k32}, {"ITT_ADDRESS", k64}, {"SIZE", k8}}},
    {"GICv3_CommandStart_MAPC", kFields, "EXEC MAPC", "", {{"VALID", kFlag}, {"COLLECTION", k16}, {"TARGET", k64}}},
    {"GICv3_CommandStart_MAPI", kFields, "EXEC MAPI", "", {{"DEVICE", k32}, {"ID", k32}, {"COLLECTION", k16}}},
    {"GICv3_CommandStart_MAPVI",
     kFields,
     "EXEC MAPVI",
     "",
     {{"DEVICE", k32}, {"ID", k32}, {"PHYSICAL_ID", k32}, {"COLLECTION", k16}}},
    {"GICv3_CommandStart_INV", kFields, "EXEC INV", "", {{"DEVICE", k32}, {"ID", k32}}},
    {"GICv3_CommandStart_INVALL", kFields, "EXEC INVALL", "", {{"COLLECTION", k16}}},
    {"GICv3_CommandStart_MOVALL", kFields, "EXEC MOVALL", "", {{"SOURCE", k64}, {"TARGET", k64}}},
    {"GICv3_CommandStart_DISCARD", kFields, "EXEC DISCARD", "", {{"DEVICE", k32}, {"ID", k32}}},
    {"GICv3_CommandStart_VMAPP",
     kFields,
     "EXEC VMAPP",
     "",
     {{"VALID", kFlag}, {"VCPU", k16}, {"TARGET_ADDRESS", k64}, {"VPT_ADDRESS", k64}, {"SIZE", k8}}},
    {"GICv3_CommandStart_VMAPI",
     kFields,
     "EXEC VMAPI",
     "",
     {{"DEVICE", k16}, {"VCPU", k16}, {"ID", k32}, {"PHYSICAL_ID", k32}}},
    {"GICv3_CommandStart_VMAPVI",
     kFields,
     "EXEC VMAPVI",
     "",
     {{"DEVICE", k16}, {"VCPU", k16}, {"ID", k32}, {"VIRTUAL_ID", k32}, {"PHYSICAL_ID", k32}}},
    {"GICv3_CommandStart_VMOVI",
     kFields,
     "EXEC VMOVI",
     "",
     {{"DEVICE", k16}, {"VCPU", k16}, {"ID", k32}, {"PHYSICAL_ID", k32}}},
    {"GICv3_CommandStart_VMOVP",
     kFields,
     "EXEC VMOVP",
     "",
     {{"VCPU", k16}, {"TARGET_ADDRESS", k64}, {"SEQUENCE_NUM", k16}, {"ITS_LIST", k16}}},
    {"GICv3_CommandStart_VINVALL", kFields, "EXEC VINVALL", "", {{"VCPU", k16}}},
    {"GICv3_CommandStart_VSYNC", kFields, "EXEC VSYNC", "", {{"VCPU", k16}}},
    {"GICv3_CommandComplete",
     &PellamGICv3Part::formatCommandComplete,
     "EXEC_END ",
     "",
     {{"COMMAND_TYPE", kEnum}, {"ERROR", kEnum}, {"SUCCESS", kFlag}}},
    {"GICv3_TableWalk_Device",
     kFields,
     "TABLE_RD DEVICE",
     "",
     {{"DEVICE_ID", k32}, {"ITT_ADDRESS", k64}, {"INTERRUPT_BITS", k8}}},
    {"GICv3_TableWalk_VCPU",
     kFields,
     "TABLE_RD VCPU",
     "",
     {{"VCPU", k16}, {"TARGET", k64}, {"VPT_ADDRESS", k64}, {"VINTERRUPT_BITS", k8}}},
    {"GICv3_TableWalk_ITT",
     kFields,
     "TABLE_RD ITT",
     "",
     {{"ITT_ADDRESS", k64}, {"ID", k32}, {"PHYSICAL_ID", k32}, {"COLLECTION_ID", k16}}},
    {"GICv3_TableWalk_ITT_VLPI",
     kFields,
     "TABLE_RD ITT_VLPI",
     "",
     {{"ITT_ADDRESS", k64}, {"ID", k32}, {"PHYSICAL_ID", k32}, {"VCPU", k16}}},
    {"GICv3_TableWalk_Collection", kFields, "TABLE_RD COLLECTION", "", {{"ID", k64}, {"TARGET", k64}}},
    {"Ravlen.Warning.GICv3_InvalidTargetAddress", kFields, "INVALID", "", {{"PROCESSOR_NUM", k64}}},
    {"GICv3_TableWalk_DeviceInvalid", kFields, "TABLE_RD", " FAULT", {{"DEVICE_ID", k32}}},
    {"GICv3_TableWalk_ITTInvalid", kFields, "TABLE_RD ITT", " FAULT", {{"ITT_ADDRESS", k64}, {"ID", k32}}},
    {"GICv3_TableWalk_CollectionInvalid", kFields, "TABLE_RD COLLECTION", " FAULT", {{"ID", k16}}},
    {"GICv3_CommandDecode",
     &PellamGICv3Part::formatCommandDecode,
     "DECODE 0x",
     "",
     {{"OFFSET", k32},
      {"DATA_0", k64},
      {"DATA_1", k64},
      {"DATA_2", k64},
      {"DATA_3", k64},
      {"VALID", kFlag},
      {"COMMAND_NAME", kText}}},
    {"GICv3_MAPDMap",
     kFields,
     "TABLE_WR DEVICE_MAP",
     "",
     {{"DEVICE_ID", k32}, {"ITT_ADDRESS", k64}, {"INTERRUPT_BITS", k8}}},
    {"GICv3_VMAPP_Map",
     kFields,
     "TABLE_WR VCPU_MAP",
     "",
     {{"VCPU", k16}, {"TARGET_ADDRESS", k64}, {"VPT_ADDRESS", k64}}},
    {"GICv3_VMAPP_Unmap", kFields, "TABLE_WR VCPU_UNMAP", "", {{"VCPU", k16}}},
    {"GICv3_MAPDUnmap", kFields, "TABLE_WR DEVICE_UNMAP", "", {{"DEVICE_ID", k32}}},
    {"GICv3_MAPCMap",
     &PellamGICv3Part::formatCollectionWrite,
     "TABLE_WR COLLECTION_MAP",
     "",
     {{"COLLECTION_ID", k16}, {"ADDRESS", k64}}},
    {"GICv3_MAPCMapMonolithic",
     &PellamGICv3Part::formatCollectionWrite,
     "TABLE_WR COLLECTION_MAP",
     "",
     {{"COLLECTION_ID", k16}, {"PROC_NUM", k32}}},
    {"GICv3_MAPCUnmap",
     &PellamGICv3Part::formatCollectionWrite,
     "TABLE_WR COLLECTION_UNMAP",
     "",
     {{"COLLECTION_ID", k16}}},
    {"GICv3_VMAPI",
     kFields,
     "TABLE_WR ITT_VMAP",
     "",
     {{"DEVICE_ID", k32}, {"ITT_ADDRESS", k64}, {"ID", k32}, {"PHYSICAL_ID", k32}, {"VIRTUAL_ID", k32}, {"VCPU", k16}}},
    {"GICv3_VMOVI",
     kFields,
     "TABLE_WR ITT_VREMAP",
     "",
     {{"DEVICE_ID", k32},
      {"ID", k32},
      {"VIRTUAL_ID", k32},
      {"PHYSICAL_ID", k32},
      {"OLD_VCPU", k16},
      {"NEW_VCPU", k16},
      {"MOVE_REQUIRED", kFlag}}},
    {"GICv3_MAPI",
     kFields,
     "TABLE_WR ITT_MAP",
     "",
     {{"DEVICE_ID", k32}, {"ITT_ADDRESS", k64}, {"ID", k32}, {"PHYSICAL_ID", k32}, {"COLLECTION_ID", k16}}},
    {"GICv3_DISCARD", kFields, "TABLE_WR ITT_UNMAP", "", {{"DEVICE_ID", k32}, {"ITT_ADDRESS", k64}, {"ID", k32}}},
    {"GICv3_MOVI",
     kFields,
     "TABLE_WR ITT_REMAP",
     "",
     {{"DEVICE_ID", k32},
      {"ITT_ADDRESS", k64},
      {"ID", k32},
      {"PHYSICAL_ID", k32},
      {"OLD_COLLECTION_ID", k16},
      {"NEW_COLLECTION_ID", k16},
      {"MOVE_REQUIRED", kFlag}}},
    {"GICv3_ITS_TranslationStart",
     &PellamGICv3Part::formatTranslation,
     "TRANSLATE",
     "START",
     {{"DEVICE_ID", k32}, {"EVENT_ID", k32}, {"START", kFlag}}},
    {"GICv3_ITS_TranslationStatus",
     &PellamGICv3Part::formatTranslation,
     "TRANSLATE",
     "SUCCESS",
     {{"DEVICE_ID", k32}, {"EVENT_ID", k32}, {"SUCCESS", kFlag}}},
    {"GICv3_LPI_PendingUpdate",
     &PellamGICv3Part::formatPendingUpdate,
     "SETPEND",
     "CLRPEND",
     {{"INTERRUPT_ID", k32}, {"SETnCLEAR", kFlag}}},
    {"GICv3_VLPI_PendingUpdate",
     &PellamGICv3Part::formatPendingUpdate,
     "VSETPEND",
     "VCLRPEND",
     {{"INTERRUPT_ID", k32}, {"VPTADDR", k64}, {"SETnCLEAR", kFlag}}},
};
// The constructor and the formatters use one index for both kSourceRows and sets_, so the two have
// to be of equal length. The order of the rows is not covered by this test.
static_assert(sizeof kSourceRows / sizeof kSourceRows[0] == PellamGICv3Part::kFieldSetCount, "one row per field set");

// A comparison that can run at compile time, for the assertion below. It stops at the first
// difference or at the end of a, and the texts are equal if both stand at their end: "AB" against
// "ABC" compares 0 with C and fails.
constexpr bool sameText(char const* a, char const* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
// kCommandCompleteSet is a number set apart from the table. A row inserted before the
// completion's, now at index 19, would make it name another source, and the build stops here
// instead.
static_assert(sameText(kSourceRows[PellamGICv3Part::kCommandCompleteSet].source, "GICv3_CommandComplete"),
              "the completion's set");

// The kind has to suit the field's type in the record, because the reader made here also decides
// how the value is printed.
std::unique_ptr<SimpleTraceFieldBase> makeField(Kind kind)
{
    switch (kind) {
    case Kind::U8:
        return std::make_unique<SimpleTraceField<unsigned char>>();
    case Kind::U16:
        return std::make_unique<SimpleTraceField<unsigned short>>();
    case Kind::U32:
        return std::make_unique<SimpleTraceField<unsigned int>>();
    case Kind::U64:
        return std::make_unique<SimpleTraceField<unsigned long long>>();
    case Kind::Flag:
        return std::make_unique<SimpleTraceField<bool>>();
    case Kind::Enum:
        return std::make_unique<SimpleTraceField<EnumField>>();
    // These leave the switch and get the text reader below, so the result is not null for any
    // kind.
    case Kind::Text:
    case Kind::None:
        break;
    }
    return std::make_unique<SimpleTraceField<char const*>>();
}

// The register-access kinds in record order: the keyword of their lines.
constexpr char const* kRegisterKeywords[PellamGICv3Part::kRegisterRecordCount] = {"R", "R", "R", "R", "RR", "RR"};

}  // namespace

// Gives a text field as a view into the record, without a copy, so the view is good only as long
// as the record is. An absent field gives an empty view. The text ends at its first null byte or
// at the limit, whichever comes first: "ABCD" and a null in a field of 8 bytes gives 4 characters.
std::string_view boundedText(void const* record, FieldSlot const& slot)
{
    if (!slot.present())
        return {};
    char const* const at = static_cast<char const*>(record) + slot.offset;
    std::size_t limit = slot.size;
    // A slot without a size of its own takes its limit from the byte count that readBytes delivers
    // for this record. If that leaves the limit at 0, the view is empty.
    if (limit == 0)
        readBytes(record, slot, &limit);
    return {at, strnlen(at, limit)};
}

// The default takes nothing from the source; the enumeration field overrides it to fetch its
// names.
void SimpleTraceFieldBase::bindToSource(RUVO::v1::TraceSource* /*source*/, char const* /*fieldName*/) {}

void SimpleTraceField<EnumField>::print(zg::TextBuffer& text, void const* record) const
{
    auto const code = static_cast<uint32_t>(read(record));
    auto const found = names.find(code);
    if (found != names.end()) {
        text.append(found->second);
        return;
    }
    // A code without a name still shows its number: 18 prints as UNKNOWN_0x12. The 10 is the
    // length of the literal and has to change with it.
    text.append("UNKNOWN_0x", 10);
    text.appendHexAtLeast(code, 1);
}

void SimpleTraceField<EnumField>::bindToSource(RUVO::v1::TraceSource* source, char const* fieldName)
{
    RUVO::v1::EventFieldType* const field = source->GetField(fieldName);
    // Without the field or its elements no name is learned, and print falls back to the number.
    if (field == nullptr || field->GetNumEnumElements() == 0)
        return;
    for (uint32_t element = 0; element < field->GetNumEnumElements(); ++element) {
        uint32_t code = 0;
        char const* name = nullptr;
        // An element whose query fails or that has no name is skipped, and the others are still
        // learned.
        if (field->GetEnumElement(element, &code, &name) == vexal::VOKA_STATUS_OK && name != nullptr)
            learn(code, name);
    }
    // This has to wait until the loop is done, since the shared beginning depends on the whole set
    // of names.
    stripSharedBeginning();
}

// Cuts from the names the longest beginning they have in common, compared character by character:
// ERR_NONE and ERR_SIZE become NONE and SIZE.
void SimpleTraceField<EnumField>::stripSharedBeginning()
{
    if (names.empty())
        return;
    // This refers to a string inside the map, so nothing may be erased until the comparing loop
    // has ended.
    std::string const& first = names.begin()->second;
    std::size_t shared = first.size();
    for (auto const& entry : names) {
        std::string const& name = entry.second;
        std::size_t same = 0;
        while (same < shared && same < name.size() && name[same] == first[same])
            ++same;
        // The inner loop stops at shared, so the value can only shrink from name to name. At 0
        // there is nothing to cut and the names stay as they are.
        shared = same;
        if (shared == 0)
            return;
    }
    for (auto& entry : names)
        entry.second.erase(0, shared);
}

void GICv3FieldSet::bindToSource(RUVO::v1::TraceSource* source) const
{
    // Field i and binding i belong together. The list of bindings is one longer because of its
    // null end mark, so the loop counts the fields.
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i]->bindToSource(source, bindings[i].name);
}

// Prepares the readers, labels and binding lists before anything is attached. The register and
// message lists hold addresses of slots inside this object, so a copied or moved object would have
// lists that still point into the old one.
PellamGICv3Part::PellamGICv3Part(Dorvik& plugin, std::string const& label) : PellamPart(plugin, label)
{
    for (unsigned set = 0; set < kFieldSetCount; ++set) {
        GICv3FieldSet& fields = sets_[set];
        for (FieldRow const& row : kSourceRows[set].fields) {
            if (row.name == nullptr)
                break;
            fields.fields.push_back(makeField(row.kind));
        }
        for (std::size_t i = 0; i < fields.fields.size(); ++i) {
            char const* const name = kSourceRows[set].fields[i].name;
            // The slot lies in the reader, which is allocated on its own, so its address holds
            // even when the vector of readers grows.
            fields.bindings.push_back({name, &fields.fields[i]->slot, false, nullptr});
            // The label brings the blank before it and the colon after it, as in " DEVICE:", so
            // formatFieldLine adds no separators.
            fields.labels.push_back(std::string(" ") + name + ":");
        }
        // The null name ends the list for code that gets it as a bare pointer without a count.
        fields.bindings.push_back({nullptr, nullptr, false, nullptr});
    }
    for (unsigned kind = 0; kind < kRegisterRecordCount; ++kind) {
        GICv3RegisterRecord& slots = registers[kind];
        bool const update = kind == kRegisterUpdate32 || kind == kRegisterUpdate64;
        // Each kind gets two lists that differ only in the name of entry 0. Both point to the same
        // slots, so the formatters need not know which of them was bound.
        for (unsigned updated = 0; updated < 2; ++updated) {
            auto& list = registerBindings_[kind][updated];
            list[0] = {updated != 0 ? "UPDATED_VALUE" : "VALUE", &slots.value, false, nullptr};
            list[1] = {"REG_NAME", &slots.regName, false, nullptr};
            if (update)
                continue;  // the rest stays empty: the list ends here
            // The bank flag and the four affinity levels are bound for reads and writes, where
            // formatRegisterAccess uses them to print the bank's owner.
            list[2] = {"BANKED", &slots.banked, false, nullptr};
            list[3] = {"A3", &slots.a3, false, nullptr};
            list[4] = {"A2", &slots.a2, false, nullptr};
            list[5] = {"A1", &slots.a1, false, nullptr};
            list[6] = {"A0", &slots.a0, false, nullptr};
        }
    }
    for (unsigned direction = 0; direction < kCommsRecordCount; ++direction) {
        GICv3CommsRecord& slots = comms[direction];
        // The message lists are built whole, with the null end mark as their fourth entry.
        commsBindings_[direction] = {{{"COMMAND", &slots.command, false, nullptr},
                                      {"DATA_LENGTH", &slots.dataLength, false, nullptr},
                                      {"DATA", &slots.data, false, nullptr},
                                      {nullptr, nullptr, false, nullptr}}};
    }
}

char const* PellamGICv3Part::fieldSetSource(unsigned index)
{
    // An index past the last row gives null, so a caller can count up from 0 until it gets null.
    return index < kFieldSetCount ? kSourceRows[index].source : nullptr;
}

int PellamGICv3Part::fieldSetIndex(char const* source)
{
    // The names are compared whole and case-sensitively, and an unknown one gives -1. The argument
    // goes straight to strcmp and so must not be null.
    for (unsigned set = 0; set < kFieldSetCount; ++set) {
        if (std::strcmp(kSourceRows[set].source, source) == 0)
            return static_cast<int>(set);
    }
    return -1;
}

Dorvik::FieldBinding const* PellamGICv3Part::registerBindings(unsigned kind, bool updatedValue) const
{
    // updatedValue counts for the two write kinds only; a read or an update gets the VALUE list
    // whatever the flag says.
    bool const write = kind == kRegisterWrite32 || kind == kRegisterWrite64;
    return registerBindings_[kind][write && updatedValue ? 1 : 0].data();
}

Dorvik::FieldBinding const* PellamGICv3Part::commsBindings(unsigned kind) const
{
    // The index is the distance from kCpuInterfaceSend, so the kind has to be one of the message
    // kinds, and these have to stay consecutive and in the order of the records.
    return commsBindings_[kind - kCpuInterfaceSend].data();
}

// Collects the command names for one message direction. A null source or one without COMMAND
// changes nothing, and the direction's commands then print by number.
void PellamGICv3Part::learnCommandNames(unsigned kind, RUVO::v1::TraceSource* source)
{
    RUVO::v1::EventFieldType* const field = source != nullptr ? source->GetField("COMMAND") : nullptr;
    if (field == nullptr)
        return;
    auto& names = comms[kind - kCpuInterfaceSend].names;
    for (uint32_t element = 0; element < field->GetNumEnumElements(); ++element) {
        uint32_t value = 0;
        char const* name = nullptr;
        // The key is cut to 8 bits because formatMessage looks the command up by a one-byte value.
        // Here the names are kept whole, with no shared beginning cut off.
        if (field->GetEnumElement(element, &value, &name) == vexal::VOKA_STATUS_OK && name != nullptr)
            names[static_cast<uint8_t>(value)] = name;
    }
}

// Sends a record to the formatter of its kind. Each pair of 32-bit and 64-bit register kinds
// shares a function and differs in the flag passed.
void PellamGICv3Part::format(unsigned kind, void const* record)
{
    switch (kind) {
    case kRegisterWrite32:
    case kRegisterWrite64:
        formatRegisterWrite(kind == kRegisterWrite64, record);
        return;
    case kRegisterUpdate32:
    case kRegisterUpdate64:
        formatRegisterUpdate(kind == kRegisterUpdate64, record);
        return;
    case kRegisterRead32:
    case kRegisterRead64:
        formatRegisterRead(kind == kRegisterRead64, record);
        return;
    case kCpuInterfaceSend:
    case kCpuInterfaceReceive:
    case kRedistributorSendBelow:
    case kRedistributorReceiveBelow:
        formatMessage(kind, record);
        return;
    default:
        break;
    }
    // The subtraction is unsigned, so a kind below kFirstFieldSet wraps to a large number and is
    // dropped by the same test as one beyond the last set.
    unsigned const set = kind - kFirstFieldSet;
    if (set >= kFieldSetCount)
        return;
    (this->*kSourceRows[set].format)(set, record);
}

void PellamGICv3Part::endLine()
{
    // The newline has to be in the buffer before lines_ is told that the line is finished.
    lines_.text().appendChar('\n');
    lines_.endLine();
}

void PellamGICv3Part::queueLine(std::string_view text)
{
    // The text is appended as it stands and endLine adds the newline, so the caller should not
    // bring one.
    line().append(text);
    endLine();
}

// Prints keyword, bank owner if there is one, register name and value, for reads and writes alike.
// The wide flag has to match the record, as it sets both the bytes read and the form of the value.
void PellamGICv3Part::formatRegisterAccess(char const* keyword, GICv3RegisterRecord const& slots, bool wide,
                                           void const* record)
{
    zg::TextBuffer& text = line();
    text.append(keyword);
    text.appendChar(' ');
    if (readUnsigned(record, slots.banked, 1) != 0) {
        // The bank's owner by affinity, level 3 first ("rd_0_0_1_3."), made
        // from its end in one piece and appended at once.
        char owner[sizeof "rd_255_255_255_255."];
        // Here at moves down from the end. With levels 3 to 0 being 0, 0, 1 and 3, the text grows
        // from "." to "3.", "_3." and "1_3." until it reads "rd_0_0_1_3.".
        char* const end = owner + sizeof owner;
        char* at = end;
        *--at = '.';
        for (FieldSlot const* level : {&slots.a0, &slots.a1, &slots.a2, &slots.a3}) {
            // The cast to 8 bits holds a level to three digits, and that is what makes the buffer
            // large enough: the longest text has 19 characters, and the array has 20.
            at = zg::TextBuffer::formatDecimal(at, static_cast<uint8_t>(readUnsigned(record, *level, 1)));
            *--at = '_';
        }
        *--at = 'd';
        *--at = 'r';
        text.append(at, static_cast<std::size_t>(end - at));
    }
    text.append(boundedText(record, slots.regName));
    text.appendChar(' ');
    uint64_t const value = readUnsigned(record, slots.value, wide ? 8 : 4);
    // A 64-bit value is printed as its upper half, a colon and its lower half, so 0x500000007
    // shows as 5 and 7 on either side of the colon.
    if (wide) {
        text.appendHex32(static_cast<uint32_t>(value >> 32));
        text.appendChar(':');
    }
    text.appendHex32(static_cast<uint32_t>(value));
    endLine();
}

void PellamGICv3Part::formatRegisterRead(bool wide, void const* record)
{
    // The flag picks the keyword and the slots along with the width, so all three come from the
    // same kind.
    unsigned const kind = wide ? kRegisterRead64 : kRegisterRead32;
    formatRegisterAccess(kRegisterKeywords[kind], registers[kind], wide, record);
}

void PellamGICv3Part::formatRegisterWrite(bool wide, void const* record)
{
    unsigned const kind = wide ? kRegisterWrite64 : kRegisterWrite32;
    formatRegisterAccess(kRegisterKeywords[kind], registers[kind], wide, record);
}

// Prints the name and value alone, since the constructor binds just these two fields for the
// update kinds. Unlike the access lines, a 64-bit value is printed in one piece without a colon.
void PellamGICv3Part::formatRegisterUpdate(bool wide, void const* record)
{
    GICv3RegisterRecord const& slots = registers[wide ? kRegisterUpdate64 : kRegisterUpdate32];
    zg::TextBuffer& text = line();
    text.append("R ", 2);
    text.append(boundedText(record, slots.regName));
    text.appendChar(' ');
    uint64_t const value = readUnsigned(record, slots.value, wide ? 8 : 4);
    if (wide)
        text.appendHex64(value);
    else
        text.appendHex32(static_cast<uint32_t>(value));
    endLine();
}

void PellamGICv3Part::formatMessage(unsigned kind, void const* record)
{
    GICv3CommsRecord const& slots = comms[kind - kCpuInterfaceSend];
    bool const send = kind == kCpuInterfaceSend || kind == kRedistributorSendBelow;
    zg::TextBuffer& text = line();
    // Both words have five characters with their blank, so one length serves either.
    text.append(send ? "SEND " : "RECV ", 5);
    // The length is printed as the record reports it, cut to 8 bits; it does not steer the loop
    // over the data below.
    text.appendDecimal8(static_cast<uint8_t>(readUnsigned(record, slots.dataLength, 1)));
    text.appendChar(' ');
    auto const command = static_cast<uint8_t>(readUnsigned(record, slots.command, 1));
    auto const name = slots.names.find(command);
    if (name != slots.names.end()) {
        text.append(name->second);
    } else {
        // A command without a learned name shows its number: 32 prints as UNKNOWN_COMMAND_0x20.
        text.append("UNKNOWN_COMMAND_0x", 18);
        text.appendHexAtLeast(command, 1);
    }
    text.appendChar(' ');
    // As many bytes as the array holds, whatever DATA_LENGTH claims.
    std::size_t count = 0;
    unsigned char const* const data = readBytes(record, slots.data, &count);
    // Colons go between the bytes only, so three bytes take two colons. An empty array leaves the
    // line ending in the blank before it.
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            text.appendChar(':');
        text.appendHex8(data[i]);
    }
    endLine();
}

// Prints the keyword, each field as label and value in record order, and the suffix. The
// GICv3_CommandStart_INT row gives "EXEC INT DEVICE:" and its value, then " ID:" and its value.
void PellamGICv3Part::formatFieldLine(unsigned set, void const* record)
{
    SourceRow const& row = kSourceRows[set];
    GICv3FieldSet const& fields = sets_[set];
    zg::TextBuffer& text = line();
    text.append(row.keyword);
    for (std::size_t i = 0; i < fields.fields.size(); ++i) {
        text.append(fields.labels[i]);
        fields.fields[i]->print(text, record);
    }
    // The suffix follows the last value directly, which is why " FAULT" begins with a blank. An
    // empty one adds nothing.
    text.append(row.suffix);
    endLine();
}

void PellamGICv3Part::formatCommandComplete(unsigned set, void const* record)
{
    auto const& fields = sets_[set].fields;  // COMMAND_TYPE, ERROR, SUCCESS
    zg::TextBuffer& text = line();
    text.append(kSourceRows[set].keyword);
    fields[0]->print(text, record);
    // SUCCESS is the third field but is tested first: the error's name is printed only when the
    // flag reads zero.
    if (fields[2]->read(record) != 0) {
        text.append(" SUCCESS", 8);
    } else {
        text.append(" ERROR ", 7);
        fields[1]->print(text, record);
    }
    endLine();
}

void PellamGICv3Part::formatCommandDecode(unsigned set, void const* record)
{
    // OFFSET, DATA_0 to DATA_3, VALID, COMMAND_NAME; the words as the model
    // reports them, uninterpreted.
    auto const& fields = sets_[set].fields;
    zg::TextBuffer& text = line();
    text.append(kSourceRows[set].keyword);
    text.appendHex32(static_cast<uint32_t>(fields[0]->read(record)));
    // Fields 1 to 4 are the data words, with a blank before the first and colons between the
    // others.
    for (std::size_t word = 1; word <= 4; ++word) {
        text.appendChar(word == 1 ? ' ' : ':');
        text.appendHex64(fields[word]->read(record));
    }
    text.appendChar(' ');
    // The name is field 6 and the flag field 5, but the line gives the name first and the outcome
    // last. An absent name leaves two blanks in a row.
    text.append(boundedText(record, fields[6]->slot));
    if (fields[5]->read(record) != 0)
        text.append(" SUCCESS", 8);
    else
        text.append(" ERROR", 6);
    endLine();
}

void PellamGICv3Part::formatCollectionWrite(unsigned set, void const* record)
{
    // COLLECTION_ID, then the target (an address, or a processor number
    // widened to an address's 16 digits) when the write maps.
    SourceRow const& row = kSourceRows[set];
    auto const& fields = sets_[set].fields;
    zg::TextBuffer& text = line();
    text.append(row.keyword);
    text.append(" ID:0x", 6);
    text.appendHex16(static_cast<uint16_t>(fields[0]->read(record)));
    // The unmapping row has the collection alone, so the number of fields tells a map from an
    // unmap and guards the access to field 1.
    if (fields.size() > 1) {
        text.append(" TARGET:0x", 10);
        text.appendHex64(fields[1]->read(record));
    }
    endLine();
}

void PellamGICv3Part::formatTranslation(unsigned set, void const* record)
{
    auto const& fields = sets_[set].fields;  // DEVICE_ID, EVENT_ID, the flag
    SourceRow const& row = kSourceRows[set];
    zg::TextBuffer& text = line();
    text.append(row.keyword);
    text.append(" DeviceID:0x", 12);
    text.appendHex32(static_cast<uint32_t>(fields[0]->read(record)));
    text.append(" EventID:0x", 11);
    text.appendHex32(static_cast<uint32_t>(fields[1]->read(record)));
    text.appendChar(' ');
    // The rows for the start and the status share this function, and the suffix supplies their
    // word. A set flag prints START or SUCCESS, a clear one prints IGNORED for either.
    if (fields[2]->read(record) != 0)
        text.append(row.suffix);
    else
        text.append("IGNORED", 7);
    endLine();
}

void PellamGICv3Part::formatPendingUpdate(unsigned set, void const* record)
{
    // INTERRUPT_ID, then VPTADDR for a virtual LPI, then SETnCLEAR.
    SourceRow const& row = kSourceRows[set];
    auto const& fields = sets_[set].fields;
    // The flag is the last field in both rows, at index 1 or 2, so it is taken from the back. For
    // GICv3_LPI_PendingUpdate a set flag gives SETPEND and a clear one CLRPEND.
    char const* const word = fields.back()->read(record) != 0 ? row.keyword : row.suffix;
    zg::TextBuffer& text = line();
    text.append(word);
    text.append(" 0x", 3);
    text.appendHex32(static_cast<uint32_t>(fields[0]->read(record)));
    // Only the virtual row has three fields, and its middle one is the table address. With two
    // fields, index 1 is the flag and must not be printed as an address.
    if (fields.size() > 2) {
        text.append(" VPT_ADDR 0x", 12);
        text.appendHex64(fields[1]->read(record));
    }
    endLine();
}

}  // namespace dorvik
