#ifndef MODELS_MHU_REGISTER_INTERFACE_H
#define MODELS_MHU_REGISTER_INTERFACE_H

#include "Framework/components/TraceSourceRow.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"
#include "models/mhu/register_handler.h"

#include <cstdint>
#include <string>

namespace zg {
class ComponentTrace;
class SimulationContext;
}  // namespace zg

namespace MHUBase {

/// The bus side of one frame of the message handling unit: a component named
/// "RegisterInterface" (built without parent) that owns the frame's bus slave,
/// receives every access of the frame's window, bus debug accesses included,
/// checks the width, looks the offset up in the handler's map, applies the
/// entry's state and the register's access type, reports refused accesses as
/// warnings and trace events, and hands accepted ones to the registers.
/// The debug view's own register accesses go to the handler instead.
/// Simulation thread.
class register_interface : public zg::Component
{
public:
    using text40 = trace_source_details::fixed_text<40>;

    /// OFFSET, VALUE, UPDATED_VALUE, REG_NAME.
    class write_trace_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t, std::uint32_t, text40)>
    {
    public:
        write_trace_t();
    };
    /// OFFSET, VALUE, REG_NAME.
    class read_trace_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t, text40)>
    {
    public:
        read_trace_t();
    };
    /// OFFSET, VALUE, REG_NAME.
    class trace_write_read_only_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t, text40)>
    {
    public:
        trace_write_read_only_t();
    };
    /// OFFSET, REG_NAME.
    class trace_read_write_only_t : public described_trace_source_t<void(std::uint64_t, text40)>
    {
    public:
        trace_read_write_only_t();
    };
    /// OFFSET, VALUE.
    class trace_write_reserved_t : public described_trace_source_t<void(std::uint64_t, std::uint32_t)>
    {
    public:
        trace_write_reserved_t();
    };
    /// OFFSET.
    class trace_read_reserved_t : public described_trace_source_t<void(std::uint64_t)>
    {
    public:
        trace_read_reserved_t();
    };
    /// OFFSET.
    class trace_read_write_abort_t : public described_trace_source_t<void(std::uint64_t)>
    {
    public:
        trace_read_write_abort_t();
    };

    /// The handler is not owned and must outlive the interface.
    explicit register_interface(register_handler* handler);
    ~register_interface() override;

    /// Creates the bus slave "bus_slave" over `frameSize` bytes, adopts it,
    /// joins it to "wendra_s" and to the device port, and binds the device
    /// behaviours (debug accesses of the bus like ordinary ones).
    void connectBus(zg::SimulationContext* context, std::uint32_t frameSize);
    /// Declares the seven sources and adds them to `trace`.
    void registerTraceSources(zg::ComponentTrace& trace);
    /// Renames each source to prefix + its current name.
    void prefixTraceSourceNames(std::string const& prefix);

    pv::Tx_Result busRead(pv::ReadTransaction transaction);
    pv::Tx_Result busWrite(pv::WriteTransaction transaction);

    std::uint32_t frameSize() const { return frameSize_; }

    /// Published as "wendra_s".
    pv::Bus wendra_s;

private:
    enum class Admission
    {
        Taken,
        Reserved,
        Refused,
    };

    /// The width check and the entry state of an access: Taken with the
    /// entry; Reserved for an offset without register or a reserved entry
    /// (the caller traces and warns); Refused for a width the frame does not
    /// take or a blocked entry (traced and warned here), to be aborted.
    Admission admit(std::uint32_t width, std::uint64_t address, RegisterEntry*& entry);
    /// The seven sources in the order they are registered and renamed.
    zg::EventSourceBase* sourceAt(int index);
    void warn(char const* format);

    pv::Device device_;
    register_handler* handler_;
    std::uint32_t frameSize_ = 0;
    write_trace_t writeTrace_;
    read_trace_t readTrace_;
    trace_write_read_only_t writeReadOnlyTrace_;
    trace_read_write_only_t readWriteOnlyTrace_;
    trace_write_reserved_t writeReservedTrace_;
    trace_read_reserved_t readReservedTrace_;
    trace_read_write_abort_t abortTrace_;
};

}  // namespace MHUBase

#endif
