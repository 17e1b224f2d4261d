#ifndef PLATFORM_SOC_MESSAGES_H
#define PLATFORM_SOC_MESSAGES_H

// Texts of the SoC blocks that are their own, each exactly as the system
// prints it. The register blocks' invalid-address warning and reset traces
// are the host register blocks' texts (platform/host_blocks/Messages.h).

namespace soc {
namespace msg {

/// The peripheral block's reset trace from diagnostics 4 (standard output,
/// without the instance path).
constexpr char const kSocReset[] = "Halvo_SoC::reset()\n";

}  // namespace msg
}  // namespace soc

#endif
