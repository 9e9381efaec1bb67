// The sound pool and volumes, the options popup, and the view switches.
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core_fixture.h"
#include "scene/scene.h"

namespace {

using coretest::CoreTest;

// Three plays in one frame need three sources, because none is free yet. Once the clips have run
// out, the next play takes the first idle source and adds none.
TEST_F(CoreTest, SoundPoolGrowsOnlyWhenEverySourceIsBusy) {
  auto* sm = soundManager();
  step();
  const auto* clip = coretest::testClip("short", 0.3f);
  for (int i = 0; i < 3; ++i) sm->PlayAudio(clip);
  // The pool lives as components on the sound manager's own object, so counting the audio sources
  // there gives the pool's size.
  auto sources = sm->gameObject().getComponents<eng::AudioSource>();
  ASSERT_EQ(sources.size(), 3u);
  for (auto* s : sources) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
  }
  // Longer than the 0.3 second clip, so all three sources are idle before the next play.
  runSeconds(1);
  sm->PlayAudio(coretest::testClip("later"));
  sources = sm->gameObject().getComponents<eng::AudioSource>();
  ASSERT_EQ(sources.size(), 3u) << "the pool never shrinks and reuses idle sources";
  EXPECT_EQ(sources[0]->clip->name, "later");
  EXPECT_FALSE(sources[1]->isPlaying());
}

TEST_F(CoreTest, NamedPlaysUseTheirClips) {
  auto* sm = soundManager();
  sm->Level = coretest::testClip("level");
  sm->SkillButton = coretest::testClip("skill");
  step();
  // Methods are called by their string names, as the sliders' change handlers do, so renaming one
  // breaks such callers without a compile error. Both plays fall in one frame, so the second takes
  // a source of its own.
  ASSERT_TRUE(sm->call("Levelup"));
  ASSERT_TRUE(sm->call("ButtonSkill"));
  auto sources = sm->gameObject().getComponents<eng::AudioSource>();
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->clip->name, "level");
  EXPECT_EQ(sources[1]->clip->name, "skill");
}

TEST_F(CoreTest, VolumesAreStoredAndAppliedAtOnce) {
  auto* sm = soundManager();
  auto* music = object("Music")->addComponent<eng::AudioSource>();
  sm->Music = music;
  step();
  ASSERT_TRUE(sm->call("setMusicVolume", 0.8f));
  EXPECT_FLOAT_EQ(music->volume, 0.8f);
  EXPECT_FLOAT_EQ(store::Prefs::getFloat("MusicVolume", -1), 0.8f);
  ASSERT_TRUE(sm->call("setSoundVolume", 0.0f));
  EXPECT_FLOAT_EQ(world.audio().listenerVolume, 0.0f) << "the listener silences the music too";
  // The default of -1 tells a stored 0 from a value that was never stored.
  EXPECT_FLOAT_EQ(store::Prefs::getFloat("SoundVolume", -1), 0.0f);
}

TEST_F(CoreTest, SlidersShowTheStoredVolumesWithoutStoringThem) {
  auto* sm = soundManager();
  auto makeSlider = [&](bool isMusic) {
    auto* o = object(isMusic ? "music" : "sound");
    // The object stays off while it is put together, so that UI_SoundSlider has its slider and its
    // Music flag before it becomes active.
    o->setActive(false);
    auto* s = o->addComponent<ui::Slider>();
    s->setValue(0.0f);
    // The handler is connected before activation on purpose: if showing the stored volume fired
    // it, a preference would be written and the hasKey() checks below would fail.
    s->onChange.push_back({sm, isMusic ? "setMusicVolume" : "setSoundVolume"});
    auto* c = o->addComponent<UI_SoundSlider>();
    c->Music = isMusic;
    c->US = s;
    o->setActive(true);
    return s;
  };
  // With nothing stored the sliders show the defaults, 1 for sound and 0.43 for music.
  EXPECT_FLOAT_EQ(makeSlider(false)->value(), 1.0f);
  EXPECT_FLOAT_EQ(makeSlider(true)->value(), 0.43f);
  EXPECT_FALSE(store::Prefs::hasKey("SoundVolume"));
  EXPECT_FALSE(store::Prefs::hasKey("MusicVolume"));

  store::Prefs::setFloat("MusicVolume", 0.1f);
  EXPECT_FLOAT_EQ(makeSlider(true)->value(), 0.1f);
}

