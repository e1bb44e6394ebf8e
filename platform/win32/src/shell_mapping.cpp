// On Windows the programs start the system's own tools by name: nothing to map.

#include "layer/shell_mapping.h"

namespace layer::sys {

void InstallShellMapping() {}

}  // namespace layer::sys
