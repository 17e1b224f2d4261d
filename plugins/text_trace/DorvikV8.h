#ifndef PLUGINS_TEXT_TRACE_DORVIKV8_H
#define PLUGINS_TEXT_TRACE_DORVIKV8_H

#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "plugins/text_trace/DorvikPirn.h"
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
    class PerComponentGICv3;

    /// The five options, by parameter id 201 to 205, with their defaults.
    struct GicOptions
    {
        bool traceGicv3 = true;
        bool traceGicv3Reads = false;
        /// Bit 0 CPU interface, bit 1 redistributor, bit 2 internal
        /// communications; higher bits are dropped.
        uint32_t traceGicv3Comms = 0;
        bool traceGicv3Its = false;
        bool traceExceptionReasons = true;
    };

    /// The interrupt-controller kinds, by the text the component gives as
    /// its type.
    enum class GicKind
    {
        None,
        Distributor,
        Redistributor,          // GICv3Redistributor, GICv4Redistributor
        RedistributorInternal,  // GICv3RedistributorInternal, GICv4RedistributorInternal
        CpuInterface,
        Its,  // GICv3InterruptTranslationService, GICv4InterruptTranslationService
    };

    /// The attach operations of an interrupt-controller object, as bits.
    enum GicAttach : unsigned
    {
        kRegisterWrites = 1U << 0,
        kRegisterReads = 1U << 1,
        kCpuInterfaceComms = 1U << 2,
        kRedistributorComms = 1U << 3,
        kLpiPending = 1U << 4,
        kItsCommands = 1U << 5,
    };

    /// Runs the lower levels' constructors with the same values, then sets
    /// the five options from ids 201 to 205 and the generic-source list.
    DorvikV8(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);
    ~DorvikV8() override;

    GicOptions const& gicOptions() const { return gicOptions_; }
    /// Names of the generic sources every core attaches, separated by "," or
    /// ";": "INFO_EXCEPTION_REASON,SIGNAL", or empty without
    /// "trace_exception_reasons".
    std::string const& genericSources() const { return genericSources_; }

    /// The kind of a type text, compared whole and case-sensitively.
    static GicKind gicKindOf(char const* type);
    /// The attach operations `options` select for an object of `kind`.
    static unsigned gicAttachments(GicOptions const& options, GicKind kind);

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
    GicOptions gicOptions_;
    std::string genericSources_;
};

#endif
