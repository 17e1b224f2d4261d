/*
 * Builds the control port by registering its four connectors by name; none is bound here, so a bus
 * master must supply the implementations behind them.
 */
#include "Framework/pv/masters/TransactionMasterControl.h"

namespace pv {

TransactionMasterControl::TransactionMasterControl()
{
    addBehaviour("createTransactionGenerator", &createTransactionGenerator);
    addBehaviour("createStreamingTransactionGenerator", &createStreamingTransactionGenerator);
    addBehaviour("createRandomContextTransactionGenerator", &createRandomContextTransactionGenerator);
    addBehaviour("reset", &reset);
}

TransactionMasterControl::~TransactionMasterControl() = default;

}  // namespace pv
