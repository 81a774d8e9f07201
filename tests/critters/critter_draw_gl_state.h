// The GL state the game's frames start from, set again by the drawing tests whatever a test
// before them left behind.
#pragma once

#include <GLES/gl.h>

// Back faces culled with counter-clockwise fronts, textures modulated, no scissor, nothing blended
// or alpha-tested, the texture matrix plain, depth tested and written, passing at equal depth too
// (as the start-up screens leave it before play), and pixels read back packed.
inline void resetGameGlState() {
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glActiveTexture(GL_TEXTURE0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

