#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/model_haken.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/projekt.h"
#include "model/records.h"
#include "model/settings.h"
#include "model/texte.h"
#include "platform/core/services.h"

namespace modeltest {

inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh program state in a temporary home: the data folder AppDataDir is <tmp>/data/,
// the globals and tables are as at start-up, the dialogs are scripted and every hook
// records its call in `trace`.
class ModelTest : public ::testing::Test {
 private:
  static constexpr const char* kUmgebung[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  fixtures::ModelHaken haken_;  // the model's calls up into the shell before the test
  std::vector<std::optional<std::string>> umgebung_;

 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmora-model-XXXXXX";
    home = mkdtemp(tmpl);
    for (const char* name : kUmgebung) {
      const char* wert = getenv(name);
      umgebung_.push_back(wert ? std::optional<std::string>(wert) : std::nullopt);
    }
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    AppDataDir = home + "/data/";
    DocsDir = home + "/docs/";
    std::filesystem::create_directories(AppDataDir);
    ErstelleGlobaleTabellen();
    MainIni = std::make_unique<TIniDocument>();
    GibProjektIniFrei();
    ProjektPfad.clear();
    ProjektName.clear();
    SeitenPrefix.clear();
    SeitenExt.clear();
    AktSeite = 0;
    AktZeilenID.clear();
    OriginalBytes = 0;
    LetzterHilfeText.clear();
    services().calls.clear();
    services().confirmAnswers.clear();
    services().pathAnswers.clear();
    trace.clear();
    auto rec = [this](const std::string& what) { return [this, what] { trace.push_back(what); }; };
    ModelHooks::SetLetzteProjekte = rec("SetLetzteProjekte");
    ModelHooks::SetzeKonzentrationsSlider = rec("SetzeKonzentrationsSlider");
    ModelHooks::DocumentSaveToIni = rec("DocumentSaveToIni");
    ModelHooks::DocumentReadFromIni = rec("DocumentReadFromIni");
    ModelHooks::BeendeProzess = [this](int code) {
      trace.push_back("Ende:" + std::to_string(code));
    };
    ModelHooks::UpdateLetzteProjekte = [this](const std::string& n) {
      trace.push_back("UpdateLetzteProjekte:" + n);
    };
    ModelHooks::LeereBilder = rec("LeereBilder");
    ModelHooks::LeereAnsicht = rec("LeereAnsicht");
    ModelHooks::EnableMenus = rec("EnableMenus");
    ModelHooks::ZeigeProjektInfo = rec("ZeigeProjektInfo");
    ModelHooks::ErzeugeVorschau = [this](int p) {
      trace.push_back("ErzeugeVorschau:" + std::to_string(p));
    };
    ModelHooks::SetStatusText = [this](const std::string& t) { trace.push_back("Status:" + t); };
  }

  void TearDown() override {
    GibProjektSperreFrei();
    std::filesystem::permissions(home, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(home);
    ProjektPfad.clear();
    GibProjektIniFrei();
    // The hooks record into this test, which ends: back to what they were, and so is the
    // environment.
    haken_.ZurueckSetzen();
    for (size_t i = 0; i < std::size(kUmgebung); ++i) {
      if (umgebung_[i])
        setenv(kUmgebung[i], umgebung_[i]->c_str(), 1);
      else
        unsetenv(kUmgebung[i]);
    }
  }

  static ScriptedServices& services() { return DefaultScriptedServices(); }

  // Calls of the scripted dialogs of one kind ("Notify", "Confirm", ...).
  std::vector<std::string> Dialoge(const std::string& kind) const {
    std::vector<std::string> out;
    for (const std::string& c : services().calls)
      if (c.rfind(kind + ":", 0) == 0) out.push_back(c.substr(kind.size() + 1));
    return out;
  }

  // A project folder in the data folder with page files of the given sizes.
  std::string MakeProject(const std::string& name, int pages, const std::string& ext = ".png",
                          size_t bytes = 10) {
    const std::string dir = AppDataDir + name + "/";
    std::filesystem::create_directories(dir);
    for (int p = 1; p <= pages; ++p)
      WriteBytes(dir + "Seite" + std::to_string(p) + ext, std::string(bytes + p, 'x'));
    return dir;
  }

  std::string home;
  std::vector<std::string> trace;
};

}  // namespace modeltest
