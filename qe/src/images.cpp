// The TGA image registry. Names are recorded at start-up; a picture is read and made into a
// texture the first time it is bound. The header is checked against the file before the
// decoder sees it, because the decoder neither reports a truncated file nor copes with a zero
// width or height.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files.h"
#include "gfx/gfx.h"
#include "images.h"
#include "qe.h"

namespace {

enum class State { Unread, Ready, Failed };

struct Image {
  std::string name;
  std::string path;
  uint32_t flags = 0;
  State state = State::Unread;
  unsigned texture = 0;
};

std::vector<Image> images;

constexpr int kMaxSide = 8192;
constexpr size_t kHeaderSize = 18;

unsigned le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Even the largest picture we accept, run-length coded at its worst, is smaller than this.
constexpr size_t kMaxFileBytes = 512u << 20;

// A file's bytes as read, looked at in place.
struct Bytes {
  const uint8_t* at;
  size_t count;
  size_t size() const { return count; }
  const uint8_t* data() const { return at; }
  bool empty() const { return count == 0; }
  uint8_t operator[](size_t i) const { return at[i]; }
};

// Walks the run-length packets so that a stream which ends early, or runs past the picture,
// is refused before decoding.
bool rleFits(const Bytes& file, size_t pos, uint64_t pixels,
             unsigned bytesPerPixel) {
  uint64_t done = 0;
  while (done < pixels) {
    if (pos >= file.size()) return false;
    uint8_t packet = file[pos++];
    uint64_t count = (packet & 0x7fu) + 1u;
    uint64_t bytes = (packet & 0x80u) ? bytesPerPixel : count * bytesPerPixel;
    if (done + count > pixels || bytes > file.size() - pos) return false;
    pos += bytes;
    done += count;
  }
  return true;
}

// Empty string when the header fits the file and our limits, else why not.
std::string checkTga(const Bytes& file) {
  if (file.empty()) return "empty file";
  if (file.size() < kHeaderSize) return "truncated";
  const uint8_t* h = file.data();
  unsigned idLength = h[0], mapType = h[1], type = h[2];
  unsigned mapFirst = le16(h + 3), mapLength = le16(h + 5), mapBits = h[7];
  unsigned width = le16(h + 12), height = le16(h + 14), depth = h[16];
  bool mapped = type == 1 || type == 9;
  bool grey = type == 3 || type == 11;
  bool rle = type >= 9;
  if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11))
    return "unsupported image type " + std::to_string(type);
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
    return "bad size " + std::to_string(width) + "x" + std::to_string(height);
  bool trueColourDepth = depth == 15 || depth == 16 || depth == 24 || depth == 32;
  if ((mapped || grey) ? depth != 8 : !trueColourDepth)
    return "bad bits per pixel " + std::to_string(depth) + " for type " + std::to_string(type);
  size_t mapBytes = 0;
  if (mapped) {
    if (mapType != 1 || mapLength < 1 || mapFirst + mapLength > 256 ||
        !(mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32))
      return "bad colour map";
    mapBytes = static_cast<size_t>(mapLength) * ((mapBits + 7) / 8);
  } else if (mapType != 0 || mapLength != 0) {
    return "bad colour map";
  }
  size_t dataStart = kHeaderSize + idLength + mapBytes;
  if (dataStart > file.size()) return "truncated";
  unsigned bytesPerPixel = (depth + 7) / 8;
  uint64_t pixels = static_cast<uint64_t>(width) * height;
  if (rle) {
    if (!rleFits(file, dataStart, pixels, bytesPerPixel)) return "truncated";
  } else if (pixels * bytesPerPixel > file.size() - dataStart) {
    return "truncated";
  }
  return std::string();
}

// Reads, checks, decodes and uploads; empty on success, else why not.
std::string load(Image& img) {
  if (!SDL_GL_GetCurrentContext()) return "no GL context";
  // Read once, by the engine: a FIFO or a device is refused, not waited for.
  qei::FileBytes bytes;
  std::string why = qei::fileRead(img.path.c_str(), kMaxFileBytes, bytes);
  if (!why.empty()) return why;
  Bytes file{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  why = checkTga(file);
  if (!why.empty()) return why;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return SDL_GetError();
  SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, "TGA");
  if (!decoded) return std::string("cannot decode: ") + IMG_GetError();
  // RGBA32 is R, G, B, A in memory on every machine; rows come top first whatever the origin.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(decoded);
  if (!rgba) return std::string("cannot convert: ") + SDL_GetError();
  SDL_LockSurface(rgba);
  unsigned tex = gfx::textureCreate(rgba->pixels, rgba->w, rgba->h, rgba->pitch / 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  if (!tex) return "texture upload failed";
  img.texture = tex;
  return std::string();
}

Image* find(const char* name) {
  for (auto& img : images)
    if (img.name == name) return &img;
  return nullptr;
}

void release(Image& img) {
  if (img.texture && SDL_GL_GetCurrentContext()) gfx::textureDelete(img.texture);
  img.texture = 0;
}

}  // namespace

int qeImgNew(const char* name, uint32_t flags, const char* path) {
  if (!name || !*name || !path) return -1;
  char resolved[4096];
  if (qeFileResolve(path, resolved, sizeof resolved) < 0) {
    qePrintf("images: %s: %s; not loaded\n", path, qei::fileWhyMissing(path).c_str());
    return -1;
  }
  Image* img = find(name);
  if (!img) {
    images.push_back(Image());
    img = &images.back();
    img->name = name;
  } else {
    release(*img);
  }
  img->path = resolved;
  img->flags = flags;
  img->state = State::Unread;
  return 0;
}

int qeTexBind(const char* name) {
  if (!name) {
    gfx::textureBind(0);
    return 0;
  }
  Image* img = find(name);
  if (img && img->state == State::Unread) {
    std::string why = load(*img);
    if (why == "no GL context") return -1;  // not the file's fault: try again when there is one
    if (!why.empty()) {
      qePrintf("** qeTexBind() %s: %s: %s\n", img->name.c_str(), img->path.c_str(), why.c_str());
      img->state = State::Failed;
    } else {
      img->state = State::Ready;
    }
  }
  if (!img || img->state != State::Ready) {
    gfx::textureBind(0);
    return -1;
  }
  gfx::textureBind(img->texture);
  return 0;
}

namespace qei {

void imagesContextRestored() {
  for (auto& img : images) {
    if (img.state != State::Ready) continue;
    release(img);
    img.state = State::Unread;
  }
}

void imagesShutdown() {
  for (auto& img : images) release(img);
  images.clear();
  images.shrink_to_fit();
}

}  // namespace qei
