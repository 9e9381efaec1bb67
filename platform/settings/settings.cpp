/*
 * Keeps one process-wide JSON tree behind a mutex and answers reads by dotted key. Files are
 * merged into a local object first and then swapped in as the lower layers, while values set by
 * the program live in a separate overrides object; the merged tree that reads use is rebuilt from
 * both after each change. A read or a set that comes first triggers the file load by itself. The
 * strict checks at the end do not touch that state: they test a value handed to them and write
 * their result only when it passes.
 */
#include "platform/settings/settings.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/engine/world.h"

namespace settings {

namespace {

using nlohmann::json;

// Every field is guarded by mutex. merged is derived: it equals layered with overrides merged on
// top, so code that changes either one calls rebuild before it lets go of the lock.
struct State {
  std::mutex mutex;
  json layered = json::object();    // layers 1-3
  json overrides = json::object();  // layer 4
  json merged = json::object();
  std::set<std::string> reported;  // keys already reported with a wrong type
  bool loaded = false;             // false: the first read loads the files
};

State& state() {
  // A function-local static is built on first use and its construction is thread-safe, so settings
  // can be read even while other static objects are being initialised.
  static State s;
  return s;
}

// Objects merge key by key; anything else replaces.
void mergeInto(json& base, const json& over) {
  if (!base.is_object() || !over.is_object()) {
    base = over;
    return;
  }
  // With base {"a":{"x":1,"y":2}} and over {"a":{"y":3}}, both sides of "a" are objects, so the
  // merge recurses and leaves {"a":{"x":1,"y":3}}. A list or a null in over replaces what was
  // there; a null does not remove the key.
  for (auto it = over.begin(); it != over.end(); ++it) {
    auto found = base.find(it.key());
    if (found != base.end() && found->is_object() && it->is_object())
      mergeInto(*found, *it);
    else
      base[it.key()] = *it;
  }
}

// The caller holds the mutex. Starting again from layered matters because merging is one-way: a
// value that an override replaced can't be recovered from merged.
void rebuild(State& s) {
  s.merged = s.layered;
  mergeInto(s.merged, s.overrides);
}

std::vector<std::string> splitKey(std::string_view key) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The <= lets an empty last part through: "a.b" gives "a" and "b", "a." gives "a" and "", and an
  // empty key gives one empty part. The result therefore has at least one element, which set
  // relies on when it takes parts.back().
  while (start <= key.size()) {
    size_t dot = key.find('.', start);
    if (dot == std::string_view::npos) dot = key.size();
    parts.emplace_back(key.substr(start, dot - start));
    start = dot + 1;
  }
  return parts;
}

// What a value is, in words ("a number").
std::string kindOf(const json& v) {
  switch (v.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "true or false";
    case json::value_t::string:
      return "a text";
    case json::value_t::array:
      return "a list";
    case json::value_t::object:
      return "an object";
    default:
      return "a number";
  }
}

// Returns false in every case, so that a check can build its message and fail in one return
// statement.
bool refuse(std::string_view name, const json& value, bool secret, const std::string& takes,
            std::string* error) {
  if (error)
    *error = std::string(name) + " is " + (secret ? kindOf(value) : showValue(value)) + "; it takes " + takes;
  return false;
}

// Reads and parses one file. The messages name the file, never its content.
bool readFile(const std::filesystem::path& file, json& out, std::string* error) {
  std::error_code ec;
  // On Linux a folder can be opened as a stream and fails only when read, so it is caught here,
  // where the message can say why.
  if (std::filesystem::is_directory(file, ec)) {
    if (error) *error = "cannot read settings file " + file.string() + ": it is a folder";
    return false;
  }
  // Cleared so that a leftover code from an earlier call is not reported as the reason this open
  // failed; if it stays 0 the message gives no reason.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    const int why = errno;
    if (error)
      *error =
          "cannot read settings file " + file.string() + (why ? std::string(": ") + std::strerror(why) : "");
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!in.good() && !in.eof()) {
    if (error) *error = "cannot read settings file " + file.string();
    return false;
  }
  const std::string text = ss.str();
  json parsed;
  try {
    parsed = json::parse(text);
  } catch (const json::parse_error& e) {
    // Where, never what: the text around the fault may be a secret.
    const size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    if (error)
      *error = "settings file " + file.string() + " is not valid JSON: syntax error at line " +
               std::to_string(line) + ", column " + std::to_string(column);
    return false;
  }
  if (!parsed.is_object()) {
    if (error) *error = "settings file " + file.string() + " holds " + kindOf(parsed) + ", not a JSON object";
    return false;
  }
  out = std::move(parsed);
  return true;
}

