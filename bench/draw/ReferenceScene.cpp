/*
 * Builds two GL programs, a cube, a unit quad and a disc texture once in the constructor, so that
 * Draw only sets state and uniforms and issues draw calls. Draw paints the opaque cubes first with
 * the depth test on, then blends the quads over them in index order. Every position, angle and
 * colour is computed from the object's index and the time passed in, so nothing carries over
 * between frames and equal arguments ask for the same picture.
 */
#include "ReferenceScene.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

namespace {

// The version directive has to be the very first line of the shader, so it follows the opening
// parenthesis directly. Using mat3(uModel) for normals is enough only while models scale
// uniformly, as Draw does with 0.8; the fragment shader restores the length.
const char* kLitVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProj * w;
}
)";

// The eye position (0, 0, 12) repeats the one given to lookAt in Draw, so both must change
// together. uLight points the way the light travels, hence the minus signs, and must have unit
// length. A face turned straight to the light gets 0.25 + 0.75 = 1.0 of its colour, one turned
// away keeps 0.25, before the highlight.
const char* kLitFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
uniform vec3 uColor;
uniform vec3 uLight;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(vec3(0.0, 0.0, 12.0) - vWorld);
    vec3 h = normalize(v - uLight);
    float diffuse = max(dot(n, -uLight), 0.0);
    float highlight = pow(max(dot(n, h), 0.0), 32.0) * 0.3;
    fragColor = vec4(uColor * (0.25 + 0.75 * diffuse) + vec3(highlight), 1.0);
}
)";

// The corner, 0 to 1 on both axes, serves as texture coordinate and as the fraction of the
// rectangle to add to its lower left corner.
const char* kQuadVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;  // x, y, w, h in clip space
out vec2 vUv;
void main() {
    vUv = aPos;
    gl_Position = vec4(uRect.xy + aPos * uRect.zw, 0.0, 1.0);
}
)";

const char* kQuadFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * uColor; }
)";

// A failed compile is printed, cut to the log buffer's size, and the shader name is returned all
// the same.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        std::fprintf(stderr, "reference scene: shader: %s\n", log);
    }
    return s;
}

GLuint Link(const char* vertex, const char* fragment) {
    GLuint p = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex), fs = Compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here; GL frees it together with the program,
    // so the program is the one name to keep.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return p;
}

// The cube's 36 vertices: position and normal, outward faces counter-clockwise.
std::vector<float> CubeVertices() {
    std::vector<float> v;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // The helper axis must not be parallel to the normal, or the cross product would be zero;
        // the two y faces therefore take the x axis.
        const glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // u, w and n form a right-handed set, which makes the corner order below counter-clockwise
        // from outside. For n = (0, 0, 1), u is (-1, 0, 0) and w is (0, -1, 0), so the corners run
        // (1, 1), (-1, 1), (-1, -1), (1, -1). Draw culls back faces and relies on this.
        const glm::vec3 u = glm::cross(n, a), w = glm::cross(n, u);
        const glm::vec3 c[4] = {n - u - w, n + u - w, n + u + w, n - u + w};
        for (int i : {0, 1, 2, 0, 2, 3}) {
            // Corners lie at plus or minus 1, so halving them gives a cube with edges of length 1.
            const glm::vec3 p = c[i] * 0.5f;
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
    }
    return v;
}

// A soft-edged disc: opaque in the middle, fading out towards the edge.
std::vector<std::uint8_t> DiscTexture(int size) {
    std::vector<std::uint8_t> px(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
            // r is 0 at the centre and 1 at the middle of a side. Alpha is full up to r = 0.2, 0.5
            // at r = 0.7 and zero from r = 1.2, which leaves the corners, at about 1.4,
            // transparent.
            const float a = glm::clamp(1.2f - r, 0.0f, 1.0f);
            std::uint8_t* p = &px[static_cast<size_t>((y * size + x) * 4)];
            // Red and green stay within a byte for sizes up to 128; at 64 red falls from 255 to
            // 129 and green rises from 128 to 191.
            p[0] = static_cast<std::uint8_t>(255 - x * 2);
            p[1] = static_cast<std::uint8_t>(128 + y);
            p[2] = 200;
            p[3] = static_cast<std::uint8_t>(a * 255.0f);
        }
    return px;
}

}  // namespace

