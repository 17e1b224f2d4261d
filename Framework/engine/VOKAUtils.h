#ifndef FRAMEWORK_ENGINE_VOKAUTILS_H
#define FRAMEWORK_ENGINE_VOKAUTILS_H

#include "Framework/zg/interfaces/VOKA.h"

#include <cstdint>
#include <string>

namespace qor {

/// Start-up utilities over one target's debug interface: a program
/// breakpoint, the program counter and the text of the last error. Never
/// throws; a failure returns false and keeps the interface's status. Used on
/// the simulation thread at the start of the simulation.
class VOKAUtils
{
public:
    /// No target: every operation fails with "target has no VOKA".
    VOKAUtils();
    /// Takes the target's "vexal.VOKA2" interface and its features.
    explicit VOKAUtils(vexal::Plexon* if_);

    /// A program breakpoint at addr_ in the memory space (all ones: the
    /// target's program memory), limited to threadID_ when condThreadID_.
    bool bptSet(std::uint64_t addr_, bool condThreadID_, std::uint32_t threadID_, std::uint32_t memSpaceId = ~0u);
    /// Writes the program counter register.
    bool setPC(std::uint64_t addr_);
    /// The text of the last failure.
    std::string getError();

    vexal::VOKAReturn_t lastError() const { return lastError_; }

private:
    vexal::VOKA* voka_ = nullptr;
    vexal::VOKATargetFeatures_t features_;
    vexal::VOKAReturn_t lastError_ = vexal::VOKA_STATUS_OK;
};

/// 0 when the two register groups agree in id, register count, pseudo flag,
/// description and name; else not 0.
int compareRegGroups(vexal::VOKARegGroup_t const& a, vexal::VOKARegGroup_t const& b);
/// 0 when every numeric field and flag, the name and the description agree.
int compareRegInfos(vexal::VOKARegInfo_t const& a, vexal::VOKARegInfo_t const& b);

}  // namespace qor

#endif
