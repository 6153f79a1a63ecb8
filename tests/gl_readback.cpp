#include "gl_readback.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

// Values per vertex in GL_3D_COLOR_TEXTURE: x, y, z, RGBA, s, t, r, q.
constexpr int feedback_vertex_size = 11;

fed_vertex read_vertex(const GLfloat* values)
{
    return {values[0], values[1], values[3], values[4], values[5], values[6], values[7], values[8]};
}

}  // namespace

bool operator==(const rgba& left, const rgba& right)
{
    return left.r == right.r && left.g == right.g && left.b == right.b && left.a == right.a;
}

std::ostream& operator<<(std::ostream& out, const rgba& colour)
{
    return out << "(" << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b) << ", "
               << int(colour.a) << ")";
}

std::vector<std::vector<fed_vertex>> feedback_polygons(const std::function<void()>& draw)
{
    std::vector<GLfloat> buffer(1 << 20);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GE(used, 0) << "feedback buffer too small";

    std::vector<std::vector<fed_vertex>> polygons;
    for (GLint i = 0; i < used;) {
        const auto token = static_cast<GLint>(buffer[i++]);
        EXPECT_EQ(token, GL_POLYGON_TOKEN);
        if (token != GL_POLYGON_TOKEN)
            break;
        const auto count = static_cast<GLint>(buffer[i++]);
        std::vector<fed_vertex> polygon;
        for (GLint v = 0; v < count; ++v, i += feedback_vertex_size)
            polygon.push_back(read_vertex(&buffer[i]));
        polygons.push_back(polygon);
    }
    return polygons;
}
