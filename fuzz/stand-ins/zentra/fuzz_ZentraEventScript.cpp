// The recorded-event reader on arbitrary text: it must never read outside
// it, and whatever it accepts must fit the fields it names and fire cleanly.

#include "Framework/trace/sources/ComponentTrace.h"
#include "stand-ins/zentra/EventScript.h"
#include "stand-ins/zentra/TraceSources.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// A cluster core, a microcontroller core and a translation service.
class Targets final : public zentra_standin::ScriptTargets
{
public:
    Targets() : a64_(a64Trace_, zentra_standin::kTraceCoreA64), m_(mTrace_, zentra_standin::kTraceCoreM)
    {
        for (auto const* sources : {&a64_, &m_})
            for (auto const& source : sources->sources())
                source->CreateEventClass(0xFFFFFFFFu);
    }
    int coreIndex(std::string const& path) override
    {
        if (path == "Meridan.host.cluster0.cpu0")
            return 0;
        return path == "Meridan.se.cpu" ? 1 : -1;
    }
    zentra_standin::ComponentSources const* component(std::string const& path) override
    {
        if (path == "Meridan.host.cluster0.cpu0")
            return &a64_;
        if (path == "Meridan.se.cpu")
            return &m_;
        return path == "Meridan.host.gic.its" ? &its_.sources() : nullptr;
    }

private:
    zg::ComponentTrace a64Trace_;
    zg::ComponentTrace mTrace_;
    zentra_standin::ComponentSources a64_;
    zentra_standin::ComponentSources m_;
    zentra_standin::SubComponentTrace its_{zentra_standin::kTraceGicv3Its};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static Targets* const targets = new Targets;
    std::string const text(reinterpret_cast<char const*>(data), size);
    zentra_standin::EventScript script;
    std::string error;
    if (!zentra_standin::EventScript::parse(text, *targets, &script, &error)) {
        if (error.compare(0, 5, "line ") != 0 || !script.events().empty())
            std::abort();
        return 0;
    }
    for (zentra_standin::ScriptEvent const& event : script.events()) {
        if (event.values.size() != event.source->row().fieldCount)
            std::abort();
        for (std::size_t i = 0; i < event.values.size(); ++i) {
            zentra_standin::TraceFieldRow const& field = event.source->row().fields[i];
            if (event.values[i].length > field.maxSize)
                std::abort();
        }
        event.source->fire(event.values.data());
    }
    return 0;
}
