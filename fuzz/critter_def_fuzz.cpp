// Definition texts from the card are content the game does not control: any text must parse or
// stop with a fatal message, never read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/critter_def.h"
#include "engine/file_layer.h"
#include "engine/keyword_text.h"
#include "fuzz/fuzz_definitions.h"
#include "platform/exit_hook.h"
#include "tools/writers/card_writer.h"

namespace {

// An animation file named "m..." is missing; any other is the input text itself.
std::string_view gInput;
SpriteDef* loadAnimation(const char* name, const char* path, SpriteDef* parent, CritterDef* owner) {
    const char* file = std::strrchr(path, '/');
    if (file && file[1] == 'm') return nullptr;
    auto sprite = std::make_unique<SpriteDef>();
    parseSpriteDef(sprite.get(), name, gInput, parent, owner);
    return sprite.release();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setExitThrowsForTests(true);
    useFuzzStringPool();
    // Should anything reach the card, it finds an empty one rather than waiting for one.
    static TempCard card;
    std::snprintf(gDataRoot, sizeof gDataRoot, "%s/", card.writer().dataRoot().c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kKeywordFileMax) size = kKeywordFileMax;
    const std::string text(reinterpret_cast<const char*>(data), size);
    gInput = text;
    CritterDef* before = gSpriteSets;
    try {
        DefinitionParts parts = splitChildText(text);
        CritterDef* child =
            parts.hasChild ? parseCritterDef(new CritterDef, parts.child, "fuzz", loadAnimation) : nullptr;
        CritterDef* parent = parseCritterDef(new CritterDef, parts.parent, "fuzz", loadAnimation);
        parent->child = child;
    } catch (const ExitRequested&) {
    }
    freeDefinitionsUpTo(before);
    return 0;
}
