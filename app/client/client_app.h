// The windowed client's host: window and GL context, the frame loop, input,
// sound and drawing around one eng::World.
//
// A frame: SDL events and scripted input reach the input state, the world runs
// its frame, one walk of the scene feeds the renderer, the UI pass and the
// mixer, and the picture is shown. The frame rate is capped at the rate the
// game asks for (Device::targetFrameRate). With `frames` set the loop runs that
// many frames on a fixed 1/60 s clock without waiting (tests, benchmarks):
// every timer then counts that clock, the network's time-outs included, and a
// web request's answer is in before the next frame, so that two runs with the
// same seed and script play the same game.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/client/renderer.h"
#include "platform/engine/engine.h"

namespace client {

struct ClientOptions {
  int width = 1280, height = 720;
  long frames = -1;        // run this many frames, then stop (-1: until closed)
  std::string screenshot;  // written after the last frame
  // Pictures of given frames (1 is the first), each to its file (tests).
  std::vector<std::pair<long, std::string>> shots;
  std::vector<long> keepFrames;  // frames (counted from 1) whose pictures the result keeps
  std::string script;            // scripted input (see script.h)
  std::string dataDir;           // stored preferences override
  bool gles = false;             // ask for OpenGL ES 3 first
  bool hidden = false;           // no visible window (tests under a virtual display)
  bool printStats = false;       // a line of figures every second
  unsigned randomSeed = 0;       // the world's random source (0: random); tests and benchmarks fix it
  bool poseRigs = true;          // the characters are posed (benchmarks measure what that costs)
  // Builds the scene instead of the game's scenes (tests of the renderer).
  std::function<void(eng::World&)> buildScene;
  // Runs after each frame (tests inspect the world between frames).
  std::function<void(eng::World&, long frame)> afterFrame;
};

struct FrameTimes {
  double gameMs = 0;  // the world's frame (input, fixed steps, callbacks)
  double drawMs = 0;  // scene walk, UI pass and GL submission, main thread CPU
  double walkMs = 0;  //   of which the scene walk
  double uiMs = 0;    //   of which the UI pass (building its vertices)
  double glMs = 0;    //   of which inside GL calls (a software rasteriser works there)
  double cpuMs = 0;   // main thread CPU time of the whole frame
  int drawCalls = 0;
};

struct Picture {
  long frame = 0;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
};

struct ClientResult {
  int exitCode = 0;
  long frames = 0;
  int glErrors = 0;
  std::string error;
  std::vector<FrameTimes> times;  // per frame (when `frames` is set)
  RenderStats lastStats;
  std::vector<Picture> pictures;  // of ClientOptions::keepFrames, in frame order
  std::string renderer;           // GL_RENDERER text
};

ClientResult runClient(const ClientOptions& options);

// Parses the program's command line into options; false with a message on error.
bool parseClientArgs(int argc, char** argv, ClientOptions& out, std::string* error);
extern const char* const kClientUsage;

}  // namespace client
