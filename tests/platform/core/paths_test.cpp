#include "test_root.h"
