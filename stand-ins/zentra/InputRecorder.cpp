#include "stand-ins/zentra/InputRecorder.h"

#include "Framework/components/VOKAInterface.h"
#include "stand-ins/zentra/Messages.h"

#include <utility>

namespace zentra_standin {

namespace {

// A register's value names the record (index * 2) and whether it shows the
// count (+ 1).
std::uint32_t readInput(void* object, std::uint32_t value, void* data, std::uint32_t capacity, bool)
{
    auto const& records = *static_cast<std::vector<std::unique_ptr<InputRecord>> const*>(object);
    std::size_t const index = value / 2;
    if (index >= records.size() || capacity < sizeof(std::uint64_t))
        return vexal::VOKA_STATUS_IllegalArgument;
    InputRecord const& record = *records[index];
    std::uint64_t const shown = (value % 2) != 0 ? record.count : record.last;
    for (unsigned i = 0; i < sizeof shown; ++i)
        static_cast<std::uint8_t*>(data)[i] = static_cast<std::uint8_t>(shown >> (8 * i));
    return 0;
}

std::uint32_t refuseInputWrite(void*, std::uint32_t, void const*, bool)
{
    return vexal::VOKA_STATUS_PermissionDenied;
}

}  // namespace

InputRecord& InputRecorder::add(std::string name, std::uint32_t bits)
{
    auto record = std::make_unique<InputRecord>();
    record->name = std::move(name);
    record->bits = bits;
    // Only the bits the port carries are all ones before the first call.
    record->last = bits < 64 ? (std::uint64_t{1} << bits) - 1 : ~std::uint64_t{0};
    records_.push_back(std::move(record));
    return *records_.back();
}

void InputRecorder::describe(tq::VOKAInterface& view)
{
    namespace msg = zentra_msg;
    if (records_.empty())
        return;
    view.setRegisterDefaults(msg::kInputsGroup, {&records_, &readInput}, {&records_, &refuseInputWrite}, false);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        InputRecord const& record = *records_[i];
        auto const value = static_cast<std::uint32_t>(2 * i);
        view.addRegisterStr(record.name, value, record.bits, msg::kInputValueDescription, vexal::VOKA_REG_READ_ONLY,
                            false, 0, -1);
        view.addRegisterStr(record.name + msg::kInputCountSuffix, value + 1, 64, msg::kInputCountDescription,
                            vexal::VOKA_REG_READ_ONLY, false, 0, -1);
    }
}

}  // namespace zentra_standin
