#ifndef PLUGINS_TEXT_TRACE_DORVIKV8_H
#define PLUGINS_TEXT_TRACE_DORVIKV8_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "plugins/text_trace/DorvikPirn.h"
#include "plugins/text_trace/PerComponentGICv3.h"
#include "plugins/text_trace/TraceStream.h"

#include <cstdint>
#include <memory>
#include <string>

/// The 64-bit level of the Pellam text trace, the one the factory makes:
/// every core prints the 64-bit instruction line and attaches its 64-bit,
/// vector, matrix, system-register and generic sources (`PerComponentV8`),
/// and the components of an interrupt controller get a `PerComponentGICv3`.
///
/// Its five options are read from the instantiation values only, like those
/// of the memory-system level. Threads: as `Dorvik`.
class DorvikV8 : public DorvikPirn
{
public:
    class PerComponentV8;
    /// The object of an interrupt-controller component.
    using PerComponentGICv3 = dorvik::PerComponentGICv3;

    /// Runs the lower levels' constructors with the same values, then sets
    /// the interrupt-controller options from ids 201 to 204 and, from 205
    /// ("trace_exception_reasons", on by default), the generic-source list.
    DorvikV8(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);
    ~DorvikV8() override;

    dorvik::GICv3Options const& gicOptions() const { return gicOptions_; }
    /// Names of the generic sources every core attaches, separated by "," or
    /// ";": "INFO_EXCEPTION_REASON,SIGNAL", or empty without
    /// "trace_exception_reasons".
    std::string const& genericSources() const { return genericSources_; }

protected:
    std::unique_ptr<PerComponent> createPerCore(RUVO::v1::ComponentTraceInterface* trace, std::string const& shortName,
                                                std::shared_ptr<dorvik::TraceStream> stream) override;
    std::unique_ptr<PerComponent> createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                     std::string const& coreShortName,
                                                     std::string const& componentShortName,
                                                     std::shared_ptr<dorvik::TraceStream> const& stream,
                                                     char const* type) override;
    bool attachCore(PerComponent& core) override;
    bool attachComponent(PerComponent& component, char const* type, bool atomicsOnly) override;

private:
    dorvik::GICv3Options gicOptions_;
    std::string genericSources_;
};

#endif
