#include "engine/fixed.h"
float fixedToFloat(Fixed f) { return static_cast<float>(f.raw) / 65536.0f; }
