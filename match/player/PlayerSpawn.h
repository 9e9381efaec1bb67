// The spawn data of "Player/Player": [display name, character record as JSON
// text, level]. The spawn handlers write it; every client reads it when its copy
// of the player object starts, also clients that get the object later from the
// room's cache. The data come from another client, so the reader checks every
// item and gives back valid values with a note of what it had to replace.
#pragma once

#include <string>
#include <vector>

#include "lobby/character.h"
#include "platform/engine/engine.h"

struct PlayerSpawn {
  std::string name;
  character ch;
  int level = 1;
};

// The three items in their order.
eng::ValueList MakePlayerSpawn(const std::string& name, const std::string& characterJson, int level);

// Reads the spawn data into out. A missing or mistyped item, a record that does
// not parse (the default character stands in) and values out of range (grade
// outside 0..8, hit points outside 1..5) are replaced by valid ones; each
// replacement is described in the returned list (empty when all was valid).
std::vector<std::string> ReadPlayerSpawn(const eng::ValueList& data, PlayerSpawn& out);
