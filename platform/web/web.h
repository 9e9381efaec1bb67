// Web requests: an HTTPS POST of a URL-encoded form.
//
// The request runs on a thread of its own; its result (done, error, body text)
// reaches the request object and the completion callback on the main thread of
// the world that sent it, between steps (through World::post). A game routine
// can therefore poll isDone() once per frame, or give a callback.
//
// The server's certificate is always verified, with its host name: against the
// system's certificate authorities, or only against the CA file of the options
// (the setting "web.caFile"; a relative name is taken from the install folder,
// see settings::filePath). "web.timeoutSeconds" bounds the connection and each
// read and write. Plain http:// is refused. A world that goes away first (the
// program closing, a test ending) cuts the connections of its requests still
// running, so it never waits out their time-outs, and drops their results.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

using Form = std::vector<std::pair<std::string, std::string>>;

struct Options {
  std::string caFile;  // empty: the system's CAs
  float timeoutSeconds = 10.0f;
  // The settings "web.caFile" and "web.timeoutSeconds".
  static Options fromSettings();
};

class Request {
 public:
  // The result has arrived (always true once the callback ran).
  bool isDone() const { return done_; }
  // The request failed: no connection, a refused certificate, a time-out or an
  // HTTP status outside 200..299. errorText() says which.
  bool isError() const { return error_; }
  const std::string& errorText() const { return errorText_; }
  int status() const { return status_; }  // 0 when no answer came
  const std::string& text() const { return body_; }

 private:
  friend struct Delivery;
  bool done_ = false;
  bool error_ = false;
  int status_ = 0;
  std::string errorText_;
  std::string body_;
};

using RequestPtr = std::shared_ptr<Request>;
using Callback = std::function<void(const Request&)>;

// Posts form to url (https://host[:port]/path) from the current world.
RequestPtr postForm(std::string_view url, const Form& form, Callback done = {},
                    const Options& options = Options::fromSettings());

// Waits until the current world's running requests have ended; their results
// reach the game at its next frame. A host that runs the game on a fixed clock
// calls it between frames, so that a result arrives at the same frame on every
// run instead of whenever the network answers.
void settle();

// The form's body text: name=value pairs joined by "&", in order, with every
// byte outside A-Z a-z 0-9 - . _ ~ written as %XX and spaces as "+".
std::string encodeForm(const Form& form);

// Reads a form body back: name=value pairs joined by "&", "%XX" for a byte and
// "+" for a space. False, with out unchanged, when a pair has no "=" or a "%"
// is not followed by two hexadecimal digits. An empty body is an empty form.
bool decodeForm(std::string_view body, Form& out);

}  // namespace web
