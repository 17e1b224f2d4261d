// Feeds arbitrary bytes to the JSON reader. A value it accepts must survive a
// write and a second read unchanged, in the plain and in the checkpoint form.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "Framework/zg/JSONReader.h"
#include "Framework/zg/JSONStreamWriter.h"

namespace {

void checkRoundTrip(const zg::JSONValue &value, zg::JSONStreamWriter &writer) {
    std::ostringstream out;
    writer.write(out, value);
    std::istringstream in(out.str());
    zg::JSONStreamReader reader(in);
    zg::JSONValue again;
    if (!reader.parse(again, false) || again != value)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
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
    return 0;
}
