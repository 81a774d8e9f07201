// Light levels, checkpoint, blocking terrain, the sound trigger, conversations and level changes.
// Each family is one rule and a table of its members, looked up by the kind id.
#include "world/level_kinds.h"

#include <cstring>
#include <iterator>

#include "critters/critter.h"
#include "critters/critter_store.h"
#include "engine/sound.h"
#include "engine/globals.h"
#include "world/trap_kinds.h"
#include "world/trigger_fire.h"
#include "world/trigger_kind_services.h"
#include "world/trigger_kinds.h"
#include "world/trigger_registry.h"
#include "world/world.h"

namespace {

constexpr const char* kSoundTriggerSample = "data/Sounds/Conversations/pervis_damage_half1.wav";
constexpr uint16_t kKindSoundTrigger = 400;
constexpr uint16_t kKindBillyBobTalk = 722;
constexpr uint8_t kBillyBobGroup = 50;
constexpr uint8_t kBlockerGroup = 255;

// Pairs a kind id with the text its handler passes on unchanged: a bare file name for
// conversations, a path from data/ for levels.
struct KindFile {
    uint16_t id;
    const char* file;
};

// 712 and 753 are named in the editor but start nothing.
constexpr KindFile kConversationKinds[] = {
    {700, "0_1_tutorial.txt"},
    {701, "1_1_CH_Pervis1.txt"},
    {702, "1_1_CH_Cryptkeeper1.txt"},
    {703, "1_2_CH_Gatekeeper1.txt"},
    {704, "1_2_CH_Gatekeeper2.txt"},
    {705, "1_3_CH_Kahuna1.txt"},
    {706, "1_3_CH_Kahuna2.txt"},
    {707, "1_4_CH_Kahuna3.txt"},
    {708, "1_4_CH_Kahuna4.txt"},
    {709, "1_5_CH_Pervis2.txt"},
    {710, "1_5_CH_Pervis3.txt"},
    {711, "1_5_CH_Pervis4.txt"},
    {721, "2_1_PX_Kahuna1.txt"},
    {722, "2_1_PX_BillyBob1.txt"},
    {723, "2_2_PX_MotherVoice1.txt"},
    {724, "2_2_PX_MotherVoice2.txt"},
    {725, "2_2_PX_MotherVoice3.txt"},
    {726, "2_3_PX_Mother.txt"},
    {727, "2_3_PX_Kahuna2.txt"},
    {731, "3_1_SS_Kahuna1.txt"},
    {732, "3_1_SS_Jerry1.txt"},
    {733, "3_2_SS_Kahuna2.txt"},
    {734, "3_2_SS_CyberReindeer.txt"},
    {735, "3_3_SS_Kahuna3.txt"},
    {736, "3_3_SS_Santa1.txt"},
    {737, "3_2_SS_Santa2.txt"},
    {738, "3_3_SS_Jerry2.txt"},
    {740, "4_1_AB_Kahuna1.txt"},
    {741, "4_1_AB_WhiteRabbit1.txt"},
    {742, "4_1_AB_Caterpiller.txt"},
    {743, "4_1_AB_Kahuna2.txt"},
    {744, "4_2_AB_WhiteRabbit2.txt"},
    {745, "4_2_AB_Jabberwock.txt"},
    {746, "4_3_AB_Cheshire1.txt"},
    {747, "4_4_AB_Alice1.txt"},
    {748, "4_4_AB_Alice2.txt"},
    {749, "4_4_AB_Alice3.txt"},
    {751, "5_1_CT_Cthuluhoop.txt"},
    {752, "5_1_CT_Nogginsplitter1.txt"},
};

constexpr KindFile kLevelChangeKinds[] = {
    {800, "data/maps/1_1_SS.rux"}, {801, "data/maps/1_2_SS.rux"}, {802, "data/maps/1_3_SS.rux"},
    {803, "data/maps/2_1_PX.rux"}, {804, "data/maps/2_2_PX.rux"}, {805, "data/maps/2_3_PX.rux"},
    {806, "data/maps/3_1_CH.rux"}, {807, "data/maps/3_2_CH.rux"}, {808, "data/maps/3_3_CH.rux"},
    {809, "data/maps/3_4_CH.rux"}, {810, "data/maps/3_5_CH.rux"}, {811, "data/maps/4_1_AB.rux"},
    {812, "data/maps/4_2_AB.rux"}, {813, "data/maps/4_3_AB.rux"}, {814, "data/maps/4_4_AB.rux"},
    {815, "data/maps/5_1_CT.rux"}, {816, "data/maps/5_2_CT.rux"},
};

// 75, 120, 165, 210 and 255 out of 255.
constexpr Fixed kDiffuseLevels[5] = {fixedFromFloat(0.29f), fixedFromFloat(0.47f), fixedFromFloat(0.65f),
                                     fixedFromFloat(0.82f), fixedFromFloat(1.0f)};
// Five even ids per family, 500 to 508 outdoors and 510 to 518 indoors, each pair of families
// sharing kDiffuseLevels.
constexpr uint16_t kFirstOutdoorLevelKind = 500;
constexpr uint16_t kFirstIndoorLevelKind = 510;

// Linear search, so the tables need no order and may have gaps; if an id stood twice, the first
// entry would count. The result points at a string literal and never needs freeing. Null means
// that the id is not in the table.
const char* lookUp(const KindFile* begin, const KindFile* end, uint16_t id) {
    for (const KindFile* k = begin; k != end; ++k)
        if (k->id == id) return k->file;
    return nullptr;
}

// The Mother and Kahuna talks of Planet X wait for their group or a completed key check; a
// timed re-fire of their tile must not start them again.
bool startsOnlyOnGroupOrKeyCheck(uint16_t id) { return id >= 723 && id <= 727; }

}  // namespace

