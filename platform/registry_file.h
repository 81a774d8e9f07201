// The game's registry on the desktop: 32-bit values by key and value name, kept in the small text file
// settingsFolder()/registry.txt, one "key\name=value" line each (decimal). The file and its folder
// are made on the first write. A value the file does not hold reads as the device's factory value
// where the device had one (the backlight's "OnLevel" under "ControlPanel\Backlight": 31, the
// brightest), else as absent.
#pragma once

#include <cstdint>

// False when the value is neither stored (or the file cannot be read) nor a factory value.
bool readRegistryDword(const char* key, const char* name, uint32_t& value);
// Keeps the other values of the file. False when the file cannot be written.
bool writeRegistryDword(const char* key, const char* name, uint32_t value);
