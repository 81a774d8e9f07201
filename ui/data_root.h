// Finding the game's data on the card at start-up: the folder that holds "data/<marker>".
#pragma once

#include <filesystem>

// Sets gDataRoot (always ending in '/'). The usual place, folder/QLVR583716/, wins; else the
// folders below are searched depth first in name order for a "data" folder holding markerFile,
// and its parent becomes the root. Folder links are followed while they stay on the card, and each
// real folder is searched once. With no marker anywhere the usual place stays.
// The game calls it once with cardFolder() and "QLVR583716.txt".
void findDataRoot(const std::filesystem::path& folder, const char* markerFile);
