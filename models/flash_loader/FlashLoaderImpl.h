#ifndef MODELS_FLASH_LOADER_FLASHLOADERIMPL_H
#define MODELS_FLASH_LOADER_FLASHLOADERIMPL_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/objects/Component.h"
#include "models/flash_loader/FlashLoader.h"

#include <memory>
#include <string>
#include <zlib.h>

namespace zg {
class Params;
class SimulationContext;
}  // namespace zg

/// Fills the flashes on "flash_device0" to "flash_device3" (in that order,
/// unconnected ports skipped) from the image file `fname` at interconnect,
/// once more at the first reset when that found nothing, and writes them
/// into `fnameWrite` at terminate. A load reads plain or gzip files, a named
/// pipe to its writer's end first (a wait that the host's request to end the
/// run cuts short: the file then does not open); a save writes gzip into a
/// temporary file beside `fnameWrite` that replaces it only when every byte
/// and the close succeeded, so a failed save leaves the previous image whole.
/// The file is open only within one load or save; everything runs on the
/// simulation thread.
class FlashLoaderImpl : public zg::Component, public FlashLoader
{
public:
    static constexpr int kPorts = 4;

    FlashLoaderImpl(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params);
    ~FlashLoaderImpl() override;

    std::int64_t readImage(std::uint8_t* buffer, std::uint64_t n) override;
    std::int64_t writeImage(std::uint8_t const* buffer, std::uint64_t n) override;

    /// True when there is nothing more to load: the file was loaded with at
    /// least one byte, or `fname` is "(none)".
    bool load();
    void onInterconnect();
    void onReset(int level);
    void save();

    Meridan_NMS::FlashLoaderPort_63 flash_device[kPorts];

private:
    bool connected(int port);

    std::string fname_;
    std::string fnameWrite_;
    gzFile file_ = nullptr;
    bool writeFailed_ = false;
    bool firstResetPending_ = true;
    bool loaded_ = false;
    std::unique_ptr<tq::VOKAInterface> view_;
};

#endif
