// The character part models ("Parts/<kind>/<index>") and the rig they hang on.
//
// Every part is made of primitive shapes; its colours and proportions follow
// from its index, so that two characters drawn at random rarely look alike.
// Left-side limb parts are modelled for the left side (outward is -x); the
// skin builder mirrors them for the right side. Index 0 of the accessories,
// weapons and shields is an empty part (a character without one). The 9999
// placeholders are the grey figure of an empty roster card.
#include <utility>

#include "lobby/CharacterManager.h"
#include "lobby/Skinparts.h"
#include "platform/engine/engine.h"
#include "scene/character_rig.h"
#include "scene/lobby_parts.h"
#include "scene/scene.h"

namespace scene {

namespace {

using eng::Color;
using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;

// The index the body makers test first, before any palette or variant arithmetic, since those
// calculations would accept it like any other number and draw an ordinary coloured part.
constexpr int kPlaceholder = Skinparts::kPlaceholder;

const Color kPlaceholderColor{0.62f, 0.64f, 0.70f, 0.55f};

// Palettes are read through pick(), which wraps. Several makers also divide the index by the
// palette's length to choose a shape (8 for skin, 12 for hair, 16 for cloth, 10 for pants), so a
// shape changes only after every colour has been used once. Whoever lengthens a palette should
// adjust those divisors too, or some pairs of colour and shape will no longer occur.
const uint32_t kSkin[] = {0xF2D3B1, 0xE8B98F, 0xC68642, 0x8D5524, 0xFFDBAC, 0xF1C27D, 0xA8D672, 0x9FB7E8};
const uint32_t kHair[] = {0x2B1B0E, 0x5A3825, 0xA56B46, 0xE6C07B, 0xF4F1DE, 0xB03A2E,
                          0x1F1F1F, 0x6C3483, 0x2E86C1, 0x28B463, 0xF39C12, 0xEC7063};
const uint32_t kCloth[] = {0xC0392B, 0x2980B9, 0x27AE60, 0x8E44AD, 0xF1C40F, 0xE67E22, 0x16A085, 0x34495E,
                           0xECF0F1, 0x7F8C8D, 0xD35400, 0x1ABC9C, 0x9B59B6, 0x3498DB, 0xE74C3C, 0x2C3E50};
const uint32_t kPants[] = {0x1F3A5F, 0x4A3B2A, 0x2F2F2F, 0x5D6D7E, 0x6E2C00,
                           0x145A32, 0x4A235A, 0x7B7D7D, 0x0E6655, 0x922B21};
const uint32_t kMetal[] = {0xBFC5CC, 0xD4AF37, 0x8C7853, 0x5F6A6A, 0xCD7F32};
const uint32_t kAccent[] = {0xF7DC6F, 0xE74C3C, 0x5DADE2, 0xFFFFFF, 0x58D68D, 0xAF7AC5};

Color pick(const uint32_t* palette, size_t n, int i) {
  // The remainder keeps any index inside the palette: with the 8 skin colours, index 10 gives
  // entry 2. A negative index would turn into a huge unsigned number and still land inside. n must
  // not be zero.
  return Color::hex(palette[static_cast<size_t>(i) % n]);
}
// Takes the palette by reference so that its length is deduced, which leaves no count at the call
// sites to fall out of step with the arrays. The three-argument overload does the work.
template <size_t N>
Color pick(const uint32_t (&palette)[N], int i) {
  return pick(palette, N, i);
}

// A small factor in [1 - spread, 1 + spread] that varies with the index.
float vary(int i, int salt, float spread) {
  // A small integer hash. Unsigned arithmetic wraps by definition, so large products are harmless
  // here, while signed ones would overflow. It keeps no state: the same index and salt give the
  // same factor on every call, so a character looks the same each time it is built. Each feature
  // passes its own salt; two features sharing one would grow and shrink together.
  unsigned h = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Dividing by 999, the largest remainder, makes both ends reachable. With a spread of 0.1, a
  // remainder of 0 gives 0.9 and 999 gives 1.1.
  return 1.0f - spread + 2.0f * spread * static_cast<float>(h % 1000) / 999.0f;
}

// Adds one more renderer to the same object on each call, so a finished part is a single object
// with several renderers, set apart by their own offset, size and rotation. Offsets are measured
// from the part's origin, which is where its anchor stands in the rig.
void mesh(GameObject& o, MeshShape shape, Vec3 offset, Vec3 size, Color c, Vec3 rotation = {}) {
  auto* m = o.addComponent<eng::MeshRenderer>();
  m->shape = shape;
  m->offset = offset;
  m->size = size;
  m->color = c;
  m->rotation = rotation;
}

// Scales the three colour channels and leaves alpha alone, so a translucent colour stays as
// translucent as it was.
Color darker(Color c, float f = 0.7f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// ---- heads (the anchor is the neck) ----
void head(GameObject& o, int i) {
  // The placeholder returns before the eyes, mouth and neck are added: a faceless translucent ball
  // of average size.
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Sphere, {0, 0.12f, 0}, {0.24f, 0.24f, 0.24f}, kPlaceholderColor);
    return;
  }
  Color skin = pick(kSkin, i);
  // Width and height use different salts and so vary independently. The width also places the face
  // further down.
  float w = 0.24f * vary(i, 1, 0.08f), h = 0.24f * vary(i, 2, 0.1f);
  // Indices 0 to 7 are spheres in the eight skin colours, 8 to 15 cubes, 16 to 23 capsules, 24 to
  // 31 wide spheres, and 32 starts again with spheres. The centre moves with the shape's height so
  // that the underside stays near the neck at y = 0: the capsule is taller and sits at 0.13, the
  // flatter last shape at 0.11.
  switch ((i / 8) % 4) {
    case 0:
      mesh(o, MeshShape::Sphere, {0, 0.12f, 0}, {w, h, w}, skin);
      break;
    case 1:
      mesh(o, MeshShape::Cube, {0, 0.12f, 0}, {w * 0.9f, h * 0.9f, w * 0.9f}, skin);
      break;
    case 2:
      mesh(o, MeshShape::Capsule, {0, 0.13f, 0}, {w * 0.9f, h * 1.15f, w * 0.9f}, skin);
      break;
    default:
      mesh(o, MeshShape::Sphere, {0, 0.11f, 0}, {w * 1.15f, h * 0.9f, w}, skin);
      break;
  }
  float eye = 0.03f * vary(i, 3, 0.25f), apart = 0.05f * vary(i, 4, 0.2f);
  Color eyes = Color::hex(i % 5 == 4 ? 0x1A5276 : 0x111111);
  // The eyes and mouth are placed at a fraction of the head's width, just under half of it, so
  // they stay at the front surface when the width varies. A fixed depth would bury them in a wide
  // head or float them before a narrow one.
  mesh(o, MeshShape::Sphere, {-apart, 0.14f, w * 0.48f}, {eye, eye, eye}, eyes);
  mesh(o, MeshShape::Sphere, {apart, 0.14f, w * 0.48f}, {eye, eye, eye}, eyes);
  mesh(o, MeshShape::Cube, {0, 0.07f, w * 0.47f}, {0.05f * vary(i, 5, 0.4f), 0.012f, 0.01f},
       darker(skin, 0.55f));
  // A neck, so that heads of any shape sit on the chest.
  mesh(o, MeshShape::Cylinder, {0, 0.0f, 0}, {0.08f, 0.05f, 0.08f}, darker(skin, 0.92f));
}

// ---- hair (on the head anchor; the head's centre is 0.12 above it) ----
void hairCap(GameObject& o, int i, Color c) {
  // The cap is slightly wider than the largest plain sphere head (0.24 * 1.08 = 0.259 against
  // 0.265), so the scalp does not show through, and it is shifted back a little to leave the face
  // free.
  mesh(o, MeshShape::Sphere, {0, 0.17f, -0.012f}, {0.265f, 0.17f * vary(i, 6, 0.1f), 0.27f}, c);
}
void hair(GameObject& o, int i) {
  Color c = pick(kHair, i);
  // Twelve colours times nine styles give 108 combinations before the pair repeats. Index 30, for
  // example, has colour 30 % 12 = 6 and style 30 / 12 = 2, the long hair at the back.
  switch ((i / 12) % 9) {
    case 0:
      hairCap(o, i, c);
      break;
    case 1:
      hairCap(o, i, c);
      // Five spikes from x = -0.08 to 0.08. The tilt of -x * 200 degrees fans them outward, from
      // 16 at the left through 0 in the middle to -16 at the right. Adding k to the index gives
      // each spike a height of its own.
      for (int k = 0; k < 5; ++k) {
        float x = -0.08f + 0.04f * k;
        mesh(o, MeshShape::Cone, {x, 0.27f, -0.01f}, {0.05f, 0.09f * vary(i + k, 7, 0.3f), 0.05f}, c,
             {0, 0, -x * 200});
      }
      break;
    case 2:
      hairCap(o, i, c);
      mesh(o, MeshShape::Capsule, {0, 0.07f, -0.1f}, {0.24f, 0.3f * vary(i, 8, 0.15f), 0.08f}, c);
      break;
    // Styles 3, 4 and 7 add no cap: a crest, a large ball and a flat cylinder make up the whole
    // hair.
    case 3:
      mesh(o, MeshShape::Cube, {0, 0.24f, -0.01f}, {0.05f, 0.11f * vary(i, 9, 0.3f), 0.26f}, c);
      break;
    case 4:
      mesh(o, MeshShape::Sphere, {0, 0.18f, -0.02f}, Vec3{0.36f, 0.32f, 0.36f} * vary(i, 10, 0.1f), c);
      break;
    case 5:
      hairCap(o, i, c);
      mesh(o, MeshShape::Sphere, {0, 0.27f, -0.07f}, Vec3{0.1f, 0.1f, 0.1f} * vary(i, 11, 0.2f), c);
      break;
    case 6:
      hairCap(o, i, c);
      mesh(o, MeshShape::Capsule, {0, 0.11f, -0.17f}, {0.06f, 0.2f * vary(i, 12, 0.2f), 0.06f}, c,
           {30, 0, 0});
      break;
    case 7:
      mesh(o, MeshShape::Cylinder, {0, 0.19f, -0.005f}, {0.275f, 0.09f, 0.275f}, c);
      break;
    default:
      hairCap(o, i, c);
      mesh(o, MeshShape::Sphere, {-0.15f, 0.13f, -0.03f}, {0.08f, 0.14f, 0.08f}, c);
      mesh(o, MeshShape::Sphere, {0.15f, 0.13f, -0.03f}, {0.08f, 0.14f, 0.08f}, c);
      break;
  }
}

// ---- head accessories ----
void accessory(GameObject& o, int i) {
  // Index 0 is still registered as a template; it just adds no renderer, so choosing "none" needs
  // no special case in the registration.
  if (i <= 0) return;  // 0: no accessory
  // Proportions vary a little by index, so that no two indices look the same.
  const float grow = vary(i, 31, 0.12f);
  auto m = [&](MeshShape shape, Vec3 offset, Vec3 size, Color c, Vec3 rotation = {}) {
    // Only the size is scaled, not the offset, so each piece keeps its place on the head. For
    // styles with fixed colours this factor is the only difference: indices 4 and 14 are both
    // halos of the same colour.
    mesh(o, shape, offset, size * grow, c, rotation);
  };
  // Shifts the numbering so that index 1 gets the first style, since index 0 is taken by the empty
  // part.
  int k = i - 1;
  // Adding k / 10 lets a style meet all six accents. Headbands have k = 4, 14, 24, which gives
  // entries 4, 3 and 2. With k alone they would give 4, 2 and 0 and then repeat, because 10 and 6
  // share the factor 2.
  Color c = pick(kAccent, k / 10 + k);
  Color metal = pick(kMetal, k);
  switch (k % 10) {
    case 0:  // glasses
      m(MeshShape::Torus, {-0.05f, 0.14f, 0.13f}, {0.06f, 0.06f, 0.015f}, darker(c, 0.4f), {90, 0, 0});
      m(MeshShape::Torus, {0.05f, 0.14f, 0.13f}, {0.06f, 0.06f, 0.015f}, darker(c, 0.4f), {90, 0, 0});
      m(MeshShape::Cube, {0, 0.145f, 0.13f}, {0.04f, 0.008f, 0.008f}, darker(c, 0.4f));
      break;
    case 1:  // horns
      m(MeshShape::Cone, {-0.08f, 0.27f, 0}, {0.04f, 0.1f, 0.04f}, Color::hex(0xF5F5DC), {0, 0, 20});
      m(MeshShape::Cone, {0.08f, 0.27f, 0}, {0.04f, 0.1f, 0.04f}, Color::hex(0xF5F5DC), {0, 0, -20});
      break;
    case 2:  // crown
      m(MeshShape::Cylinder, {0, 0.27f, 0}, {0.16f, 0.05f, 0.16f}, metal);
      for (int p = 0; p < 4; ++p)
        m(MeshShape::Cone, {-0.06f + 0.04f * p, 0.32f, 0.06f}, {0.03f, 0.05f, 0.03f}, metal);
      break;
    case 3:  // halo
      m(MeshShape::Torus, {0, 0.34f, 0}, {0.2f, 0.02f, 0.2f}, Color::hex(0xFFF59D));
      break;
    case 4:  // headband
      m(MeshShape::Cylinder, {0, 0.19f, 0}, {0.27f, 0.035f, 0.27f}, c);
      break;
    case 5:  // antenna
      m(MeshShape::Cylinder, {0, 0.3f, 0}, {0.012f, 0.1f, 0.012f}, metal);
      m(MeshShape::Sphere, {0, 0.36f, 0}, {0.04f, 0.04f, 0.04f}, c);
      break;
    case 6:  // ears
      m(MeshShape::Cone, {-0.09f, 0.26f, 0}, {0.06f, 0.08f, 0.03f}, c, {0, 0, 15});
      m(MeshShape::Cone, {0.09f, 0.26f, 0}, {0.06f, 0.08f, 0.03f}, c, {0, 0, -15});
      break;
    case 7:  // eye patch
      m(MeshShape::Cube, {0.05f, 0.14f, 0.125f}, {0.05f, 0.04f, 0.01f}, Color::hex(0x111111));
      m(MeshShape::Cylinder, {0, 0.15f, 0}, {0.255f, 0.01f, 0.255f}, Color::hex(0x111111));
      break;
    case 8:  // hat
      m(MeshShape::Cylinder, {0, 0.25f, 0}, {0.32f, 0.015f, 0.32f}, darker(c, 0.5f));
      m(MeshShape::Cylinder, {0, 0.32f, 0}, {0.2f, 0.14f * vary(i, 13, 0.3f), 0.2f}, darker(c, 0.5f));
      break;
    default:  // flower
      m(MeshShape::Sphere, {0.11f, 0.2f, 0.04f}, {0.06f, 0.06f, 0.03f}, c);
      m(MeshShape::Sphere, {0.11f, 0.2f, 0.05f}, {0.025f, 0.025f, 0.025f}, Color::hex(0xF7DC6F));
      break;
  }
}

// ---- the body: chest, spine (belly) and root (pelvis) ----
void chest(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Cube, {0, 0.02f, 0}, {0.3f, 0.18f, 0.17f}, kPlaceholderColor);
    return;
  }
  Color c = pick(kCloth, i);
  float w = 0.3f * vary(i, 14, 0.06f);
  // Variants 0 and 6 add no ornament; 6 is a chest 12 percent wider. The others lay a piece on the
  // front or around the collar.
  int variant = (i / 16) % 7;
  mesh(o, MeshShape::Cube, {0, 0.02f, 0}, {variant == 6 ? w * 1.12f : w, 0.18f, 0.17f}, c);
  switch (variant) {
    case 1:
      // The chest's front face is at z = 0.085, half its depth. Flat ornaments are centred just
      // beyond it so that they stand out; at exactly the same depth the two surfaces would
      // flicker. The shift of 5 in a palette of 16 means the stripe never takes the chest's own
      // colour, and the collar's shift of 8 does the same.
      mesh(o, MeshShape::Cube, {0, 0.02f, 0.086f}, {w, 0.04f, 0.005f}, pick(kCloth, i + 5));
      break;
    case 2:
      mesh(o, MeshShape::Torus, {0, 0.11f, 0}, {0.14f, 0.03f, 0.12f}, pick(kCloth, i + 8));
      break;
    case 3:
      mesh(o, MeshShape::Cube, {-0.07f, 0.02f, 0.087f}, {0.1f, 0.16f, 0.005f}, darker(c));
      mesh(o, MeshShape::Cube, {0.07f, 0.02f, 0.087f}, {0.1f, 0.16f, 0.005f}, darker(c));
      break;
    case 4:
      mesh(o, MeshShape::Diamond, {0, 0.03f, 0.09f}, {0.14f, 0.14f, 0.03f}, pick(kMetal, i));
      break;
    case 5:
      mesh(o, MeshShape::Sphere, {0.07f, 0.06f, 0.088f}, {0.035f, 0.035f, 0.01f}, pick(kAccent, i));
      break;
    default:
      break;
  }
}

