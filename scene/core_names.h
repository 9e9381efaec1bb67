// Names of the game core's clips and sprites, shared by its scene files.
#pragma once

namespace scene {

namespace clip {
// The text is the key that ties the code together: registerCoreData adds a clip under it and
// AudioClips::find looks it up, so a name added here also needs an add call with its length.
inline constexpr const char* MusicMenu = "MusicMenu";
inline constexpr const char* Music1 = "Music1";
inline constexpr const char* Music2 = "Music2";
inline constexpr const char* Music3 = "Music3";
inline constexpr const char* Music4 = "Music4";
// Added apart from the five tracks above, which share one loop at 32 seconds, because this one
// lasts 24.
inline constexpr const char* MusicEnd = "MusicEnd";
inline constexpr const char* LevelUp = "LevelUp";
inline constexpr const char* Button = "Button";
inline constexpr const char* Button2 = "Button2";
inline constexpr const char* SkillButton = "SkillButton";
inline constexpr const char* Pick = "Pick";
inline constexpr const char* Chat = "Chat";
inline constexpr const char* Grade = "Grade";
inline constexpr const char* GradeFail = "GradeFail";
inline constexpr const char* GradeSuccess = "GradeSuccess";
inline constexpr const char* Alert = "Alert";
inline constexpr const char* Alert2 = "Alert2";
inline constexpr const char* CountTick = "CountTick";
// Both gold counter templates look this clip up when they build their AudioSource.
inline constexpr const char* Coin = "Coin";
}  // namespace clip

namespace sprite {
inline constexpr const char* LogoKorean = "LogoKorean";
inline constexpr const char* Logo = "Logo";
inline constexpr const char* HeartFull = "HeartFull";
inline constexpr const char* HeartEmpty = "HeartEmpty";
// Here and for Gold the text differs from the constant's name, so a search for "Key" as a sprite
// name finds nothing.
inline constexpr const char* Key = "KeyIcon";
inline constexpr const char* Gold = "GoldIcon";
inline constexpr const char* Panel = "Panel";
// Same text as clip::Button; the namespaces keep the two constants apart.
inline constexpr const char* Button = "Button";
// Rating badges over the players' heads: "Badge0" .. "Badge8".
inline constexpr const char* BadgePrefix = "Badge";
}  // namespace sprite

}  // namespace scene
