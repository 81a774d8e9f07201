/*
 * Collects a definition as CRLF text, one line per call in call order, and writes it to the card;
 * the keyed setters all end in the string_view form of set.
 */
#include "tools/writers/definition_writer.h"

#include <cstdio>

DefinitionText DefinitionText::withTexture(std::string_view texture) {
    DefinitionText d;
    d.set("texture", texture);
    return d;
}

DefinitionText& DefinitionText::set(std::string_view key, std::string_view value) {
    myText.append(key);
    myText += ' ';
    myText.append(value);
    myText += "\r\n";
    return *this;
}

DefinitionText& DefinitionText::set(std::string_view key, double value) {
    char number[64];
    // %g keeps six significant digits: 0.50 becomes "0.5".
    std::snprintf(number, sizeof number, "%g", value);
    return set(key, std::string_view(number));
}

DefinitionText& DefinitionText::set(std::string_view key, int value) { return set(key, std::to_string(value)); }

DefinitionText& DefinitionText::anim(std::string_view name, std::string_view file) {
    std::string words(name);
    words += ' ';
    words.append(file);
    return set("anim", words);
}

DefinitionText& DefinitionText::link(std::string_view path) { return set("link file", path); }

DefinitionText& DefinitionText::line(std::string_view raw) {
    myText.append(raw);
    myText += "\r\n";
    return *this;
}

DefinitionText& DefinitionText::child(const DefinitionText& childText) {
    line("child");
    // No line closes the section, so whatever is added to the parent later follows the child's
    // lines directly.
    myText += childText.myText;
    return *this;
}

void writeDefinition(const CardWriter& card, std::string_view rel, const DefinitionText& definition) {
    // Not writeCrlfText: the lines already end in CRLF.
    card.writeText(rel, definition.text());
}
