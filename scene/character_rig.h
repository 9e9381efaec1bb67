// The bones of the character rig (scene::buildSkinRig), for the rig itself and
// for the clips that move it.
//
// The figure is about one unit tall, feet at y = 0, facing +z, its right side
// toward +x. Every bone rests unturned, so a clip's rotations are the bones'
// local Euler angles: a positive turn about x swings a hanging limb backward
// and leans the upright body forward; a positive turn about z swings a
// hanging limb toward +x (out to the right, in to the left).
#pragma once

namespace scene::rig {

enum Bone : int {
  kHips,
  kSpine,
  kChest,
  kHead,
  kLShoulder,
  kLElbow,
  kRShoulder,
  kRElbow,
  kLHip,
  kLKnee,
  kRHip,
  kRKnee,
  kBoneCount
};

inline constexpr const char* kBoneNames[kBoneCount] = {
    "Bone_Hips",      "Bone_Spine",  "Bone_Chest", "Bone_Head",  "Bone_LShoulder", "Bone_LElbow",
    "Bone_RShoulder", "Bone_RElbow", "Bone_LHip",  "Bone_LKnee", "Bone_RHip",      "Bone_RKnee"};

}  // namespace scene::rig
