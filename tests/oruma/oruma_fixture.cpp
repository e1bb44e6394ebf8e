/*
 * Names each record after its module, then writes the control defaults into the table row by row.
 */
#include "oruma_fixture.h"

#include "runtime/control_defaults.h"

void OrumaTest::ApplyDefaults() {
  for (int m = 0; m < ModuleCount; ++m) ModuleTable[m].name = ModuleNames[m];
  for (int k = 0; k < ControlDefaultCount; ++k) {
    const ControlDefault& d = ControlDefaults[k];
    SetControlDefault(d.module, d.control, d.value, d.minimum, d.maximum);
  }
}
