/*
 * Turns a skill id into its effect on a player and keeps the icon rows and skill texts. SkillAdd
 * creates a button, an icon or a carried object from a template, hands it the player, and sets
 * flags or values directly on the player where the skill needs no component of its own. New icons
 * take the next place in their row; skillSort later closes the gaps that removed buttons leave.
 * The text table is built at creation, or at a lookup that comes earlier, and holds names and
 * infos in one dictionary per language.
 */
#include "match/skills/SkillManager.h"

#include <limits>
#include <stdexcept>

#include "core/GameManager.h"
#include "core/LangManager.h"
#include "match/player/Follow_Camera.h"
#include "match/player/HPManager.h"
#include "match/player/Player_Controller.h"
#include "match/skills/SkillComponent.h"
#include "match/skills/Skill_Cooltime.h"

eng::WorldStatic<eng::Ref<SkillManager>> SkillManager::SM;

namespace {

constexpr float kSortDelay = 0.1f;                 // the rows close up this long after a one-use button went
constexpr float kWideView = 1.3f;                  // skill 2: camera height factor
constexpr float kFastBase = 1.1f;                  // skill 8: base speed factor
constexpr float kKidScale = 0.6f;                  // skill 10
constexpr float kPaperScaleX = 0.05f;              // skill 42: the player's x scale
constexpr float kPaperRadius = 0.025f;             // skill 42: the controller's radius
constexpr int kRandomHpMin = 1, kRandomHpEnd = 5;  // skill 22: 1..4
constexpr eng::Vec3 kSparklePlace{0, 0.3f, 0};     // skill 43

GameManager* gm() {
  return GameManager::GM.get().get();
}

Follow_Camera* mainFollower() {
  if (eng::Camera* cam = eng::Camera::main())
    if (auto* fc = cam->getComponent<Follow_Camera>()) return fc;
  GameManager* g = gm();
  return g ? g->FC.get() : nullptr;
}

// A template of the grant; a missing one is logged and the grant skipped.
const eng::Template* grantTemplate(const char* path, int skill) {
  const eng::Template* t = eng::Templates::find(path);
  if (!t) eng::logWarning(eng::cat("skills: no template \"", path, "\"; skill ", skill, " not granted"));
  return t;
}

}  // namespace

// A child marked for destruction can still be listed in the row, so it is left out; a missing row
// counts as empty.
int LiveChildCount(const eng::GameObject* row) {
  if (!row) return 0;
  int n = 0;
  for (const eng::Transform* child : row->transform().children())
    if (!child->gameObject().destroyRequested()) ++n;
  return n;
}

void SkillManager::onCreate() {
  SM = this;
  BuildSkillTable();
}

// ---------------- places ----------------

eng::Vec3 SkillManager::poision(int n) {
  // Places count from 1 and run leftwards 115 apart: 1 gives x = -15, 2 gives -130.
  return {100.0f - 115.0f * static_cast<float>(n), 0, 0};
}

eng::Vec3 SkillManager::poisionItem(int n) const {
  GameManager* g = gm();
  // Items continue the active buttons' places: with two live buttons, item 1 takes place 3, x =
  // -245.
  const int active = g ? LiveChildCount(g->SkillGrid.get()) : 0;
  return poision(n + active);
}

eng::Vec3 SkillManager::poisionpassive(int n) {
  // Runs rightwards 65 apart: place 1 is x = 45, place 2 is 110.
  return {65.0f * static_cast<float>(n) - 20.0f, 0, 0};
}

void SkillManager::skillSort() {
  invoke("LayoutSkillIcons", kSortDelay);
}

void SkillManager::LayoutSkillIcons() {
  GameManager* g = gm();
  if (!g) return;
  auto layRow = [](eng::GameObject* row, auto place) {
    if (!row) return;
    int i = 0;
    for (eng::Transform* child : row->transform().children()) {
      // Skipped before ++i, so a dying icon uses up no place and the rest close up.
      if (child->gameObject().destroyRequested()) continue;
      child->setLocalPosition(place(++i));
    }
  };
  layRow(g->SkillGrid.get(), [](int n) { return poision(n); });
  // Item places depend on the number of live buttons, so this row has to be laid again whenever
  // the button row changes.
  layRow(g->ItemGrid.get(), [this](int n) { return poisionItem(n); });
}

// ---------------- grants ----------------

namespace {

// Creates a template under a row at its next place, at the given scale.
eng::GameObject* addToRow(const eng::Template* t, eng::GameObject* row, bool passive,
                          const eng::Vec3& scale) {
  if (!row) {
    eng::logWarning("skills: the scene has no skill row");
    return nullptr;
  }
  eng::GameObject* icon = eng::instantiate(t, &row->transform());
  if (!icon) return nullptr;
  // The new icon is already a child here and is counted, so n is its own place, starting at 1.
  const int n = LiveChildCount(row);
  icon->transform().setLocalPosition(passive ? SkillManager::poisionpassive(n) : SkillManager::poision(n));
  icon->transform().setLocalScale(scale);
  return icon;
}

}  // namespace