std::filesystem::path executablePath() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so one byte of the buffer is kept back for it.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  buf[n] = '\0';
  return std::filesystem::path(buf);
}

// Reads a settings file into the layers; a file that does not read leaves
// them as they are and is the load's failure (the first one's reason kept).
void readLayer(const std::filesystem::path& file, json& layered, bool& ok, std::string* error) {
  json j;
  std::string e;
  if (readFile(file, j, &e)) {
    mergeInto(layered, j);
  } else {
    if (ok && error) *error = e;
    ok = false;
  }
}

// The layers read become the settings.
void install(json layered) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.layered = std::move(layered);
  s.loaded = true;
  rebuild(s);
}

// Later files win, so the order of the reads is the order of the layers. The shipped and
// per-install files are skipped when absent, but a required file is read without that test, so its
// absence is a failure. What could be read is installed either way.
bool loadLayers(const std::vector<std::filesystem::path>& required, std::string* error) {
  bool ok = true;
  json layered = json::object();
  auto takeIfThere = [&](const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) readLayer(file, layered, ok, error);
  };
  if (auto dir = shippedDir(); !dir.empty()) takeIfThere(dir / "settings.json");
  if (auto f = installFile(); !f.empty()) takeIfThere(f);
  for (const auto& f : required) readLayer(f, layered, ok, error);
  install(std::move(layered));
  return ok;
}

// A program or test that reads a setting before init() gets the shipped and
// per-install files.
void ensureLoaded() {
  {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.loaded) return;
  }
  std::string error;
  if (!loadLayers({}, &error)) eng::logError("settings: " + error);
}

}  // namespace

std::filesystem::path shippedDir() {
  auto exe = executablePath();
  if (exe.empty()) return {};
  // For /opt/game/bin/prog the two parent steps give /opt/game, and the result is
  // /opt/game/share/mazerace.
  return exe.parent_path().parent_path() / "share" / "mazerace";
}

std::filesystem::path filePath(std::string_view key) {
  std::filesystem::path p = get<std::string>(key, "");
  // An empty path means the setting is missing, empty or not a text. If the program's own path is
  // unknown, a relative name is returned as it stands.
  if (p.empty() || p.is_absolute()) return p;
  auto exe = executablePath();
  return exe.empty() ? p : exe.parent_path().parent_path() / p;
}

std::filesystem::path installFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is ignored and HOME is used instead.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return {};
    base = std::filesystem::path(home) / ".config";
  }
  return base / "mazerace" / "settings.json";
}

bool init(int& argc, char** argv, std::string* error) {
  std::vector<std::filesystem::path> extra;
  std::optional<std::string> dataDir;
  bool ok = true;
  int w = 1;
  for (int i = 1; i < argc; ++i) {
    bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--settings") == 0 || std::strcmp(argv[i], "--data-dir") == 0) {
      // This can only happen on the last argument. The flag is still dropped from argv, and
      // loading goes on so that the program has settings despite the false result.
      if (!hasValue) {
        if (ok && error) *error = std::string(argv[i]) + " needs a value";
        ok = false;
        continue;
      }
      // Each --settings file is kept and they merge in the order given; for --data-dir the last
      // one wins.
      if (std::strcmp(argv[i], "--settings") == 0)
        extra.emplace_back(argv[i + 1]);
      else
        dataDir = argv[i + 1];
      ++i;
      continue;
    }
    // Arguments to keep are moved down in place. w never passes i, so no unread argument is
    // overwritten, and argv stays null-terminated after the loop.
    argv[w++] = argv[i];
  }
  argc = w;
  argv[w] = nullptr;
  std::string e;
  if (!loadLayers(extra, &e)) {
    if (ok && error) *error = e;
    ok = false;
  }
  // Done after loading: a set before it would find nothing loaded and read the default files
  // first. As an override it beats the same key in any file.
  if (dataDir) set("store.dataDir", *dataDir);
  return ok;
}

