/*
 * Finds a roster slot through a local table of member addresses: slot(3) reads entry 2, which is
 * &c3.
 */
#include "lobby/character.h"

std::string* CharSlots::slot(int n) {
  // The const overload does the lookup; the cast only restores the access this non-const object
  // already gives.
  return const_cast<std::string*>(static_cast<const CharSlots&>(*this).slot(n));
}

const std::string* CharSlots::slot(int n) const {
  const std::string* all[kSlots] = {&c1, &c2,  &c3,  &c4,  &c5,  &c6,  &c7, &c8,
                                    &c9, &c10, &c11, &c12, &c13, &c14, &c15};
  return n >= 1 && n <= kSlots ? all[n - 1] : nullptr;
}
