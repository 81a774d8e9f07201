// Stand-ins for the frame's calls into subsystems that do not exist yet. Each goes to
// frame_seams.cpp, bound to the real call, when its subsystem lands.
#include "engine/frame_seams.h"

#include "engine/device_shell.h"
#include "engine/sound.h"
#include "world/level_load.h"
#include "world/world.h"


