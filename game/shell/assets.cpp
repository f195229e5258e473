// Every sound and image the game uses. Read from the first row to the null row.
#include "shell/assets.h"

#include "engine/binding.h"

namespace {

// The flag that lets a sound play on channel c only; every sound has priority 0.
constexpr uint32_t onChannel(int c) { return 1u << (QE_SND_CHANNEL_SHIFT + c); }

}  // namespace

// "lose" shares channel 2 with the looping "tune", so losing the last ship silences the music;
// "ufo" is alone on channel 5, so stopping that channel silences exactly the saucer's hum.
const SndEntry sndTable[] = {
    // name       flags                        holdMs  path
    {"hit",       onChannel(0),                0,      "../assets/snd/fail.wav"},
    {"fire",      onChannel(1),                0,      "../assets/snd/fire.wav"},
    {"tune",      onChannel(2) | QE_SND_LOOP,  0,      "../assets/snd/Driftmoor6ShortLoop.wav"},
    {"lose",      onChannel(2),                0,      "../assets/snd/vic.wav"},
    {"wave",      onChannel(3),                0,      "../assets/snd/hpup.wav"},
    {"boom",      onChannel(4),                0,      "../assets/snd/hit.wav"},
    {"ufo",       onChannel(5) | QE_SND_LOOP,  0,      "../assets/snd/snd2.wav"},
    {"stop all",  QE_SND_COMMAND,              0,      "stopall"},  // stops every channel
    {nullptr,     0,                           0,      nullptr},
};

// Image names live apart from sound names, so the image "wave" is not the sound "wave".
const ImgEntry imgTable[] = {
    // name       flags  path
    {"num",       0,     "../assets/img/num.tga"},
    {"score",     0,     "../assets/img/score.tga"},
    {"ship",      0,     "../assets/img/ship.tga"},
    {"wave",      0,     "../assets/img/wave.tga"},
    {"logo",      0,     "../assets/img/logo.tga"},
    {"gameover",  0,     "../assets/img/gameover.tga"},
    {"inv",       0,     "../assets/img/inv.tga"},
    {"continue",  0,     "../assets/img/continue.tga"},
    {"restart",   0,     "../assets/img/restart.tga"},
    {nullptr,     0,     nullptr},
};
