// The device registry's stand-in: 32-bit values by key and value name, kept in the small text file
// settingsFolder()/registry.txt, one "key\name=value" line each (decimal). The file and its folder
// are made on the first write; a missing file or value reads as absent.
#pragma once

#include <cstdint>

// False when the value is not stored (or the file cannot be read).
bool readRegistryDword(const char* key, const char* name, uint32_t& value);
// Keeps the other values of the file. False when the file cannot be written.
bool writeRegistryDword(const char* key, const char* name, uint32_t value);