bool init(std::string* error) {
  return loadLayers({}, error);
}

bool loadFiles(const std::vector<std::filesystem::path>& files, std::string* error) {
  bool ok = true;
  json layered = json::object();
  for (const auto& f : files) readLayer(f, layered, ok, error);
  install(std::move(layered));
  return ok;
}

bool mergeText(std::string_view jsonText, std::string* error) {
  // The false turns exceptions off, so bad text comes back as a discarded value.
  json j = json::parse(jsonText, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "settings text is not a JSON object";
    return false;
  }
  ensureLoaded();
  State& s = state();
  std::lock_guard lock(s.mutex);
  mergeInto(s.overrides, j);
  rebuild(s);
  return true;
}

std::optional<json> find(std::string_view key) {
  ensureLoaded();
  State& s = state();
  std::lock_guard lock(s.mutex);
  const json* at = &s.merged;
  for (const auto& part : splitKey(key)) {
    if (!at->is_object()) return std::nullopt;
    auto it = at->find(part);
    if (it == at->end()) return std::nullopt;
    at = &*it;
  }
  // Returns a copy made under the lock, so the caller can keep it while other threads change the
  // settings.
  return *at;
}

// True also for a key whose value is JSON null, since find tells only missing keys apart.
bool has(std::string_view key) {
  return find(key).has_value();
}

std::map<std::string, std::string> getStringMap(std::string_view key) {
  std::map<std::string, std::string> out;
  auto v = find(key);
  if (!v || !v->is_object()) return out;
  for (auto it = v->begin(); it != v->end(); ++it)
    if (it->is_string()) out[it.key()] = it->get<std::string>();
  return out;
}

void set(std::string_view key, json value) {
  ensureLoaded();
  State& s = state();
  std::lock_guard lock(s.mutex);
  json* at = &s.overrides;
  auto parts = splitKey(key);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    json& next = (*at)[parts[i]];
    // Anything on the way that is not an object, including the null that operator[] has just
    // created, gives way to an empty object. Setting "a.b" when the override "a" is 5 leaves
    // {"a":{"b":...}}.
    if (!next.is_object()) next = json::object();
    at = &next;
  }
  (*at)[parts.back()] = std::move(value);
  rebuild(s);
}

void reset() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.layered = json::object();
  s.overrides = json::object();
  s.reported.clear();
  // Marked as loaded although empty, so that the next read does not bring the files back.
  s.loaded = true;
  rebuild(s);
}

std::string showValue(const json& value) {
  // ASCII output means the cut below can't split a multi-byte character, and the replace handler
  // keeps invalid UTF-8 from throwing.
  std::string s = value.dump(-1, ' ', /*ensure_ascii=*/true, json::error_handler_t::replace);
  constexpr size_t kShown = 60;
  if (s.size() > kShown) s = s.substr(0, kShown) + "...";
  return s;
}

bool checkWhole(std::string_view name, const json& value, long long lo, long long hi, long long& out,
                std::string* error) {
  long long v = 0;
  // A number written as 5.0 is refused too, because typed takes only values stored as integers.
  if (!detail::typed(value, &v) || v < lo || v > hi)
    return refuse(name, value, false,
                  "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi), error);
  out = v;
  return true;
}

bool checkNumber(std::string_view name, const json& value, double lo, double hi, double& out,
                 std::string* error) {
  double v = 0;
  // NaN compares false with both bounds and would pass the range test, so isfinite is needed.
  if (!detail::typed(value, &v) || !std::isfinite(v) || v < lo || v > hi) {
    std::ostringstream takes;
    takes << "a number from " << lo << " to " << hi;
    return refuse(name, value, false, takes.str(), error);
  }
  out = v;
  return true;
}

namespace {
std::string textsOf(size_t maxBytes) {
  return "a text of 1 to " + std::to_string(maxBytes) + " bytes";
}
}  // namespace

bool checkText(std::string_view name, const json& value, size_t maxBytes, std::string& out,
               std::string* error, bool secret) {
  if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
      value.get_ref<const std::string&>().size() > maxBytes)
    return refuse(name, value, secret, textsOf(maxBytes), error);
  out = value.get<std::string>();
  return true;
}

