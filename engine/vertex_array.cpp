#include "engine/vertex_array.h"

#include <GLES/gl.h>

#include <cstddef>

static_assert(sizeof(Fixed) == 4 && sizeof(RgbaColor) == 4, "handed to GL as packed client arrays");

void initVertexArray(VertexArray& va, uint32_t n, bool withColours, bool withTexcoords) {
    va.count = n;
    va.positions = new Fixed[3 * static_cast<size_t>(n)]();
    va.texcoords = withTexcoords ? new Fixed[2 * static_cast<size_t>(n)]() : nullptr;
    va.colours = withColours ? new RgbaColor[n] : nullptr;
}

void freeVertexArray(VertexArray& va) {
    delete[] va.positions;
    delete[] va.texcoords;
    delete[] va.colours;
    va.positions = nullptr;
    va.texcoords = nullptr;
    va.colours = nullptr;
    va.count = 0;
}

namespace {
// A colour byte as OpenGL's fixed point: 255 gives 0xFF00, just under 1.0.
GLfixed colourByte(uint32_t colour, int shift) { return static_cast<GLfixed>(((colour >> shift) & 0xFF) * 256); }
}  // namespace

void drawVertexArray(const VertexArray* va, int, const uint16_t* indices, uint32_t indexCount, uint32_t, uint32_t,
                     uint32_t colour) {
    if (!va || indexCount == 0) return;

    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FIXED, 0, va->positions);
    glEnable(GL_TEXTURE_2D);

    if (va->texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FIXED, 0, va->texcoords);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    if (colour != kColourWhite) {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4x(colourByte(colour, 0), colourByte(colour, 8), colourByte(colour, 16), colourByte(colour, 24));
    } else if (va->colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, va->colours);
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4x(0x10000, 0x10000, 0x10000, 0x10000);
    }

    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);

    const GLfixed wrap = indexCount == 3 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
}
