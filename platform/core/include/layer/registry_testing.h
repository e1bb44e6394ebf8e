#pragma once
// Test hooks of the registry store (registry.db in the root folder).

#include <chrono>

namespace layer {

// Closes the registry database and forgets every open key handle, so that the next registry
// call opens the registry of the current root again (tests change SAVERS_ROOT between cases).
// Also restores the default busy timeout.
void ResetRegistryForTesting();

// How long a call waits for another process's write to finish before it fails with
// ERROR_REGISTRY_IO_FAILED (default 5 s). Applies to the open database and later ones.
void SetRegistryBusyTimeoutForTesting(std::chrono::milliseconds timeout);

}  // namespace layer
