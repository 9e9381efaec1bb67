#include "platform/store/prefs_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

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

bool fail(std::string* why, const char* reason) {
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

bool parsePrefsFile(std::string_view text, Entries& out, std::string* why) {
  json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail(why, "not JSON");
  if (!doc.is_object()) return fail(why, "not a JSON object");
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat)
    return fail(why, "not a preferences file");
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer()) return fail(why, "no version");
  if (version->get<long long>() != kFileVersion) return fail(why, "unknown version");
  auto entries = doc.find("entries");
  if (entries == doc.end() || !entries->is_object()) return fail(why, "no entries");
  Entries result;
  for (auto it = entries->begin(); it != entries->end(); ++it) {
    const json& e = *it;
    if (!e.is_object() || e.size() != 1) return fail(why, "an entry has the wrong shape");
    auto member = e.begin();
    const std::string& type = member.key();
    const json& v = *member;
    if (type == "int") {
      if (!v.is_number_integer()) return fail(why, "an int entry is not an integer");
      if (v.is_number_unsigned() ? v.get<unsigned long long>() > INT_MAX
                                 : (v.get<long long>() < INT_MIN || v.get<long long>() > INT_MAX))
        return fail(why, "an int entry is out of range");
      result.emplace(it.key(), static_cast<int>(v.get<long long>()));
    } else if (type == "float") {
      if (!v.is_number()) return fail(why, "a float entry is not a number");
      float f = static_cast<float>(v.get<double>());
      if (!std::isfinite(f)) return fail(why, "a float entry is out of range");
      result.emplace(it.key(), f);
    } else if (type == "string") {
      if (!v.is_string()) return fail(why, "a string entry is not a string");
      result.emplace(it.key(), v.get<std::string>());
    } else {
      return fail(why, "an entry has an unknown type");
    }
  }
  out = std::move(result);
  return true;
}

std::string writePrefsFile(const Entries& entries) {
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
  // Text that is not valid UTF-8 cannot stand in JSON; such bytes become U+FFFD
  // rather than making the whole save fail.
  return doc.dump(1, '\t', false, json::error_handler_t::replace) + "\n";
}

bool replaceFileAtomically(const std::filesystem::path& file, std::string_view content, std::string* error) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    if (error) *error = "cannot make the directory " + dir.string() + ": " + ec.message();
    return false;
  }
  // A name of its own per save, so that two processes sharing a directory never
  // write into one temporary file.
  std::filesystem::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = errnoText("cannot create", temp);
    return false;
  }
  bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
  if (!ok && error) *error = errnoText("cannot write", temp);
  if (::close(fd) != 0 && ok) {
    ok = false;
    if (error) *error = errnoText("cannot close", temp);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (auto& hook = beforeRenameHook()) hook(temp);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    if (error) *error = errnoText("cannot replace", file);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk only when the directory is synced.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace testing {
void setBeforeRenameHook(std::function<void(const std::filesystem::path& temp)> hook) {
  beforeRenameHook() = std::move(hook);
}
}  // namespace testing

}  // namespace store
