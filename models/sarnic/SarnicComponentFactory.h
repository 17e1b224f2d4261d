#ifndef MODELS_SARNIC_SARNICCOMPONENTFACTORY_H
#define MODELS_SARNIC_SARNICCOMPONENTFACTORY_H

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/components/runtime/TQComponentFactory.h"

#include <string>

/// Makes crypto accelerators (ns_Sarnic::Sarnic). Its one target-info entry
/// describes "Sarnic" ("Peripheral", version "11.23.25") with its seventeen
/// parameters. Reference counted as every zg::TQComponentFactory.
/// Elaborating thread.
class SarnicComponentFactory : public zg::TQComponentFactory
{
public:
    /// The description, built once on first use from any thread.
    class bti : public BasicTargetInfo
    {
    public:
        static bti& instance();

    protected:
        void describe() override;
    };

    static SarnicComponentFactory* create();

    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    SarnicComponentFactory();
    ~SarnicComponentFactory() override;
};

#endif
