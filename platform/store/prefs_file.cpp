#include "platform/store/prefs_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/store/record.h"

namespace store {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "mazerace-prefs";

std::function<void(const std::filesystem::path&)>& beforeRenameHook() {
  static std::function<void(const std::filesystem::path&)> hook;
  return hook;
}

bool fail(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return false;
}

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string errnoText(const std::string& what, const std::filesystem::path& p) {
  return what + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

namespace {

// One entry as the file holds it; the reason when it does not read.
const char* readEntry(const json& e, PrefValue& out) {
  if (!e.is_object() || e.size() != 1) return "an entry has the wrong shape";
  auto member = e.begin();
  const std::string& type = member.key();
  const json& v = *member;
  if (type == "int") {
    if (!v.is_number_integer()) return "an int entry is not an integer";
    if (v.is_number_unsigned() ? v.get<unsigned long long>() > INT_MAX
                               : (v.get<long long>() < INT_MIN || v.get<long long>() > INT_MAX))
      return "an int entry is out of range";
    out = static_cast<int>(v.get<long long>());
  } else if (type == "float") {
    if (!v.is_number()) return "a float entry is not a number";
    float f = static_cast<float>(v.get<double>());
    if (!std::isfinite(f)) return "a float entry is out of range";
    out = f;
  } else if (type == "string") {
    if (!v.is_string()) return "a string entry is not a string";
    out = v.get<std::string>();
  } else {
    return "an entry has an unknown type";
  }
  return nullptr;
}

// Keeps text under name, or under name + "#2", "#3", ... when name already
// holds another text: nothing kept aside is replaced.
void keepAside(Aside& aside, const std::string& name, const std::string& text) {
  std::string under = name;
  for (int n = 2;; ++n) {
    auto [it, added] = aside.emplace(under, text);
    if (added || it->second == text) return;
    under = name + "#" + std::to_string(n);
  }
}

}  // namespace

FileRead readPrefsFile(std::string_view text) {
  using Event = json::parse_event_t;
  FileRead r;
  bool rootIsObject = false, sawEntries = false, inEntries = false, inAside = false;
  std::string member, name;
  std::optional<json> format, version;
  Aside found, unread;
  const char* firstFault = nullptr;
  // The parser reports each value as it completes, so the entries before a cut
  // or a broken byte are taken even when the whole text does not parse.
  auto onEvent = [&](int depth, Event event, json& parsed) -> bool {
    if (depth == 0) {
      if (event == Event::object_start) rootIsObject = true;
      return true;
    }
    if (!rootIsObject) return true;
    if (depth == 1) {
      if (event == Event::key) {
        member = parsed.get<std::string>();
      } else if (event == Event::object_start) {
        inEntries = member == "entries";
        inAside = member == "aside";
        sawEntries = sawEntries || inEntries;
      } else if (event == Event::object_end) {
        inEntries = inAside = false;
        return false;  // taken member by member below
      } else if (event == Event::value) {
        if (member == "format") format = parsed;
        if (member == "version") version = parsed;
      }
      return true;
    }
    if (depth != 2 || !(inEntries || inAside)) return true;
    if (event == Event::key) {
      name = parsed.get<std::string>();
      return true;
    }
    if (event != Event::value && event != Event::object_end && event != Event::array_end) return true;
    if (inAside) {
      found[name] = parsed.is_string() ? parsed.get<std::string>() : parsed.dump();
      return false;
    }
    PrefValue value;
    if (const char* fault = readEntry(parsed, value)) {
      if (!firstFault) firstFault = fault;
      r.entries.erase(name);
      unread[name] = parsed.dump(-1, ' ', false, json::error_handler_t::replace);
    } else {
      unread.erase(name);
      r.entries.insert_or_assign(name, std::move(value));
    }
    return false;
  };
  json doc = json::parse(text, onEvent, /*allow_exceptions=*/false);
  const bool complete = !doc.is_discarded();

  auto unusable = [&](const char* why) {
    FileRead none;
    none.why = why;
    return none;
  };
  if (!rootIsObject) return unusable(complete ? "not a JSON object" : "not JSON");
  // A complete file names its format and version; a file cut short may have
  // lost them (they are written after the entries).
  if (format ? !format->is_string() || format->get<std::string>() != kFormat : complete)
    return unusable("not a preferences file");
  if (version ? !version->is_number_integer() : complete) return unusable("no version");
  if (version && version->get<long long>() != kFileVersion) return unusable("unknown version");
  if (!sawEntries) return unusable("no entries");
  if (!complete && r.entries.empty() && unread.empty() && found.empty())
    return unusable("cut short before its first entry");

  r.aside = std::move(found);
  for (const auto& [key, entryText] : unread) keepAside(r.aside, key, entryText);
  r.setAside = static_cast<int>(unread.size());
  if (!complete) {
    r.state = FileRead::Salvaged;
    r.why = "the text is cut short or broken";
  } else if (firstFault) {
    r.state = FileRead::Salvaged;
    r.why = firstFault;
  } else {
    r.state = FileRead::Whole;
  }
  return r;
}

bool parsePrefsFile(std::string_view text, Entries& out, std::string* why) {
  FileRead r = readPrefsFile(text);
  if (r.state != FileRead::Whole) return fail(why, r.why.c_str());
  out = std::move(r.entries);
  return true;
}

std::string writePrefsFile(const Entries& entries, const Aside& aside) {
  json doc = json::object();
  doc["format"] = kFormat;
  doc["version"] = kFileVersion;
  json& es = doc["entries"] = json::object();
  for (const auto& [key, value] : entries) {
    if (auto* i = std::get_if<int>(&value))
      es[key] = json{{"int", *i}};
    else if (auto* f = std::get_if<float>(&value))
      es[key] = json{{"float", record::jsonFloat(*f)}};
    else
      es[key] = json{{"string", std::get<std::string>(value)}};
  }
  if (!aside.empty()) doc["aside"] = aside;
  // Text that is not valid UTF-8 cannot stand in JSON; such bytes become U+FFFD
  // rather than making the whole save fail.
  return doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

namespace {

constexpr const char* kTempInfix = ".tmp-";

// Opens a new temporary file of its own and takes its lock. A cleaner that took
// the file between its creation and the lock has removed it: then it is made
// again under the next name.
int openLockedTemp(const std::filesystem::path& file, std::filesystem::path& temp, std::string* error) {
  static std::atomic<unsigned> counter{0};
  constexpr int kTries = 3;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // A name of its own per save, so that two processes sharing a directory
    // never write into one temporary file.
    temp = file;
    temp += kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (error) *error = errnoText("cannot create", temp);
      return -1;
    }
    // On a file system without locks the cleaner cannot take the file either.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(fd, &opened) == 0 && ::stat(temp.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
  if (error) *error = "cannot keep a temporary file beside " + file.string();
  return -1;
}

}  // namespace

bool replaceFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot make the directory " + dir.string() + ": " + ec.message();
    return false;
  }
  std::filesystem::path temp;
  int fd = openLockedTemp(file, temp, error);
  if (fd < 0) return false;
  // The file stays open, and so locked, until it has been renamed.
  auto drop = [&] {
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  };
  if (!writeAll(fd, content) || ::fsync(fd) != 0) {
    if (error) *error = errnoText("cannot write", temp);
    return drop();
  }
  if (auto& hook = beforeRenameHook()) hook(temp);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    if (error) *error = errnoText("cannot replace", file);
    return drop();
  }
  ::close(fd);
  // The rename itself reaches the disk only when the directory is synced.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int removeLeftoverTemporaries(const std::filesystem::path& file) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const std::string prefix = file.filename().string() + kTempInfix;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec), end;
  int removed = 0;
  for (; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& p = it->path();
    if (p.filename().string().rfind(prefix, 0) != 0) continue;
    int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A live writer holds the lock; a file whose writer died has none. The name
    // must still lead to the locked file: a finished save renamed it away.
    struct stat locked = {};
    struct stat named = {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) &&
        ::lstat(p.c_str(), &named) == 0 && locked.st_ino == named.st_ino && locked.st_dev == named.st_dev &&
        ::unlink(p.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

namespace testing {
void setBeforeRenameHook(std::function<void(const std::filesystem::path& temp)> hook) {
  beforeRenameHook() = std::move(hook);
}
}  // namespace testing

}  // namespace store
