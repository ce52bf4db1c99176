// The OpenGL ES 3 header and the error check every GL user of the frontend shares.
#pragma once

#include <GLES3/gl3.h>

namespace frontend {

// Logs (as errors) every pending GL error, naming `where`; returns how many there were. The total
// is kept for GlErrorTotal().
int CheckGl(const char* where);
int GlErrorTotal();

// The checks of a frame's drawing. glGetError waits until the GL has taken in every command sent
// before it; in a browser that is a round trip to its GPU process, which then has to finish its
// work first, so a frame that checks waits on the one before it. A window may therefore check only
// some frames: CheckGlInFrame checks (as CheckGl) when the frame being drawn is one of them, which
// SetFrameChecked says before the frame is drawn (every frame until then). An error a frame left
// unchecked stays pending until the next check, which reports it.
void SetFrameChecked(bool checked);
int CheckGlInFrame(const char* where);

// Compiles and links a program from vertex and fragment sources; 0 (logged) on failure. The
// attributes "aPos", "aNormal" and "aUv" get locations 0, 1 and 2. `retrievable`: the linked binary
// is to be read back with glGetProgramBinary.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, bool retrievable = false);

}  // namespace frontend
