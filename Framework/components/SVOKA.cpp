#include "Framework/components/SVOKA.h"

#include "Framework/components/VOKABase.h"

namespace zg {
namespace svoka_detail {
constexpr char const kDisassemblerInterface[] = "vexal.SVOKADisassembler2";
}  // namespace svoka_detail

char const* SVOKA::IFNAME()
{
    return "vexal.SVOKA2";
}

uint32_t SVOKA::IFREVISION()
{
    return 0;
}

SVOKA::SVOKA(VOKABase* view) : view_(view) {}

SVOKA::~SVOKA() = default;

vexal::Plexon* SVOKA::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return view_->ObtainInterface(name, minRevision, actualRevision);
}

vexal::VOKAReturn_t SVOKA::VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features)
{
    return view_->VOKAXfaceGetFeatures(features);
}

vexal::VOKAReturn_t SVOKA::VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength,
                                             char* errorMessage)
{
    return view_->VOKAXfaceGetError(maxMessageLength, actualMessageLength, errorMessage);
}

vexal::VOKAReturn_t SVOKA::VOKAGetTargetInfo(vexal::VOKATargetInfo_t* targetInfo)
{
    return view_->VOKAGetTargetInfo(targetInfo);
}

vexal::VOKAReturn_t SVOKA::VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams,
                                             uint32_t* actualNumOfParams, vexal::VOKAParameterInfo_t* params)
{
    return view_->VOKAGetParameters(startIndex, desiredNumOfParams, actualNumOfParams, params);
}

vexal::VOKAReturn_t SVOKA::VOKAGetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param)
{
    return view_->VOKAGetParameterInfo(parameterName, param);
}

vexal::VOKAReturn_t SVOKA::VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                                  vexal::VOKAParameterValue_t* paramValuesOut)
{
    return view_->VOKAGetParameterValues(parameterCount, actualNumOfParamsRead, paramValuesOut);
}

vexal::VOKAReturn_t SVOKA::VOKASetParameters(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                             vexal::VOKAFactoryErrorMessage_t* error)
{
    return view_->VOKASetParameters(parameterCount, parameters, error);
}

vexal::VOKAReturn_t SVOKA::VOKAExecStop()
{
    view_->stopSimulation();
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t SVOKA::VOKAGetInstructionCount(uint64_t* instructionCount)
{
    return view_->VOKAGetInstructionCount(instructionCount);
}

vexal::VOKAReturn_t SVOKA::VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups,
                                            uint32_t* actualNumOfRegGroups, vexal::VOKARegGroup_t* reg)
{
    return view_->VOKARegGetGroups(groupIndex, desiredNumOfRegGroups, actualNumOfRegGroups, reg);
}

vexal::VOKAReturn_t SVOKA::VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                                         uint32_t* actualNumOfRegisters, vexal::VOKARegInfo_t* reg)
{
    return view_->VOKARegGetMap(groupID, startRegisterIndex, desiredNumOfRegisters, actualNumOfRegisters, reg);
}

vexal::VOKAReturn_t SVOKA::VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                                              uint32_t* actualNumOfcomponents, uint32_t* components)
{
    return view_->VOKARegGetCompound(reg, componentIndex, desiredNumOfComponents, actualNumOfcomponents, components);
}

vexal::VOKAReturn_t SVOKA::VOKARegWrite(uint32_t regCount, vexal::VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                        bool doSideEffects)
{
    return view_->VOKARegWrite(regCount, reg, numOfRegsWritten, doSideEffects);
}

vexal::VOKAReturn_t SVOKA::VOKARegRead(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                                       bool doSideEffects)
{
    return view_->VOKARegRead(regCount, reg, numRegsRead, doSideEffects);
}

uint64_t SVOKA::VOKAGetPC(bool& is_virtual)
{
    return view_->VOKAGetPC(is_virtual);
}

uint64_t SVOKA::VOKAGetPC_bool()
{
    return view_->VOKAGetPC_bool();
}

vexal::VOKAReturn_t SVOKA::VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                            uint32_t* actualNumOfMemSpaces, vexal::VOKAMemSpaceInfo_t* memSpaces)
{
    return view_->VOKAMemGetSpaces(startMemSpaceIndex, desiredNumOfMemSpaces, actualNumOfMemSpaces, memSpaces);
}

vexal::VOKAReturn_t SVOKA::VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex,
                                            uint32_t desiredNumOfMemBlocks, uint32_t* actualNumOfMemBlocks,
                                            vexal::VOKAMemBlockInfo_t* memBlocks)
{
    return view_->VOKAMemGetBlocks(memorySpace, memBlockIndex, desiredNumOfMemBlocks, actualNumOfMemBlocks, memBlocks);
}

vexal::VOKAReturn_t SVOKA::VOKAMemWrite(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                                        uint32_t unitSizeInBytes, uint8_t const* data,
                                        uint32_t* actualNumOfUnitsWritten, bool doSideEffects)
{
    return view_->writeMemory(startAddress, unitsToWrite, unitSizeInBytes, data, actualNumOfUnitsWritten,
                              doSideEffects);
}

vexal::VOKAReturn_t SVOKA::VOKAMemRead(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                                       uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead,
                                       bool doSideEffects)
{
    return view_->readMemory(startAddress, unitsToRead, unitSizeInBytes, data, actualNumOfUnitsRead, doSideEffects);
}

vexal::VOKAReturn_t SVOKA::VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                                          vexal::VOKABptDescription_t* breakpoints)
{
    return view_->VOKABptGetList(startIndex, desiredNumOfBpts, actualNumOfBpts, breakpoints);
}

vexal::VOKAReturn_t SVOKA::VOKABptRead(uint32_t breakpointId, vexal::VOKABptRequest_t* breakpoint)
{
    return view_->VOKABptRead(breakpointId, breakpoint);
}

vexal::VOKAReturn_t SVOKA::VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* breakpointId)
{
    return view_->VOKABptSet(request, breakpointId);
}

vexal::VOKAReturn_t SVOKA::VOKABptClear(uint32_t breakpointId)
{
    return view_->VOKABptClear(breakpointId);
}

vexal::VOKAReturn_t SVOKA::VOKABptConfigure(uint32_t breakpointId, vexal::VOKABptConfigure_t configuration)
{
    return view_->VOKABptConfigure(breakpointId, configuration);
}

vexal::VOKADisassembler* SVOKA::VOKAGetDisassembler()
{
    // Whoever offers "vexal.SVOKADisassembler2" registers the disassembler
    // object itself under that name.
    return static_cast<vexal::VOKADisassembler*>(
        static_cast<void*>(view_->ObtainInterface(svoka_detail::kDisassemblerInterface, 0, nullptr)));
}

}  // namespace zg
