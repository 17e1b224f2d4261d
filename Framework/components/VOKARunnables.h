#ifndef FRAMEWORK_COMPONENTS_VOKARUNNABLES_H
#define FRAMEWORK_COMPONENTS_VOKARUNNABLES_H

// The requests a debug view carries to the simulation thread. Each lives on the
// stack of the VOKA call that made it, holds that call's arguments by value or
// pointer (the caller's buffers), and stores the worker's result; the call
// reads the result after the engine reported that the runnable ran.

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/Runnable.h"

#include <cstdint>

namespace zg {

class VOKABase;

/// Any other request: `call` (a callable taking nothing and returning the
/// request's VOKA status) with what it captured. Holds `call` by reference,
/// so both live on the stack of the call that waits for the result.
template <class Call>
class VOKACallRunnable final : public Runnable
{
public:
    explicit VOKACallRunnable(Call const& call) : call_(call) {}
    void run() override { result_ = call_(); }
    vexal::VOKAReturn_t result() const { return result_; }

private:
    Call const& call_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

class VOKARegReadRunnable : public Runnable
{
public:
    VOKARegReadRunnable(VOKABase& view, uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead,
                        bool doSideEffects)
        : view_(view), regCount_(regCount), reg_(reg), numRegsRead_(numRegsRead), doSideEffects_(doSideEffects)
    {
    }
    void run() override;
    vexal::VOKAReturn_t result() const { return result_; }

private:
    VOKABase& view_;
    uint32_t regCount_;
    vexal::VOKAReg_t* reg_;
    uint32_t* numRegsRead_;
    bool doSideEffects_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

class VOKARegWriteRunnable : public Runnable
{
public:
    VOKARegWriteRunnable(VOKABase& view, uint32_t regCount, vexal::VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                         bool doSideEffects)
        : view_(view), regCount_(regCount), reg_(reg), numOfRegsWritten_(numOfRegsWritten),
          doSideEffects_(doSideEffects)
    {
    }
    void run() override;
    vexal::VOKAReturn_t result() const { return result_; }

private:
    VOKABase& view_;
    uint32_t regCount_;
    vexal::VOKAReg_t const* reg_;
    uint32_t* numOfRegsWritten_;
    bool doSideEffects_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

class VOKAMemReadRunnable : public Runnable
{
public:
    VOKAMemReadRunnable(VOKABase& view, vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                        uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead, bool doSideEffects)
        : view_(view), startAddress_(startAddress), unitsToRead_(unitsToRead), unitSizeInBytes_(unitSizeInBytes),
          data_(data), actualNumOfUnitsRead_(actualNumOfUnitsRead), doSideEffects_(doSideEffects)
    {
    }
    void run() override;
    vexal::VOKAReturn_t result() const { return result_; }

private:
    VOKABase& view_;
    vexal::VOKAAddrComplete_t startAddress_;
    uint32_t unitsToRead_;
    uint32_t unitSizeInBytes_;
    uint8_t* data_;
    uint32_t* actualNumOfUnitsRead_;
    bool doSideEffects_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

class VOKAMemWriteRunnable : public Runnable
{
public:
    VOKAMemWriteRunnable(VOKABase& view, vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                         uint32_t unitSizeInBytes, uint8_t const* data, uint32_t* actualNumOfUnitsWritten,
                         bool doSideEffects)
        : view_(view), startAddress_(startAddress), unitsToWrite_(unitsToWrite), unitSizeInBytes_(unitSizeInBytes),
          data_(data), actualNumOfUnitsWritten_(actualNumOfUnitsWritten), doSideEffects_(doSideEffects)
    {
    }
    void run() override;
    vexal::VOKAReturn_t result() const { return result_; }

private:
    VOKABase& view_;
    vexal::VOKAAddrComplete_t startAddress_;
    uint32_t unitsToWrite_;
    uint32_t unitSizeInBytes_;
    uint8_t const* data_;
    uint32_t* actualNumOfUnitsWritten_;
    bool doSideEffects_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

class VOKAExecLoadApplicationRunnable : public Runnable
{
public:
    VOKAExecLoadApplicationRunnable(VOKABase& view, char const* filename, bool loadData, bool verbose,
                                    char const* parameters)
        : view_(view), filename_(filename), loadData_(loadData), verbose_(verbose), parameters_(parameters)
    {
    }
    void run() override;
    vexal::VOKAReturn_t result() const { return result_; }

private:
    VOKABase& view_;
    char const* filename_;
    bool loadData_;
    bool verbose_;
    char const* parameters_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

class VOKAXfaceBypassRunnable : public Runnable
{
public:
    VOKAXfaceBypassRunnable(VOKABase& view, uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                            char* response)
        : view_(view), commandLength_(commandLength), command_(command), maxResponseLength_(maxResponseLength),
          response_(response)
    {
    }
    void run() override;
    vexal::VOKAReturn_t result() const { return result_; }

private:
    VOKABase& view_;
    uint32_t commandLength_;
    char const* command_;
    uint32_t maxResponseLength_;
    char* response_;
    vexal::VOKAReturn_t result_ = vexal::VOKA_STATUS_GeneralError;
};

}  // namespace zg

#endif
