// Sprite definitions: one picture or animation of a critter definition (frame textures, timing,
// lighting, geometry), parsed from a keyword text; the main one from the definition's own text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/fixed.h"
#include "engine/vec.h"

struct CritterDef;
struct VertexArray;

// flags bits
inline constexpr uint16_t kSpriteLoadFailed = 0x01;    // a frame texture could not be found
inline constexpr uint16_t kSpriteOwnsGeometry = 0x02;  // vertex and index arrays made for this record
inline constexpr uint16_t kSpriteBillboard = 0x08;
inline constexpr uint16_t kSpriteLighted = 0x10;
inline constexpr uint16_t kSpriteCastsShadow = 0x20;
inline constexpr uint16_t kSpriteDoubleSided = 0x40;
inline constexpr uint16_t kSpriteDeleteCritterOnAnimComplete = 0x80;
inline constexpr uint16_t kSpriteRotates = 0x100;  // the critter's heading turns the sprite

struct SpriteDef {
    uint32_t** frames = nullptr;  // framecount tables of `directions` GL names; 0 = not loaded
    uint8_t usedInPlay = 0;
    CritterDef* owner = nullptr;
    uint16_t flags = 0;
    SpriteDef* next = nullptr;  // next in the owner's sprite hash bucket
    char name[256] = {};        // "default", "run" or the name of an "anim" line
    char texture[64] = {};      // base name of the frame textures, never empty once parsed
    int32_t frameStep = 0;      // from the packed library: 0 = every frame stored
    uint8_t framestart = 1;
    uint8_t framecount = 1;
    uint8_t indexCount = 0;
    uint8_t vertexCount = 0;
    uint8_t directions = 1;  // 4 for a lighted sprite of one frame
    uint8_t cueframe = 0;
    RgbaColor lightColour;
    Fixed force_perspective;
    Fixed light_atten;
    Fixed framerate;  // frames per second
    Fixed lightFrom;  // radians
    Fixed additive;
    Fixed alpha;
    Fixed defaultrot;  // radians
    Fixed centerx, centery;
    Fixed spin;
    Fixed bobFrequency, bobAmplitude;
    VertexArray* vertexArray = nullptr;
    uint16_t* indices = nullptr;
    Fixed pivotx, pivoty, height;
};

// The world size of one billboard unit; critter definitions scale their sizes by it too.
inline Fixed gSpriteScale = 0.775_fx;

// Frame textures live under this root: "data/textures/..." and "data/Animations/...".
inline constexpr const char* kSpriteTextureRoot = "data";
// "link file" chains longer than this (a cycle, in practice) load nothing.
inline constexpr int kMaxSpriteLinkDepth = 8;

// Fills def from a sprite text; with a parent the record starts as a copy of it. An empty texture
// name is fatal.
// sourcePath names the file the text came from in that fatal line (else the file being loaded).
SpriteDef* parseSpriteDef(SpriteDef* def, const char* name, std::string_view text, SpriteDef* parent,
                          CritterDef* owner, const char* sourcePath = nullptr);
// Reads the sprite text at path (following "link file" lines) and parses a new record; null when
// the file cannot be opened.
SpriteDef* loadSpriteDef(const char* name, const char* path, SpriteDef* parent, CritterDef* owner);
// Releases what the record holds (frame textures and tables, own geometry), not the record itself.
void freeSpriteDef(SpriteDef* def);

// The card name of one frame texture, without ".dds" (the texture cache adds it and lower-cases):
// the first name tried, or with fallback the second; empty when there is no second.
std::string spriteFrameTextureName(const SpriteDef& def, int frame, int direction, bool fallback);

// The GL name of one frame and direction, loaded on first use; 0 when the sprite failed. A miss in
// play precaches the whole sprite first. A frame missing on the card marks the sprite loadFailed.
uint32_t getFrameTexture(SpriteDef* def, int frame, int direction, bool cachedOnly);
// Loads every frame and direction, from "data/libraries/<texture>.ruxlib" when there is one.
void precacheSprite(SpriteDef* def);
// Releases every loaded frame texture, unless the owner is pinned or (onlyUnused) the sprite was
// asked for in play.
void releaseSpriteTextures(SpriteDef* def, bool onlyUnused);

// Frame timing; t in Fixed milliseconds since the animation started.
int32_t spriteFrameAt(const SpriteDef& def, Fixed t);  // integer part of framerate x t / 1000
bool isAnimationComplete(const SpriteDef* def, Fixed t);
// The cue frame was reached between t0 and t0 + dt (or it is frame 0 and the animation starts).
bool isCueFramePassed(const SpriteDef* def, Fixed t0, Fixed dt);
// The texture the ground shadow is cut from: direction 0 of the frame shown at t; 0 for noshadow.
uint32_t getShadowTexture(SpriteDef* def, Fixed t);
