// The folder that stands for the storage card: --card DIR, else $ZELQORIN_CARD, else the sample
// card built with the project.
#pragma once

#include <filesystem>

const std::filesystem::path& cardFolder();
void setCardFolder(const std::filesystem::path& folder);
