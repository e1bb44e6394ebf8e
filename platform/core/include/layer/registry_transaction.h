#pragma once
// Several registry calls as one: writes applied all or none, reads from one state.

#include <functional>

#include "win/types.h"

namespace layer {

// Runs `body`; the registry calls it makes land in one transaction, committed when it
// returns ERROR_SUCCESS and rolled back when it returns anything else or the process dies
// before. Other threads' registry calls wait until it is over. Returns what `body` returned,
// or the error that kept the transaction from starting or committing. Run inside another
// transaction, `body` becomes part of that one, which commits or rolls back the whole.
LONG RunRegistryTransaction(const std::function<LONG()>& body);

// Runs `body`, whose registry calls all see one unchanging state of the registry, as it was
// at the first of them: a walk over many keys reads a consistent tree, and quickly, since
// the calls need no transaction each. Writes from other processes wait for nothing and
// show after it. Returns what `body` returned.
LONG ReadRegistrySnapshot(const std::function<LONG()>& body);

}  // namespace layer