void spine(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Cube, {0, 0, 0}, {0.26f, 0.11f, 0.16f}, kPlaceholderColor);
    return;
  }
  // The factor 7 shares no divisor with 16, so all the cloth colours still occur, but in another
  // order than on the chest: indices 0, 1 and 2 give entries 3, 10 and 1.
  Color c = pick(kCloth, i * 7 + 3);
  mesh(o, MeshShape::Cube, {0, 0, 0}, {0.26f * vary(i, 15, 0.07f), 0.11f, 0.16f * vary(i, 16, 0.06f)}, c);
  if (i % 3 == 0) mesh(o, MeshShape::Cube, {0, -0.045f, 0}, {0.27f, 0.025f, 0.17f}, pick(kPants, i + 4));
}

void root(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Cube, {0, -0.02f, 0}, {0.26f, 0.1f, 0.17f}, kPlaceholderColor);
    return;
  }
  Color pants = pick(kPants, i);
  mesh(o, MeshShape::Cube, {0, -0.02f, 0}, {0.26f * vary(i, 17, 0.05f), 0.1f, 0.17f}, pants);
  // Indices 0 to 9 are plain, 10 to 19 have a belt all round and 20 to 29 a buckle at the front,
  // then the cycle starts again at 30.
  switch ((i / 10) % 3) {
    case 1:
      mesh(o, MeshShape::Cube, {0, 0.03f, 0}, {0.27f, 0.025f, 0.18f}, Color::hex(0x3E2723));
      break;
    case 2:
      mesh(o, MeshShape::Cube, {0, 0.03f, 0.088f}, {0.04f, 0.03f, 0.01f}, pick(kMetal, i));
      break;
    default:
      break;
  }
}

