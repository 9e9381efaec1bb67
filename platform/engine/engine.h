// The engine layer's whole interface: include this from game code.
#pragma once

#include "platform/engine/animator.h"
#include "platform/engine/audio.h"
#include "platform/engine/handle.h"
#include "platform/engine/input.h"
#include "platform/engine/math.h"
#include "platform/engine/methods.h"
#include "platform/engine/object.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/routine.h"
#include "platform/engine/value.h"
#include "platform/engine/world.h"