ReferenceScene::ReferenceScene() {
    litProgram_ = Link(kLitVertex, kLitFragment);
    litModel_ = glGetUniformLocation(litProgram_, "uModel");
    litViewProj_ = glGetUniformLocation(litProgram_, "uViewProj");
    litColor_ = glGetUniformLocation(litProgram_, "uColor");
    litLight_ = glGetUniformLocation(litProgram_, "uLight");
    quadProgram_ = Link(kQuadVertex, kQuadFragment);
    quadRect_ = glGetUniformLocation(quadProgram_, "uRect");
    quadColor_ = glGetUniformLocation(quadProgram_, "uColor");
    glUseProgram(quadProgram_);
    // A uniform is set on the program in use and stays with it, so the sampler needs this only
    // once. Unit 0 matches the texture unit Draw selects.
    glUniform1i(glGetUniformLocation(quadProgram_, "uTex"), 0);
    glUseProgram(0);

    const std::vector<float> cube = CubeVertices();
    glGenVertexArrays(1, &cubeVao_);
    glGenBuffers(1, &cubeVbo_);
    glBindVertexArray(cubeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.size() * sizeof(float)), cube.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so both must be bound before it.
    // Each vertex is six floats, the normal starting after the first three.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));

    // Corners in order around the square, as the triangle fan in Draw needs them.
    const float quad[] = {0, 0, 1, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glBindVertexArray(0);

    const std::vector<std::uint8_t> px = DiscTexture(kQuadPixels);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kQuadPixels, kQuadPixels, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

ReferenceScene::~ReferenceScene() {
    glDeleteProgram(litProgram_);
    glDeleteProgram(quadProgram_);
    glDeleteBuffers(1, &cubeVbo_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteVertexArrays(1, &cubeVao_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteTextures(1, &texture_);
}

void ReferenceScene::Draw(int w, int h, float seconds) {
    glViewport(0, 0, w, h);
    glClearColor(0.2f, 0.18f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The cubes: a 5 x 10 grid filling the picture, each turning on its own axis.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glUseProgram(litProgram_);
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    const glm::mat4 viewProj = glm::perspective(glm::radians(50.0f), aspect, 0.1f, 50.0f) *
                               glm::lookAt(glm::vec3(0, 0, 12), glm::vec3(0), glm::vec3(0, 1, 0));
    glUniformMatrix4fv(litViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(litLight_, 1, glm::value_ptr(glm::normalize(glm::vec3(-0.4f, -0.7f, -0.6f))));
    glBindVertexArray(cubeVao_);
    for (int i = 0; i < kCubes; ++i) {
        const float fi = static_cast<float>(i);
        // Column i % 5 and row i / 5, both centred on zero: cube 7 is in column 2, row 1, at x =
        // 0, y = -3.675. Ten rows fit 50 cubes, so another count needs other offsets.
        const glm::vec3 at{(static_cast<float>(i % 5) - 2.0f) * 1.25f, (static_cast<float>(i / 5) - 4.5f) * 1.05f, 0.0f};
        glm::mat4 model = glm::translate(glm::mat4(1.0f), at);
        // Each call multiplies on the right, so a vertex is scaled first, then turned about the
        // cube's own centre, then moved. Speeds run from 0.6 to 3.05 radians per second.
        model = glm::rotate(model, seconds * (0.6f + 0.05f * fi), glm::normalize(glm::vec3(1.0f, 0.5f + 0.1f * fi, 0.3f)));
        model = glm::scale(model, glm::vec3(0.8f));
        glUniformMatrix4fv(litModel_, 1, GL_FALSE, glm::value_ptr(model));
        glUniform3f(litColor_, 0.4f + 0.012f * fi, 0.6f, 0.9f - 0.012f * fi);
        glDrawArrays(GL_TRIANGLES, 0, 36);
    }
    glDisable(GL_CULL_FACE);
    // The quads share one depth, so with the default less-than test a later quad would be rejected
    // wherever it overlaps an earlier one.
    glDisable(GL_DEPTH_TEST);

    // The quads: 64 x 64 pixels each, blended over the cubes, drifting slowly.
    glEnable(GL_BLEND);
    // The texture's colour is not premultiplied by its alpha, so the source is weighted here.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(quadProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(quadVao_);
    // Clip space is 2 units across, so 64 pixels of a 540 pixel width are 128 / 540, about 0.237.
    const float qw = 2.0f * kQuadPixels / static_cast<float>(w), qh = 2.0f * kQuadPixels / static_cast<float>(h);
    for (int i = 0; i < kQuads; ++i) {
        const float fi = static_cast<float>(i);
        // The fraction, at least 0 and below 1, is spread over the width less one quad, so a quad
        // stays inside the picture while w is at least 64 and time is not negative. At time 0 and
        // that width, quad 1 starts at about 0.09. After a full crossing in 50 seconds it jumps
        // back to the left edge.
        const float x = std::fmod(fi * 0.6180339f + seconds * 0.02f, 1.0f) * (2.0f - qw) - 1.0f;
        const float y = std::fmod(fi * 0.3819660f * 1.7f, 1.0f) * (2.0f - qh) - 1.0f;
        glUniform4f(quadRect_, x, y, qw, qh);
        // The tint's alpha multiplies the disc's, so even its middle covers only 75 percent.
        glUniform4f(quadColor_, 1.0f, 1.0f - fi / kQuads * 0.5f, 0.8f, 0.75f);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    }
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDisable(GL_BLEND);
}

}  // namespace bench
