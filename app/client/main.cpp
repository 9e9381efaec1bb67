// mazerace: the windowed game client.
#include <iostream>
#include <string>

#include "app/client/client_app.h"
#include "platform/settings/settings.h"

// Exits with 2 for a bad command line, else with runClient's own code if it is not 0, else with 3
// if GL errors were counted. A settings error is printed but does not end the program.
int main(int argc, char** argv) {
  client::ClientOptions options;
  std::string error;
  // The settings layers first: this takes --settings and --data-dir out of argv.
  if (!settings::init(argc, argv, &error)) std::cerr << "mazerace: " << error << "\n";
  // Help is looked for before parsing, so it is shown even when another argument would be
  // rejected.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::cout << client::kClientUsage;
      return 0;
    }
  }
  if (!client::parseClientArgs(argc, argv, options, &error)) {
    std::cerr << "mazerace: " << error << "\n" << client::kClientUsage;
    return 2;
  }
  client::ClientResult r = client::runClient(options);
  // The default of -1 frames prints no summary.
  if (options.frames > 0) {
    std::cout << "mazerace: " << r.frames << " frames, " << r.glErrors << " GL errors, "
              << r.lastStats.drawCalls << " draw calls in the last frame (" << r.renderer << ")";
    if (!options.screenshot.empty()) std::cout << ", screenshot " << options.screenshot;
    std::cout << "\n";
  }
  if (r.exitCode != 0) return r.exitCode;
  return r.glErrors > 0 ? 3 : 0;
}