// ---- arms: shoulder (upper arm) and elbow (forearm and hand) ----
void shoulder(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Capsule, {-0.01f, -0.07f, 0}, {0.08f, 0.17f, 0.08f}, kPlaceholderColor);
    return;
  }
  // elbow() uses the same i + 2 for a clothed forearm, so an upper arm and a forearm of the same
  // index have matching sleeves. Change both together.
  Color sleeve = pick(kCloth, i + 2);
  float thick = 0.08f * vary(i, 18, 0.12f);
  mesh(o, MeshShape::Capsule, {-0.01f, -0.07f, 0}, {thick, 0.17f, thick}, sleeve);
  switch ((i / 16) % 6) {
    case 1:
      mesh(o, MeshShape::Sphere, {-0.02f, 0.0f, 0}, {0.11f, 0.07f, 0.11f}, pick(kMetal, i));
      break;
    case 2:
      mesh(o, MeshShape::Cube, {-0.03f, 0.0f, 0}, {0.1f, 0.04f, 0.11f}, darker(sleeve));
      break;
    case 3:
      mesh(o, MeshShape::Sphere, {-0.02f, 0.0f, 0}, {0.1f, 0.06f, 0.1f}, pick(kMetal, i + 1));
      mesh(o, MeshShape::Cone, {-0.05f, 0.04f, 0}, {0.03f, 0.06f, 0.03f}, pick(kMetal, i + 1), {0, 0, 40});
      break;
    case 4:
      // The cuff's width follows the sleeve's, 10 percent more, so it shows at every arm
      // thickness.
      mesh(o, MeshShape::Cylinder, {-0.01f, -0.12f, 0}, {thick * 1.1f, 0.02f, thick * 1.1f}, darker(sleeve));
      break;
    default:
      break;
  }
}

