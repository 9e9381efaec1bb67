// Player objects across clients: the remote copies, the stream, the scale
// report, the remote calls and who may send them.
#include "core/PrefsManager.h"
#include "match/player/ChatText.h"
#include "match/world/Object_Gold.h"
#include "platform/ui/ui.h"
#include "tests/player/player_fixture.h"

namespace {

using playertest::alerts;
using playertest::contains;
using playertest::makeCharacter;
using playertest::Room;

eng::Vec3 scaleOf(Player_Controller* pc) {
  return pc->transform().localScale();
}

// The expected 0.54 is the usual 1.5 scaled by 0.6 once for each of the two slots holding skill
// 10: 1.5 * 0.6 * 0.6. A shrink applied once would give 0.9, and a third one 0.324.
TEST(PlayerRemote, ARemoteKidCopyIsScaledOnceForEachSlotAndStaysSmall) {
  Room room(2);
  character kid = makeCharacter({.skill1 = 10, .skill3 = 10});
  // The owner's own copy shrinks through the skill grant.
  room.h.in(0, [&] {
    GameManager* gm = playertest::gameManager();
    gm->CM->CurrentChar = kid.toJson();
    gm->EndSButton();
  });
  const int owner = room.actor(0);
  // Waits for the copy to have started, not merely to exist, because its start does the shrinking.
  // The lookup runs inside client 1's world, so it finds the copy and not the owner's object.
  ASSERT_TRUE(room.h.runUntil([&] {
    return room.h.in(1,
                     [&] { return playertest::playerOf(owner) && playertest::playerOf(owner)->started(); });
  }));
  Player_Controller* copy = room.copy(1, 0);
  EXPECT_FALSE(copy->Mine);
  EXPECT_NEAR(copy->recivesc, 0.54f, 1e-5f) << "the start's own shrink, before any report";
  EXPECT_NEAR(scaleOf(copy).x, 0.54f, 1e-5f);
  // Three seconds give the copy time to follow recivesc. Had that stayed at 1.5, the copy would
  // drift back to full size here.
  room.h.run(3);
  EXPECT_NEAR(scaleOf(copy).y, 0.54f, 1e-4f) << "it does not grow back";
  EXPECT_NEAR(scaleOf(copy).x, 0.54f, 1e-4f);
}

// The position arrives rounded to two decimals, 3.14159 as 3.14 and 7.777 as 7.78, while the
// heading is cut to whole degrees, 123.9 as 123 and not 124.
TEST(PlayerRemote, TheOtherCopyFollowsTheOwnersRoundedPositionAndHeading) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  room.h.in(0, [&] {
    mine->transform().setPosition({3.14159f, 0, 7.777f});
    mine->transform().setEulerAngles({0, 123.9f, 0});
  });
  room.h.run(1);
  Player_Controller* copy = room.copy(1, 0);
  ASSERT_NE(copy, nullptr);
  const eng::Vec3 p = room.h.in(1, [&] { return copy->transform().position(); });
  EXPECT_NEAR(p.x, 3.14f, 1e-5f);
  EXPECT_NEAR(p.z, 7.78f, 1e-5f);
  EXPECT_LT(eng::angle(copy->transform().rotation(), eng::Quat::euler(0, 123, 0)), 0.05f);
  EXPECT_TRUE(copy->TM->text.find(mine->PlayerName) != std::string::npos) << "every copy shows the name";
  EXPECT_EQ(copy->TM3->sprite, mine->TM3->sprite);
}

TEST(PlayerRemote, TheScaleIsReportedOnlyWhenItChanges) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  Player_Controller* copy = room.copy(1, 0);
  // Had the owner reported its unchanged 1.5, this mark would be overwritten.
  room.h.in(1, [&] { copy->recivesc = 1.0f; });
  room.h.run(2);
  EXPECT_EQ(copy->recivesc, 1.0f);

  // A changed scale must arrive within 0.7 s and be remembered in sendsc on the owner's side. The
  // copy's visible scale is checked a second later and with a tolerance, since it follows the
  // received value.
  room.h.in(0, [&] { mine->transform().setLocalScale({0.9f, 0.9f, 0.9f}); });
  room.h.run(0.7);
  EXPECT_FLOAT_EQ(copy->recivesc, 0.9f);
  EXPECT_FLOAT_EQ(mine->sendsc, 0.9f);
  room.h.run(1);
  EXPECT_NEAR(scaleOf(copy).y, 0.9f, 1e-3f);
}

