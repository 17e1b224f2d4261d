#ifndef FRAMEWORK_COMPONENTS_SVOKA_H
#define FRAMEWORK_COMPONENTS_SVOKA_H

#include "Framework/components/VOKAAllUnsupported.h"

namespace zg {

class VOKABase;

/// The second, minimal debug interface of every view ("vexal.SVOKA2"): it
/// passes descriptions, parameters, registers and breakpoints to the view,
/// stops the simulation directly and reads and writes memory through the
/// view's workers on the caller's thread, without handing the access to the
/// simulation thread. Callers that use its memory operations must therefore
/// be allowed to touch the model. Execution control other than stop, cycle
/// counts, callbacks, bypass and caches are not supported. Owned by its view,
/// which outlives it.
class SVOKA final : public VOKAAllUnsupported
{
public:
    /// Interface name under which a view registers it.
    static char const* IFNAME();
    static uint32_t IFREVISION();

    explicit SVOKA(VOKABase* view);
    ~SVOKA() override;
    SVOKA(SVOKA const&) = delete;
    SVOKA& operator=(SVOKA const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    vexal::VOKAReturn_t VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override;
    vexal::VOKAReturn_t VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength,
                                          char* errorMessage) override;
    vexal::VOKAReturn_t VOKAGetTargetInfo(vexal::VOKATargetInfo_t* targetInfo) override;
    vexal::VOKAReturn_t VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                          vexal::VOKAParameterInfo_t* params) override;
    vexal::VOKAReturn_t VOKAGetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param) override;
    vexal::VOKAReturn_t VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                               vexal::VOKAParameterValue_t* paramValuesOut) override;
    vexal::VOKAReturn_t VOKASetParameters(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                          vexal::VOKAFactoryErrorMessage_t* error) override;
    vexal::VOKAReturn_t VOKAExecStop() override;
    vexal::VOKAReturn_t VOKAGetInstructionCount(uint64_t* instructionCount) override;
    vexal::VOKAReturn_t VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups,
                                         uint32_t* actualNumOfRegGroups, vexal::VOKARegGroup_t* reg) override;
    vexal::VOKAReturn_t VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                                      uint32_t* actualNumOfRegisters, vexal::VOKARegInfo_t* reg) override;
    vexal::VOKAReturn_t VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                           uint32_t* actualNumOfcomponents, uint32_t* components) override;
    vexal::VOKAReturn_t VOKARegWrite(uint32_t regCount, vexal::VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                     bool doSideEffects) override;
    vexal::VOKAReturn_t VOKARegRead(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                    bool doSideEffects) override;
    uint64_t VOKAGetPC(bool& is_virtual) override;
    uint64_t VOKAGetPC_bool() override;
    vexal::VOKAReturn_t VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                         uint32_t* actualNumOfMemSpaces, vexal::VOKAMemSpaceInfo_t* memSpaces) override;
    vexal::VOKAReturn_t VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                                         uint32_t* actualNumOfMemBlocks, vexal::VOKAMemBlockInfo_t* memBlocks) override;
    vexal::VOKAReturn_t VOKAMemWrite(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                                     uint32_t unitSizeInBytes, uint8_t const* data, uint32_t* actualNumOfUnitsWritten,
                                     bool doSideEffects) override;
    vexal::VOKAReturn_t VOKAMemRead(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                                    uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead,
                                    bool doSideEffects) override;
    vexal::VOKAReturn_t VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                       vexal::VOKABptDescription_t* breakpoints) override;
    vexal::VOKAReturn_t VOKABptRead(uint32_t breakpointId, vexal::VOKABptRequest_t* breakpoint) override;
    vexal::VOKAReturn_t VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* breakpointId) override;
    vexal::VOKAReturn_t VOKABptClear(uint32_t breakpointId) override;
    vexal::VOKAReturn_t VOKABptConfigure(uint32_t breakpointId, vexal::VOKABptConfigure_t configuration) override;
    vexal::VOKADisassembler* VOKAGetDisassembler() override;

private:
    VOKABase* view_;
};

}  // namespace zg

#endif
