// The Windows installer under Wine, as a player's machine takes it: an older version installed
// and then replaced by this one, which leaves one entry to remove it, with the game's name,
// version, publisher and icon; the players' files in Program Files\Stone Drift, the same bytes
// as the zip's; a Start-menu shortcut to the program with the game's icon; the installed game
// plays the zip's pictures; and removing it leaves no file, shortcut or registry entry behind.
// It runs in a Wine prefix of its own (a copy of the tests' one in hard links): nothing else
// changes that prefix's files and registry while they are compared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/files.h"
#include "kit/game_run.h"
#include "kit/pictures.h"
#include "kit/x_windows.h"
#include "qe.h"

namespace {

using namespace kit;

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}
std::string version() { return envOr("GAME_VERSION", ""); }
std::string installer() { return envOr("WINDOWS_MSI", ""); }
std::string windowsZip() {
  return envOr("WINDOWS_ZIP", sourceDir() + "/build-windows/stone-drift-windows-x64.zip");
}

const char kUninstall[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// One Wine prefix and what runs in it. Wine's own desktop integration (menu files for each
// shortcut, kept in its registry) is off: it is Wine's, not the installer's.
struct Prefix {
  std::string path, env;
  explicit Prefix(const std::string& at) : path(at) {
    env = "WINEPREFIX=" + shellWord(path) + " WINEDEBUG=-all " +
          "WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d' ";
  }
  bool wine(const std::string& args, std::string* out = nullptr) const {
    return shell(env + "wine " + args + " </dev/null", out);
  }
  std::string driveC() const { return path + "/drive_c"; }
  // Every file and folder of drive C, and every registry key and value of the machine and the
  // user, as text to set beside a later one.
  std::string state() const {
    std::string files, machine, user;
    shell("cd " + shellWord(driveC()) + " && find . | LC_ALL=C sort", &files);
    std::string dir = path + "/state";
    shell("mkdir -p " + shellWord(dir));
    wine("regedit /E " + shellWord(dir + "/m.reg") + " HKEY_LOCAL_MACHINE");
    wine("regedit /E " + shellWord(dir + "/u.reg") + " HKEY_CURRENT_USER");
    shell("iconv -f UTF-16 -t UTF-8 " + shellWord(dir + "/m.reg"), &machine);
    shell("iconv -f UTF-16 -t UTF-8 " + shellWord(dir + "/u.reg"), &user);
    shell("rm -rf " + shellWord(dir));
    // Less what Wine writes of the display at each start: a date, and a key of a new name.
    std::string all;
    bool display = false;
    for (const std::string& line : lines(files + "\n----\n" + machine + "\n----\n" + user)) {
      if (line.rfind("[", 0) == 0)
        display = line.rfind("[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Video\\", 0) == 0;
      if (!display && line.find("\"DriverDateData\"=") == std::string::npos) all += line + "\n";
    }
    return all;
  }
  ~Prefix() { shell(env + "wineserver -k"); }
};

// The product code an installer carries (its Property table).
std::string productCode(const std::string& msi) {
  std::string table;
  shell("msiinfo export " + shellWord(msi) + " Property", &table);
  for (const std::string& line : lines(table))
    if (line.rfind("ProductCode\t", 0) == 0) return line.substr(12, 38);
  return "";
}

// The values of one key, "name=data" each, as reg.exe lists them.
std::vector<std::string> keyValues(const Prefix& p, const std::string& key) {
  std::string out;
  std::vector<std::string> values;
  if (!p.wine("reg query " + shellWord(key), &out)) return values;
  for (std::string line : lines(out)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t type = line.find("    REG_");
    if (line.rfind("    ", 0) != 0 || type == std::string::npos) continue;
    size_t data = line.find("    ", type + 4);
    std::string value = data == std::string::npos ? "" : line.substr(data + 4);
    values.push_back(line.substr(4, type - 4) + "=" + value);
  }
  return values;
}

bool has(const std::vector<std::string>& values, const std::string& one) {
  for (const std::string& v : values)
    if (v == one) return true;
  return false;
}

// The text's bytes as UTF-16, as a shortcut keeps its strings.
std::string utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string(1, c) + '\0';
  return out;
}

