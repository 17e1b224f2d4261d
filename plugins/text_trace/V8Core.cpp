#include "plugins/text_trace/V8Core.h"

#include "plugins/text_trace/Messages.h"
#include "plugins/text_trace/PerComponent.h"

#include <cstdio>
#include <string>
#include <utility>

using dorvik::FieldSlot;
using RUVO::v1::EventClass;

using dorvik::required;

DorvikV8::PerComponentV8::PerComponentV8(DorvikV8& plugin, RUVO::v1::ComponentTraceInterface* trace,
                                         std::string shortName, std::shared_ptr<dorvik::TraceStream> stream)
    : PerComponentPirn(plugin, trace, std::move(shortName), std::move(stream))
{
}

DorvikV8::PerComponentV8::~PerComponentV8() = default;

bool DorvikV8::PerComponentV8::attachInst()
{
    if (!hasInstPart())
        placeInstPart(
            std::make_unique<dorvik::PellamInst64Part>(plugin_, *this, shortName_, enumNamesOf("INST", "MODE")));
    return PerComponentPirn::attachInst();
}

bool DorvikV8::PerComponentV8::attachCoreRegs()
{
    if (!PerComponentPirn::attachCoreRegs())
        return false;
    attachVectorRegisterSource("SVE_REG_WRITE", "RUSKO_REG_WRITE", false);
    attachVectorRegisterSource("SVE_REG_UPDATE", "RUSKO_REG_UPDATE", true);
    if (hasSource("SME_REG_WRITE")) {
        dorvik::PellamRuskoRegPart& matrix = make(matrix_, plugin_, shortName_);
        dorvik::EnumNames const* names = nullptr;
        Dorvik::FieldBinding const bindings[] = {required("ID", matrix.write.id, &names),
                                                 required("VALUE", matrix.write.value), dorvik::kBindingsEnd};
        (void)attachRequired("SME_REG_WRITE", bindings, &fillPartAndWrite<PerComponentV8, &PerComponentV8::fillMatrix>);
        matrix.addNames(names);
    }
    dorvik::PellamReg64Part& reg64 = make(reg64_, plugin_, shortName_);
    if (!hasSource("CORE_REGS64"))
        return true;
    dorvik::EnumNames const* names = nullptr;
    Dorvik::FieldBinding const bindings[] = {required("ID", reg64.id, &names), required("VALUE", reg64.value),
                                             dorvik::kBindingsEnd};
    bool const attached =
        attachRequired("CORE_REGS64", bindings, &fillPartAndWrite<PerComponentV8, &PerComponentV8::fillReg64>);
    reg64.names = dorvik::lowByteNames(names);
    return attached;
}

void DorvikV8::PerComponentV8::attachVectorRegisterSource(char const* name, char const* alternative, bool update)
{
    char const* const source = hasSource(name) ? name : (hasSource(alternative) ? alternative : nullptr);
    if (source == nullptr)
        return;
    dorvik::PellamRuskoRegPart& vector = make(vector_, plugin_, shortName_);
    dorvik::PellamRuskoRegPart::Slots& slots = update ? vector.update : vector.write;
    dorvik::EnumNames const* names = nullptr;
    Dorvik::FieldBinding const bindings[] = {required("ID", slots.id, &names), required("VALUE", slots.value),
                                             dorvik::kBindingsEnd};
    RUVO::v1::EventCallback const handler = update
                                                ? &fillPartAndWrite<PerComponentV8, &PerComponentV8::fillVectorUpdate>
                                                : &fillPartAndWrite<PerComponentV8, &PerComponentV8::fillVectorWrite>;
    (void)attachRequired(source, bindings, handler);
    vector.addNames(names);
}

bool DorvikV8::PerComponentV8::attachSysregWrite()
{
    dorvik::PellamPelkinSysregPart& sysreg = make(sysregWrite_, plugin_, shortName_);
    char const* const valueField = plugin_.parameters().updatedRegisters ? "UPDATED_VALUE" : "VALUE";
    Dorvik::FieldBinding const bindings64[] = {required("REGNUM", sysreg.write64.regnum, &sysreg.write64.names),
                                               required(valueField, sysreg.write64.value), dorvik::kBindingsEnd};
    if (!attachRequired("SYSREG_WRITE64", bindings64, &fillPartAndWrite<PerComponentV8, &PerComponentV8::fillSysreg64>))
        return false;
    Dorvik::FieldBinding const bindings128[] = {required("REGNUM", sysreg.write128.regnum, &sysreg.write128.names),
                                                required(valueField, sysreg.write128.value), dorvik::kBindingsEnd};
    return attachRequired("SYSREG_WRITE128", bindings128,
                          &fillPartAndWrite<PerComponentV8, &PerComponentV8::fillSysreg128>);
}