// Grants one skill to PC. The helpers below skip their object with a logged warning when a
// template or row is missing, but flags and factors set directly on the player apply regardless of
// the icon. Nothing checks for an earlier grant: skill 8 given twice makes the speed factor 1.1 *
// 1.1 = 1.21.
void SkillManager::SkillAdd(int skill, Player_Controller* PC) {
  if (!PC) return;
  GameManager* g = gm();

  // An active button whose skill component acts for the player.
  auto button = [&](const char* path) {
    const eng::Template* t = grantTemplate(path, skill);
    if (!t) return;
    eng::GameObject* b = addToRow(t, g ? g->SkillGrid.get() : nullptr, false, s);
    if (!b) return;
    if (auto* sk = b->getComponent<SkillComponent>())
      sk->PC = PC;
    else
      eng::logWarning(eng::cat("skills: \"", path, "\" carries no skill component"));
  };
  // A passive icon; its skill component, if it has one, acts for the player.
  auto icon = [&](const char* path) -> eng::GameObject* {
    const eng::Template* t = grantTemplate(path, skill);
    if (!t) return nullptr;
    eng::GameObject* i = addToRow(t, g ? g->SkillGridPassive.get() : nullptr, true, s2);
    if (!i) return nullptr;
    // No warning here: a passive icon may be only a display, with the effect on the player or on a
    // carried object.
    if (auto* sk = i->getComponent<SkillComponent>()) sk->PC = PC;
    return i;
  };
  // An object carried by the player, and its icon; with link, the carried
  // object's skill uses the icon's cool-down.
  auto carried = [&](const char* objPath, const char* iconPath, bool link) {
    const eng::Template* t = grantTemplate(objPath, skill);
    // Both templates are looked up before anything is created, so a missing icon template doesn't
    // leave the player carrying the object without its icon.
    if (!t || !grantTemplate(iconPath, skill)) return;
    eng::GameObject* obj = eng::World::current().instantiate(t, &PC->transform(), v);
    eng::GameObject* i = icon(iconPath);
    if (!link || !obj || !i) return;
    auto* sk = obj->getComponent<SkillComponent>();
    auto* sc = i->getComponent<Skill_Cooltime>();
    if (sk && sc)
      sk->SC = sc;
    else
      eng::logWarning(eng::cat("skills: skill ", skill, " has no cool-down to link its carried object to"));
  };

  switch (skill) {
    case 1:
      button("Skill/Skill_Jump");
      break;
    case 2:
      if (Follow_Camera* fc = mainFollower()) fc->vogan *= kWideView;
      icon("Skill/Skill_Farview_Button");
      break;
    case 3:
      button("Skill/Skill_Dash");
      break;
    case 4:
      carried("Skill/Skill_Obj/Skill_Sand", "Skill/Skill_Sand_Button", true);
      break;
    case 5:
      carried("Skill/Skill_Obj/Skill_Ice", "Skill/Skill_Ice_Button", true);
      break;
    case 6:
      carried("Skill/Skill_Obj/Skill_Trace", "Skill/Skill_Trace_Button", false);
      break;
    case 7:
      button("Skill/Skill_Hawkeye");
      break;
    case 8:
      // Scales whatever the speed is at this moment, so factors applied earlier are kept: 0.1
      // becomes 0.11.
      PC->move_speed *= kFastBase;
      icon("Skill/Skill_SpeedPassive_Button");
      break;
    case 9:
      button("Skill/Skill_Snake");
      break;
    case 10:
      PC->transform().setLocalScale(PC->transform().localScale() * kKidScale);
      icon("Skill/Skill_Smallbody_Button");
      break;
    case 11:
      if (eng::GameObject* i = icon("Skill/Skill_Shield_Button")) {
        // The player keeps the icon's cool-down as its shield; without an icon PC->shield stays as
        // it was.
        PC->shield = i->getComponent<Skill_Cooltime>();
        if (!PC->shield) eng::logWarning("skills: the shield icon carries no cool-down");
      }
      break;
    case 12:
      button("Skill/Skill_KeyMaker");
      break;
    case 13:
      button("Skill/Skill_Invisible");
      break;
    case 14:
      PC->snakefriend = true;
      icon("Skill/Skill_SnakeFriend_Button");
      break;
    case 15:
      PC->pricklefriend = true;
      icon("Skill/Skill_PrickleFriend_Button");
      break;
    case 16:
      button("Skill/Skill_UpDownWall");
      break;
    case 17:
      button("Skill/Skill_Bomb");
      break;
    case 18:
      PC->DoubleGold = true;
      icon("Skill/Skill_GoldTwo");
      break;
    case 19:
      button("Skill/Skill_Warp");
      break;
    case 20:
      icon("Skill/Skill_Hpregen");
      break;
    case 21:
      button("Skill/Skill_ViewAnother");
      break;
    case 22:
      // The upper bound is exclusive, so 5 gives at most 4. This grant shows no icon and does
      // nothing without an HP manager.
      if (g && g->HM) g->HM->setHP(eng::R(kRandomHpMin, kRandomHpEnd));
      break;
    case 23:
      button("Skill/Skill_FindKey");
      break;
    case 24:
      button("Skill/Skill_Cloud");
      break;
    case 25:
      button("Skill/Skill_Trap");
      break;
    case 26:
      button("Skill/Skill_UpUp");
      break;
    case 27:
      button("Skill/Skill_Spike");
      break;
    case 28:
      carried("Skill/Skill_Obj/Skill_MoveBlock", "Skill/Skill_MoveBlock_Button", true);
      break;
    case 30:
      carried("Skill/Skill_Obj/Skill_AllBlock", "Skill/Skill_AllBlock_Button", true);
      break;
    case 31:
      button("Skill/Skill_Fire");
      break;
    case 32:
      PC->firefriend = true;
      icon("Skill/Skill_FireFriend");
      break;
    case 33:
      PC->StageBounus20 = true;
      icon("Skill/Skill_StageBounus");
      break;
    case 34:
      PC->exp50 = true;
      icon("Skill/Skill_MapExp");
      break;
    case 36:
      icon("Skill/Skill_RandomSpeed");
      break;
    case 37:
      button("Skill/Skill_Mushroom");
      break;
    case 38:
      button("Skill/Skill_Fly");
      break;
    case 39:
      button("Skill/Skill_ViewKey");
      break;
    case 40:
      button("Skill/Skill_Giant");
      break;
    case 41:
      button("Skill/Skill_invincibility");
      break;
    case 42: {
      eng::Vec3 sc = PC->transform().localScale();
      // Sets x outright where skill 10 multiplies, so order matters: from scale 1, skill 10 then
      // 42 ends at x = 0.05, 42 then 10 at 0.03.
      sc.x = kPaperScaleX;
      PC->transform().setLocalScale(sc);
      if (PC->cc) PC->cc->radius = kPaperRadius;
      break;
    }
    case 43:
      if (const eng::Template* t = grantTemplate("Skill/Skill_Obj/Skill_Sparkle", skill))
        eng::World::current().instantiate(t, &PC->transform(), kSparklePlace);
      break;
    case 44:
      PC->mushroomman = true;
      icon("Skill/Skill_Mushroom_Button");
      break;
    default:
      // 0, 29 (the respawn reads it), 35 (the roster reads it) and ids
      // without a row change nothing here.
      break;
  }
}

