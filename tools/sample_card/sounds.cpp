// The sound effects the first level plays, synthesised: the avatar's footsteps (numbered
// variants, so no two steps in a row sound alike), its shots and their hits, a monster's hit and
// death, the avatar's death and the menu blips. 22050 Hz 16-bit mono, like the mixer.
#include <string>

#include "tools/sample_card/sample_card.h"
#include "tools/writers/wav_writer.h"

namespace {

constexpr const char* kEffects = "data/Sounds/SoundEffects/";

std::string effect(const std::string& name) { return kEffects + name; }
std::string variant(const std::string& base, int n) {
    return effect(base) + (n < 10 ? "_0" : "_") + std::to_string(n) + ".wav";
}

constexpr int kRate = kWavDefaultRate;

// A soft step: a dull noise scuff over a low thump; each variant differs in pitch and grain.
PcmSamples footstep(int n, double weight) {
    PcmSamples s = noiseBurst(kRate, 110, 0.15 * weight, 35.0, 0.85, 1000u + static_cast<uint32_t>(n));
    mixInto(s, toneBurst(kRate, 90, 95.0 + 12.0 * n, 55.0 + 6.0 * n, 0.5 * weight, 40.0));
    return s;
}

// The avatar's bolt: a bright downward chirp with a little hiss.
PcmSamples shot(int n) {
    PcmSamples s = toneBurst(kRate, 140, 1500.0 + 120.0 * n, 420.0, 0.45, 18.0);
    mixInto(s, noiseBurst(kRate, 60, 0.2, 60.0, 0.3, 2000u + static_cast<uint32_t>(n)));
    return s;
}

PcmSamples impact(uint32_t seed, double pitch) {
    PcmSamples s = noiseBurst(kRate, 130, 0.55, 30.0, 0.6, seed);
    mixInto(s, toneBurst(kRate, 100, pitch, pitch * 0.5, 0.35, 35.0));
    return s;
}

// A monster's cry when it is hurt: a short growl falling in pitch.
PcmSamples growl(int n) {
    PcmSamples s = toneBurst(kRate, 220, 260.0 + 30.0 * n, 170.0, 0.4, 8.0);
    mixInto(s, toneBurst(kRate, 220, 390.0 + 45.0 * n, 250.0, 0.15, 8.0));
    mixInto(s, noiseBurst(kRate, 220, 0.15, 8.0, 0.7, 3000u + static_cast<uint32_t>(n)));
    return s;
}

// A monster's death: a long wail sliding down, ending in a thud.
PcmSamples wail(int n) {
    PcmSamples s = toneBurst(kRate, 650, 480.0 + 40.0 * n, 90.0, 0.4, 3.5);
    mixInto(s, noiseBurst(kRate, 650, 0.12, 3.5, 0.8, 4000u + static_cast<uint32_t>(n)));
    mixInto(s, impact(4100u + static_cast<uint32_t>(n), 120.0), 0.8, static_cast<size_t>(kRate) * 55 / 100);
    return s;
}

PcmSamples blip(double hz, int ms) { return toneBurst(kRate, ms, hz, hz, 0.35, 12.0); }

// A spell's name, called out as the avatar casts it: three rising syllable-like tones whose
// pitches come from the name, so that every spell sounds its own.
PcmSamples calledName(const std::string& name) {
    unsigned h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    PcmSamples s = toneBurst(kRate, 120, 300.0 + h % 200, 280.0 + h % 180, 0.4, 10.0);
    mixInto(s, toneBurst(kRate, 120, 380.0 + (h >> 8) % 220, 360.0 + (h >> 8) % 200, 0.4, 10.0), 1.0,
            static_cast<size_t>(kRate) * 130 / 1000);
    mixInto(s, toneBurst(kRate, 180, 460.0 + (h >> 16) % 260, 400.0 + (h >> 16) % 200, 0.4, 8.0), 1.0,
            static_cast<size_t>(kRate) * 260 / 1000);
    return s;
}

// The avatar's grunt when hurt or in a fight: a short voiced burst.
PcmSamples grunt(double hz, uint32_t seed) {
    PcmSamples s = toneBurst(kRate, 180, hz, hz * 0.7, 0.4, 9.0);
    mixInto(s, noiseBurst(kRate, 180, 0.12, 9.0, 0.6, seed));
    return s;
}

}  // namespace

