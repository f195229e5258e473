// Every sound and image the game uses. Read from the first row to the null row.
#include "shell/assets.h"

// "lose" shares channel 2 with the looping "tune", so losing the last ship silences the music;
// "ufo" is alone on channel 5, so stopping that channel silences exactly the saucer's hum.
const SndEntry sndTable[] = {
    // name       flags       holdMs  path
    {"hit",       0x10,       0,      "../assets/snd/fail.wav"},
    {"fire",      0x20,       0,      "../assets/snd/fire.wav"},
    {"tune",      0x100040,   0,      "../assets/snd/Driftmoor6ShortLoop.wav"},
    {"lose",      0x40,       0,      "../assets/snd/vic.wav"},
    {"wave",      0x80,       0,      "../assets/snd/hpup.wav"},
    {"boom",      0x100,      0,      "../assets/snd/hit.wav"},
    {"ufo",       0x100200,   0,      "../assets/snd/snd2.wav"},
    {"stop all",  0x800000,   0,      "stopall"},  // a command entry: stops every channel
    {nullptr,     0,          0,      nullptr},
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
