#include "tools/writers/card_writer.h"

#include "platform/path_resolver.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

CardWriter::CardWriter(fs::path root, bool withMarker) : myRoot(std::move(root)) {
    fs::create_directories(dataRoot() / "data");
    if (withMarker) writeText("data/QLVR583716.txt", "Zelqorin data\r\n");
}

namespace {

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The card's file system folds case: "data/dynamic/xmas/a.txt" goes into the "XMas" folder that
// is already there, and "Pervis.txt" over an existing "pervis.txt", as they would on the card,
// instead of a second entry the game cannot tell apart from the first.
fs::path CardWriter::foldedPath(const fs::path& rel) const {
    fs::path at = dataRoot();
    for (const fs::path& part : rel) {
        auto listing = myListings.find(at);
        if (listing == myListings.end()) {
            listing = myListings.emplace(at, std::map<std::string, std::string>{}).first;
            std::error_code ec;
            if (fs::is_directory(at, ec))
                for (const fs::directory_entry& e : fs::directory_iterator(at, ec))
                    listing->second.emplace(lowerCase(e.path().filename().string()), e.path().filename().string());
        }
        const std::string name = part.string();
        const auto known = listing->second.emplace(lowerCase(name), name).first;
        at /= known->second;
    }
    return at;
}

void CardWriter::writeBytes(std::string_view rel, const std::vector<uint8_t>& bytes) const {
    const fs::path path = foldedPath(fs::path(std::string(rel)));
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    // The game caches folder listings; a file written behind its back must be seen.
    dropPathCache();
}

void CardWriter::writeText(std::string_view rel, std::string_view text) const {
    writeBytes(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

void CardWriter::writeCrlfText(std::string_view rel, std::string_view text) const {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    writeText(rel, out);
}

static fs::path makeTempRoot() {
    static std::atomic<int> counter{0};
    fs::path p = fs::temp_directory_path() /
                 ("zelqorin-card-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

TempCard::TempCard(bool withMarker) : myWriter(makeTempRoot(), withMarker) {}

TempCard::~TempCard() {
    std::error_code ec;
    fs::remove_all(myWriter.cardRoot(), ec);
}
