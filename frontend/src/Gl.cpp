#include "Gl.h"

#include "engine/core/Log.h"

#include <atomic>
#include <string>

namespace frontend {

namespace {
std::atomic<int> g_errors{0};
bool g_frameChecked = true;  // the drawing thread's alone

GLuint Compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// Logs why a stage did not compile; false when it did.
bool ReportCompileFailure(const char* name, GLenum kind, GLuint shader) {
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return false;
    char buf[2048] = {};
    glGetShaderInfoLog(shader, sizeof buf, nullptr, buf);
    engine::Log::Error("shader '{}': the {} stage does not compile: {}", name, kind == GL_VERTEX_SHADER ? "vertex" : "fragment",
                       buf);
    return true;
}
}  // namespace

int CheckGl(const char* where) {
    int n = 0;
    // GL may hold several error flags and returns one per call, hence the loop; the bound ends it
    // if the error never clears.
    for (GLenum e = glGetError(); e != GL_NO_ERROR && n < 16; e = glGetError()) {
        engine::Log::Error("GL error 0x{:04x} after {}", static_cast<unsigned>(e), where);
        ++n;
    }
    g_errors += n;
    return n;
}

int GlErrorTotal() { return g_errors.load(); }

void SetFrameChecked(bool checked) { g_frameChecked = checked; }

int CheckGlInFrame(const char* where) { return g_frameChecked ? CheckGl(where) : 0; }

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, bool retrievable) {
    // Nothing is asked of the driver until the program has linked: each question waits for the
    // work before it (in a browser, a round trip to the GPU process), and a stage that does not
    // compile fails the link too, so the stages are asked why only then.
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, 0, "aPos");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        const bool vertexFailed = ReportCompileFailure(name, GL_VERTEX_SHADER, vs);
        const bool fragmentFailed = ReportCompileFailure(name, GL_FRAGMENT_SHADER, fs);
        if (!vertexFailed && !fragmentFailed) {
            char buf[2048] = {};
            glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
            engine::Log::Error("shader '{}': does not link: {}", name, buf);
        }
        glDeleteProgram(p);
        p = 0;
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    return p;
}

}  // namespace frontend
