// assetgen OUTDIR [--preview FILE.png]: writes every picture the game shows to OUTDIR/img,
// every sound it plays to OUTDIR/snd and its icon to OUTDIR/icon, the same bytes on every run;
// optionally a preview sheet.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "assets.h"

namespace {

// Reads the command line, makes the output folders, then generates the assets and writes them one
// after another. The folders come first because opening a file does not create them. The first
// failure ends the run with a message and exit code 1, leaving files already written in place;
// wrong arguments give 2.
bool makeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "assetgen: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "assetgen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; it also reports
  // errors from flushing buffered bytes.
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "assetgen: writing %s failed\n", path.c_str());
    return false;
  }
  return true;
}

int usage() {
  std::fprintf(stderr, "usage: assetgen OUTDIR [--preview FILE.png]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outDir, preview;
  for (int i = 1; i < argc; ++i) {
    // A trailing --preview without a file name falls through to the usage message.
    if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
      preview = argv[++i];
    } else if (argv[i][0] != '-' && outDir.empty()) {
      // A second folder name also ends in usage, as outDir is already set.
      outDir = argv[i];
    } else {
      return usage();
    }
  }
  if (outDir.empty()) return usage();

  // Left to right: mkdir makes one level at a time, so outDir must exist before its subfolders.
  if (!makeDir(outDir) || !makeDir(outDir + "/img") || !makeDir(outDir + "/snd") ||
      !makeDir(outDir + "/icon"))
    return 1;
  std::vector<ImageAsset> images;
  // makeImages throws when a label uses a character the font lacks; that is caught here before any
  // file is written.
  try {
    images = makeImages();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "assetgen: %s\n", e.what());
    return 1;
  }
  for (const ImageAsset& img : images) {
    if (!writeFile(outDir + "/img/" + img.file, img.canvas.encodeTga())) return 1;
  }
  for (const SoundAsset& snd : makeSounds()) {
    if (!writeFile(outDir + "/snd/" + snd.file, encodeWav(snd.samples))) return 1;
  }
  const std::string svg = iconSvg();
  if (!writeFile(outDir + "/icon/stone-drift.svg", std::vector<uint8_t>(svg.begin(), svg.end())) ||
      !writeFile(outDir + "/icon/stone-drift.png", iconPng(kWindowIconSize)) ||
      !writeFile(outDir + "/icon/stone-drift.ico", iconIco(kIcoSizes)))
    return 1;
  for (int size : kWebIconSizes) {
    if (!writeFile(outDir + "/icon/stone-drift-" + std::to_string(size) + ".png", iconPng(size))) return 1;
  }
  // Runs last and reuses the pictures made above, so a failed preview still leaves the full set of
  // assets.
  if (!preview.empty() && !writePreview(preview, images)) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", preview.c_str());
    return 1;
  }
  return 0;
}
