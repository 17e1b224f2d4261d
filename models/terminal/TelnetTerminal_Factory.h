#ifndef MODELS_TERMINAL_TELNETTERMINAL_FACTORY_H
#define MODELS_TERMINAL_TELNETTERMINAL_FACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

/// Makes telnet terminals ("TelnetTerminal"). Released with dereference.
/// Elaborating thread.
class TelnetTerminal_Factory : public zg::TQComponentFactory
{
public:
    class TargetInfo : public BasicTargetInfo
    {
    public:
        static TargetInfo& instance();

    protected:
        void describe() override;
    };

    static TelnetTerminal_Factory* create();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    TelnetTerminal_Factory();
    ~TelnetTerminal_Factory() override;
};

#endif