// Seventy experience points lift the owner to level 2, which updates its level, its label and slot
// 2 of its instantiation data. None of this reaches the copy that already exists, so it keeps
// level 1. The rfind calls at position 0 test for a prefix.
TEST(PlayerRemote, ALevelUpRelabelsTheOwnersCopyOnly) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  room.h.in(0, [&] { playertest::gameManager()->addExp(70); });
  EXPECT_EQ(mine->PlayerLevel, 2);
  EXPECT_EQ(mine->TM->text.rfind("Lv.2\n", 0), 0u);
  EXPECT_EQ(std::get<int>(mine->pv->instantiationData()[2]), 2);
  room.h.run(1);
  Player_Controller* copy = room.copy(1, 0);
  EXPECT_EQ(copy->PlayerLevel, 1);
  EXPECT_EQ(copy->TM->text.rfind("Lv.1\n", 0), 0u);
}

TEST(PlayerRemote, ChatLinesReachEveryClientAndOnlyTheOwnerMaySendThem) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  room.h.run(0.6);  // the chat lists open
  room.h.in(0, [] { eng::find("JoystickConnecter")->getComponent<JoystickConnecter>()->ChatSend("hi :]"); });
  room.h.run(0.5);
  Player_Controller* copy = room.copy(1, 0);
  // The bubble over the player keeps the text as typed, while the chat list turns square brackets
  // into round ones so they cannot act as colour tags. That is why the same line ends in :] here
  // and in :) below.
  EXPECT_EQ(copy->CT->UL->text, "hi :]");
  const auto lines = room.h.in(1, [] { return playertest::gameManager()->ChatList->lines(); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[FFB2D9]" + mine->PlayerName + " : [FFFFFF]hi :)");

  // Client 1 speaks on client 0's player object: refused on every copy.
  room.h.in(1, [&] { copy->pv->rpc("Chat", net::Target::All, std::string("I am client 0")); });
  // A second kind of call through the same foreign view, to show that the refusal is not special
  // to chat. The missing gate3 alert is its proof on both clients.
  room.h.in(1, [&] { copy->pv->rpc("Gatepass", net::Target::All, 3); });
  room.h.run(0.5);
  EXPECT_EQ(mine->CT->UL->text, "hi :]");
  EXPECT_EQ(copy->CT->UL->text, "hi :]");
  for (int i = 0; i < 2; ++i) {
    room.h.in(i, [&] {
      EXPECT_FALSE(contains(alerts(*ViewManager::VM->InfoText), LangManager::LM->getLang("gate3"))) << i;
    });
  }
  // The call was addressed to everyone, so the sending client refuses it too and both logs hold
  // the message.
  EXPECT_TRUE(room.logged(0, "does not own it"));
  EXPECT_TRUE(room.logged(1, "does not own it"));
}