SAMPLE_CARD_PART("sound effects", 60) {
    const CardWriter& card = ctx.card;
    for (int n = 1; n <= 4; ++n) writeWav(card, variant("cad_feet", n), footstep(n, 1.0));
    for (int n = 1; n <= 2; ++n) writeWav(card, variant("cad_stomp", n), footstep(n + 4, 1.3));
    for (int n = 1; n <= 3; ++n) writeWav(card, variant("cad_shoot", n), shot(n));
    writeWav(card, effect("arrow_hit.wav"), impact(5000u, 320.0));
    for (int n = 1; n <= 2; ++n) writeWav(card, variant("monster_hit", n), growl(n));
    for (int n = 1; n <= 2; ++n) writeWav(card, variant("monster_death", n), wail(n));
    writeWav(card, effect("cadbury_death_01.wav"), wail(5));
    writeWav(card, variant("door_open_close", 1), impact(6000u, 140.0));
    writeWav(card, effect("interface_select.wav"), blip(880.0, 60));
    PcmSamples accept = blip(660.0, 70);
    mixInto(accept, blip(990.0, 90), 1.0, static_cast<size_t>(kRate) * 50 / 1000);
    writeWav(card, effect("interface_accept.wav"), accept);

    // Casting: the click of each entered glyph, the buzz of a combination that is no spell, and
    // every spell's name called out.
    writeWav(card, effect("spell_click.wav"), blip(1320.0, 25));
    PcmSamples fail = toneBurst(kRate, 260, 180.0, 120.0, 0.4, 6.0);
    mixInto(fail, noiseBurst(kRate, 260, 0.15, 6.0, 0.5, 7000u));
    writeWav(card, variant("spell_fail", 1), fail);
    for (const char* spoken :
         {"spell_speedfreak.wav", "spell_worldhurt.wav", "spell_lockload.wav", "spell_surfup.wav",
          "spell_greatballs.wav", "spell_icecream.wav", "spell_supersoaker.wav", "spell_electroshock.wav",
          "spell_rayguns.wav", "spell_frostbite.wav", "spell_stelmo.wav", "spell_stormyweather.wav",
          "spell_twister.wav", "spell_slowmo.wav", "spell_timelapse.wav", "spell_supersize.wav",
          "spell_lovebees.wav", "spell_healingwind.wav", "spell_mondomana.wav", "spell_apeswrath.wav",
          "spell_shield.wav", "spell_familiar.wav"})
        writeWav(card, std::string("data/Sounds/SpellNames/") + spoken, calledName(spoken));

    // Doors, force fields, keys and the second world's plant mother.
    writeWav(card, variant("swinging_door", 1), impact(6100u, 200.0));
    writeWav(card, variant("forceshield", 1), toneBurst(kRate, 300, 220.0, 660.0, 0.3, 4.0));
    writeWav(card, variant("key_pickup", 1), blip(1760.0, 80));
    writeWav(card, variant("creeperplant_attack", 1), growl(7));
    writeWav(card, variant("mother_leafthrow", 1), noiseBurst(kRate, 200, 0.3, 10.0, 0.4, 7100u));

    // The avatar's voice: hurt, badly hurt, and a shout in a fight.
    const std::string chatter = "data/Sounds/Chatter/";
    writeWav(card, chatter + "cadbury_onhit_01.wav", grunt(220.0, 7200u));
    writeWav(card, chatter + "cadbury_damagecrit_01.wav", grunt(180.0, 7300u));
    writeWav(card, chatter + "Cadbury_Combat_01.wav", grunt(260.0, 7400u));
}
