// Linux: SDL_mixer and SDL_image loaded at their first use, not with the program.
//
// Debian's builds of the two bring some sixty more libraries with them, a decoder for every
// format they know. Linked in, all of them were loaded and relocated before main, and every
// symbol looked up after that searched them too: the GL driver's thousands, when the window
// opens. That made the start about a fifth slower than a bare SDL window's. Loaded here at the
// first call (the window's icon, the sound device), after the GL driver, and into a scope of
// their own, they cost a few milliseconds. (Loaded ahead on a thread of their own, beside the
// start-up, they gained nothing: SDL's video start loads libraries too, and waits for the
// loader the thread holds.)
//
// Each function of theirs the engine (or a test) calls is defined below under its own name,
// with the library's own declaration checking its type, and forwards to the library's: a call
// of one not listed fails to link, and its line goes here. A library that cannot be loaded
// (not installed, or no file left to open it with) fails each call as the library fails one,
// its reason in SDL_GetError: the sound plays silent, a picture is not loaded, the run goes on.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include <SDL_image.h>
#include <SDL_mixer.h>

namespace {

struct Library {
  explicit Library(const char* name) : file(name) {}
  const char* file;
  std::once_flag once;
  void* handle = nullptr;
  std::string error;  // dlerror's answer, which belongs to the thread that asked
};
Library mixer{"libSDL2_mixer-2.0.so.0"};
Library image{"libSDL2_image-2.0.so.0"};

// Loaded once, by whichever thread asks first (the sound device's thread may); any other waits
// for it.
void* load(Library& lib) {
  std::call_once(lib.once, [&lib] {
    lib.handle = dlopen(lib.file, RTLD_LAZY | RTLD_LOCAL);
    if (!lib.handle) {
      const char* why = dlerror();
      lib.error = why ? why : "not found";
    }
  });
  return lib.handle;
}

// The library's function, or null with SDL's error set.
void* symbol(Library& lib, const char* name) {
  void* found = load(lib) ? dlsym(lib.handle, name) : nullptr;
  if (!found)
    SDL_SetError("cannot load %s from %s: %s", name, lib.file,
                 lib.handle ? "no such function" : lib.error.c_str());
  return found;
}

// A failed call that was to close its source (or destination) closes it, as the library's would.
template <typename T>
T closed(SDL_RWops* rw, int close, T failed) {
  if (close && rw) SDL_RWclose(rw);
  return failed;
}

}  // namespace

// The library's function NAME, found at its first call; without it, the call returns failed.
#define QE_FORWARD(lib, ret, name, params, args, failed)                           \
  extern "C" ret SDLCALL name params {                                             \
    static const auto real = reinterpret_cast<decltype(&name)>(symbol(lib, #name)); \
    if (!real) return failed;                                                      \
    return real args;                                                              \
  }

QE_FORWARD(mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunk),
           (frequency, format, channels, chunk), -1)
QE_FORWARD(mixer, void, Mix_CloseAudio, (void), (), )
QE_FORWARD(mixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
           (frequency, format, channels), 0)
QE_FORWARD(mixer, int, Mix_AllocateChannels, (int channels), (channels), 0)
QE_FORWARD(mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
           closed(src, freesrc, nullptr))
QE_FORWARD(mixer, Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
QE_FORWARD(mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )
QE_FORWARD(mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
           (channel, chunk, loops), -1)
QE_FORWARD(mixer, int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
           (channel, chunk, loops, ticks), -1)
QE_FORWARD(mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
QE_FORWARD(mixer, void, Mix_Pause, (int channel), (channel), )
QE_FORWARD(mixer, void, Mix_Resume, (int channel), (channel), )
QE_FORWARD(mixer, int, Mix_Paused, (int channel), (channel), 0)
QE_FORWARD(mixer, int, Mix_Playing, (int channel), (channel), 0)
QE_FORWARD(mixer, Mix_Chunk*, Mix_GetChunk, (int channel), (channel), nullptr)
QE_FORWARD(mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)
QE_FORWARD(mixer, int, Mix_MasterVolume, (int volume), (volume), 0)

QE_FORWARD(image, SDL_Surface*, IMG_Load, (const char* file), (file), nullptr)
QE_FORWARD(image, SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc),
           closed(src, freesrc, nullptr))
QE_FORWARD(image, SDL_Surface*, IMG_LoadTyped_RW, (SDL_RWops * src, int freesrc, const char* type),
           (src, freesrc, type), closed(src, freesrc, nullptr))
QE_FORWARD(image, SDL_Surface*, IMG_LoadSizedSVG_RW, (SDL_RWops * src, int width, int height),
           (src, width, height), nullptr)
QE_FORWARD(image, int, IMG_SavePNG_RW, (SDL_Surface * surface, SDL_RWops* dst, int freedst),
           (surface, dst, freedst), closed(dst, freedst, -1))
