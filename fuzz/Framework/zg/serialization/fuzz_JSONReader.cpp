// Feeds arbitrary bytes to the JSON reader. A value it accepts must survive a
// write and a second read unchanged, in the plain and in the checkpoint form.
// The same bytes, as a checkpoint stream, must restore or fail cleanly.
#include "Framework/zg/serialization/BaseCheckpoint.h"
#include "Framework/zg/serialization/JSONReader.h"
#include "Framework/zg/serialization/JSONStreamWriter.h"
#include "Framework/zg/serialization/JSONValue.h"

#include "tests/support/MemoryStreamInterface.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

class SmallDeviceCheckpoint : public cp::BaseCheckpoint
{
public:
    SmallDeviceCheckpoint() : BaseCheckpoint(nullptr) {}
    std::string getDebugInterface() override { return "RAMDevice"; }

    void serializeComponent(cp::StreamInterface*, bool restoring) override
    {
        cp::SerializationInterface* s = openStream("root");
        s->field("size", &size);
        s->field("label", &label);
        s->field("ratio", &ratio);
        s->field("enabled", &enabled);
        uint64_t count = regions.size();
        s->start_array("regions", &count);
        // The count comes from the stream: grow only as elements really follow.
        if (restoring)
            regions.clear();
        for (uint64_t i = 0; i < count; ++i) {
            if (restoring)
                regions.emplace_back();
            s->start_object(nullptr);
            s->field("base", &regions[i].first);
            s->field("length", &regions[i].second);
            s->end_object(nullptr);
        }
        s->end_array("regions");
    }

    uint64_t size = 0;
    std::string label;
    double ratio = 0;
    bool enabled = false;
    std::vector<std::pair<uint32_t, uint16_t>> regions;
};

void checkRoundTrip(zg::JSONValue const& value, zg::JSONStreamWriter& writer)
{
    std::ostringstream out;
    writer.write(out, value);
    std::istringstream in(out.str());
    zg::JSONStreamReader reader(in);
    zg::JSONValue again;
    if (!reader.parse(again, false) || again != value)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<char const*>(data), size));
    zg::JSONStreamReader reader(in);
    zg::JSONValue value;
    bool ok = reader.parse(value, size % 2 == 0);
    if (!ok) {
        if (value.type() != zg::JSONValue::TypeNull || reader.errorText().empty())
            std::abort();
        return 0;
    }
    zg::JSONStreamWriter compact(size % 3 == 0, false);
    checkRoundTrip(value, compact);
    zg::JSONCheckpointWriter checkpoint(false, true);
    checkRoundTrip(value, checkpoint);

    cp_test::MemoryStreamInterface streams;
    streams.files["root"].assign(reinterpret_cast<char const*>(data), size);
    SmallDeviceCheckpoint device;
    try {
        if (device.restoreState(&streams)) {
            // What was restored saves and restores again to the same state.
            cp_test::MemoryStreamInterface saved;
            SmallDeviceCheckpoint again;
            if (!device.saveState(&saved) || !again.restoreState(&saved) || again.size != device.size ||
                again.label != device.label || again.regions != device.regions)
                std::abort();
        }
    } catch (...) {
        std::abort();
    }
    return 0;
}