TEST(PlayerRemote, ColourTagsInASpeakersNameShowAsPlainTextInTheChatList) {
  Room room(2);
  // The name has to be set before the spawn, since the player object takes it from there.
  room.h.in(0, [] { PrefsManager::PlayerName = std::string("[FF0000]Eve[FFFFFF]"); });
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  room.h.run(0.6);  // the chat lists open
  room.h.in(0, [] { eng::find("JoystickConnecter")->getComponent<JoystickConnecter>()->ChatSend("hi"); });
  room.h.run(0.5);
  const auto lines = room.h.in(1, [] { return playertest::gameManager()->ChatList->lines(); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[FFB2D9](FF0000)Eve(FFFFFF) : [FFFFFF]hi");
  // The name keeps the chat list's own pink; only the line's own tags colour it.
  const auto runs = ui::parseMarkup(lines.back());
  // Two runs mean only the line's own two tags were read as markup. A colour tag surviving in the
  // name would split it into further runs.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "(FF0000)Eve(FFFFFF) : ");
  EXPECT_EQ(runs[0].color, eng::Color::hex(0xFFB2D9));
  EXPECT_EQ(runs[1].text, "hi");
}

// The counterpart of the refused call in the chat test: here the owner sends through its own view,
// so both clients accept it. The argument picks the text, 4 giving gate4.
TEST(PlayerRemote, AGatePassIsShownOnEveryClient) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  room.h.in(0, [&] { mine->pv->rpc("Gatepass", net::Target::All, 4); });
  room.h.run(0.3);
  for (int i = 0; i < 2; ++i) {
    room.h.in(i, [&] {
      EXPECT_TRUE(
          contains(alerts(*ViewManager::VM->InfoText), mine->PlayerName + LangManager::LM->getLang("gate4")))
          << "client " << i;
    });
  }
}

// Client 0 owns the attacker and client 1 the victim. A hit is applied on the victim's client,
// which names the attacker by the view of its local copy, and the report then travels to the
// attacker's client, where the alert and the coin appear.
TEST(PlayerRemote, HitsAreReportedToTheLivingAttackerOnItsOwnClientOnly) {
  Room room(2);
  Player_Controller* attacker = room.spawn(0, makeCharacter({}));
  Player_Controller* victim = room.spawn(1, makeCharacter({.hp = 5}));
  ASSERT_TRUE(attacker && victim);
  // Reports carry the victim's name, and a report with the attacker's own name is ignored, so
  // equal names would make the checks below meaningless.
  ASSERT_NE(attacker->PlayerName, victim->PlayerName);
  Player_Controller* attackerOnVictimsClient = room.copy(1, 0);
  const std::string victimName = victim->PlayerName;
  auto hitsShown = [&](int i) {
    return room.h.in(i, [&] {
      return contains(alerts(*ViewManager::VM->AlertText2), victimName + LangManager::LM->getLang("damage"));
    });
  };

  auto gold = [&](int i) { return room.h.in(i, [] { return playertest::gameManager()->getGold(); }); };
  // Counts only coins with both two and get set, which leaves out other gold objects with the same
  // tag.
  auto rewardCoinsFlying = [&](int i) {
    return room.h.in(i, [] {
      int n = 0;
      for (eng::GameObject* o : eng::World::current().findAllWithTag("Object_Gold"))
        if (auto* c = o->getComponent<Object_Gold>(); c && c->two && c->get) ++n;
      return n;
    });
  };
  const int attackersGold = gold(0), victimsGold = gold(1);
  room.h.in(1, [&] { victim->Hit(1, attackerOnVictimsClient->pv.get()); });
  room.h.run(0.3);
  EXPECT_EQ(room.h.in(1, [] { return playertest::gameManager()->HM->hitpoint; }), 4);
  EXPECT_TRUE(hitsShown(0)) << "the attacker's client shows the hit";
  EXPECT_FALSE(hitsShown(1)) << "the victim's client does not";
  EXPECT_EQ(gold(0), attackersGold + 1) << "the hit pays the attacker a coin";
  EXPECT_EQ(rewardCoinsFlying(0), 1) << "which flies over the attacker";
  EXPECT_EQ(gold(1), victimsGold);
  EXPECT_EQ(rewardCoinsFlying(1), 0);

  // Each part below starts from an empty hit label on the attacker's client.
  auto quiet = [&] {
    // Clears the waiting lines as well as the one on show, so that an old hit cannot pass for a
    // new report.
    room.h.in(0, [] {
      ViewManager::VM->AlertText2->Q.clear();
      ViewManager::VM->AlertText2->UL->setText("");
    });
  };
  // Applies the hit on the victim's client, allows 0.3 s for the report to travel and tells
  // whether the attacker's client shows it.
  auto report = [&](auto&& hit) {
    room.h.in(1, hit);
    room.h.run(0.3);
    return hitsShown(0);
  };
  auto byBomb = [&] { victim->Hit(1, attackerOnVictimsClient->pv.get()); };
  auto byRoot = [&] { victim->Maz(attackerOnVictimsClient->pv.get()); };

  quiet();
  // Set on the victim's own object, since its client decides whether a hit counts. Both ways of
  // being hit, Hit and Maz, must stay silent.
  victim->invincibility = true;
  EXPECT_FALSE(report(byBomb)) << "an invincible victim reports nothing";
  EXPECT_FALSE(report(byRoot));
  victim->invincibility = false;

  // The victim's object stays for a few seconds after its death.
  quiet();
  room.h.in(1, [&] { victim->Dead(); });
  EXPECT_TRUE(report(byRoot)) << "a dead victim still reports";

  // A dead attacker hears nothing; nor does one that hits itself.
  quiet();
  // The attacker is still alive here, so an empty label comes from the name being its own. Only
  // afterwards does it die, which separates the two reasons for silence.
  room.h.in(0, [&] { attacker->Hitting(attacker->PlayerName); });
  EXPECT_TRUE(room.h.in(0, [] { return alerts(*ViewManager::VM->AlertText2).empty(); }));
  room.h.in(0, [&] { attacker->Dead(); });
  EXPECT_FALSE(report(byRoot));
  EXPECT_TRUE(room.h.in(0, [] { return alerts(*ViewManager::VM->AlertText2).empty(); }));
}

// One holder gets two objects, a copy of client 1's bomb and a bomb of client 0's own. Clearing it
// must drop the copy on client 0 alone but take the own bomb out of the whole room.
TEST(PlayerRemote, CastObjectsOfOtherClientsAreRemovedLocallyOnly) {
  Room room(2);
  Player_Controller* mine = room.spawn(0, makeCharacter({}));
  ASSERT_NE(mine, nullptr);
  eng::Ref<eng::GameObject> theirs = room.h.in(1, [] {
    return net::instantiate("Map/Bomb", {0, 0, 0}, eng::Quat{}, 0);
  });
  ASSERT_TRUE(theirs);
  const int viewId = room.h.in(1, [&] { return theirs->getComponent<net::NetworkView>()->viewId(); });
  room.h.run(0.3);
  // The view id is the same on every client, so it identifies the local copy of the other client's
  // bomb.
  eng::Ref<eng::GameObject> copyOfTheirs = room.h.in(0, [&]() -> eng::GameObject* {
    for (auto* v : playertest::allOf<net::NetworkView>())
      if (v->viewId() == viewId) return &v->gameObject();
    return nullptr;
  });
  ASSERT_TRUE(copyOfTheirs);
  eng::Ref<eng::GameObject> own = room.h.in(0, [] {
    return net::instantiate("Map/Bomb", {1, 0, 1}, eng::Quat{}, 0);
  });
  const int ownId = room.h.in(0, [&] { return own->getComponent<net::NetworkView>()->viewId(); });
  room.h.run(0.3);
  auto copiesOnClient1 = [&] {
    return room.h.in(1, [&] {
      int n = 0;
      for (auto* v : playertest::allOf<net::NetworkView>()) n += v->viewId() == ownId;
      return n;
    });
  };
  // Confirms that the bomb did reach client 1. Without this the count of 0 at the end would prove
  // nothing.
  ASSERT_EQ(copiesOnClient1(), 1);
  room.h.in(0, [&] {
    eng::Transform& holder = eng::World::current().findIncludingInactive("PlayerSkill")->transform();
    copyOfTheirs->transform().setParent(&holder);
    own->transform().setParent(&holder);
    mine->DeletePlayerSkill();
  });
  room.h.run(0.3);
  EXPECT_FALSE(copyOfTheirs);
  EXPECT_FALSE(own);
  EXPECT_TRUE(theirs) << "the owner's object stays";
  // A network removal of the other client's bomb would be refused with this message, so its
  // absence shows the copy was removed locally.
  EXPECT_FALSE(room.logged(0, "only the owner"));
  EXPECT_EQ(copiesOnClient1(), 0) << "this client's own object leaves the room";
}

}  // namespace
