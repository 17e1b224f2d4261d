#ifndef FRAMEWORK_PV_MASTERS_TRANSACTIONMASTERCONTROL_H
#define FRAMEWORK_PV_MASTERS_TRANSACTIONMASTERCONTROL_H

#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"

namespace pv {

class TransactionGenerator;
class StreamingTransactionGenerator;
class RandomContextTransactionGenerator;

/// The control port of a bus master, through which components obtain
/// transaction generators. All behaviours are implemented by the bus master;
/// each create behaviour returns a new generator owned by the master's
/// factory (the caller may delete it). "reset" flushes the master's channels.
/// No protocol name.
class TransactionMasterControl : public zg::Port
{
public:
    TransactionMasterControl();
    ~TransactionMasterControl() override;

    zg::SlaveConnector<TransactionGenerator*()> createTransactionGenerator;
    zg::SlaveConnector<StreamingTransactionGenerator*()> createStreamingTransactionGenerator;
    zg::SlaveConnector<RandomContextTransactionGenerator*()> createRandomContextTransactionGenerator;
    zg::SlaveConnector<void()> reset;
};

}  // namespace pv

#endif