void elbow(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Capsule, {0, -0.06f, 0}, {0.07f, 0.15f, 0.07f}, kPlaceholderColor);
    mesh(o, MeshShape::Sphere, {0, -0.14f, 0.01f}, {0.06f, 0.06f, 0.06f}, kPlaceholderColor);
    return;
  }
  // Bare forearms come in runs of four: 0 to 3 are bare, 4 to 11 clothed, 12 to 15 bare again. The
  // skin tone comes from the arm's own index, not the head's.
  bool bare = (i / 4) % 3 == 0;
  Color arm = bare ? pick(kSkin, i) : pick(kCloth, i + 2);
  mesh(o, MeshShape::Capsule, {0, -0.06f, 0}, {0.07f * vary(i, 19, 0.1f), 0.15f, 0.07f}, arm);
  Color hand = (i % 5 == 0) ? pick(kPants, i) : pick(kSkin, i);  // some wear gloves
  // The hand's position matters outside this function: buildSkinRig() puts the weapon and shield
  // anchors at the same height, 0.14 below the elbow. Moving the hand means moving those anchors.
  mesh(o, MeshShape::Sphere, {0, -0.14f, 0.01f}, Vec3{0.065f, 0.065f, 0.065f} * vary(i, 20, 0.1f), hand);
  if ((i / 12) % 4 == 1) mesh(o, MeshShape::Cylinder, {0, -0.1f, 0}, {0.08f, 0.03f, 0.08f}, pick(kMetal, i));
}

