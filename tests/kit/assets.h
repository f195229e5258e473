// The game's asset files: the name each is registered under and its path under the asset
// folder, in the order the game registers them.
#pragma once

#include <string>
#include <vector>

namespace kit {

struct AssetFile {
  const char* name;  // the name the game registers it under
  const char* path;  // under the asset folder
  std::string file() const {  // the file's own name
    std::string p = path;
    return p.substr(p.rfind('/') + 1);
  }
};

inline const std::vector<AssetFile> kSounds = {
    {"hit", "snd/fail.wav"}, {"fire", "snd/fire.wav"}, {"tune", "snd/Driftmoor6ShortLoop.wav"},
    {"lose", "snd/vic.wav"}, {"wave", "snd/hpup.wav"}, {"boom", "snd/hit.wav"},
    {"ufo", "snd/snd2.wav"}};
inline const std::vector<AssetFile> kImages = {
    {"num", "img/num.tga"},   {"score", "img/score.tga"},       {"ship", "img/ship.tga"},
    {"wave", "img/wave.tga"}, {"logo", "img/logo.tga"},         {"gameover", "img/gameover.tga"},
    {"inv", "img/inv.tga"},   {"continue", "img/continue.tga"}, {"restart", "img/restart.tga"}};

}  // namespace kit
