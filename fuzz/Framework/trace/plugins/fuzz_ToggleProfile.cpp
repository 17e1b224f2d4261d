// Fuzz target of the toggle configuration: the input up to its first zero byte
// is a configuration, the rest are output lines separated by zero bytes. Any
// text configures without failing; what is installed is consistent with the
// texts returned, holds only units of the registry, starts in the state its
// tokens give, and survives a second configuration and every line.
#include "Framework/trace/plugins/ToggleRUVOControl.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

class FuzzUnit : public ToggleInterface::ToggleRUVOInterface
{
public:
    explicit FuzzUnit(bool offersInterface) : offersInterface_(offersInterface) {}
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t*) override
    {
        return offersInterface_ && minRevision == 0 && std::strcmp(name, "ToggleRUVOInterface") == 0 ? this : nullptr;
    }
    void Enable() override {}
    void Disable() override {}

private:
    bool offersInterface_;
};

bool endsWithNewline(std::string const& text)
{
    return text.empty() || text.back() == '\n';
}

// fresh: the first configuration of the control, so that every profile is in
// the state its tokens give (a later one switches earlier profiles again).
void check(ToggleInterface::ToggleRUVOControl const& control, std::pair<std::string, std::string> const& texts,
           FuzzUnit const* a, FuzzUnit const* b, bool fresh)
{
    ToggleInterface::ToggleRUVOMatcher const& matcher = control.matcher();
    if (texts.first != matcher.warnings() || texts.second != matcher.errors() || !endsWithNewline(texts.first) ||
        !endsWithNewline(texts.second))
        __builtin_trap();
    if (control.isActive() != (!matcher.profiles().empty() || matcher.errors().empty()))
        __builtin_trap();
    for (ToggleInterface::ToggleRUVOProfile const& profile : matcher.profiles()) {
        if (profile.startToken.empty() && profile.stopToken.empty())
            __builtin_trap();
        if (fresh && profile.enabled != profile.startToken.empty())
            __builtin_trap();
        for (ToggleInterface::ToggleRUVOInterface const* unit : profile.units) {
            if (unit != a && unit != b)
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    const std::string input(reinterpret_cast<char const*>(data), size);
    const size_t end = input.find('\0');
    const std::string configuration = input.substr(0, end);

    zg::SimpleComponentRegistry registry;
    FuzzUnit a(true);
    FuzzUnit b(true);
    FuzzUnit broken(false);
    FuzzUnit other(true);
    registry.registerComponent("ToggleRUVOInterfaceA", &a);
    registry.registerComponent("ToggleRUVOInterfaceB", &b);
    registry.registerComponent("ToggleRUVOInterfaceBroken", &broken);
    registry.registerComponent("Other", &other);

    ToggleInterface::ToggleRUVOControl control;
    std::pair<std::string, std::string> first = control.configure(configuration, &registry);
    check(control, first, &a, &b, true);
    const size_t installed = control.matcher().profiles().size();
    std::pair<std::string, std::string> second = control.configure(configuration, &registry);
    check(control, second, &a, &b, false);
    // Texts and profiles only accumulate.
    if (second.first.compare(0, first.first.size(), first.first) != 0 ||
        second.second.compare(0, first.second.size(), first.second) != 0 ||
        control.matcher().profiles().size() < installed)
        __builtin_trap();

    // Lines as the serial port gives them: not empty, no control character
    // but tabs.
    size_t at = end == std::string::npos ? input.size() : end + 1;
    while (at < input.size()) {
        size_t next = input.find('\0', at);
        if (next == std::string::npos)
            next = input.size();
        std::string line;
        for (size_t i = at; i < next; ++i) {
            unsigned char const c = static_cast<unsigned char>(input[i]);
            if (c >= 32 || c == '\t')
                line += static_cast<char>(c);
        }
        if (!line.empty() && control.isActive())
            control.processLine(line);
        at = next + 1;
    }
    return 0;
}
