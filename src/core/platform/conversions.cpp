#include "core/platform/conversions.h"
