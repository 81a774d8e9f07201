// Drawing one sprite of a critter's layer in the world's projection: the frame for the layer's
// time, the sprite's pivot, rotations, bobbing and the layer's scale, then either one texture in
// one colour or, for a lighted sprite of four directions, the four textures each lit from its side.
#pragma once

#include <cstdint>

#include "engine/fixed.h"
#include "engine/vec.h"

struct SpriteDef;
struct BatchTransform;

// What sprite drawing needs of one layer. resetSpriteLayer keeps the position.
struct SpriteLayer {
    Vec3 position;
    Vec3 scale;      // (1, 1, 1) after a reset
    Fixed heading;   // radians: the drawn facing on the lower layer, the drawn aim on the upper
    Fixed animTime;  // ms since the layer's animation started; see critters/animation.h for loops
    Fixed tint;      // 1.0 after a reset
    Fixed tiltY;
    Fixed tiltX;
    Fixed alpha;  // 0..1; 0 is not drawn
};

// Sprites draw this much nearer than their depth (raw GLfixed units, about -228.9), so a sprite
// standing against a wall is not cut by it; tuned for the 16-bit depth buffer.
inline constexpr int32_t kSpritePolygonOffsetUnits = -15000000;

// The frame shown at animation time t: animations loop when drawn.
int32_t spriteDrawFrame(const SpriteDef& def, Fixed t);

// A layer's own spin phase in ms, fixed for the layer and different between layers, so that props
// of one kind do not turn in step.
int32_t spriteLayerSpinPhase(const SpriteLayer& layer);

// The drawn heading in radians: defaultrot, plus the layer's heading for a rotating sprite; a
// spinning sprite turns with the game clock instead (in step with every other sprite whose owner
// has an auto_key, else at the layer's own phase).
Fixed spriteDrawnHeading(const SpriteDef& def, const SpriteLayer& layer);

// How far a bobbing sprite is lifted (tiles, may be negative) at the game clock; 0 for one that
// does not bob.
Fixed spriteBobOffset(const SpriteDef& def);

// Where the sprite is drawn: the layer's position plus the pivot turned by the heading, plus the
// sprite's centre offset.
Vec3 spriteDrawPoint(const SpriteDef& def, const SpriteLayer& layer, Fixed heading);

// The small window around the camera focus in which sprites are drawn at all (strict bounds).
bool isSpriteDrawPointInView(const Vec3& point);

// A colour byte from a 0..1 value: the integer part of v x 255, held to 0..255.
uint8_t spriteColourByte(Fixed v);

// The colour word of the one-texture pass before lighting: red in the low byte, alpha on top.
uint32_t spriteColourWord(const SpriteDef& def, const SpriteLayer& layer);

// Draws def for layer, or nothing (alpha 0, outside the view window, a failed sprite). Inside an
// open sprite batch (engine/sprite_batch.h) the draw may wait for the batch's next flush.
void drawSpriteDef(SpriteDef* def, const SpriteLayer& layer);
// The four-direction pass of a lighted sprite of one frame, its vertices moved by model; angle in
// radians.
void drawSpriteLit(SpriteDef* def, int32_t frame, const SpriteLayer& layer, Fixed angle, const BatchTransform& model);
// The one-texture pass.
void drawSpriteSingle(SpriteDef* def, int32_t frame, const SpriteLayer& layer, const BatchTransform& model);
