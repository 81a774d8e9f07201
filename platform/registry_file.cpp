#include "platform/registry_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/user_files.h"

namespace {

std::filesystem::path registryFile() { return settingsFolder() / "registry.txt"; }

// What a device's registry held before anyone changed it. A first run on a desktop starts from
// these, so the picture is not shown at the dimmest backlight until the player finds the option.
struct FactoryValue {
    const char* entry;
    uint32_t value;
};
constexpr FactoryValue kFactoryValues[] = {
    {"ControlPanel\\Backlight\\OnLevel", 31},
};

std::string entryName(const char* key, const char* name) { return std::string(key) + "\\" + name; }

std::vector<std::string> readLines() {
    std::vector<std::string> lines;
    std::ifstream in(registryFile());
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The value of line when it stores entry; false for other entries and unreadable values.
bool valueOf(const std::string& line, const std::string& entry, uint32_t& value) {
    if (line.size() <= entry.size() || line.compare(0, entry.size(), entry) != 0 || line[entry.size()] != '=')
        return false;
    const char* text = line.c_str() + entry.size() + 1;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0' || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool readRegistryDword(const char* key, const char* name, uint32_t& value) {
    const std::string entry = entryName(key, name);
    for (const std::string& line : readLines())
        if (valueOf(line, entry, value)) return true;
    for (const FactoryValue& f : kFactoryValues) {
        if (entry == f.entry) {
            value = f.value;
            return true;
        }
    }
    return false;
}

bool writeRegistryDword(const char* key, const char* name, uint32_t value) {
    const std::string entry = entryName(key, name);
    std::ostringstream out;
    for (const std::string& line : readLines()) {
        uint32_t old = 0;
        if (line.compare(0, entry.size() + 1, entry + "=") == 0 || valueOf(line, entry, old)) continue;
        out << line << '\n';
    }
    out << entry << '=' << value << '\n';
    std::error_code ec;
    std::filesystem::create_directories(settingsFolder(), ec);
    const std::string text = out.str();
    std::string error;
    return writeFileWhole(registryFile(), text.data(), text.size(), error);
}
