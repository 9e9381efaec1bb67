/*
 * Defines the GL function pointers, fills them by name through SDL, and drains GL's error queue
 * into a running total; load must succeed before other code calls through the pointers.
 */
#include "app/client/gl.h"

#include <SDL.h>

#include "platform/engine/world.h"

namespace gl {

#define MAZE_GL_DEFINE(type, name) type name = nullptr;
MAZE_GL_FUNCTIONS(MAZE_GL_DEFINE)
#undef MAZE_GL_DEFINE

int drawCalls = 0;
int errorsSeen = 0;

bool load(std::string* missing) {
#define MAZE_GL_LOAD(type, name)                                    \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) {                                                      \
    if (missing) *missing = "gl" #name;                             \
    return false;                                                   \
  }
  MAZE_GL_FUNCTIONS(MAZE_GL_LOAD)
#undef MAZE_GL_LOAD
  return true;
}

int checkErrors(const char* where) {
  if (!GetError) return 0;
  int n = 0;
  // The cap of 32 ends the loop if the context keeps returning an error, as a lost one can.
  for (GLenum e = GetError(); e != GL_NO_ERROR && n < 32; e = GetError()) {
    if (n == 0) eng::logError(eng::cat("GL error 0x", std::to_string(e), " at ", where));
    ++n;
  }
  errorsSeen += n;
  return n;
}

}  // namespace gl