// Building the option objects is left to build(), not SetUp(), because a test may need to store
// preferences before the component exists.
class OptionsTest : public CoreTest {
 protected:
  void build() {
    auto* o = object("Option");
    list = object("ChatList", o);
    // Gives the list something to lose, so that the check for an emptied chat means something.
    list->addComponent<ui::TextList>()->add("old line");
    grid = object("ChatGrid", o);
    openButton = object("OpenButton", o);
    pop = object("Pop", o);
    pop->setActive(false);
    options = o->addComponent<UI_OptionButton>();
    options->Pop = pop;
    options->ChatList = list;
    options->ChatGrid = grid;
    options->OpenButton = openButton;
  }
  eng::GameObject *list = nullptr, *grid = nullptr, *openButton = nullptr, *pop = nullptr;
  UI_OptionButton* options = nullptr;
};

TEST_F(OptionsTest, ChatHiddenAtLastRunIsEmptiedAndHiddenHalfASecondAfterStart) {
  store::Prefs::setInt("ChatOpen", 0);
  build();
  step();
  // The chat is still visible after the first frame; hiding it waits for the half second that
  // follows.
  EXPECT_TRUE(list->activeSelf());
  runSeconds(0.5f);
  // One more frame, so that the result does not hang on whether the half second ends exactly on a
  // frame.
  step();
  EXPECT_FALSE(list->activeSelf());
  EXPECT_FALSE(grid->activeSelf());
  EXPECT_TRUE(openButton->activeSelf());
  EXPECT_TRUE(list->getComponent<ui::TextList>()->lines().empty());

  options->COpen();
  EXPECT_TRUE(list->activeSelf());
  EXPECT_FALSE(openButton->activeSelf());
  EXPECT_EQ(store::Prefs::getInt("ChatOpen", -1), 1);
}

TEST_F(OptionsTest, PopupOpensAndCloses) {
  build();
  step();
  options->Open();
  EXPECT_TRUE(pop->activeSelf());
  options->Close();
  EXPECT_FALSE(pop->activeSelf());
}

TEST_F(OptionsTest, LogoutStoresTheLoginTypeBeforeTheBootSceneLoads) {
  scene::registerAll();
  store::Prefs::setInt("LoginType", 1);
  build();
  step();
  options->Logout();
  // Read before the next step, while the boot scene is not loaded yet: the login type must already
  // be stored by the time that scene starts.
  EXPECT_EQ(store::Prefs::getInt("LoginType", -1), 0);
  step();
  EXPECT_EQ(world.activeScene(), 0);
}

// ---- views ----

class ViewTest : public CoreTest {
 protected:
  // The four panels are plain objects, enough to see which ones a view turns on. The step lets the
  // view manager start and publish itself as ViewManager::VM.
  void SetUp() override {
    CoreTest::SetUp();
    vm = object("ViewManager")->addComponent<ViewManager>();
    vm->Menu = object("Menu");
    vm->GamePad = object("GamePad");
    vm->Game = object("Game");
    vm->Info = object("Info");
    step();
  }
  // Menu, GamePad, Game, Info: "1" shown, "0" hidden.
  std::string shown() const {
    std::string s;
    for (auto* p : {vm->Menu.get(), vm->GamePad.get(), vm->Game.get(), vm->Info.get()})
      s += p->activeSelf() ? '1' : '0';
    return s;
  }
  ViewManager* vm = nullptr;
};

TEST_F(ViewTest, EachViewShowsItsPanels) {
  EXPECT_EQ(ViewManager::VM.get(), vm);
  vm->inLogin();  // no game manager yet: only the panels change
  EXPECT_EQ(shown(), "0000");
  vm->inGame();
  EXPECT_EQ(shown(), "0111");
  vm->inMenu();
  EXPECT_EQ(shown(), "1001");
  // A repeated call must change nothing: views set their panels and do not toggle them.
  vm->inMenu();
  EXPECT_EQ(shown(), "1001");
  vm->inLogin();
  EXPECT_EQ(shown(), "0000");
}

TEST_F(ViewTest, LoginViewStopsTheRaceOnTheGameManager) {
  auto* gm = object("GameManager")->addComponent<GameManager>();
  step();
  gm->GameStartCall();
  gm->GameEndCall();
  // No game time passes between the end call and this one, so the end wait cannot be what clears
  // GameStart.
  vm->inLogin();
  EXPECT_FALSE(gm->GameStart);
  EXPECT_TRUE(gm->GameEnd) << "only GameStart is cleared";
}

}  // namespace
