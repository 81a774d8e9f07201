// Critter and animation definition texts for fixtures and the sample card: one "key value" line
// each, CRLF line ends as the game's files have them.
#pragma once

#include <string>
#include <string_view>

#include "tools/writers/card_writer.h"

class DefinitionText {
public:
    DefinitionText() = default;
    // A definition must name a texture: it is also the definition's main sprite.
    static DefinitionText withTexture(std::string_view texture);

    DefinitionText& set(std::string_view key, std::string_view value);
    DefinitionText& set(std::string_view key, const char* value) { return set(key, std::string_view(value)); }
    DefinitionText& set(std::string_view key, double value);  // written with %g
    DefinitionText& set(std::string_view key, int value);
    DefinitionText& anim(std::string_view name, std::string_view file);  // "anim run cad_run"
    DefinitionText& link(std::string_view path);                         // the file is only an alias
    DefinitionText& line(std::string_view raw);                          // anything else, verbatim
    // The child section: a "child" line and the child's own lines after it.
    DefinitionText& child(const DefinitionText& childText);

    const std::string& text() const { return myText; }

private:
    std::string myText;
};

// rel is relative to the data root ("data/dynamic/bolt.txt", "data/dynamic/animDefs/run.txt").
void writeDefinition(const CardWriter& card, std::string_view rel, const DefinitionText& definition);
