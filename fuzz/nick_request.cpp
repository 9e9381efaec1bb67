// A nickname request body comes from anyone on the network: the service's
// reading of the form, its checks and its log escapes must hold on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/PrefsManager.h"
#include "lobby/NickRules.h"
#include "nickd/registry.h"
#include "nickd/service.h"
#include "platform/web/web.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An in-memory registry, made afresh now and then so that the adds do not pile up.
  static std::unique_ptr<nickd::Registry> names;
  static unsigned runs = 0;
  if (!names || ++runs % 4096 == 0) {
    std::string why;
    names = nickd::Registry::open(":memory:", why);
    if (!names) std::abort();
  }
  std::string_view body(reinterpret_cast<const char*>(data), size);

  // What decodes writes back and decodes to the same form.
  web::Form form;
  if (web::decodeForm(body, form)) {
    web::Form again;
    if (!web::decodeForm(web::encodeForm(form), again) || again != form) std::abort();
  }

  nickd::Reply r = nickd::answer(*names, "application/x-www-form-urlencoded", body);
  if (r.status != 200 && r.status != 400) std::abort();
  if (r.status == 200) {
    // Only a well-formed request of a name the panels would send is answered.
    if (!web::decodeForm(body, form)) std::abort();
    for (const auto& [key, value] : form)
      if (key == "name" && (nickrules::refusal(value) || PrefsManager::IsNoName(value))) std::abort();
  }

  for (unsigned char c : nickd::escaped(body))
    if (c < 0x20 || c == 0x7f) std::abort();
  return 0;
}
