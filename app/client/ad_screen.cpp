/*
 * Appends a full-window card for the current ad to a batch that already holds the UI, so that the
 * card is drawn over it; text and spinner are rebuilt on each call.
 */
#include "app/client/ad_screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/client/atlas.h"
#include "app/client/ui_draw.h"

namespace client {

void paintAdScreen(const ads::OnScreen& ad, eng::Vec2 screen, double time, Atlas2D& atlas, UiPainter& painter,
                   Batch2D& out) {
  if (!ad.showing) return;
  // The UI painted before may have left a clip behind, which would cut the card.
  out.setClip(0, 0, -1, -1);
  float w = screen.x, h = screen.y;
  // Scales from a 1280 x 720 layout by the tighter side: 1920 x 1080 gives 1.5, 1280 x 1024 gives
  // 1.
  float s = std::min(w / 1280.0f, h / 720.0f);
  out.rect(0, 0, w, h, atlas.sprite("ui:white"), eng::Color{0.04f, 0.05f, 0.08f, 1.0f});
  // A card in the middle, as an ad network's test ad looks.
  float cw = 720 * s, ch = 400 * s, cx = w / 2, cy = h / 2;
  out.nineSlice(cx - cw / 2, cy - ch / 2, cw, ch, atlas.sprite("ui:box"), kPanelBorder, kPanelBorder * s,
                eng::Color::hex(0x26344d));
  bool rewarded = ad.format == ads::Format::Rewarded;
  painter.text(out, "[FFE400]AD", cx, cy - 130 * s, cw, static_cast<int>(48 * s), eng::Color::white(), 0,
               false);
  painter.text(out, rewarded ? "Rewarded video (stand-in)" : "Interstitial (stand-in)", cx, cy - 60 * s, cw,
               static_cast<int>(32 * s), eng::Color::white(), 0, false);
  // Rounded up, so 4.2 seconds reads as 5 and 0 appears only when no time is left.
  int left = static_cast<int>(std::ceil(ad.secondsLeft));
  std::string closes = rewarded ? "The reward is yours when it closes in " + std::to_string(left) + " s"
                                : "Closes in " + std::to_string(left) + " s";
  painter.text(out, closes, cx, cy + 10 * s, cw, static_cast<int>(24 * s), eng::Color::hex(0xB2EBF4), 0,
               false);
  // A spinner, so that the screen visibly lives while it waits.
  const AtlasRect& dot = atlas.sprite("ui:circle");
  for (int i = 0; i < 8; ++i) {
    // Dots stand 45 degrees apart and turn 4 radians a second, a round in about 1.6 s; the last
    // dot is the brightest and leads.
    float a = static_cast<float>(i) / 8 * 2 * eng::kPi + static_cast<float>(time) * 4;
    float r = 40 * s, d = 12 * s;
    float px = cx + std::cos(a) * r, py = cy + 100 * s + std::sin(a) * r;
    out.rect(px - d / 2, py - d / 2, d, d, dot, eng::Color{1, 1, 1, 0.25f + 0.75f * (i / 7.0f)});
  }
}

}  // namespace client
