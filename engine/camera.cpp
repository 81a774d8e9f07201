#include "engine/camera.h"

#include <GLES/gl.h>

#include "engine/globals.h"
#include "engine/overlay.h"

Fixed gCameraTiltBase = fixedOne;
Fixed gCameraAimX = fixedZero;
Fixed gCameraAimY = fixedZero;
Vec3 gCameraPullVelocity = {};
int32_t gCameraPullState = 0;
int32_t gCameraPullMs = 0;
uint8_t gAmbientNonZero = 0;
uint8_t gColouredLight = 0;

namespace {

constexpr Fixed kEyeStretch = 1.15_fx;

}  // namespace

void setGameProjection() {
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(kProjectionMatrix);
    if (gScreenFlip != fixedZero) {
        // 1.0 turns the picture by 180 degrees; 0.5 collapses it to the centre.
        const Fixed s = fixedFromInt(2) * (fixedOne - gScreenFlip) - fixedOne;
        glScalex(s.raw, s.raw, fixedOne.raw);
    }
    // The model-view matrix is the resting mode: passes that need another select it themselves.
    glMatrixMode(GL_MODELVIEW);
}

Vec3 cameraEyeFor(const Vec3& focus, bool tilt) {
    Vec3 offset = {fixedZero, kCameraEyeOffsetY, kCameraEyeOffsetZ};
    if (tilt) {
        offset.y = gCameraTilt * kCameraEyeOffsetY;
        // Same distance from the focus whatever the tilt.
        offset.z = fixedSqrt(fixedSquare(kCameraEyeOffsetY) + fixedSquare(kCameraEyeOffsetZ) - fixedSquare(offset.y));
    }
    return vec3Add(focus, vec3Scale(offset, kEyeStretch));
}

void cameraLookAt(Fixed x, Fixed y, Fixed z, bool tilt) {
    const Vec3 focus = {x, y, z};
    Vec3 up = {fixedZero, -fixedOne, fixedZero};
    if (tilt) {
        up.x += gCameraRoll;
        vec3Normalize(up);
    }
    gCameraEye = cameraEyeFor(focus, tilt);
    Mat4 m;
    mat4LookAt(m, gCameraEye.x, gCameraEye.y, gCameraEye.z, x, y, z, up.x, up.y, up.z);
    loadModelViewMatrix(m);
}
