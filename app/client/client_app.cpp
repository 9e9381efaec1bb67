/*
 * Reads the command line and runs the client from opening the window to its last frame. Each pass
 * of the loop gathers input, steps the world, walks it into a SceneFrame, draws scene, UI and ad,
 * feeds the mixer and then shows the picture. With a frame count set, the run uses a fixed clock:
 * no wait for the display, no audio device, and network timers on game time. The locals of
 * runClient own the whole program state, so their order of declaration decides the order of
 * shutdown.
 */
#include "app/client/client_app.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/client/ad_screen.h"
#include "app/client/gl.h"
#include "app/client/input_feed.h"
#include "app/client/png_file.h"
#include "app/client/scene_walk.h"
#include "app/client/script.h"
#include "app/client/sound.h"
#include "app/client/text.h"
#include "app/client/ui_draw.h"
#include "platform/ads/ads.h"
#include "platform/net/client.h"
#include "platform/net/protocol/enet_transport.h"
#include "platform/settings/settings.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui.h"
#include "platform/web/web.h"
#include "scene/scene.h"

namespace client {

const char* const kClientUsage =
    "usage: mazerace [options]\n"
    "  --width N, --height N   window size in pixels (default 1280 x 720)\n"
    "  --frames N              run N frames on a fixed 1/60 s clock, then exit\n"
    "  --screenshot FILE       write the last frame as a PNG file\n"
    "  --script TEXT|@FILE     scripted input, e.g. \"from 1 to 4 axis 0 1; at 5 click StartButton\"\n"
    "  --settings FILE         one more settings file over the shipped and per-install ones\n"
    "  --data-dir DIR          where the stored preferences live\n"
    "  --seed N                seed the game's random numbers (tests: the same maze every run)\n"
    "  --gles                  ask for an OpenGL ES 3 context first\n"
    "  --hidden                do not show the window (tests)\n"
    "  --stats                 print frame figures once a second\n";

namespace {

// Counts the time this thread spends computing, so sleeping and waiting for the display are left
// out. Only differences between two calls mean anything.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Goes by the user's first preferred locale alone. No locale at all means English, while a known
// locale outside the list means Other. Chinese is split by country: TW and HK give Traditional,
// anything else, or no country, Simplified.
eng::SystemLanguage systemLanguage() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  eng::SystemLanguage lang = eng::SystemLanguage::English;
  if (locales && locales[0].language) {
    std::string l = locales[0].language;
    std::string country = locales[0].country ? locales[0].country : "";
    if (l == "ko")
      lang = eng::SystemLanguage::Korean;
    else if (l == "ja")
      lang = eng::SystemLanguage::Japanese;
    else if (l == "es")
      lang = eng::SystemLanguage::Spanish;
    else if (l == "th")
      lang = eng::SystemLanguage::Thai;
    else if (l == "fr")
      lang = eng::SystemLanguage::French;
    else if (l == "de")
      lang = eng::SystemLanguage::German;
    else if (l == "zh")
      lang = (country == "TW" || country == "HK") ? eng::SystemLanguage::ChineseTraditional
                                                  : eng::SystemLanguage::ChineseSimplified;
    else if (l != "en")
      lang = eng::SystemLanguage::Other;
  }
  SDL_free(locales);
  return lang;
}

// Owns the window and its context; the context goes first, since it was made for that window.
// Anything that frees OpenGL objects must be destroyed before this.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool gles = false;
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
  // Tries the preferred kind of context, then the other: with gles set, ES 3.0 and then core 3.3,
  // otherwise the reverse. The error text of a failed first try remains after a successful second
  // one, so go by the return value.
  bool open(const ClientOptions& opt, std::string& error) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.hidden) flags |= SDL_WINDOW_HIDDEN;
    for (int attempt = 0; attempt < 2; ++attempt) {
      bool es = (attempt == 0) == opt.gles;
      // The attributes must be set before the window is created, which is why each try makes a new
      // window and starts from the defaults.
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                          es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
      window = SDL_CreateWindow("Maze Race", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width,
                                opt.height, flags);
      if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
      }
      context = SDL_GL_CreateContext(window);
      if (context) {
        gles = es;
        return true;
      }
      error = std::string("cannot make an OpenGL context: ") + SDL_GetError();
      SDL_DestroyWindow(window);
      // Cleared so that the destructor does not destroy the same window again.
      window = nullptr;
    }
    return false;
  }
};

