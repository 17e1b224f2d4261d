#include "debug/tavi/adapter/VOKATaviComponentAdapter.h"

// Placeholder bodies until the register and parameter resources land.
using tavi::q0lyn::TaviErrorCode;
void VOKATaviComponentAdapter::publishRegisters() {}
void VOKATaviComponentAdapter::publishParameters() {}
#define ADAPTER_UNBUILT(fn, arg)                                                                                       \
    TaviErrorCode VOKATaviComponentAdapter::fn(tavi::q0lyn::TaviResourceEntry const&, arg)                             \
    {                                                                                                                  \
        return tavi::q0lyn::E_internal_error;                                                                          \
    }
ADAPTER_UNBUILT(readParameter, tavi::q0lyn::TaviResourceReadResult&)
ADAPTER_UNBUILT(readStringParameter, tavi::q0lyn::TaviResourceReadResult&)
ADAPTER_UNBUILT(writeParameter, tavi::q0lyn::TaviResourceWriteValue const&)
ADAPTER_UNBUILT(writeStringParameter, tavi::q0lyn::TaviResourceWriteValue const&)
ADAPTER_UNBUILT(readRegister, tavi::q0lyn::TaviResourceReadResult&)
ADAPTER_UNBUILT(readWideRegister, tavi::q0lyn::TaviResourceReadResult&)
ADAPTER_UNBUILT(readZeroWidthRegister, tavi::q0lyn::TaviResourceReadResult&)
ADAPTER_UNBUILT(readStringRegister, tavi::q0lyn::TaviResourceReadResult&)
ADAPTER_UNBUILT(writeRegister, tavi::q0lyn::TaviResourceWriteValue const&)
ADAPTER_UNBUILT(writeWideRegister, tavi::q0lyn::TaviResourceWriteValue const&)
ADAPTER_UNBUILT(writeStringRegister, tavi::q0lyn::TaviResourceWriteValue const&)
