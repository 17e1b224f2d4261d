#ifndef FRAMEWORK_TRACE_CPI_CPIPLUGININTERFACE_H
#define FRAMEWORK_TRACE_CPI_CPIPLUGININTERFACE_H

// The classes a processor model shares with the CPI plug-in. The model lies
// outside the system and holds pointers to these classes, so the order of
// the virtual operations is part of the contract and must not change.
//
// The model gets a CPIPluginInterface from the factory that the plug-in
// registers with it, asks it for one handler per core and asks each handler
// for the CPI of every instruction the core executes. Interfaces and handlers
// refer into the plug-in's model: the model gives them back before the
// plug-in is released. No call may overlap with another call on the same
// plug-in, except ComputeCpi calls with each other.

#include "Framework/trace/cpi/Messages.h"

#include <cstdint>

namespace zg {

/// One core's view of the CPI tables.
class CpiPluginHandlerInterface
{
public:
    CpiPluginHandlerInterface() = default;
    CpiPluginHandlerInterface(CpiPluginHandlerInterface const&) = delete;
    CpiPluginHandlerInterface& operator=(CpiPluginHandlerInterface const&) = delete;
    virtual ~CpiPluginHandlerInterface() = default;

    /// CPI of one executed instruction word in the given instruction set
    /// state: 0 A32, 1 Thumb (a 32-bit instruction has its first halfword in
    /// bits 31 to 16), 2 byte code (not supported), 3 T2EE, 4 A64. 0.0 after
    /// reporting an unsupported or unknown state. Called per executed
    /// instruction: allocates nothing and prints nothing on that path.
    virtual double ComputeCpi(uint32_t word, int32_t codeType) = 0;
};

}  // namespace zg

/// What the CPI plug-in's factory makes. Owned by the caller of create,
/// which deletes it before the plug-in is released.
class CPIPluginInterface
{
public:
    static char const* IFNAME() { return zg::msg::cpi::kPluginInterfaceName; }

    CPIPluginInterface() = default;
    CPIPluginInterface(CPIPluginInterface const&) = delete;
    CPIPluginInterface& operator=(CPIPluginInterface const&) = delete;
    virtual ~CPIPluginInterface() = default;

    /// Reads a further definition file and merges it into the plug-in's
    /// model; true when it was read and merged without error. A file that
    /// cannot be read changes nothing; what a failed merge added before its
    /// error stays. Handlers made earlier stay valid.
    virtual bool loadCpiFile(char const* path) = 0;
    /// A new handler for the core of that instance name and CPU type name
    /// (both zero-terminated), owned by the caller until releaseHandler.
    virtual zg::CpiPluginHandlerInterface* createHandler(char const* instanceName, char const* typeName) = 0;
    /// Deletes a handler made by createHandler; null is ignored.
    virtual void releaseHandler(zg::CpiPluginHandlerInterface* handler) = 0;
};

#endif
