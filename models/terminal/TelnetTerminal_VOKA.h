#ifndef MODELS_TERMINAL_TELNETTERMINAL_VOKA_H
#define MODELS_TERMINAL_TELNETTERMINAL_VOKA_H

#include "Framework/components/VOKAInterface.h"

#include <string>

/// The telnet terminal's debug view: target "TelnetTerminal", version
/// "11.23.25", register "Port" in group "Default". Owned by the terminal.
class TelnetTerminal_VOKA : public tq::VOKAInterface
{
public:
    TelnetTerminal_VOKA(std::string const& instanceName, zg::ComponentBase* engine, ReadCallback read,
                        WriteCallback write);
    ~TelnetTerminal_VOKA() override;
};

#endif