// The same scripted run (Space at 2 and 10) of a program, run through launcher when given;
// the snapshots of frames 1, 9 and 20 go to dir.
Result scriptedRun(const std::string& launcher, const std::string& binary, const std::string& workDir,
                   const std::map<std::string, std::string>& env, const std::string& dir) {
  Keys keys;
  keys.tap(2, QE_BTN_SPACE).tap(10, QE_BTN_SPACE);
  writeFile(dir + "/keys.txt", keys.text);
  Launch l = scripted(20);
  l.launcher = launcher;
  l.binary = binary;
  l.workDir = workDir;
  for (const auto& [name, value] : env) l.env[name] = value;
  l.env["QE_INPUT"] = dir + "/keys.txt";
  l.env["QE_SNAPSHOT"] = "1:" + dir + "/1.png,9:" + dir + "/9.png,20:" + dir + "/20.png";
  return run(l);
}

TEST(Installer, ReplacesAnOlderOneInstallsPlaysAndLeavesNothingWhenRemoved) {
  ASSERT_FALSE(installer().empty()) << "WINDOWS_MSI names the installer";
  ASSERT_FALSE(version().empty()) << "GAME_VERSION names its version";
  ScratchTree tree("installer");
  const std::string& dir = tree.root;
  ASSERT_TRUE(shell("cp -al " + shellWord(envOr("WINEPREFIX", "")) + " " + shellWord(dir + "/prefix")));
  Prefix p(dir + "/prefix");
  ASSERT_TRUE(shell("cd " + shellWord(dir) + " && unzip -q " + shellWord(windowsZip())));
  const std::string unpacked = dir + "/stone-drift-windows-x64";
  // What the installer service and a first window make of a fresh prefix, once and for good,
  // is made first: another product installed and removed, and the zip's game run once.
  ASSERT_TRUE(writeFile(dir + "/other.txt", "another product\n"));
  ASSERT_TRUE(writeFile(dir + "/other.wxs", R"(<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="1A6F0C52-3B1D-4E7A-9C21-7D0B5E4F8A36" Name="Other" Language="1033" Version="1.0.0"
           Manufacturer="Others" UpgradeCode="5C2E9B17-8D3A-4F60-A1B4-0E7C6D2F9B85">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"/>
    <Media Id="1" Cabinet="other.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir"><Directory Id="ProgramFiles64Folder">
      <Directory Id="OtherDir" Name="Other"><Component Id="Other" Guid="*" Win64="yes">
        <File Id="Other" Source="other.txt" KeyPath="yes"/></Component></Directory>
    </Directory></Directory>
    <Feature Id="Other" Level="1"><ComponentRef Id="Other"/></Feature>
  </Product>
</Wix>
)"));
  ASSERT_TRUE(shell("cd " + shellWord(dir) + " && wixl -a x64 -o other.msi other.wxs"));
  ASSERT_TRUE(p.wine("msiexec /i " + shellWord(dir + "/other.msi") + " /qn"));
  ASSERT_TRUE(p.wine("msiexec /x " + shellWord(dir + "/other.msi") + " /qn"));
  Launch once = scripted(1);
  once.launcher = "/usr/bin/wine";
  once.binary = unpacked + "/stone-drift.exe";
  once.env["WINEPREFIX"] = p.path;
  ASSERT_EQ(run(once).status, 0);
  const std::string before = p.state();

  // An older version of the same folder, made as scripts/windows makes this one.
  const std::string older = dir + "/stone-drift-0.9.0-x64.msi";
  ASSERT_TRUE(shell("cd " + shellWord(sourceDir() + "/build-windows") +
                    " && SOURCE_DATE_EPOCH=1790000000 bash -c 'source ../scripts/msi.sh && make_msi \"$0\" 0.9.0 "
                    "stone-drift-windows-x64 stone-drift.ico' " + shellWord(older)));
  const std::string oldCode = productCode(older), newCode = productCode(installer());
  ASSERT_EQ(oldCode.size(), 38u);
  ASSERT_EQ(newCode.size(), 38u);
  ASSERT_NE(oldCode, newCode) << "each version its own product";
  ASSERT_TRUE(p.wine("msiexec /i " + shellWord(older) + " /qn"));
  EXPECT_TRUE(has(keyValues(p, std::string(kUninstall) + "\\" + oldCode), "DisplayVersion=0.9.0"));

  // This version replaces it.
  ASSERT_TRUE(p.wine("msiexec /i " + shellWord(installer()) + " /qn"));
  EXPECT_TRUE(keyValues(p, std::string(kUninstall) + "\\" + oldCode).empty()) << "the older one is gone";
  const std::vector<std::string> entry = keyValues(p, std::string(kUninstall) + "\\" + newCode);
  const std::string folder = "C:\\Program Files\\Stone Drift\\";
  for (const std::string& v : std::vector<std::string>{"DisplayName=Stone Drift", "DisplayVersion=" + version(),
                               "Publisher=Stone Drift developers",
                               "DisplayIcon=" + folder + "stone-drift.exe,0"})
    EXPECT_TRUE(has(entry, v)) << v;

  // The zip's files, the same bytes, and nothing else.
  const std::string installed = p.driveC() + "/Program Files/Stone Drift";
  std::string zipFiles, installedFiles;
  ASSERT_TRUE(shell("cd " + shellWord(unpacked) +
                    " && find . -type f | LC_ALL=C sort | xargs sha256sum", &zipFiles));
  ASSERT_TRUE(shell("cd " + shellWord(installed) + " && find . -type f | LC_ALL=C sort | xargs sha256sum",
                    &installedFiles));
  EXPECT_NE(zipFiles.find("./stone-drift.exe"), std::string::npos);
  EXPECT_EQ(installedFiles, zipFiles);

  // One shortcut, to the program, working in its folder, with the game's icon. Wine puts a
  // machine's Start-menu shortcuts into the user's folder.
  std::string shortcuts;
  shell("cd " + shellWord(p.driveC()) + " && find . -name '*.lnk' -newer " + shellWord(older), &shortcuts);
  ASSERT_EQ(lines(shortcuts).size(), 1u) << shortcuts;
  EXPECT_NE(shortcuts.find("/Start Menu/Programs/Stone Drift.lnk"), std::string::npos) << shortcuts;
  const std::string link = readFile(p.driveC() + "/" + lines(shortcuts)[0]);
  EXPECT_NE(link.find(folder + "stone-drift.exe"), std::string::npos) << "the program";
  EXPECT_NE(link.find(utf16(folder.substr(0, folder.size() - 1))), std::string::npos) << "its folder";
  EXPECT_NE(link.find(utf16(newCode + "\\GameIcon")), std::string::npos) << "the game's icon";

  // The installed game plays as the zip's does, started as the shortcut starts it.
  const std::string inst = dir + "/installed", zip = dir + "/zip";
  ASSERT_TRUE(shell("mkdir -p " + shellWord(inst) + " " + shellWord(zip)));
  Result r = scriptedRun("/usr/bin/wine", installed + "/stone-drift.exe", installed,
                         {{"WINEPREFIX", p.path}, {"WINEDEBUG", "-all"}}, inst);
  ASSERT_EQ(r.status, 0) << describe(r);
  Result z = scriptedRun("", gameBinary(), "", {}, zip);
  ASSERT_EQ(z.status, 0) << describe(z);
  for (const char* f : {"/1.png", "/9.png", "/20.png"})
    EXPECT_TRUE(samePixels(inst + f, zip + f)) << f;
  shell("rm -rf " + shellWord(inst) + " " + shellWord(zip));

  // Removed, the prefix is as it was before the first install.
  ASSERT_TRUE(p.wine("msiexec /x " + shellWord(installer()) + " /qn"));
  const std::string after = p.state();
  EXPECT_TRUE(after == before) << "left behind:\n"
                               << [&] {
                                    writeFile(dir + "/before", before);
                                    writeFile(dir + "/after", after);
                                    std::string d;
                                    shell("diff " + shellWord(dir + "/before") + " " + shellWord(dir + "/after") + " | head -40", &d);
                                    return d;
                                  }();
}

}  // namespace