// ---------------- texts ----------------

void SkillManager::BuildSkillTable() {
  // Filled as a local object and assigned to Lang at the end, so a lookup doesn't meet a
  // half-built table.
  auto table = std::make_shared<Table>();
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    for (const SkillText& t : SkillTexts()) (*table)[lang].emplace(t.id, t.name[lang]);
    // Infos share the dictionary with the names, shifted by kInfoKey, so skill ids have to stay
    // below kInfoKey or the two would collide.
    for (const SkillText& t : SkillTexts()) (*table)[lang].emplace(t.id + kInfoKey, t.info[lang]);
  }
  Lang = std::move(table);
}

namespace {

const std::string& lookUp(const SkillManager::Table& table, int key) {
  int lang = LangManager::LangType;
  // An unknown language falls back to table 0, while an unknown key throws, so callers have to
  // pass an id that has a text.
  if (lang < 0 || lang >= SkillManager::kLanguageCount) lang = 0;
  const auto& dict = table[lang];
  auto it = dict.find(key);
  if (it == dict.end()) throw std::out_of_range(eng::cat("no skill text for key ", key));
  return it->second;
}

}  // namespace

std::string SkillManager::getSkillLang(int k) {
  // Covers a call that comes before onCreate has built the table.
  if (!Lang) BuildSkillTable();
  return lookUp(*Lang, k);
}

std::string SkillManager::getSkillinfo(int k) {
  if (!Lang) BuildSkillTable();
  // Tested by subtraction because k + kInfoKey could overflow int, which is undefined for signed
  // values.
  if (k > std::numeric_limits<int>::max() - kInfoKey) throw std::out_of_range(eng::cat("no skill ", k));
  return lookUp(*Lang, k + kInfoKey);
}
