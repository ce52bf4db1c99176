// The OpenGL ES 3 header and the error check every GL user of the frontend shares.
#pragma once

#include <GLES3/gl3.h>

namespace frontend {

// Logs (as errors) every pending GL error, naming `where`; returns how many there were. The total
// is kept for GlErrorTotal().
int CheckGl(const char* where);
// The same, for the checks a frame makes: in a browser every glGetError is a round trip to the GPU
// process that waits for all the drawing queued before it, so there only every 256th such check
// asks (an error stays pending until asked, so none is lost: it is reported later).
int CheckGlEachFrame(const char* where);
int GlErrorTotal();

// Compiles and links a program from vertex and fragment sources; 0 (logged) on failure. The
// attributes "aPos", "aNormal" and "aUv" get locations 0, 1 and 2. `retrievable`: the linked binary
// is to be read back with glGetProgramBinary.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, bool retrievable = false);

}  // namespace frontend
