/*
 * Finds out why no game data can be read and tells the player on standard error or on the screen.
 * cardProblem looks afresh on each call, first at the folder and then for the marker file, and its
 * text, empty when all is well, is what both outputs work from.
 */
#include "engine/card_notice.h"

#include <GLES/gl.h>
#include <dirent.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/file_layer.h"
#include "engine/overlay.h"
#include "platform/card_folder.h"

namespace {
constexpr int kNoticeLeft = 10;

// The folder itself, not the card poll: the poll's answers are the card screens' to take.
bool cardFolderReadable() {
    DIR* dir = opendir(cardFolder().c_str());
    if (!dir) return false;
    closedir(dir);
    return true;
}
constexpr int kNoticeTop = 8;
constexpr int kNoticeLineHeight = 14;
constexpr int kNoticeWidth = 300;
}  // namespace

std::string cardProblem() {
    const std::string card = cardFolder().string();
    if (!cardFolderReadable()) {
        std::error_code ec;
        // The error_code form does not throw; a failed check counts as a missing folder.
        if (!std::filesystem::exists(cardFolder(), ec)) return card + ": no such card folder";
        return card + ": not a readable folder";
    }
    if (isFilePresent(kCardMarkerFile)) return {};
    // The + 5 drops the first five characters of the marker's name, so it depends on how
    // kCardMarkerFile begins.
    return card + ": no game data found: no " + std::string(gDataRoot) + kCardMarkerFile +
           ", nor a data folder holding " + (kCardMarkerFile + 5) + " anywhere below";
}

void reportCardProblem() {
    const std::string problem = cardProblem();
    if (!problem.empty()) std::fprintf(stderr, "zelqorin: %s\n", problem.c_str());
}

std::vector<std::string> wrapCardProblem(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    // Breaks after a blank or a slash, so a long path wraps between its folders.
    size_t start = 0;
    // Each word keeps its closing blank or slash, so "/mnt/card" goes in as "/", "mnt/" and
    // "card". A single word wider than width is not cut but gets a line of its own.
    while (start < text.size()) {
        size_t end = text.find_first_of(" /", start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string word = text.substr(start, end - start);
        start = end;
        const std::string longer = line + word;
        if (!line.empty() && measureTextWidth(gTextRenderer, longer.c_str()) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void drawCardProblem() {
    const std::string problem = cardProblem();
    if (problem.empty() || !gTextRenderer) return;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    int y = kNoticeTop;
    for (const std::string& line : wrapCardProblem(problem, kNoticeWidth)) {
        drawText(gTextRenderer, kNoticeLeft, y, line.c_str(), kTextStylePlain);
        y += kNoticeLineHeight;
    }
}
