#pragma once
// How named mappings (win/mapping.h) live on the host.
//
// A named block is a POSIX shared memory object "/savers-<uid>-<root>-<name>" (mode 0600, owned
// by the user; <root> is a hash of the root folder, <name> the Windows name with every byte
// outside [A-Za-z0-9._-] written as %XX). Every process holding the block keeps a shared flock
// on "<root>/objects/<name>.holders"; the kernel drops it when the process ends in any way, so
// "no live holder" is exactly "the holders file can be locked exclusively". Creating, opening
// and the last close take "<root>/objects/<name>.gate" exclusively, so these decisions never
// race. A block without a live holder is unlinked and made afresh.

#include <string>
#include <string_view>

namespace layer::sys {

// The POSIX shared memory name of a Windows mapping name, in the current root.
std::string SharedMemoryName(std::string_view windowsName);

}  // namespace layer::sys