const char* conversationKindFile(uint16_t id) {
    return lookUp(std::begin(kConversationKinds), std::end(kConversationKinds), id);
}

const char* levelChangeKindPath(uint16_t id) {
    return lookUp(std::begin(kLevelChangeKinds), std::end(kLevelChangeKinds), id);
}

bool diffuseLevelOf(uint16_t id, Fixed& value, bool& outdoor) {
    if (id < kFirstOutdoorLevelKind || id > kFirstIndoorLevelKind + 8 || id % 2 != 0) return false;
    outdoor = id < kFirstIndoorLevelKind;
    value = kDiffuseLevels[(id - (outdoor ? kFirstOutdoorLevelKind : kFirstIndoorLevelKind)) / 2];
    return true;
}

// Stores the middle of the tile, as tile 12 covers 11 to 12 and its centre is 11.5. It does not
// look at who fired it, and a later checkpoint replaces an earlier one.
ZQ_KIND_HANDLER(triggerCheckpoint) {
    gCheckpointActive = 1;
    gCheckpointPos = vec3Set(fixedFromInt(tileX) - 0.5_fx, fixedFromInt(tileY) - 0.5_fx, fixedZero);
}

ZQ_KIND_HANDLER(triggerBlockingTerrain) {
    // Overwrites both kind and group, so the tile no longer carries the kind that brought it here.
    // Without a tile at this place nothing happens.
    if (MapTile* t = kindTile(tileX, tileY)) {
        t->triggerId = kKindBlockMovement;
        t->triggerGroup = kBlockerGroup;
    }
}

ZQ_KIND_HANDLER(triggerPlaySound) {
    // The null test matters on its own: with no player, gPlayer is null as well and a fire without
    // a critter would pass the comparison.
    if (!who || who != gPlayer) return;
    const Vec3 at = vec3Set(fixedFromInt(tileX), fixedFromInt(tileY), gCameraFocus.z);
    playSound(at, kSoundTriggerSample, 1, 0);
    clearTriggerTiles(kKindSoundTrigger, group);
}

ZQ_KIND_HANDLER(triggerDiffuseLevel) {
    Fixed value;
    bool outdoor = false;
    if (!diffuseLevelOf(id, value, outdoor)) return;
    // All three channels get the same value, so the light stays grey. Kind 512 sets the indoor
    // colour to 0.47 and leaves the outdoor one alone.
    Fixed* colour = outdoor ? gOutdoorDiffuse : gIndoorDiffuse;
    colour[0] = colour[1] = colour[2] = value;
}

ZQ_KIND_HANDLER(triggerConversation) {
    // Kind 724 ignores all but these two events, while 722, just outside the range, starts on
    // whatever event reaches it.
    if (startsOnlyOnGroupOrKeyCheck(id) && event != kTriggerGroupFired && event != kTriggerKeyCheckDone) return;
    const char* file = conversationKindFile(id);
    if (!file) return;
    triggerKindServices().startConversation(file);
    // Fired after the talk has been started, and only for kind 722. It uses the group event, one
    // of the two that kinds 723 to 727 accept.
    if (id == kKindBillyBobTalk) fireScriptGroup(0, kBillyBobGroup, nullptr, kTriggerGroupFired);
}

// Critters other than the player cannot change the level, and an id outside the table returns
// before the checkpoint is touched.
ZQ_KIND_HANDLER(triggerLevelChange) {
    if (!who || who != gPlayer) return;
    const char* path = levelChangeKindPath(id);
    if (!path) return;
    // The stored position belongs to the map being left, so it is dropped before the next one
    // loads. Loading comes last, with no use of the old tile after it.
    gCheckpointActive = 0;
    triggerKindServices().loadLevel(path);
}
