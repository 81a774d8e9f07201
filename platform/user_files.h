// The player's own files, kept apart from the card: the folder of the save file, the folder of the
// settings (where the registry file lives), and writing a small file whole or not at all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// --save-dir, else $XDG_DATA_HOME/zelqorin, else ~/.local/share/zelqorin. Not created here.
std::filesystem::path saveFolder();
// $XDG_CONFIG_HOME/zelqorin, else ~/.config/zelqorin. Not created here.
std::filesystem::path settingsFolder();
// Tests point both somewhere of their own; an empty path goes back to the usual places.
void setSaveFolderForTests(const std::filesystem::path& folder);
void setSettingsFolderForTests(const std::filesystem::path& folder);

// Writes file through a temporary file in the same folder (written, flushed, synced to disk, then
// renamed over the old one), so a failed or interrupted write leaves the previous file as it was.
// The folder must exist. False with the reason in error on any failure.
bool writeFileWhole(const std::filesystem::path& file, const void* data, size_t size, std::string& error);

// The step at which the next writeFileWhole fails, as a full disk or a pulled power cord would
// make it fail. Used once, then back to None.
enum class WholeWriteFailure { None, Open, Write, Sync, Rename };
void failNextWholeWriteForTests(WholeWriteFailure step);
