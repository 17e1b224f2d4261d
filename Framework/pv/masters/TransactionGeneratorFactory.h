#ifndef FRAMEWORK_PV_MASTERS_TRANSACTIONGENERATORFACTORY_H
#define FRAMEWORK_PV_MASTERS_TRANSACTIONGENERATORFACTORY_H

#include "Framework/pv/masters/BusMaster.h"
#include "Framework/zg/support/WalkSafeList.h"

#include <cstddef>
#include <cstdint>

namespace pv {

class TransactionGenerator;
class StreamingTransactionGenerator;
class RandomContextTransactionGenerator;

/// The part of the bus master that makes and owns the generators of kind T.
/// The caller of a create behaviour may delete its generator at any time (the
/// generator's destructor calls remove); what is still alive when the master
/// is destroyed is deleted then, once.
template <class T>
class TransactionGeneratorFactory : public virtual BusMaster
{
public:
    TransactionGeneratorFactory();
    /// Deletes the generators still alive, last made first.
    ~TransactionGeneratorFactory() override;

    /// A new generator of kind T, entered in the list.
    virtual T* create() = 0;

    /// Called by a generator's destructor.
    void remove(T* generator) { generators_.remove(generator); }
    std::size_t liveGenerators() const { return generators_.size(); }

protected:
    /// Enters a generator that create made.
    T* adopt(T* generator)
    {
        generators_.add(generator);
        return generator;
    }

private:
    static T* createThunk(void* factory);
    static void resetThunk(void* factory);
    static void resetSignalThunk(void* factory, zg::Signal::State state);

    /// The live generators of kind T that this factory made.
    zg::WalkSafeList<T, 4> generators_;
    std::uint8_t resetWasAsserted_ = 0;
};

/// Makes pv::TransactionGeneratorImpl.
class LegacyTransactionGeneratorFactory : public TransactionGeneratorFactory<TransactionGenerator>
{
public:
    LegacyTransactionGeneratorFactory();
    ~LegacyTransactionGeneratorFactory() override;
    TransactionGenerator* create() override;
};

/// Makes the streaming generator.
class StreamingTransactionGeneratorFactory : public TransactionGeneratorFactory<StreamingTransactionGenerator>
{
public:
    StreamingTransactionGeneratorFactory();
    ~StreamingTransactionGeneratorFactory() override;
    StreamingTransactionGenerator* create() override;
};

/// Makes the random-context generator.
class RandomContextTransactionGeneratorFactory : public TransactionGeneratorFactory<RandomContextTransactionGenerator>
{
public:
    RandomContextTransactionGeneratorFactory();
    ~RandomContextTransactionGeneratorFactory() override;
    RandomContextTransactionGenerator* create() override;
};

/// The bus master that the factory builds: one generator factory per kind
/// over one shared BusMaster.
class BusMasterImpl : public LegacyTransactionGeneratorFactory,
                      public StreamingTransactionGeneratorFactory,
                      public RandomContextTransactionGeneratorFactory
{
public:
    BusMasterImpl(std::string const& instanceName, zg::SimulationContext* context);
    /// Deletes the live generators, random-context first, then streaming,
    /// then plain.
    ~BusMasterImpl() override;
};

}  // namespace pv

#endif
