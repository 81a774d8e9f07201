// Writes files into a folder that stands for the storage card: "<root>/QLVR583716/data/...".
// Used by tools/make-sample-card and by the tests' fixtures, so both make content the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CardWriter {
public:
    // root is the card folder; the data root "QLVR583716" is made inside it with its marker file.
    explicit CardWriter(std::filesystem::path root, bool withMarker = true);

    const std::filesystem::path& cardRoot() const { return myRoot; }
    std::filesystem::path dataRoot() const { return myRoot / "QLVR583716"; }

    // rel is relative to the data root, '/'-separated ("data/dynamic/cadBury.txt").
    void writeBytes(std::string_view rel, const std::vector<uint8_t>& bytes) const;
    void writeText(std::string_view rel, std::string_view text) const;
    // Keyword texts of the game use CRLF line ends: every "\n" becomes "\r\n".
    void writeCrlfText(std::string_view rel, std::string_view text) const;

private:
    // The real name of rel's folders and file when one is already there in another case.
    std::filesystem::path foldedPath(const std::filesystem::path& rel) const;

    std::filesystem::path myRoot;
    // Folder -> lower-case name -> name on disk, read from a folder the first time it is needed.
    mutable std::map<std::filesystem::path, std::map<std::string, std::string>> myListings;
};

// A test's throw-away card folder under the system's temporary directory, removed on destruction.
class TempCard {
public:
    explicit TempCard(bool withMarker = true);
    ~TempCard();
    TempCard(const TempCard&) = delete;
    TempCard& operator=(const TempCard&) = delete;

    CardWriter& writer() { return myWriter; }
    const std::filesystem::path& root() const { return myWriter.cardRoot(); }

private:
    CardWriter myWriter;
};
