#include "resources.h"

#include "templates.h"

void RegisterOrumaResources() {
  oruma_templates::RegisterFixedPages();
  oruma_templates::RegisterModulePages();
}
