#ifndef TESTS_MODELS_TERMINAL_TERMINALRIG_H
#define TESTS_MODELS_TERMINAL_TERMINALRIG_H

// A telnet terminal made by its factory, with a UART's side of the serial
// port connected and the terminal initialised as a platform would.

#include "Framework/zg/objects/Port.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/SerialData.h"
#include "models/terminal/TelnetTerminal.h"
#include "models/terminal/TelnetTerminal_Factory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace terminal_test {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct TerminalRig
{
    /// Quiet unless the entries say otherwise; no client start unless asked.
    explicit TerminalRig(Entries const& entries, std::string const& name = "board:term0")
    {
        zg::Params::set(params, "quiet", "true");
        zg::Params::set(params, "start_telnet", "false");
        zg::Params::set(params, "start_port", "0");
        for (auto const& entry : entries)
            zg::Params::set(params, entry.first, entry.second);
        auto* const factory = TelnetTerminal_Factory::create();
        terminal.reset(static_cast<TelnetTerminal*>(factory->instantiate(name, nullptr, params)));
        factory->dereference();
        zg::Port::connectToWithResult(&uart, terminal->getPort("serial"));
        terminal->getControlPort().init();
    }
    ~TerminalRig() { terminal->getControlPort().terminate(); }

    /// The listening port, open from construction on.
    std::uint16_t port() const { return terminal->getPort(); }

    zg::Params params;
    std::unique_ptr<TelnetTerminal> terminal;
    SerialData uart;
};

}  // namespace terminal_test

#endif
