// The rules a nickname must pass before it is sent to the nickname service.
// The nickname panels refuse a name that breaks them with the rule's text key,
// and the service (mazerace-nickd) refuses the same names, so that a request
// the game would never send stores nothing. (A name that reads back as no name
// at all, PrefsManager::IsNoName, is refused by both as well.)
#pragma once

#include <string_view>

#include "platform/ui/ui.h"

namespace nickrules {

// The text key of the first rule the name breaks, or null when it may be sent:
//   "nick3"  two characters or fewer (UTF-8 characters, not bytes)
//   "nickn"  it starts with a blank
//   "nickx"  it holds "[" (the start of a colour tag)
inline const char* refusal(std::string_view name) {
  if (ui::charCount(name) <= 2) return "nick3";
  if (name.front() == ' ') return "nickn";
  if (name.find('[') != std::string_view::npos) return "nickx";
  return nullptr;
}

}  // namespace nickrules
