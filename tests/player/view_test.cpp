// The camera and the name view, the joystick bridge and the chat bubble.
#include <algorithm>

#include "lobby/CharacterManager.h"
#include "lobby/Skinparts.h"
#include "match/player/ChatText.h"
#include "match/player/NameViewCamera.h"
#include "platform/input/joystick.h"
#include "tests/player/player_fixture.h"

namespace {

using playertest::makeCharacter;
using playertest::OfflineGame;

// Checks what the local player sees and operates: the camera with its listener, the name label and
// chat bubble, the joystick bridge and the chat line. Each test spawns a player through the
// offline game and then changes one input, such as a position, a heading, a skin, the stick or a
// typed line, and lets steps or seconds pass before it measures. Several tests go on past the
// player's death, because camera and bridge outlive the player object and must cope with its
// removal.
class PlayerView : public OfflineGame {
 protected:
  Follow_Camera& camera() { return *gm->FC; }
  eng::Vec3 cameraAt() { return camera().transform().position(); }
  eng::GameObject& listener() { return *camera().aListener; }
  JoystickConnecter& bridge() { return *world.find("JoystickConnecter")->getComponent<JoystickConnecter>(); }
};

TEST_F(PlayerView, CameraStandsAboveAndBehindTheTargetAtAnAbsoluteHeight) {
  Player_Controller* pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  const eng::Quat rotation = camera().transform().rotation();
  // Set after the spawn, because the player's start writes its own height into this field.
  camera().vogan = 4.5f;
  pc->transform().setPosition({10, 0, 20});
  step();
  EXPECT_NEAR(cameraAt().x, 10, 1e-5f);
  EXPECT_NEAR(cameraAt().y, 4.5f, 1e-5f);
  // The camera stands 0.45 of its height behind the target: 20 - 0.45 × 4.5 = 17.975.
  EXPECT_NEAR(cameraAt().z, 17.975f, 1e-4f);
  EXPECT_EQ(listener().transform().position(), pc->transform().position()) << "the listener at the player";

  camera().vogan2 = 1.5f;
  // The target is raised to 2, yet the height must come out as 4.5 + 1.5 = 6; adding the target's
  // own height would give 8.
  pc->transform().setPosition({10, 2, 20});
  step();
  EXPECT_NEAR(cameraAt().y, 6.0f, 1e-5f) << "the target's own height does not count";
  EXPECT_NEAR(cameraAt().z, 20 - 0.45f * 6.0f, 1e-4f);
  EXPECT_EQ(camera().transform().rotation(), rotation) << "the camera keeps its scene rotation";
}

TEST_F(PlayerView, CameraSpectatesARemainingPlayerOnceItsTargetIsGone) {
  // Without any player object the camera stays where it is.
  const eng::Vec3 start = cameraAt();
  step(5);
  EXPECT_EQ(cameraAt(), start);
  EXPECT_FALSE(camera().Target);

  // A bare object under the players' parent is enough to be spectated; the camera chooses among
  // that parent's children and needs no player component.
  eng::GameObject* other = world.createObject("other", &gm->PM->transform());
  other->transform().setPosition({3, 0, 12});
  Player_Controller* pc = spawn(makeCharacter({1}));
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(camera().Target.get(), &pc->gameObject());
  // Set before the death to show that this term survives the change of target: the new height of 6
  // plus 0.5 gives the 6.5 checked below.
  camera().vogan2 = 0.5f;
  pc->Dead();
  // The dead player's object stays for a while: it is still there after 3.5 s and gone after 4.5
  // s, and only its removal makes the camera look for another target.
  runSeconds(3.5f);
  EXPECT_EQ(camera().Target.get(), &pc->gameObject()) << "the dead player is followed until removed";
  runSeconds(1);
  EXPECT_EQ(camera().Target.get(), other);
  EXPECT_EQ(camera().vogan, 6.0f);
  EXPECT_NEAR(cameraAt().y, 6.5f, 1e-5f);
  EXPECT_EQ(listener().transform().position(), other->transform().position());
}

TEST_F(PlayerView, NameLabelKeepsItsWorldRotationWhenThePlayerTurns) {
  Player_Controller* pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  auto* label = pc->TM->getComponent<NameViewCamera>();
  ASSERT_NE(label, nullptr);
  for (float heading : {0.0f, 90.0f, 215.0f}) {
    pc->transform().setEulerAngles({0, heading, 0});
    step();
    // The label is a child of the player and would turn with it; the component has to set the
    // world rotation back to r in each frame.
    EXPECT_LT(eng::angle(pc->TM->transform().rotation(), label->r), 0.01f) << heading;
  }
}

// The highest point of the player's model, over its feet: every mesh counts
// with half its largest side above its centre, whatever it is turned to.
float modelTop(Player_Controller& pc) {
  // Starts far below anything real, so the first visible mesh replaces it. A model without a
  // visible mesh would return a huge negative height, which passes the "lower than the label"
  // checks.
  float top = -1e9f;
  // Walks the whole model with a list of its own instead of recursion; the order of the visits
  // doesn't matter for a maximum.
  std::vector<eng::Transform*> todo = {&pc.sp->transform()};
  while (!todo.empty()) {
    eng::Transform* t = todo.back();
    todo.pop_back();
    for (eng::Transform* c : t->children()) todo.push_back(c);
    // Parts that are switched off are not seen and must not count; a fitted skin may leave others
    // inactive in the tree.
    if (!t->gameObject().activeInHierarchy()) continue;
    for (const auto& c : t->gameObject().components()) {
      auto* m = dynamic_cast<const eng::MeshRenderer*>(c.get());
      if (!m) continue;
      const float half = 0.5f * std::max({m->size.x, m->size.y, m->size.z}) * t->lossyScale().y;
      top = std::max(top, t->transformPoint(m->offset).y + half);
    }
  }
  return top - pc.transform().position().y;
}

// A 3D text's extent over and under its centre: a line is characterSize x
// fontSize / 10 in the text's own units.
float halfHeight(const eng::TextMesh& t, int lines) {
  return 0.5f * lines * t.characterSize * t.fontSize * 0.1f * t.transform().lossyScale().y;
}

TEST_F(PlayerView, TheNameAndTheChatBubbleStandAboveTheHeadOfEveryHairAndHat) {
  Player_Controller* pc = spawn(makeCharacter({}));
  ASSERT_NE(pc, nullptr);
  step();
  EXPECT_EQ(pc->TM->color.a, 0) << "the controller's anchor, at the figure's face, is not shown";
  const float feet = pc->transform().position().y;
  // Two lines, because the label shows the level above the name. Everything is measured from the
  // player's feet, as modelTop() does it.
  const float nameBottom = pc->TM2->transform().position().y - feet - halfHeight(*pc->TM2, 2);
  const float nameTop = nameBottom + 2 * halfHeight(*pc->TM2, 2);
  const auto& bubble = *pc->CT->gameObject().getComponent<eng::TextMesh>();
  // The lower edge of the bubble is compared with the upper edge of the name, so the two texts
  // can't overlap.
  EXPECT_GT(bubble.transform().position().y - feet - halfHeight(bubble, 1), nameTop);
  EXPECT_NEAR(pc->TM2->transform().position().x, pc->transform().position().x, 1e-4f) << "straight over";

  // Fits every variant of one kind in turn and keeps the greatest height. The step after each
  // change lets the new parts take effect before they are measured.
  auto tallest = [&](auto skin, int count) {
    float top = 0;
    for (int i = 0; i < count; ++i) {
      skin(i);
      step();
      top = std::max(top, modelTop(*pc));
    }
    return top;
  };
  // One kind varies while the others stay at variant 0, so a label that is too low can be traced
  // to heads, hair or hats.
  const float heads =
      tallest([&](int i) { pc->sp->setSkin(i, 0, 0, 0, 0, 0, 0, 0, 0); }, CharacterManager::HEAD_COUNT);
  const float hair =
      tallest([&](int i) { pc->sp->setSkin(0, i, 0, 0, 0, 0, 0, 0, 0); }, CharacterManager::HAIR_COUNT);
  const float hats =
      tallest([&](int i) { pc->sp->setSkin(0, 0, i, 0, 0, 0, 0, 0, 0); }, CharacterManager::ACC_COUNT);
  EXPECT_LT(heads, nameBottom);
  EXPECT_LT(hair, nameBottom);
  EXPECT_LT(hats, nameBottom);
}

TEST_F(PlayerView, TheGamePadsJoystickDrivesTheLocalPlayerOnly) {
  // The search includes inactive objects because the game view with its pad is opened only further
  // down.
  auto* stick = world.findIncludingInactive("Joystick")->getComponent<input::Joystick>();
  Player_Controller* pc = spawn(makeCharacter({1}));
  ASSERT_NE(pc, nullptr);
  ViewManager::VM->inGame();
  const float x = pc->transform().position().x;
  stick->setAxis({1, 0});
  step(10);
  // Ten steps must carry the player further than five times move_speed, which leaves room for a
  // slow start and doesn't fix the exact distance.
  EXPECT_GT(pc->transform().position().x, x + 5 * pc->move_speed);
  // Letting go of the stick has to arrive as an end of movement, or the walking animation would go
  // on while the player stands.
  stick->setAxis({0, 0});
  step();
  EXPECT_EQ(pc->ani->getFloat("Speed"), 0) << "the move end reaches the player";

  // After the removal the bridge has no player and the stick moves nothing.
  pc->Dead();
  runSeconds(4.5f);
  ASSERT_FALSE(gm->PlayerTransform);
  EXPECT_FALSE(bridge().PC);
  stick->setAxis({0, 1});
  step(5);
  // With no player behind the bridge these calls must do nothing; the log is searched afterwards
  // for a use of the removed object.
  bridge().MoveEnd();
  bridge().Dead();
  bridge().ChatSend("hello");
  EXPECT_FALSE(logged("use of a destroyed"));
}

class PlayerChat : public OfflineGame {
 protected:
  void SetUp() override {
    OfflineGame::SetUp();
    pc = spawn(makeCharacter({}));
    ASSERT_NE(pc, nullptr);
    runSeconds(0.6f);  // the chat list opens
    // The chat list is fetched after the wait, and its being active is a precondition: the tests
    // below read its lines.
    chat = gm->ChatList.get();
    ASSERT_TRUE(chat && chat->gameObject().activeInHierarchy());
  }
  void send(const std::string& s) {
    world.find("JoystickConnecter")->getComponent<JoystickConnecter>()->ChatSend(s);
  }
  const eng::TextMesh& bubble() const { return *pc->CT->UL; }
  Player_Controller* pc = nullptr;
  ui::TextList* chat = nullptr;
};

TEST_F(PlayerChat, LinesGoToTheBubbleAsTypedAndToTheListWithoutBrackets) {
  // The list already holds lines when a test begins, so the tests compare with this count and not
  // with 0.
  const size_t before = chat->lines().size();  // room notices
  EXPECT_EQ(bubble().text, " ");
  // An empty line and one with a colour code are dropped completely: neither the bubble nor the
  // list may change.
  send("");
  send("colour [ff0000]me");
  EXPECT_EQ(chat->lines().size(), before);
  EXPECT_FALSE(pc->CT->view);

  send("smile :]");
  EXPECT_EQ(bubble().text, "smile :]");
  EXPECT_EQ(bubble().color.a, 1.0f);
  ASSERT_EQ(chat->lines().size(), before + 1);
  // The list reads square brackets as colour codes, so a typed closing bracket is replaced by a
  // round one there. The bubble shows it as typed.
  EXPECT_EQ(chat->lines().back(), "[FFB2D9]" + pc->PlayerName + " : [FFFFFF]smile :)");
}

TEST_F(PlayerChat, TheGameViewsChatInputAndGiveUpControlReachThePlayer) {
  ViewManager::VM->inGame();
  // Goes through the input field and the button of the game view, which tests their wiring to the
  // bridge as well as the bridge itself.
  auto* input = world.find("ChatInput")->getComponent<ui::Input>();
  input->text = "typed here";
  input->submit();
  EXPECT_EQ(bubble().text, "typed here");
  EXPECT_EQ(input->text, "") << "the field empties after a line";

  world.find("GiveUp")->getComponent<ui::Button>()->click();
  EXPECT_FALSE(pc->Alive);
}

TEST_F(PlayerChat, TheBubbleHidesFiveSecondsAfterTheLastLine) {
  send("one");
  // The second line comes 3 s after the first and has to restart the five seconds. If the first
  // line's timer still ran, the bubble would be hidden at 5 s, while the check comes at 7.9 s.
  runSeconds(3);
  send("two");
  runSeconds(4.9f);
  EXPECT_EQ(bubble().text, "two");
  EXPECT_EQ(bubble().color.a, 1.0f) << "8 s after the first line the second still shows";
  // Now 5.1 s have passed since the second line, just over the limit.
  runSeconds(0.2f);
  EXPECT_EQ(bubble().color.a, 0.0f);
  EXPECT_EQ(bubble().text, "two") << "the text stays, invisible";
  EXPECT_FALSE(pc->CT->view);
}

}  // namespace
