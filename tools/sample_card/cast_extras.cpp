// The rest of the cast the levels' scripted rooms bring out: every monster a spawn kind names that
// the worlds' casts above leave out, a monster for every behaviour, the doors and force fields,
// the keys, padlocks and gatekeeper of the key checks, the power generators whose deaths count as
// keys, the boxes that break open, the spell scrolls, and the conversations and sounds they start.
#include <string>
#include <vector>

#include "tools/sample_card/cast.h"
#include "tools/sample_card/sample_card.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/wav_writer.h"

namespace {

const std::string kMelee = "ai_close_attack ai_melee";
const std::string kShooter = "ai_range_attack ai_shooter";
const std::string kStill = "ai_move ai_nomove";
const std::string kHarmless = "ai_close_attack ai_noattack";

// A shut door lies along x (defaultrot 0), blocks the cell on its +x side while shut and swings
// or slides toward +x (pivotx positive).
const std::vector<std::string> kDoorSprite = {"defaultrot 0", "centerx 0.5", "centery 0", "pivotx 0.5"};

std::vector<CastMember> monsters() {
    return {
        // World 1: the tube elves, the jack-in-the-box, the rocking horse, the scrinch, the load
        // lifter, the melee elf and the box elves.
        {"data/dynamic/dark_elf01_tube.txt", 10,
         {"ai_move ai_delayedteleport", kMelee, "damagepc 6", "movespeed 5", "moveDelay 1500"}, {"tele"}},
        {"data/dynamic/dark_elf02_tube.txt", 10,
         {"ai_move ai_piston", kShooter, "missile data/dynamic/toy_bullet.txt", "reloadtime 1800", "runrange 3",
          "movespeed 5"},
         {}},
        {"data/dynamic/jack.txt", 14,
         {"ai_move ai_stationary", "ai_close_attack ai_jack", "ai_range_attack ai_jack", "missile data/dynamic/toy_bullet.txt", "shootrange 5",
          "reloadtime 1200", "movespeed 4", "isTrackingAvatar 1"},
         {"pop"}},
        {"data/dynamic/RockinHorse.txt", 16,
         {"ai_move ai_dive_adolf", "ai_close_attack ai_adolf", "ai_range_attack ai_adolf", "damagepc 8", "movespeed 6", "reloadtime 1000"},
         {"land"}},
        {"data/dynamic/scrinch.txt", 8,
         {"ai_move ai_fish", "ai_close_attack ai_beacon", "ai_range_attack ai_beacon", "reloadtime 800", "flash_R 255", "flash_G 200",
          "flash_B 40", "flash_Size 1", "movespeed 4"},
         {}},
        {"data/dynamic/XMas/load_lifter.txt", 24,
         {"ai_move ai_intercept", kMelee, "ai_range_attack ai_build_to_shooter", "missile data/dynamic/toy_bullet.txt",
          "reloadtime 1500", "damagepc 8", "movespeed 5"},
         {}},
        {"data/dynamic/XMas/dark_elf03.txt", 10,
         {"ai_move ai_manadust", kMelee, "damagepc 8", "movespeed 5"}, {}},
        {"data/dynamic/pumpkin1.txt", 16,
         {"ai_move ai_wander", "ai_close_attack ai_build_to_ranged_aoe", "ai_range_attack ai_build_to_ranged_aoe", "missile data/dynamic/dust_blast.txt",
          "reloadtime 1500", "effectRadius 2", "effectDamage 6", "effectForce 1", "movespeed 3"},
         {"aoe"}},
        // World 3: the crypt keeper who is no boss pounds the ground round him.
        {"data/dynamic/CreepyHollow/cryptnonboss.txt", 40,
         {"ai_move ai_stationary", "ai_close_attack ai_aoe", "ai_range_attack ai_aoe", "missile data/dynamic/dust_blast.txt", "reloadtime 1500",
          "shootrange 3", "effectRadius 2.5", "effectDamage 8", "effectForce 1"},
         {"aoe", "build"}},
        // World 2: the robots come out ghostly, drift aside and then hunt.
        {"data/dynamic/robbie.txt", 14,
         {"ai_move ai_robbie", kShooter, "missile data/dynamic/machine_gun.txt", "reloadtime 1500", "movespeed 5"},
         {}},
        {"data/dynamic/c_robbie.txt", 14, {"ai_move ai_robbie", kMelee, "damagepc 8", "movespeed 5"}, {}},
        {"data/dynamic/PlanetX/Fred209_non_boss.txt", 40,
         {"ai_move ai_patrol", "ai_range_attack ai_multi_shot", "missile data/dynamic/machine_gun.txt",
          "reloadtime 2000", "movespeed 3"},
         {}},
        // The bumper rests at home and now and then hurls itself straight ahead; the ambusher waits
        // unseen until the avatar is near, pops out and hunts.
        {"data/dynamic/bumper.txt", 12, {"ai_move ai_bumper", kMelee, "damagepc 6", "movespeed 5"}, {}},
        {"data/dynamic/ambusher.txt", 12,
         {"ai_move ai_ambush", kMelee, "damagepc 6", "movespeed 5", "ambushrange 3"}, {"pop"}},
        // The toy soldier of a boss's guard: it falls and stands up again as a plain static soldier.
        {"data/dynamic/XMas/static_toysoldier_boss.txt", 8,
         {"ai_move ai_stationary", "ai_range_attack ai_shooter", "missile data/dynamic/toy_bullet.txt", "reloadtime 1500",
          "deathhandler toySoldier_staticBoss_deathHandler"},
         {}},
        // World 4: the man trap bites whoever comes close.
        {"data/dynamic/venus_man_trap.txt", 20, {"ai_move ai_stationary", kMelee, "damagepc 10"}, {}},
        // The doors and force fields: critters that stand in a doorway.
        {"data/dynamic/PlanetX/hinge_door.txt", 1000,
         {"ai_move ai_door_hinge", kHarmless, "isdoor 1", "isnonmoveable 1", "mass 50"}, {}, kDoorSprite},
        {"data/dynamic/PlanetX/slide_door_px.txt", 1000,
         {"ai_move ai_door_slide", kHarmless, "isdoor 1", "isnonmoveable 1", "mass 50", "movespeed 4"}, {},
         kDoorSprite},
        {"data/dynamic/PlanetX/forcefield_1key.txt", 1000,
         {"ai_move ai_forcefield_1key", kHarmless, "isnonmoveable 1", "mass 50"}, {}},
        {"data/dynamic/PlanetX/forcefield_2key.txt", 1000,
         {"ai_move ai_forcefield_2key", kHarmless, "isnonmoveable 1", "mass 50"}, {}},
        {"data/dynamic/PlanetX/forcefield_4key.txt", 1000,
         {"ai_move ai_forcefield_4key", kHarmless, "isnonmoveable 1", "mass 50"}, {}},
    };
}

// Things that stand still: nothing to fight, something to shoot open or pick up.
std::vector<CastMember> props() {
    std::vector<CastMember> cast = {
        {"data/dynamic/PlanetX/power_generator.txt", 6, {kStill, kHarmless, "isnonmoveable 1"}, {}},
        {"data/dynamic/gate_key.txt", 1000, {kStill, kHarmless, "auto_key 4"}, {}},
        {"data/dynamic/door_key.txt", 1000, {kStill, kHarmless, "auto_key 1"}, {}},
        {"data/dynamic/door_padlock.txt", 1000, {kStill, kHarmless, "auto_key 2"}, {}},
        {"data/dynamic/XMas/gatekeeper.txt", 1000, {kStill, kHarmless, "isnonmoveable 1"}, {}},
        {"data/dynamic/XMas/box_elf02.txt", 6, {kStill, kHarmless, "deathhandler box_darkElf02_deathHandler"}, {}},
        {"data/dynamic/XMas/box_elf03.txt", 6, {kStill, kHarmless, "deathhandler box_darkElf03_deathHandler"}, {}},
        {"data/dynamic/XMas/box_toy.txt", 6, {kStill, kHarmless, "deathhandler box_toy_deathHandler"}, {}},
        {"data/dynamic/XMas/box_pickup.txt", 6, {kStill, kHarmless, "deathhandler box_pickup_deathHandler"}, {}},
        {"data/dynamic/XMas/teddybear.txt", 6, {kStill, kHarmless}, {}},
        {"data/dynamic/XMas/doll.txt", 6, {kStill, kHarmless}, {}},
    };
    return cast;
}

struct Scroll {
    const char* handler;
    const char* tutorial;
    const char* spell;
};
// Each scroll teaches one spell when it is shot open, and its tutorial page tells how to cast it.
constexpr Scroll kScrolls[] = {
    {"spell_flame_aspect_deathHandler", "Spell_01_GreatBallsOfFire.txt", "Great Balls of Fire"},
    {"spell_frost_aspect_deathHandler", "Spell_02_IceScream.txt", "Ice Scream"},
    {"spell_water_aspect_deathHandler", "Spell_03_SuperSoaker.txt", "Super Soaker"},
    {"spell_lightning_aspect_deathHandler", "Spell_04_Electroshock.txt", "Electroshock"},
    {"spell_metal_aspect_deathHandler", "Spell_05_EveryoneLovesRayguns.txt", "Everyone Loves Rayguns"},
    {"spell_cold_snap_deathHandler", "Spell_06_Frostbite.txt", "Frostbite"},
    {"spell_flame_shield_deathHandler", "Spell_07_StElmosFire.txt", "St. Elmo's Fire"},
    {"spell_lightning_storm_deathHandler", "Spell_08_StormyWeather.txt", "Stormy Weather"},
    {"spell_tornado_deathHandler", "Spell_09_ItsATwister.txt", "It's a Twister"},
    {"spell_time_slow_deathHandler", "Spell_10_SloMo.txt", "Slo-Mo"},
    {"spell_time_fast_deathHandler", "Spell_11_TimeLapse.txt", "Time Lapse"},
    {"spell_invulnerability_deathHandler", "Spell_12_SuperSizeMe.txt", "Super Size Me"},
    {"spell_nova_deathHandler", "Spell_13_ILuvBs.txt", "I Luv Bs"},
    {"spell_healing_wind_deathHandler", "Spell_14_HealingWind.txt", "Healing Wind"},
    {"spell_berserk_deathHandler", "Spell_15_MondoMana.txt", "Mondo Mana"},
    {"spell_cry_havoc_deathHandler", "Spell_16_ApesOfWrath.txt", "Apes of Wrath"},
};

// Numbered static objects the levels place (item=N): each names a definition above.
struct Placed {
    int number;
    const char* name;
    const char* definition;
};
constexpr Placed kPlaced[] = {
    {284, "key", "data/dynamic/gate_key.txt"},
    {418, "TeddyBear", "data/dynamic/XMas/teddybear.txt"},
    {419, "doll", "data/dynamic/XMas/doll.txt"},
    {700, "slide_door", "data/dynamic/PlanetX/slide_door_px.txt"},
    {701, "hinge_door", "data/dynamic/PlanetX/hinge_door.txt"},
    {702, "forcefield_1key", "data/dynamic/PlanetX/forcefield_1key.txt"},
    {703, "forcefield_2key", "data/dynamic/PlanetX/forcefield_2key.txt"},
    {704, "forcefield_4key", "data/dynamic/PlanetX/forcefield_4key.txt"},
    {705, "power_generator", "data/dynamic/PlanetX/power_generator.txt"},
    {706, "gatekeeper", "data/dynamic/XMas/gatekeeper.txt"},
    {707, "box_elf02", "data/dynamic/XMas/box_elf02.txt"},
    {708, "box_elf03", "data/dynamic/XMas/box_elf03.txt"},
    {709, "box_toy", "data/dynamic/XMas/box_toy.txt"},
    {710, "box_pickup", "data/dynamic/XMas/box_pickup.txt"},
    {727, "door_key", "data/dynamic/door_key.txt"},
    {760, "bumper", "data/dynamic/bumper.txt"},
    {761, "ambusher", "data/dynamic/ambusher.txt"},
    {762, "static_toysoldier_boss", "data/dynamic/XMas/static_toysoldier_boss.txt"},
    {728, "door_padlock", "data/dynamic/door_padlock.txt"},
};

// The other names the spawn kinds and scripts use for critters the card already has.
struct Alias {
    const char* file;
    const char* target;
};
constexpr Alias kAliases[] = {
    {"data/dynamic/XMas/dark_elf02_tube.txt", "data/dynamic/dark_elf02_tube.txt"},
    {"data/dynamic/XMas/dark_elf01.txt", "data/dynamic/dark_elf01.txt"},
    {"data/dynamic/XMas/toysoldier.txt", "data/dynamic/toysoldier.txt"},
    {"data/dynamic/cyber_reindeer.txt", "data/dynamic/XMas/cyber_reindeer.txt"},
    {"data/dynamic/white_rabbit.txt", "data/dynamic/Wonderland/white_rabbit.txt"},
    {"data/dynamic/Wonderland/white_rabbit_NC.txt", "data/dynamic/Wonderland/white_rabbit.txt"},
    {"data/dynamic/small_saucer1.txt", "data/dynamic/PlanetX/small_saucer1.txt"},
    {"data/dynamic/small_saucer2.txt", "data/dynamic/PlanetX/small_saucer2.txt"},
    {"data/dynamic/large_saucer.txt", "data/dynamic/PlanetX/large_saucer.txt"},
};

// One page and a goodbye, as CRLF keyword text.
std::string talk(const std::string& npcText, const std::string& reply) {
    const std::vector<std::string> lines = {
        "PCPortrait=data/Textures/UI/Conv/pc_portrait", "NPCPosX=4", "NPCPosY=8", "PCPosX=252", "PCPosY=80", "ID=1",
        "NPCPortrait=data/Textures/UI/Conv/kahuna", "NPCText=" + npcText, "NPCOpCode=0", "NPCDataCode=",
        "PCText1=" + reply, "PCDest1=-1", "PCOpCode1=0", "PCDataCode1=", "PCText2=", "PCDest2=0", "PCOpCode2=0",
        "PCDataCode2=", "PCText3=", "PCDest3=0", "PCOpCode3=0", "PCDataCode3="};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

const char* const kLanguages[] = {"English", "French", "Italian", "German", "Spanish"};

}  // namespace

SAMPLE_CARD_PART("scripted rooms' cast", 25) {
    const CardWriter& card = ctx.card;
    std::vector<CastMember> cast = monsters();
    for (CastMember& m : props()) cast.push_back(std::move(m));
    for (const Scroll& s : kScrolls) {
        const std::string name = std::string(s.tutorial).substr(0, 8);  // "Spell_01"
        cast.push_back({"data/dynamic/scroll_" + name.substr(6) + ".txt", 1,
                        {kStill, kHarmless, std::string("deathhandler ") + s.handler},
                        {}});
    }
    writeCastMembers(card, cast);

    for (const Placed& p : kPlaced)
        writeDefinition(card, "data/static/" + std::to_string(p.number) + " - " + p.name + ".txt",
                        DefinitionText().link(p.definition));
    for (size_t i = 0; i < std::size(kScrolls); ++i) {
        const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
        writeDefinition(card, "data/static/" + std::to_string(711 + i) + " - scroll_" + number + ".txt",
                        DefinitionText().link("data/dynamic/scroll_" + number + ".txt"));
    }
    for (const Alias& a : kAliases) writeDefinition(card, a.file, DefinitionText().link(a.target));

    for (const char* language : kLanguages) {
        const std::string folder = std::string("data/Localized/") + language + "/";
        card.writeCrlfText(folder + "1_2_CH_Gatekeeper2.txt",
                           talk("Four keys! The gate is yours.#Mind the workshop beyond.", "Thank you"));
        card.writeCrlfText(folder + "1_3_CH_Kahuna2.txt",
                           talk("The spirit coaches are broken.#Take the key they guarded.", "On my way"));
        card.writeCrlfText(folder + "3_1_SS_Jerry1.txt", talk("Psst! Over here.#The exit is east.", "Thanks, Jerry"));
        card.writeCrlfText(folder + "3_2_SS_CyberReindeer.txt",
                           talk("Halt, little toy.#No one passes the reindeer.", "We'll see"));
        card.writeCrlfText(folder + "4_1_AB_WhiteRabbit1.txt", talk("I'm late! I'm late!", "Wait!"));
        for (const Scroll& s : kScrolls)
            card.writeCrlfText(folder + s.tutorial,
                               talk(std::string("You learned ") + s.spell + ".#Open the spell book to cast it.",
                                    "Got it"));
    }

    const std::string effects = "data/Sounds/SoundEffects/";
    writeWav(card, effects + "all_generators_destroyed_01.wav",
             toneBurst(kWavDefaultRate, 400, 440.0, 880.0, 0.4, 3.0));
    writeWav(card, "data/Sounds/Conversations/pervis_damage_half1.wav",
             toneBurst(kWavDefaultRate, 300, 200.0, 120.0, 0.4, 4.0));
}