// ---- legs: hip (thigh) and knee (shin and foot) ----
void hip(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Capsule, {0, -0.1f, 0}, {0.1f, 0.21f, 0.1f}, kPlaceholderColor);
    return;
  }
  // The same shift as the shin in knee(), so a leg without boots is one colour from hip to foot
  // when both parts share an index.
  Color pants = pick(kPants, i + 3);
  float thick = 0.1f * vary(i, 21, 0.1f);
  mesh(o, MeshShape::Capsule, {0, -0.1f, 0}, {thick, 0.21f, thick}, pants);
  if ((i / 10) % 4 == 2) mesh(o, MeshShape::Cube, {-0.05f, -0.1f, 0}, {0.02f, 0.08f, 0.06f}, pick(kCloth, i));
}

void knee(GameObject& o, int i) {
  if (i == kPlaceholder) {
    mesh(o, MeshShape::Capsule, {0, -0.1f, 0}, {0.09f, 0.19f, 0.09f}, kPlaceholderColor);
    mesh(o, MeshShape::Cube, {0, -0.2f, 0.03f}, {0.1f, 0.05f, 0.16f}, kPlaceholderColor);
    return;
  }
  // Boots appear for indices 8 to 15, 32 to 39 and so on. Their colour is three palette entries
  // past the trousers', so a boot never blends into the thigh of the same index.
  bool boots = (i / 8) % 3 == 1;
  Color shin = boots ? pick(kPants, i + 6) : pick(kPants, i + 3);
  mesh(o, MeshShape::Capsule, {0, -0.1f, 0}, {0.09f * vary(i, 22, 0.1f), 0.19f, 0.09f}, shin);
  Color shoe =
      Color::hex((i % 4 == 0) ? 0x111111 : (i % 4 == 1 ? 0x6E2C00 : (i % 4 == 2 ? 0xFDFEFE : 0x7B241C)));
  mesh(o, MeshShape::Cube, {0, -0.2f, 0.03f}, {0.1f, 0.05f, 0.16f * vary(i, 23, 0.1f)}, shoe);
}