bool DorvikV8::PerComponentV8::attachGenericSources(std::string list)
{
    for (;;) {
        std::size_t const separator = list.find_first_of(";,");
        std::string const name = list.substr(0, separator);
        if (RUVO::v1::TraceSource* const source = trace_->GetTraceSource(name.c_str())) {
            // A source of more than 32 fields prints its first 32: later
            // fields cannot be selected.
            uint32_t const fields = source->GetNumFields();
            uint32_t const mask = fields >= 32 ? ~0U : (1U << fields) - 1;
            if (EventClass* const made = source->CreateEventClass(mask)) {
                auto part = std::make_unique<dorvik::PellamGenericPart>(
                    plugin_, *this, shortName_, generic_.empty() ? nullptr : generic_.back().get());
                part->build(name.c_str(), *made);
                addRegistration(made, &onGeneric, part.get());
                generic_.push_back(std::move(part));
            } else {
                std::string const text = std::string(dorvik::msg::kNoEventClass) + name + dorvik::msg::kTraceSourceEnd;
                std::fprintf(stderr, dorvik::msg::kErrorFormat, text.c_str());
            }
        }
        if (separator == std::string::npos)
            return true;
        list.erase(0, separator + 1);
    }
}

void DorvikV8::PerComponentV8::onGeneric(void* user, EventClass* /*eventClass*/, void const* record)
{
    auto& part = *static_cast<dorvik::PellamGenericPart*>(user);
    auto& core = static_cast<PerComponentV8&>(part.owner());
    if (!core.plugin_.insideWindow())
        return;
    part.fill(record);
    core.writeNowIfUnbuffered();
}

void DorvikV8::PerComponentV8::emitStep(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    PerComponentPirn::emitStep(text, timestamp, unit);
    if (sysregWrite_)
        sysregWrite_->format(text, timestamp, unit);
    for (auto part = generic_.rbegin(); part != generic_.rend(); ++part)
        (*part)->format(text, timestamp, unit);
}

void DorvikV8::PerComponentV8::emitExtraParts(zg::TextBuffer& text, uint64_t timestamp, std::string const& unit)
{
    PerComponentPirn::emitExtraParts(text, timestamp, unit);
    for (dorvik::PirnLinePart const* const lines : {static_cast<dorvik::PirnLinePart const*>(reg64_.get()),
                                                    static_cast<dorvik::PirnLinePart const*>(vector_.get()),
                                                    static_cast<dorvik::PirnLinePart const*>(matrix_.get())}) {
        if (lines != nullptr)
            lines->format(text, timestamp, unit);
    }
}

void DorvikV8::PerComponentV8::resetParts()
{
    PerComponentPirn::resetParts();
    for (dorvik::PirnLinePart* const lines :
         {static_cast<dorvik::PirnLinePart*>(reg64_.get()), static_cast<dorvik::PirnLinePart*>(sysregWrite_.get()),
          static_cast<dorvik::PirnLinePart*>(vector_.get()), static_cast<dorvik::PirnLinePart*>(matrix_.get())}) {
        if (lines != nullptr)
            lines->reset();
    }
    for (auto const& part : generic_)
        part->reset();
}

bool DorvikV8::PerComponentV8::hasPending() const
{
    if (PerComponentPirn::hasPending())
        return true;
    for (dorvik::PirnLinePart const* const lines : {static_cast<dorvik::PirnLinePart const*>(reg64_.get()),
                                                    static_cast<dorvik::PirnLinePart const*>(sysregWrite_.get()),
                                                    static_cast<dorvik::PirnLinePart const*>(vector_.get()),
                                                    static_cast<dorvik::PirnLinePart const*>(matrix_.get())}) {
        if (lines != nullptr && lines->pending())
            return true;
    }
    for (auto const& part : generic_) {
        if (part->pending())
            return true;
    }
    return false;
}
