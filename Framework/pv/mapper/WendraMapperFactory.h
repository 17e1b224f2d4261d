#ifndef FRAMEWORK_PV_MAPPER_WENDRAMAPPERFACTORY_H
#define FRAMEWORK_PV_MAPPER_WENDRAMAPPERFACTORY_H

#include "Framework/components/runtime/ComponentFactory.h"

#include <string>

namespace pv {

/// What the four mapper factories share: the reference count (one at
/// creation, the last dereference deletes the factory). The mappers have no
/// target information. Elaborating thread only.
class WendraMapperFactoryBase : public zg::BasicComponentFactory
{
public:
    void dereference() override;

protected:
    WendraMapperFactoryBase() = default;
    ~WendraMapperFactoryBase() override;

private:
    unsigned references_ = 1;
};

/// Makes pv::WendraMapper<1,1>, the one-output modifier.
class WendraModifierFactory : public WendraMapperFactoryBase
{
public:
    /// A new factory holding one reference, which dereference gives back.
    static WendraModifierFactory* create();
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    WendraModifierFactory() = default;
};

/// Makes pv::WendraMapper<1,64>.
class WendraMapperFactory : public WendraMapperFactoryBase
{
public:
    static WendraMapperFactory* create();
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    WendraMapperFactory() = default;
};

/// Makes pv::WendraMapper<1,128>.
class WendraMapper128Factory : public WendraMapperFactoryBase
{
public:
    static WendraMapper128Factory* create();
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    WendraMapper128Factory() = default;
};

/// Makes pv::WendraMapper<1,256>.
class WendraMapper256Factory : public WendraMapperFactoryBase
{
public:
    static WendraMapper256Factory* create();
    zg::ComponentBase* instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                   zg::Params const& params) override;

private:
    WendraMapper256Factory() = default;
};

}  // namespace pv

#endif