// ---- weapons (in the right hand) and shields (on the left) ----
void weapon(GameObject& o, int i) {
  // The part's origin is the grip: weapons are built upward from the hand, with their handles
  // passing through or near y = 0.
  if (i <= 0) return;  // 0: no weapon
  // Proportions vary a little by index, so that no two indices look the same.
  const float grow = vary(i, 32, 0.12f);
  auto m = [&](MeshShape shape, Vec3 offset, Vec3 size, Color c, Vec3 rotation = {}) {
    mesh(o, shape, offset, size * grow, c, rotation);
  };
  int k = i - 1;
  // Eight styles cycle over five metals, so a style changes metal each time it returns: the axe
  // has k = 1 and then 9, giving entries 1 and 10 % 5 = 0.
  Color metal = pick(kMetal, k / 8 + k);
  Color wood = Color::hex(0x7E5109);
  Color accent = pick(kAccent, k);
  switch (k % 8) {
    case 0:  // sword
      m(MeshShape::Cylinder, {0, 0, 0}, {0.025f, 0.07f, 0.025f}, wood);
      m(MeshShape::Cube, {0, 0.04f, 0}, {0.1f, 0.015f, 0.025f}, accent);
      // The blade's centre and length use the same salt on purpose. The lower end then stays at
      // about 0.05 times the factor, just above the guard at 0.04; with two different factors a
      // gap could open between them.
      m(MeshShape::Cube, {0, 0.19f * vary(i, 24, 0.15f), 0}, {0.04f, 0.28f * vary(i, 24, 0.15f), 0.01f},
        metal);
      break;
    case 1:  // axe
      m(MeshShape::Cylinder, {0, 0.12f, 0}, {0.025f, 0.3f, 0.025f}, wood);
      m(MeshShape::Cube, {0, 0.24f, 0.05f}, {0.015f, 0.1f, 0.1f}, metal);
      break;
    case 2:  // hammer
      m(MeshShape::Cylinder, {0, 0.1f, 0}, {0.025f, 0.26f, 0.025f}, wood);
      m(MeshShape::Cube, {0, 0.24f, 0}, {0.08f, 0.07f, 0.14f}, metal);
      break;
    case 3:  // spear
      m(MeshShape::Cylinder, {0, 0.15f, 0}, {0.02f, 0.5f, 0.02f}, wood);
      m(MeshShape::Cone, {0, 0.43f, 0}, {0.04f, 0.09f, 0.04f}, metal);
      break;
    case 4:  // staff with an orb
      m(MeshShape::Cylinder, {0, 0.14f, 0}, {0.022f, 0.44f, 0.022f}, wood);
      m(MeshShape::Sphere, {0, 0.38f, 0}, {0.07f, 0.07f, 0.07f}, accent);
      break;
    case 5:  // club
      // Turned upside down, because a cone points up by default: the narrow end is in the hand and
      // the thick end on top.
      m(MeshShape::Cone, {0, 0.13f, 0}, {0.07f, 0.3f, 0.07f}, wood, {180, 0, 0});
      break;
    case 6:  // dagger
      m(MeshShape::Cylinder, {0, 0, 0}, {0.02f, 0.05f, 0.02f}, wood);
      m(MeshShape::Diamond, {0, 0.09f, 0}, {0.035f, 0.13f, 0.01f}, metal);
      break;
    default:  // mace
      m(MeshShape::Cylinder, {0, 0.1f, 0}, {0.022f, 0.26f, 0.022f}, wood);
      m(MeshShape::Sphere, {0, 0.24f, 0}, {0.09f, 0.09f, 0.09f}, metal);
      // Four studs around the head, pointing out along +-x and +-z.
      for (const auto& [at, turn] : {std::pair{Vec3{0.05f, 0.24f, 0}, Vec3{0, 0, -90}},
                                     std::pair{Vec3{-0.05f, 0.24f, 0}, Vec3{0, 0, 90}},
                                     std::pair{Vec3{0, 0.24f, 0.05f}, Vec3{90, 0, 0}},
                                     std::pair{Vec3{0, 0.24f, -0.05f}, Vec3{-90, 0, 0}}})
        m(MeshShape::Cone, at, {0.02f, 0.04f, 0.02f}, metal, turn);
      break;
  }
}

