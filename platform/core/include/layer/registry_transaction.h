#pragma once
// Several registry calls applied as one: all of them or none.

#include <functional>

#include "win/types.h"

namespace layer {

// Runs `body`; the registry calls it makes land in one transaction, committed when it
// returns ERROR_SUCCESS and rolled back when it returns anything else or the process dies
// before. Other threads' registry calls wait until it is over. Returns what `body` returned,
// or the error that kept the transaction from starting or committing.
LONG RunRegistryTransaction(const std::function<LONG()>& body);

}  // namespace layer