bool checkTextList(std::string_view name, const json& value, size_t maxBytes, std::vector<std::string>& out,
                   std::string* error, bool secret) {
  if (!value.is_array()) return refuse(name, value, secret, "a list of texts", error);
  // Collected in a local list so that out stays unchanged if a later item is refused. Items are
  // named by index, as in name[1], and an empty list is accepted.
  std::vector<std::string> list;
  for (size_t i = 0; i < value.size(); ++i) {
    std::string item;
    if (!checkText(std::string(name) + "[" + std::to_string(i) + "]", value[i], maxBytes, item, error,
                   secret))
      return false;
    list.push_back(std::move(item));
  }
  out = std::move(list);
  return true;
}

bool checkTextMap(std::string_view name, const json& value, size_t maxKeyBytes,
                  std::map<std::string, std::string>& out, std::string* error) {
  if (!value.is_object()) return refuse(name, value, false, "an object of texts", error);
  std::map<std::string, std::string> map;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it.key().empty() || it.key().size() > maxKeyBytes) {
      if (error)
        *error = std::string(name) + " has the key " + showValue(it.key()) + "; a key takes 1 to " +
                 std::to_string(maxKeyBytes) + " bytes";
      return false;
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
      return refuse(std::string(name) + "." + it.key(), *it, false, "a text", error);
    map.emplace(it.key(), it->get<std::string>());
  }
  out = std::move(map);
  return true;
}

namespace detail {

bool typed(const json& v, bool* out) {
  if (!v.is_boolean()) return false;
  *out = v.get<bool>();
  return true;
}
bool typed(const json& v, long long* out) {
  if (v.is_number_integer()) {
    // Unsigned values above LLONG_MAX would wrap to negative on conversion, so they count as the
    // wrong type.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX))
      return false;
    *out = v.get<long long>();
    return true;
  }
  return false;
}
// The int and unsigned forms go through long long and then check the range, so 3000000000 fits an
// unsigned but is refused for a 32-bit int.
bool typed(const json& v, int* out) {
  long long x;
  if (!typed(v, &x) || x < INT_MIN || x > INT_MAX) return false;
  *out = static_cast<int>(x);
  return true;
}
bool typed(const json& v, unsigned* out) {
  long long x;
  if (!typed(v, &x) || x < 0 || x > static_cast<long long>(UINT_MAX)) return false;
  *out = static_cast<unsigned>(x);
  return true;
}
bool typed(const json& v, double* out) {
  if (!v.is_number()) return false;
  *out = v.get<double>();
  return true;
}
bool typed(const json& v, float* out) {
  double d;
  if (!typed(v, &d)) return false;
  *out = static_cast<float>(d);
  return true;
}
bool typed(const json& v, std::string* out) {
  if (!v.is_string()) return false;
  *out = v.get<std::string>();
  return true;
}
// Accepts any value, so get with a json default never reports a wrong type.
bool typed(const json& v, json* out) {
  *out = v;
  return true;
}

void reportWrongType(std::string_view key) {
  State& s = state();
  {
    std::lock_guard lock(s.mutex);
    // emplace says whether the key was new, so each key is logged once until reset clears the set.
    // The lock ends with this block, and the logging runs without it.
    if (!s.reported.emplace(key).second) return;
  }
  eng::logWarning("settings: \"" + std::string(key) + "\" has the wrong type; using the default");
}

}  // namespace detail

}  // namespace settings
