#include "models/terminal/TelnetTerminal.h"

#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/support/OSSpawn.h"
#include "models/terminal/Messages.h"
#include "models/terminal/TelnetTerminal_Factory.h"

#include <cstring>

namespace msg = terminal::msg;

namespace {

/// Replaces the first occurrence of keyword in any of the words; true when
/// there was one.
bool replaceFirst(std::vector<std::string>& words, char const* keyword, std::string const& value)
{
    for (std::string& word : words) {
        std::size_t const at = word.find(keyword);
        if (at != std::string::npos) {
            word.replace(at, std::strlen(keyword), value);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> telnetClientCommand(std::uint16_t port, std::string const& title,
                                             std::string const& terminalCommand)
{
    std::string const portText = std::to_string(port);
    if (terminalCommand.find(msg::kPortKeyword) == std::string::npos)
        return {msg::kDefaultTerminalProgram, msg::kDefaultTerminalOption, msg::kDefaultTelnetProgram,
                msg::kLoopbackHostName, portText};
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < terminalCommand.size()) {
        std::size_t const blank = terminalCommand.find_first_of(" \t", start);
        std::size_t const end = blank == std::string::npos ? terminalCommand.size() : blank;
        if (end > start)
            words.push_back(terminalCommand.substr(start, end - start));
        start = end + 1;
    }
    replaceFirst(words, msg::kPortKeyword, portText);
    replaceFirst(words, msg::kTitleKeyword, title);
    return words;
}

TelnetTerminal::TelnetTerminal(std::string const& instanceName, zg::SimulationContext* context,
                               zg::Params const& params)
    : RawTerminal(instanceName)
{
    telnetIO_ = std::make_unique<TelnetIO>(*this);
    telnetMode_ = zg::Params::getStringOr(params, msg::kParamMode, msg::kModeTelnet) == msg::kModeTelnet;
    socketIO().setStartPort(static_cast<std::uint16_t>(zg::Params::getUint32Or(params, msg::kParamStartPort, 5000)));
    zg::Params::getString(params, msg::kParamTerminalCommand, terminalCommand_);
    setQuiet(zg::Params::getBoolOr(params, msg::kParamQuiet, false));
    telnetIO_->setNegotiate(telnetMode_);
    startTelnet_ = zg::Params::getBoolOr(params, msg::kParamStartTelnet, true);
    if (startTelnet_)
        setCTSFlowControl(true);
    startThread();

    view_ = std::make_unique<TelnetTerminal_VOKA>(
        getName(), context != nullptr ? context->getExecutionComponent() : nullptr,
        tq::VOKAInterface::ReadCallback{this, &TelnetTerminal::readPortRegister},
        tq::VOKAInterface::WriteCallback{this, &TelnetTerminal::writePortRegister});
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    zg::TargetInfoEntry const& entry = TelnetTerminal_Factory::TargetInfo::instance().getTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
}

TelnetTerminal::~TelnetTerminal()
{
    // The worker may be calling the handler: it stops before the handler goes.
    stopWorker();
    telnetIO_.reset();
    unregisterVOKAInterface("");
    view_.reset();
}

void TelnetTerminal::transmitByte(unsigned short data)
{
    if (!clientLaunched_)
        launchClient();
    RawTerminal::transmitByte(data);
}

unsigned short TelnetTerminal::receiveByte()
{
    if (!clientLaunched_)
        launchClient();
    return RawTerminal::receiveByte();
}

void TelnetTerminal::launchClient()
{
    clientLaunched_ = true;
    // Without a port the start has failed (init said so): nothing to reach.
    if (socketIO().isConnected() || !startTelnet_ || getPort() == 0)
        return;
    os_spawn_detached(telnetClientCommand(getPort(), getName(), terminalCommand_));
}

std::uint32_t TelnetTerminal::readPortRegister(void* self, std::uint32_t /*id*/, void* data, std::uint32_t capacity,
                                               bool /*sideEffects*/)
{
    std::uint16_t const port = static_cast<TelnetTerminal*>(self)->getPort();
    auto* const bytes = static_cast<std::uint8_t*>(data);
    if (capacity >= 2) {
        bytes[0] = static_cast<std::uint8_t>(port);
        bytes[1] = static_cast<std::uint8_t>(port >> 8);
    }
    return 0;
}

std::uint32_t TelnetTerminal::writePortRegister(void* /*self*/, std::uint32_t /*id*/, void const* /*data*/,
                                                bool /*sideEffects*/)
{
    return vexal::VOKA_STATUS_ArgNotSupported;
}
