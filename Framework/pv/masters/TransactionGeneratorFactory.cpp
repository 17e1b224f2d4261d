#include "Framework/pv/masters/TransactionGeneratorFactory.h"

#include "Framework/pv/masters/RandomContextTransactionGeneratorImpl.h"
#include "Framework/pv/masters/StreamingTransactionGeneratorImpl.h"
#include "Framework/pv/masters/TransactionGeneratorImpl.h"

namespace pv {

namespace {

template <class T>
struct CreateBehaviour;

template <>
struct CreateBehaviour<TransactionGenerator>
{
    static auto& of(TransactionMasterControl& port) { return port.createTransactionGenerator; }
};

template <>
struct CreateBehaviour<StreamingTransactionGenerator>
{
    static auto& of(TransactionMasterControl& port) { return port.createStreamingTransactionGenerator; }
};

template <>
struct CreateBehaviour<RandomContextTransactionGenerator>
{
    static auto& of(TransactionMasterControl& port) { return port.createRandomContextTransactionGenerator; }
};

/// The factories share BusMaster as a virtual base, which only the most
/// derived class (BusMasterImpl) constructs: the factories' own initializer
/// of it is never run, but must name a constructor.
std::string unusedName()
{
    return std::string();
}

}  // namespace

template <class T>
TransactionGeneratorFactory<T>::TransactionGeneratorFactory() : BusMaster(unusedName(), nullptr)
{
    reset.setValue.bind(this, &resetSignalThunk);
    control.reset.bind(this, &resetThunk);
    CreateBehaviour<T>::of(control).bind(this, &createThunk);
}

template <class T>
TransactionGeneratorFactory<T>::~TransactionGeneratorFactory()
{
    // Each generator leaves the list before it dies, so the remove that its
    // destructor makes finds nothing.
    while (T* const generator = generators_.takeLast())
        delete generator;
}

template <class T>
T* TransactionGeneratorFactory<T>::createThunk(void* factory)
{
    return static_cast<TransactionGeneratorFactory*>(factory)->create();
}

template <class T>
void TransactionGeneratorFactory<T>::resetThunk(void* factory)
{
    static_cast<TransactionGeneratorFactory*>(factory)->channelMaster().flushAll();
}

template <class T>
void TransactionGeneratorFactory<T>::resetSignalThunk(void* factory, zg::Signal::State state)
{
    auto* const self = static_cast<TransactionGeneratorFactory*>(factory);
    bool const wasAsserted = self->resetWasAsserted_ != 0;
    self->resetWasAsserted_ = state == zg::Signal::Set ? 1 : 0;
    if (state != zg::Signal::Set && wasAsserted)
        self->channelMaster().flushAll();
}

template class TransactionGeneratorFactory<TransactionGenerator>;
template class TransactionGeneratorFactory<StreamingTransactionGenerator>;
template class TransactionGeneratorFactory<RandomContextTransactionGenerator>;

LegacyTransactionGeneratorFactory::LegacyTransactionGeneratorFactory() : BusMaster(unusedName(), nullptr) {}
LegacyTransactionGeneratorFactory::~LegacyTransactionGeneratorFactory() = default;

TransactionGenerator* LegacyTransactionGeneratorFactory::create()
{
    return adopt(new TransactionGeneratorImpl(this, channelMaster()));
}

StreamingTransactionGeneratorFactory::StreamingTransactionGeneratorFactory() : BusMaster(unusedName(), nullptr) {}
StreamingTransactionGeneratorFactory::~StreamingTransactionGeneratorFactory() = default;

StreamingTransactionGenerator* StreamingTransactionGeneratorFactory::create()
{
    return adopt(new StreamingTransactionGeneratorImpl(this, channelMaster()));
}

RandomContextTransactionGeneratorFactory::RandomContextTransactionGeneratorFactory() : BusMaster(unusedName(), nullptr)
{
}
RandomContextTransactionGeneratorFactory::~RandomContextTransactionGeneratorFactory() = default;

RandomContextTransactionGenerator* RandomContextTransactionGeneratorFactory::create()
{
    return adopt(new RandomContextTransactionGeneratorImpl(this, channelMaster()));
}

BusMasterImpl::BusMasterImpl(std::string const& instanceName, zg::SimulationContext* context)
    : BusMaster(instanceName, context)
{
}

BusMasterImpl::~BusMasterImpl() = default;

}  // namespace pv