void shieldPart(GameObject& o, int i) {
  if (i <= 0) return;  // 0: no shield
  // Proportions vary a little by index, so that no two indices look the same.
  const float grow = vary(i, 33, 0.12f);
  auto m = [&](MeshShape shape, Vec3 offset, Vec3 size, Color c, Vec3 rotation = {}) {
    mesh(o, shape, offset, size * grow, c, rotation);
  };
  int k = i - 1;
  // The factor 3 spreads a style over the whole palette. The round shield has k = 0, 5, 10, giving
  // cloth entries 1, 0 and 15.
  Color face = pick(kCloth, k * 3 + 1);
  Color rim = pick(kMetal, k);
  // Only the cylinders need this turn, as their thin axis is y. The cubes and the diamond are
  // already thin along x through their sizes.
  const Vec3 side{0, 0, 90};  // flat faces outward (along x)
  switch (k % 5) {
    case 0:
      m(MeshShape::Cylinder, {-0.04f, 0.02f, 0}, {0.24f, 0.03f, 0.24f}, face, side);
      m(MeshShape::Sphere, {-0.06f, 0.02f, 0}, {0.05f, 0.05f, 0.05f}, rim);
      break;
    case 1:
      m(MeshShape::Cube, {-0.04f, 0.02f, 0}, {0.03f, 0.24f, 0.2f}, face);
      break;
    case 2:
      m(MeshShape::Diamond, {-0.04f, 0.0f, 0}, {0.03f, 0.3f, 0.22f}, face);
      break;
    case 3:
      m(MeshShape::Cylinder, {-0.04f, 0.02f, 0}, {0.14f, 0.03f, 0.14f}, rim, side);
      break;
    default:
      m(MeshShape::Cube, {-0.04f, 0.05f, 0}, {0.03f, 0.36f, 0.18f}, face);
      break;
  }
}

using Maker = void (*)(GameObject&, int);

// Registers indices 0 to count - 1 and, when asked, the placeholder under its own number. Pass
// true only for a maker that tests for kPlaceholder: hair(), for one, would take 9999 as a normal
// index and draw style 833 % 9 = 5. A count must also stay at or below the placeholder's number,
// or the two names would collide.
void addKind(const char* kind, int count, Maker make, bool placeholder) {
  // The index is captured by value, because the function may be run after the loop has ended, when
  // a reference to i would no longer be valid.
  for (int i = 0; i < count; ++i)
    eng::Templates::add(eng::cat("Parts/", kind, "/", i), [make, i](GameObject& o) { make(o, i); });
  if (placeholder)
    eng::Templates::add(eng::cat("Parts/", kind, "/", kPlaceholder),
                        [make](GameObject& o) { make(o, kPlaceholder); });
}

// Creates a bone under a parent at a local position.
GameObject& bone(const char* name, eng::Transform& parent, Vec3 at) {
  // The new object belongs to the parent's world; callers get a reference and do not delete it.
  // The position is set after parenting and is relative to the parent.
  GameObject* b = parent.gameObject().world().createObject(name, &parent);
  b->transform().setLocalPosition(at);
  return *b;
}
// An anchor: a leaf under a bone, holding nothing but the parts put there.
eng::Ref<GameObject> anchor(const char* name, GameObject& boneObject, Vec3 at = {}) {
  // With the default position the part's origin coincides with the bone's, so the part turns about
  // the joint itself.
  return eng::Ref<GameObject>(&bone(name, boneObject.transform(), at));
}

}  // namespace