// Two clients on one machine must not share a profile (the same guest, one
// file written by both): each holds a lock on its data directory, and a client
// that finds it held keeps its profile in a directory of its own beside it.
struct ProfileLock {
  // Stays -1 while no lock is held. The lock lasts as long as this descriptor is open, so the
  // object must live as long as the profile is in use.
  int fd = -1;
  ~ProfileLock() {
    if (fd >= 0) close(fd);
  }
  // Returns the directory to use: the given one if its lock is free, else the first free one of
  // player2 to player16 inside it. When all are held, it falls back to the given directory without
  // a lock.
  std::filesystem::path take(const std::filesystem::path& dir) {
    for (int n = 1; n <= 16; ++n) {
      std::filesystem::path d = n == 1 ? dir : dir / ("player" + std::to_string(n));
      std::error_code ec;
      std::filesystem::create_directories(d, ec);
      // The lock file itself may stay behind: what counts is the lock on the open descriptor,
      // which the system drops even after a crash. O_CLOEXEC keeps programs started from here from
      // inheriting it.
      int f = open((d / "client.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (f < 0) return dir;  // cannot lock here: use the directory as it is
      // LOCK_NB makes a held lock fail at once instead of waiting for the other client to quit.
      if (flock(f, LOCK_EX | LOCK_NB) == 0) {
        fd = f;
        if (n > 1)
          eng::logInfo(eng::cat("mazerace: another client uses ", dir.string(),
                                "; this one keeps its profile in ", d.string()));
        return d;
      }
      close(f);
    }
    return dir;
  }
};

// The network as the multiplayer client sees it, with the game's clock: its
// own timers (the connect and region-ping time-outs, the pings, the stream
// rate) then count frame time like every other timer of the game, so that a
// run on the fixed clock meets them at the same frame however fast it draws.
class GameClockNetwork : public netproto::ClientNetwork {
 public:
  GameClockNetwork(std::shared_ptr<netproto::ClientNetwork> inner, const eng::World& world)
      : inner_(std::move(inner)), world_(world) {}
  std::unique_ptr<netproto::ClientConnection> connect(const std::string& address) override {
    return inner_->connect(address);
  }
  double now() const override { return world_.frameTime(); }

 private:
  std::shared_ptr<netproto::ClientNetwork> inner_;
  // Held by reference, so the world must outlive this object.
  const eng::World& world_;
};

// Text without a leading @ is the script itself; otherwise the rest is a file name. A file that
// cannot be opened yields an empty script.
std::string readScript(const std::string& s) {
  if (s.empty() || s[0] != '@') return s;
  std::ifstream in(s.substr(1));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

// Fills the options from left to right and stops at the first bad argument, so on false the
// options before it are already set.
bool parseClientArgs(int argc, char** argv, ClientOptions& o, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves i past it, so that the loop does not read the value as an
    // option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    auto number = [&](long& out, long lo, long hi) {
      std::string v;
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // The whole text must be a number within the bounds: "12px" stops at the p and fails. An
      // empty value reads as 0, below each lower bound used here, and an overflow becomes the
      // largest long, above each upper one.
      if (!end || *end || n < lo || n > hi) return false;
      out = n;
      return true;
    };
    long n = 0;
    if (a == "--width" || a == "--height") {
      if (!number(n, 160, 16384)) return fail(a + " needs a size in pixels");
      (a == "--width" ? o.width : o.height) = static_cast<int>(n);
    } else if (a == "--frames") {
      if (!number(n, 1, 100000000)) return fail("--frames needs a positive count");
      o.frames = n;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return fail("--screenshot needs a file");
    } else if (a == "--script") {
      if (!value(o.script)) return fail("--script needs a script or @file");
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return fail("--data-dir needs a folder");
    } else if (a == "--seed") {
      if (!number(n, 1, 0x7fffffff)) return fail("--seed needs a positive number");
      o.randomSeed = static_cast<unsigned>(n);
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--hidden") {
      o.hidden = true;
    } else if (a == "--stats") {
      o.printStats = true;
    } else {
      return fail("unknown option " + a);
    }
  }
  return true;
}

// Returns 0 or an error through the result, along with the figures and pictures collected on the
// way. Everything it opens is released when it returns, on the early exits as well.
ClientResult runClient(const ClientOptions& opt) {
  ClientResult res;
  // Records the failure in res itself as well as returning a copy, so a caller can also ignore the
  // return value and return res later, as shoot's callers do.
  auto fail = [&](const std::string& m) {
    res.exitCode = 1;
    res.error = m;
    std::cerr << "mazerace: " << m << "\n";
    return res;
  };

  // The script is parsed before SDL starts, so a mistake in it is reported without a window
  // opening.
  std::vector<ScriptStep> steps;
  if (!opt.script.empty()) {
    std::string err;
    auto parsed = parseScript(readScript(opt.script), &err);
    if (!parsed) return fail(err);
    steps = std::move(*parsed);
  }
  ScriptPlayer script(std::move(steps));

  // Touches come as touches, the mouse as the mouse; neither pretends to be the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("SDL does not start: ") + SDL_GetError());
  // Declared before the window and the renderer, so it is destroyed after them: SDL must still be
  // running when they let go of their resources.
  struct SdlQuit {
    ~SdlQuit() { SDL_Quit(); }
  } sdlQuit;

  Window win;
  std::string err;
  if (!win.open(opt, err)) return fail(err);
  std::string missing;
  // Needs the context that win.open has just created and made current; nothing may call into gl
  // before this.
  if (!gl::load(&missing)) return fail("the OpenGL context lacks " + missing);
  const char* rendererName = reinterpret_cast<const char*>(gl::GetString(GL_RENDERER));
  const char* versionName = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
  res.renderer = std::string(rendererName ? rendererName : "?") + ", " + (versionName ? versionName : "?");
  bool fixedClock = opt.frames > 0;
  // A fixed-clock run draws as fast as it can; otherwise the swap waits for the display.
  SDL_GL_SetSwapInterval(fixedClock ? 0 : 1);

  Fonts fonts;
  fonts.open();
  Renderer renderer;
  if (!renderer.init(&fonts, win.gles)) return fail("the renderer could not start (see the log above)");
  UiPainter painter(renderer.atlas(), renderer.layouts());

  Mixer mixer;
  AudioDevice audio;
  ClipLibrary clips;
  if (!fixedClock) audio.open(mixer);

  eng::WorldConfig worldConfig;
  worldConfig.name = "client";
  worldConfig.randomSeed = opt.randomSeed;
  worldConfig.poseRigs = opt.poseRigs;  // this program draws the characters' poses
  eng::World world(worldConfig);
  eng::World::Scope scope(world);
  world.device().language = systemLanguage();
  world.device().platform = eng::Platform::Desktop;
  // Set ahead of the call to store::dataDir below, so that the folder is in place when the store
  // opens.
  if (!opt.dataDir.empty()) settings::set("store.dataDir", opt.dataDir);
  ProfileLock profile;
  store::OpenReport opened = store::open(world, profile.take(store::dataDir()));
  if (!opened.error.empty()) eng::logWarning(eng::cat("mazerace: stored data: ", opened.error));
  ads::useTimed(world);
  // The game clock is put in before any scene is loaded, so that no connection starts on another
  // clock.
  if (fixedClock) {
    net::ClientConfig netConfig = net::configFromSettings();
    netConfig.network = std::make_shared<GameClockNetwork>(netproto::makeEnetNetwork(), world);
    net::configure(world, std::move(netConfig));
  }
  scene::registerAll();
  // A caller's own scene takes the place of scene 0.
  if (opt.buildScene) {
    opt.buildScene(world);
  } else if (eng::Scenes::has(0)) {
    world.loadSceneNow(0);
  } else {
    eng::logWarning("mazerace: no scenes are built into this program");
  }

  InputFeed feed;
  SceneWalker walker;
  SceneFrame frame;
  // Kept across frames: clear empties its vectors but leaves their storage for the next picture.
  Batch2D screen;
  std::vector<VoiceState> voices;
  // Taken after loading, so the first frame's time step does not include it.
  auto lastFrame = std::chrono::steady_clock::now();
  auto statsAt = lastFrame;
  long statFrames = 0;
  double statCpu = 0;
  bool running = true;
  bool paused = false;

  while (running) {
    // ---- input ----
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      // A request to quit only ends the loop: the frame under way is still stepped, drawn and
      // shown.
      if (!feed.handle(e)) running = false;
      if (e.type == SDL_WINDOWEVENT) {
        bool minimised = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
        bool back = e.window.event == SDL_WINDOWEVENT_RESTORED;
        // Acts on changes only. SDL also reports a restore when a maximised window shrinks back,
        // which must not count as coming out of a pause.
        if ((minimised && !paused) || (back && paused)) {
          paused = minimised;
          world.setPaused(paused);
        }
      }
    }
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(win.window, &pw, &ph);
    SDL_GetWindowSize(win.window, &ww, &wh);
    // Window units to pixels, for high-density displays: a window 1280 wide with 2560 pixels gives
    // 2. A width of 0 gives 1 instead of a division by zero.
    float pixelScale = ww > 0 ? static_cast<float>(pw) / ww : 1.0f;
    // On the fixed clock a web request's answer waits for no frame: it is in
    // before the next one, wherever the network took its time.
    if (fixedClock) web::settle();
    // The script works through the feed, so it comes before the feed passes its input to the
    // world.
    script.apply(world, feed, world.frameTime());
    feed.apply(world.input(), {static_cast<float>(pw), static_cast<float>(ph)}, pixelScale);
    ads::OnScreen ad = ads::onScreen();
    if (ad.showing) {
      // The ad covers the game: what the player touches or types is the ad's.
      world.input().touches.clear();
      world.input().keysDown.clear();
      world.input().keysPressed.clear();
      world.input().wheel = {};
      world.input().textTyped.clear();
      world.input().enterPressed = world.input().backspacePressed = false;
    }

    // ---- the game ----
    auto now = std::chrono::steady_clock::now();
    // On the fixed clock 600 frames are 10 seconds of game time, however long they take to draw.
    float dt = fixedClock ? 1.0f / 60 : std::chrono::duration<float>(now - lastFrame).count();
    lastFrame = now;
    double cpu0 = threadCpuMs();
    world.frame(dt);
    world.input().endFrame();
    double cpu1 = threadCpuMs();

    // ---- drawing and sound ----
    walker.walk(world, frame);
    double cpuWalk = threadCpuMs();
    renderer.beginFrame(pw, ph, frame.camera.background);
    renderer.drawScene(frame, world.frameTime());
    screen.clear();
    double cpuUi0 = threadCpuMs();
    painter.paint(frame.uiRoots, frame.uiMeshes, {static_cast<float>(pw), static_cast<float>(ph)},
                  world.frameTime(), screen);
    // The ad is asked for again, because the game step may have opened or closed one since the
    // input stage. It is painted last, over the UI.
    paintAdScreen(ads::onScreen(), {static_cast<float>(pw), static_cast<float>(ph)}, world.frameTime(),
                  renderer.atlas(), painter, screen);
    double cpuUi1 = threadCpuMs();
    renderer.drawScreen(screen, frame.uiMeshes);
    feed.setTextFocus(ui::focusedInput() != nullptr);
    collectVoices(frame.audioSources, clips, voices);
    mixer.update(voices, world.audio().listenerVolume);
    double glErrorCheck0 = threadCpuMs();
    res.glErrors += gl::checkErrors("frame");
    double cpu2 = threadCpuMs();

    // Counted before the checks below, so the frame numbers in keepFrames and shots start at 1.
    ++res.frames;
    res.lastStats = renderer.stats();
    // Kept only on the fixed clock, where opt.frames bounds the list; an open-ended run would let
    // it grow for ever. The figures overlap: the walk and UI times are also part of the drawing
    // time.
    if (fixedClock)
      res.times.push_back({cpu1 - cpu0, cpu2 - cpu1, cpuWalk - cpu1, cpuUi1 - cpuUi0,
                           renderer.stats().glMs + (cpu2 - glErrorCheck0), cpu2 - cpu0,
                           renderer.stats().drawCalls});
    bool last = fixedClock && res.frames >= opt.frames;
    // Pixels are read before the swap, because the back buffer's content is undefined after it.
    if (std::find(opt.keepFrames.begin(), opt.keepFrames.end(), res.frames) != opt.keepFrames.end()) {
      Picture& p = res.pictures.emplace_back();
      p.frame = res.frames;
      p.width = pw;
      p.height = ph;
      renderer.readPixels(pw, ph, p.rgba);
    }
    // On failure, fail has already put the error into res, so the callers just return res.
    auto shoot = [&](const std::string& file) {
      std::vector<uint8_t> pixels;
      renderer.readPixels(pw, ph, pixels);
      std::string perr;
      bool written = writePng(file, pw, ph, pixels, &perr);
      if (!written) fail("screenshot not written: " + perr);
      return written;
    };
    for (const auto& [at, file] : opt.shots)
      if (at == res.frames && !shoot(file)) return res;
    if (last && !opt.screenshot.empty() && !shoot(opt.screenshot)) return res;
    SDL_GL_SwapWindow(win.window);
    // Runs before the quit test, so a callback that asks the world to quit ends the loop with this
    // same frame.
    if (opt.afterFrame) opt.afterFrame(world, res.frames);
    if (last || world.device().quitRequested) running = false;
    // The screen stays awake while the game asks for it.
    bool saverOn = SDL_IsScreenSaverEnabled() == SDL_TRUE;
    // SDL is called only when the wish and the current state differ, not on each frame.
    if (world.device().neverSleep && saverOn) SDL_DisableScreenSaver();
    if (!world.device().neverSleep && !saverOn) SDL_EnableScreenSaver();

    statFrames++;
    statCpu += cpu2 - cpu0;
    // The CPU figure is an average over the frames since the last print; draw calls and the other
    // counts are those of the latest frame alone.
    if (opt.printStats && std::chrono::steady_clock::now() - statsAt > std::chrono::seconds(1)) {
      const RenderStats& s = renderer.stats();
      std::cout << "mazerace: " << statFrames << " fps, cpu " << statCpu / statFrames
                << " ms/frame, draw calls " << s.drawCalls << ", batches " << s.batchesDrawn << "/"
                << (s.batchesDrawn + s.batchesCached) << ", instances " << s.instances << ", billboards "
                << s.billboards << "\n";
      statsAt = std::chrono::steady_clock::now();
      statFrames = 0;
      statCpu = 0;
    }

    // ---- the frame-rate cap ----
    if (!fixedClock && running) {
      int target = world.device().targetFrameRate;
      if (target <= 0) target = 120;
      // The frame's own work counts towards its share: at a target of 60, 16.7 ms less 10 ms of
      // work leaves about 6.7 ms to sleep. Without a target the cap is 120, or 8.3 ms. Rests under
      // 200 microseconds are not worth a sleep, which could overrun them.
      auto next = now + std::chrono::microseconds(1000000 / target);
      auto left = next - std::chrono::steady_clock::now();
      if (left > std::chrono::microseconds(200)) std::this_thread::sleep_for(left);
    }
  }
  // Closes the device while the mixer and the clips still exist; both are destroyed on return.
  audio.close();
  return res;
}

}  // namespace client
