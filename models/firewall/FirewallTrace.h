#ifndef MODELS_FIREWALL_FIREWALLTRACE_H
#define MODELS_FIREWALL_FIREWALLTRACE_H

#include "Framework/components/TraceSourceRow.h"

#include <cstdint>

namespace zg {
class ComponentTrace;
}

namespace Firewall_ns {
namespace FirewallTrace {

/// OFFSET, NSECURE, DATA.
class registerRead_t : public described_trace_source_t<void(std::uint64_t, bool, std::uint32_t)>
{
public:
    registerRead_t();
};
/// OFFSET, NSECURE.
class readInReset_t : public described_trace_source_t<void(std::uint64_t, bool)>
{
public:
    readInReset_t();
};
class ignoredRead_t : public described_trace_source_t<void(std::uint64_t, bool)>
{
public:
    ignoredRead_t();
};
class readFromWriteOnlyRegister_t : public described_trace_source_t<void(std::uint64_t, bool)>
{
public:
    readFromWriteOnlyRegister_t();
};
/// OFFSET, NSECURE, DATA.
class registerWrite_t : public described_trace_source_t<void(std::uint64_t, bool, std::uint32_t)>
{
public:
    registerWrite_t();
};
/// OFFSET, DATA, NSECURE.
class writeInReset_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t, bool)>
{
public:
    writeInReset_t();
};
class ignoredWrite_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t, bool)>
{
public:
    ignoredWrite_t();
};
class writeToReadOnlyRegister_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t, bool)>
{
public:
    writeToReadOnlyRegister_t();
};
/// OFFSET, WRITE, NSECURE.
class unalignedAccessRegister_t : public described_trace_source_t<void(std::uint64_t, bool, bool)>
{
public:
    unalignedAccessRegister_t();
};
class initialised_t : public described_trace_source_t<void()>
{
public:
    initialised_t();
};
class resetting_t : public described_trace_source_t<void()>
{
public:
    resetting_t();
};

/// The firewall's eleven sources. The model emits five of them (register
/// read and write, unaligned access, initialised, resetting); the other six
/// are listed for consumers and never carry an event.
struct Sources
{
    /// Describes each source and adds it to `trace`, in the firewall's order.
    void registerWith(zg::ComponentTrace& trace);

    registerRead_t registerRead;
    readInReset_t readInReset;
    ignoredRead_t ignoredRead;
    readFromWriteOnlyRegister_t readFromWriteOnlyRegister;
    registerWrite_t registerWrite;
    writeInReset_t writeInReset;
    ignoredWrite_t ignoredWrite;
    writeToReadOnlyRegister_t writeToReadOnlyRegister;
    initialised_t initialised;
    resetting_t resetting;
    unalignedAccessRegister_t unalignedAccessRegister;
};

}  // namespace FirewallTrace
}  // namespace Firewall_ns

#endif