// Parts that make up one limb or the body share a count, so one index is valid for both: spine
// with root, shoulder with elbow, hip with knee. The kind strings are part of the template names,
// so a renamed kind must be renamed wherever those names are put together.
void registerPartTemplates() {
  using CM = CharacterManager;
  addKind("Head", CM::HEAD_COUNT, head, true);
  addKind("Hair", CM::HAIR_COUNT, hair, false);
  addKind("Accessories", CM::ACC_COUNT, accessory, false);
  addKind("Chest", CM::CHEST_COUNT, chest, true);
  addKind("Spine", CM::BODY_COUNT, spine, true);
  addKind("Root", CM::BODY_COUNT, root, true);
  addKind("Shoulder", CM::ARM_COUNT, shoulder, true);
  addKind("Elbow", CM::ARM_COUNT, elbow, true);
  addKind("Hip", CM::LEG_COUNT, hip, true);
  addKind("Knee", CM::LEG_COUNT, knee, true);
  addKind("Weapon", CM::WEAPON_COUNT, weapon, false);
  addKind("Shield", CM::SHIELD_COUNT, shieldPart, false);
}

Skinparts* buildSkinRig(GameObject& model) {
  // A figure about one unit tall, feet at y = 0, facing +z. The bones nest (hips,
  // spine, chest, head; shoulders and elbows; hips and knees) so that an
  // animation can turn them; the anchors are leaves, so clearing an anchor's
  // parts never touches another anchor.
  using namespace rig;
  // Each bone needs its parent's transform, so the order runs from the hips outward. Positions add
  // up along the chain: the chest is at 0.46 + 0.10 + 0.12 = 0.68 and the neck at 0.84. Down the
  // leg, 0.46 - 0.02 - 0.21 puts the knee at 0.23, and knee()'s shoe, 0.2 lower, rests about on
  // the ground. Changing one length shifts everything below it in the hierarchy.
  GameObject& hips = bone(kBoneNames[kHips], model.transform(), {0, 0.46f, 0});
  GameObject& spineBone = bone(kBoneNames[kSpine], hips.transform(), {0, 0.10f, 0});
  GameObject& chestBone = bone(kBoneNames[kChest], spineBone.transform(), {0, 0.12f, 0});
  GameObject& headBone = bone(kBoneNames[kHead], chestBone.transform(), {0, 0.16f, 0});
  GameObject& lShoulder = bone(kBoneNames[kLShoulder], chestBone.transform(), {-0.17f, 0.10f, 0});
  GameObject& lElbow = bone(kBoneNames[kLElbow], lShoulder.transform(), {-0.02f, -0.16f, 0});
  // The right-side bones repeat the left ones with x negated. Keep the pairs equal, or the figure
  // becomes lopsided.
  GameObject& rShoulder = bone(kBoneNames[kRShoulder], chestBone.transform(), {0.17f, 0.10f, 0});
  GameObject& rElbow = bone(kBoneNames[kRElbow], rShoulder.transform(), {0.02f, -0.16f, 0});
  GameObject& lHip = bone(kBoneNames[kLHip], hips.transform(), {-0.08f, -0.02f, 0});
  GameObject& lKnee = bone(kBoneNames[kLKnee], lHip.transform(), {0, -0.21f, 0});
  GameObject& rHip = bone(kBoneNames[kRHip], hips.transform(), {0.08f, -0.02f, 0});
  GameObject& rKnee = bone(kBoneNames[kRKnee], rHip.transform(), {0, -0.21f, 0});

  auto* sp = model.addComponent<Skinparts>();
  sp->LowerSpine = anchor("LowerSpine", hips);
  sp->Spine = anchor("Spine", spineBone);
  sp->Chest = anchor("Chest", chestBone);
  // Head, hair and accessory share one origin at the neck, which is why their makers use heights
  // measured from there, but each has its own anchor and can be exchanged separately.
  sp->Head = anchor("Head", headBone);
  sp->Hair = anchor("Hair", headBone);
  sp->HeadAccesories = anchor("HeadAccesories", headBone);
  sp->LShoulder = anchor("LShoulder", lShoulder);
  sp->LElbow = anchor("LElbow", lElbow);
  // The two hand-held anchors hang from the elbow bones and so follow the forearm. Their offset
  // sets them at the hand, a little in front of its centre.
  sp->LShield = anchor("LShield", lElbow, {0, -0.14f, 0.02f});
  sp->RShoulder = anchor("RShoulder", rShoulder);
  sp->RElbow = anchor("RElbow", rElbow);
  sp->RWeapon = anchor("RWeapon", rElbow, {0, -0.14f, 0.02f});
  sp->LHip = anchor("LHip", lHip);
  sp->LKnee = anchor("LKnee", lKnee);
  sp->RHip = anchor("RHip", rHip);
  sp->RKnee = anchor("RKnee", rKnee);
  return sp;
}

}  // namespace scene
