#include "Framework/components/VOKARunnables.h"

#include "Framework/components/VOKABase.h"

namespace zg {

void VOKARegReadRunnable::run()
{
    result_ = view_.readRegisters(regCount_, reg_, numRegsRead_, doSideEffects_);
}

void VOKARegWriteRunnable::run()
{
    result_ = view_.writeRegisters(regCount_, reg_, numOfRegsWritten_, doSideEffects_);
}

void VOKAMemReadRunnable::run()
{
    result_ =
        view_.readMemory(startAddress_, unitsToRead_, unitSizeInBytes_, data_, actualNumOfUnitsRead_, doSideEffects_);
}

void VOKAMemWriteRunnable::run()
{
    result_ = view_.writeMemory(startAddress_, unitsToWrite_, unitSizeInBytes_, data_, actualNumOfUnitsWritten_,
                                doSideEffects_);
}

void VOKAExecLoadApplicationRunnable::run()
{
    result_ = view_.loadApplication(filename_, loadData_, verbose_, parameters_);
}

void VOKAXfaceBypassRunnable::run()
{
    result_ = view_.handleBypassCommand(commandLength_, command_, maxResponseLength_, response_);
}

}  // namespace zg
