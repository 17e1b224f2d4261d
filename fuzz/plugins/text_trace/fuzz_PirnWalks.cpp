// Walk, granule-protection, translation and maintenance records with any
// field values, as a core reports them from the guest's page tables, through
// the MMU and GPT parts of a traced core and the address annotation. The
// input is a list of operations: an operation byte and a 64-byte record; each
// field lies at a fixed offset of the record (the layout below), the
// translation's VADDR is 4 or 8 bytes by the operation byte's top bit. The
// plug-in writes to a scratch file.

#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PirnCoreParts.h"

#include "fuzz/ScratchFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kRecordBytes = 64;

fuzz_support::ScratchFile scratch("pirn-walk-fuzz");

dorvik::FieldSlot slot(uint64_t offset, uint16_t size)
{
    dorvik::FieldSlot made;
    made.offset = offset;
    made.size = size;
    made.room = size;
    return made;
}

// Small fields at 8-15, 64-bit ones at 16, 24, 32, 40 and 48.
void bind(dorvik::PellamMmuPart& mmu, dorvik::PellamGPTPart& gpt, uint16_t vaddrSize)
{
    for (dorvik::PellamMmuPart::WalkSlots* walk : {&mmu.walkRead, &mmu.walkWrite}) {
        *walk = {slot(8, 1),  slot(9, 1),  slot(10, 1), slot(11, 1), slot(16, 8),
                 slot(24, 8), slot(12, 1), slot(32, 8), slot(13, 1)};
    }
    for (dorvik::PellamMmuPart::Walk128Slots* walk : {&mmu.walk128Read, &mmu.walk128Write}) {
        *walk = {slot(8, 1),  slot(10, 1), slot(11, 1), slot(16, 8), slot(24, 8),
                 slot(40, 8), slot(12, 1), slot(32, 8), slot(13, 1)};
    }
    dorvik::PellamMmuPart::TranslationSlots& t = mmu.translation;
    t = {slot(8, 1),  slot(9, 1),  slot(16, vaddrSize), slot(24, 8), slot(56, 2), slot(58, 2),
         slot(14, 1), slot(15, 1), slot(12, 1),         slot(48, 1), slot(49, 1), slot(50, 1),
         slot(51, 1), slot(52, 1), slot(53, 1),         slot(54, 1), slot(55, 1), slot(13, 1)};
    mmu.aieEnabled = slot(9, 1);
    mmu.maintenance = {slot(8, 1), slot(9, 1), slot(10, 1), slot(16, 8)};
    gpt.side = slot(8, 1);
    gpt.level = slot(11, 1);
    gpt.paddr = slot(16, 8);
    gpt.destaddr = slot(24, 8);
    gpt.data = slot(32, 8);
    gpt.gpi = slot(9, 1);
    gpt.pageBits = slot(10, 1);
    gpt.aborted = slot(12, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    vexal::VOKAParameterValue_t const values[] = {{0, vexal::VOKA_PARAM_STRING, 0, scratch.path.c_str()}};
    DorvikPirn plugin("TRACE.fuzz", 1, values);
    dorvik::PellamMmuPart mmu(plugin, "cpu0");
    dorvik::PellamGPTPart gpt(plugin, "cpu0");
    dorvik::EnumNames names;
    names.names = {{0, "Normal"}, {1, "Device"}, {2, "WriteBack"}};
    mmu.attributeNames = dorvik::MemoryAttributeNames(&names, &names, &names, &names);
    mmu.maintenanceSides = &names;
    zg::TextBuffer text(64);
    for (std::size_t at = 0; at + 1 + kRecordBytes <= size; at += 1 + kRecordBytes) {
        uint8_t const operation = data[at];
        std::array<unsigned char, kRecordBytes> record{};
        std::memcpy(record.data(), data + at + 1, kRecordBytes);
        bind(mmu, gpt, (operation & 0x80) != 0 ? 4 : 8);
        mmu.fourState = (operation & 0x40) != 0;
        uint64_t address = 0;
        std::memcpy(&address, record.data() + 16, sizeof address);
        switch (operation & 0x0f) {
        case 0:
            mmu.fillWalkRead(record.data());
            break;
        case 1:
            mmu.fillWalkWrite(record.data());
            break;
        case 2:
            mmu.fillWalk128Read(record.data());
            break;
        case 3:
            mmu.fillWalk128Write(record.data());
            break;
        case 4:
        case 5:
            mmu.fillTranslation(record.data());
            break;
        case 6:
            mmu.flushAllMappings();
            break;
        case 7:
            mmu.fillControlBits(record.data());
            break;
        case 8:
            mmu.fillMaintenance(record.data());
            break;
        case 9:
            gpt.fill(record.data());
            break;
        case 10:
        case 11:
            text.reset();
            mmu.annotate(text, address, (operation & 1) != 0, record[8], (operation & 0x20) != 0);
            break;
        default:
            text.reset();
            mmu.formatInstructionWalks(text, 1, "clk");
            mmu.formatDataWalks(text, 1, "clk");
            mmu.formatMaintenance(text, 1, "clk");
            gpt.format(text, 1, "clk");
            mmu.reset((operation & 0x10) != 0);
            gpt.reset();
            break;
        }
    }
    return 0;
}
