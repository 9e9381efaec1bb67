// The placeholder the ads stand-in shows while an ad is on screen: the whole
// window covered, what kind of ad it is and when it closes. While it shows,
// touches and keys belong to it, not to the game.
#pragma once

#include "app/client/batch2d.h"
#include "platform/ads/ads.h"

namespace client {

class Atlas2D;
class UiPainter;

void paintAdScreen(const ads::OnScreen& ad, eng::Vec2 screen, double time, Atlas2D& atlas, UiPainter& painter,
                   Batch2D& out);

}  // namespace client
