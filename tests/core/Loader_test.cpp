/*
 * Exercises the asset loader against real files in temporary folders, from reading the index to
 * finding assets by name, URL or source path. The fixture writes a resources folder and an index,
 * and for some tests a bundle folder with a manifest. Loader::Init reads the index, and bundles
 * take part once they are listed explicitly. From then on a listed bundle is tried before the
 * built-in resource, which remains the fallback. Several tests also check that no bundle stays
 * loaded afterwards. The last two tests cover a dictionary of assigned objects and the change of
 * scene.
 */
#include "core/Loader.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/FileHelper.h"
#include "core/SceneMgr.h"
#include "core/SerializeDictionary.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;
namespace bf = engine::bundleformat;

namespace {

class LoaderTest : public testsupport::EngineTest {
 protected:
  // A resources folder of its own: files on disk in mixed case, an index in lower case.
  void UseResources(const std::string& index, const std::vector<std::pair<std::string, std::string>>& files) {
    // The folder is the same for every call within a test: a second call replaces the index but
    // leaves files written earlier in place.
    fs::path dir = fs::path(TempDir()) / "res";
    fs::create_directories(dir);
    // The stream is a temporary, so it is closed at the end of the statement and its content is on
    // disk before the loader reads it.
    std::ofstream(dir / "AssetsConfig.json") << index;
    for (const auto& [path, content] : files) {
      fs::create_directories((dir / path).parent_path());
      std::ofstream(dir / path, std::ios::binary) << content;
    }
    engine::Resources::SetRoots({dir.string()});
  }

  // The sample covers the special cases of an index: two entries named click, an entry outside the
  // resources folder, one in upper case, one without an extension whose file has one, and
  // assets/android, under which the manifest is listed later. The files use mixed case, while the
  // index is in lower case but for that one entry.
  void UseSample() {
    UseResources(R"([
      "assets/resources/ui/common_fui.bytes",
      "assets/resources/sound/click.mp3",
      "assets/resources/effect/click.png",
      "assets/other/readme.txt",
      "assets/resources/UI/Upper.txt",
      "assets/resources/fx/spark.prefab",
      "assets/resources/tables/sysachi",
      "assets/android"
    ])",
                 {{"UI/Common_fui.bytes", "package"},
                  {"sound/click.mp3", "mp3"},
                  {"effect/click.png", "png"},
                  {"readme.txt", "outside"},
                  {"other/readme.txt", "outside"},
                  {"UI/Upper.txt", "upper"},
                  {"fx/spark.prefab", R"({"name":"spark","children":[{"name":"glow"}]})"},
                  {"tables/SysAchi.bytes", "table"}});
    ASSERT_TRUE(Loader::Init());
  }

  // A bundle folder in a data folder of this test: one bundle per index path with its
  // content, and a manifest of every bundle (extra names allowed) with its dependencies.
  std::string WriteBundles(const std::vector<std::pair<std::string, std::string>>& bundles,
                           bf::Dependencies dependencies = {}) {
    // The new data folder has to be set first, because WriteBundleFile resolves its paths against
    // the current one.
    const std::string root = UseDataFolder();
    for (const auto& [name, content] : bundles) {
      // 17 is the length of "assets/resources/", so assets/resources/ui/common_fui.bytes is
      // written to ui/common_fui.bytes.bundle. The bundle's name and its one asset keep the full
      // index path.
      WriteBundleFile(name.substr(17) + ".bundle", {name, {{name, content}}});
      // Indexing adds the bundle with no dependencies if the caller gave none, and leaves a given
      // list as it is. Without it the manifest would not name the bundle.
      dependencies[name];
    }
    WriteBundleFile("Android", {"Android", {{"AssetBundleManifest", bf::WriteManifest(dependencies)}}});
    return root;
  }
  // Lists the bundle files of these index paths in the bundle source, and the manifest under
  // the sample's entry "assets/android", as no client code does; then reads the manifest.
  void ListBundles(const std::vector<std::string>& paths) {
    const std::string root = FileHelper::DataPath("HotfixResources");
    for (const std::string& path : paths)
      Loader::AddAssetBundleForTests(path, root + path.substr(17) + std::string(Loader::BundleExtension));
    Loader::AddAssetBundleForTests("assets/android", root + "Android");
    Loader::LoadAssetBundleManifestForTests();
  }
  // A fresh data folder; its bundle folder.
  std::string UseDataFolder() {
    // The counter gives each call a folder of its own, so bundles written earlier in the test
    // cannot be found by mistake.
    engine::Application::SetDataPath(TempDir() + "/data" + std::to_string(++dataFolders_));
    return FileHelper::DataPath("HotfixResources");
  }
  void WriteBundleFile(const std::string& pathInFolder, const bf::Bundle& bundle) {
    // The path is passed to the writer as well because the bytes of a bundle file begin with it. A
    // reader skips that many bytes before the bundle itself.
    WriteRaw(pathInFolder, bf::WriteFile(pathInFolder, bundle));
  }
  void WriteRaw(const std::string& pathInFolder, const std::string& bytes) {
    const fs::path file = fs::path(FileHelper::DataPath("HotfixResources")) / pathInFolder;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // A missing asset becomes "(none)", so a failed load shows up as a readable mismatch and not as
  // a null access.
  static std::string Text(const std::shared_ptr<engine::TextAsset>& asset) { return asset ? asset->text() : "(none)"; }

 private:
  int dataFolders_ = 0;
};

TEST_F(LoaderTest, FindsByNameAndByUrlInAnyCase) {
  UseSample();
  for (const char* name : {"Common_fui", "common_fui", "COMMON_FUI"}) {
    auto asset = Loader::LoadAsset<engine::TextAsset>(name);
    ASSERT_TRUE(asset) << name;
    EXPECT_EQ(asset->text(), "package");
    EXPECT_TRUE(Loader::HasResource(name));
  }
  auto byUrl = Loader::LoadAssetByUrl<engine::TextAsset>("UI/Common_fui");
  ASSERT_TRUE(byUrl);
  EXPECT_EQ(byUrl->text(), "package");
  EXPECT_TRUE(Loader::HasResourceByUrl("ui/COMMON_fui"));
  // The pointers are compared, not the texts: loading one resource twice must give the same
  // object.
  EXPECT_EQ(Loader::LoadBySourcePath<engine::TextAsset>("assets/resources/ui/common_fui.bytes"), byUrl);

  // An entry without an extension is found too.
  ASSERT_TRUE(Loader::LoadAsset<engine::TextAsset>("SysAchi"));
  EXPECT_EQ(Loader::LoadAssetByUrl<engine::TextAsset>("tables/sysachi")->text(), "table");

  auto spark = Loader::LoadAsset<engine::SceneObject>("spark");
  ASSERT_TRUE(spark);
  EXPECT_EQ(spark->childCount(), 1u);

  EXPECT_FALSE(Loader::HasResource("nothing"));
  EXPECT_FALSE(Loader::LoadAsset<engine::Object>("nothing"));
  EXPECT_FALSE(Loader::HasResourceByUrl("common_fui"));  // a URL is the path below the folder
}

// sound/click.mp3 and effect/click.png share the name click. The picture comes later in the index
// and takes the name, so the sound can be reached by its URL alone.
TEST_F(LoaderTest, ALaterEntryWinsTheNameWhileUrlsStayApart) {
  UseSample();
  EXPECT_TRUE(std::dynamic_pointer_cast<engine::Texture>(Loader::LoadAsset<engine::Object>("click")));
  EXPECT_TRUE(Loader::LoadAssetByUrl<engine::AudioClip>("sound/click"));
  EXPECT_TRUE(Loader::LoadAssetByUrl<engine::Texture>("Effect/Click"));
  // An audio clip asked for under the name of a texture.
  EXPECT_EQ(Loader::LoadAsset<engine::AudioClip>("click"), nullptr);
  EXPECT_EQ(Loader::LoadAssetByUrl<engine::AudioClip>("effect/click"), nullptr);
}

TEST_F(LoaderTest, EntriesOutsideTheFolderOrInUpperCaseLoadNothing) {
  UseSample();
  // HasResource tells that the index knows the name, not that it can be loaded. Here readme.txt
  // even exists in the resources folder, but its entry lies outside assets/resources/.
  EXPECT_TRUE(Loader::HasResource("readme"));
  EXPECT_EQ(Loader::LoadAsset<engine::Object>("readme"), nullptr);
  EXPECT_FALSE(Loader::HasResourceByUrl("readme"));
  EXPECT_EQ(Loader::LoadBySourcePath<engine::Object>("assets/other/readme.txt"), nullptr);

  // Requests match in any case only against entries in lower case. The entry with UI/Upper is
  // found under neither spelling, although its file exists.
  for (const char* name : {"Upper", "upper"}) EXPECT_FALSE(Loader::HasResource(name)) << name;
  for (const char* url : {"UI/Upper", "ui/upper"}) EXPECT_FALSE(Loader::HasResourceByUrl(url)) << url;
  EXPECT_EQ(Loader::LoadAsset<engine::Object>("Upper"), nullptr);
  EXPECT_TRUE(log.lines().empty());  // misses are silent
}

TEST_F(LoaderTest, AsynchronousLoadsFinishInALaterFrame) {
  UseSample();
  auto byName = Loader::LoadAssetAsync<engine::TextAsset>("Common_fui");
  auto byUrl = Loader::LoadAssetByUrlAsync<engine::AudioClip>("Sound/Click");
  auto wrongType = Loader::LoadAssetAsync<engine::AudioClip>("click");
  auto missing = Loader::LoadAssetAsync<engine::Object>("nothing");
  // An unknown name has nothing to wait for and is done at once. A known one finishes in a later
  // frame, even when its type turns out to be wrong.
  EXPECT_TRUE(missing.done());
  EXPECT_EQ(missing.result(), nullptr);
  EXPECT_FALSE(byName.done());
  Frames(1);
  ASSERT_TRUE(byName.done() && byUrl.done() && wrongType.done());
  EXPECT_EQ(byName.result()->text(), "package");
  EXPECT_TRUE(byUrl.result());
  EXPECT_EQ(wrongType.result(), nullptr);
}

TEST_F(LoaderTest, InitAsyncReadsTheIndexOrFails) {
  // The number in the middle is no path. It is skipped with a log line, and the entries on both
  // sides of it are still read.
  UseResources(R"(["assets/resources/a.txt", 5, "assets/resources/b.txt"])", {{"a.txt", "A"}, {"b.txt", "B"}});
  auto ok = Loader::InitAsync();
  Frames(1);
  ASSERT_TRUE(ok.done());
  EXPECT_TRUE(ok.result());
  EXPECT_TRUE(Loader::HasResource("a"));
  EXPECT_TRUE(Loader::HasResource("b"));
  EXPECT_TRUE(log.Contains("skipped"));

  struct Case {
    const char* index;
  };
  // The first index is valid JSON but not a list, and the second does not parse. Both must make
  // Init fail.
  for (const Case& c : {Case{"{\"a\":1}"}, Case{"[\"unterminated"}}) {
    // Without the reset the entries of the index read before would still be there.
    Loader::Reset();
    UseResources(c.index, {});
    auto failed = Loader::InitAsync();
    Frames(1);
    ASSERT_TRUE(failed.done());
    EXPECT_FALSE(failed.result()) << c.index;
  }
  // This folder holds no index at all, which is a failure with its own log line.
  engine::Resources::SetRoots({TempDir() + "/empty"});
  EXPECT_FALSE(Loader::Init());
  EXPECT_TRUE(log.Contains("missing"));
}

TEST_F(LoaderTest, TheBuiltIndexListsOnlyLoadableAssets) {
  ASSERT_TRUE(Loader::Init());  // the build's own index and resources
  auto index = engine::Resources::Load<engine::TextAsset>("AssetsConfig");
  ASSERT_TRUE(index);
  for (const auto& entry : nlohmann::json::parse(index->text())) {
    const std::string path = entry.get<std::string>();
    EXPECT_EQ(path, [&] {
      std::string lower = path;
      // The cast to unsigned char is needed because tolower is undefined for negative values other
      // than EOF.
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return lower;
    }()) << "index entries are lower case";
    // Entries outside this folder may be in the index but load nothing, so they are not tried.
    if (path.starts_with("assets/resources/")) {
      EXPECT_TRUE(Loader::LoadBySourcePath<engine::Object>(path)) << path;
    }
  }
}

TEST_F(LoaderTest, LoadBySourcePathTakesTheIndexPathAsWritten) {
  UseSample();
  EXPECT_TRUE(Loader::LoadBySourcePath<engine::TextAsset>("assets/resources/ui/common_fui.bytes"));
  // A source path is compared exactly, unlike names and URLs, which ignore case.
  EXPECT_EQ(Loader::LoadBySourcePath<engine::TextAsset>("Assets/Resources/ui/common_fui.bytes"), nullptr);
}

TEST_F(LoaderTest, FilesInTheBundleFolderReplaceNothing) {
  const std::string package = "assets/resources/ui/common_fui.bytes";
  // The bundles are written before UseSample runs Init, so they are on disk in time to be picked
  // up if Init looked for them. It must not: files alone change nothing until they are listed.
  WriteBundles({{package, "from the bundle"}, {"assets/resources/tables/sysachi", "from the bundle"}});
  UseSample();
  EXPECT_TRUE(Loader::BundledPaths().empty());
  EXPECT_FALSE(Loader::assetBundleManifest());
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui")), "package");
  EXPECT_EQ(Text(Loader::LoadAssetByUrl<engine::TextAsset>("tables/sysachi")), "table");
  auto async = Loader::LoadAssetAsync<engine::TextAsset>("common_fui");
  Frames(2);
  ASSERT_TRUE(async.done());
  EXPECT_EQ(Text(async.result()), "package");
  EXPECT_TRUE(Loader::loadingAssetBundle().empty());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LoaderTest, AListedBundleWinsOverTheBuiltInResourceInEveryLookUp) {
  const std::string package = "assets/resources/ui/common_fui.bytes";
  UseSample();
  WriteBundles({{package, "from the bundle"}});
  ListBundles({package});
  // The paths come back sorted, since ListBundles adds the package before the manifest.
  EXPECT_EQ(Loader::BundledPaths(), (std::vector<std::string>{"assets/android", package}));
  ASSERT_TRUE(Loader::assetBundleManifest());
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("COMMON_FUI")), "from the bundle");
  EXPECT_EQ(Text(Loader::LoadAssetByUrl<engine::TextAsset>("UI/Common_fui")), "from the bundle");
  EXPECT_EQ(Loader::LoadAsset<engine::AudioClip>("Common_fui"), nullptr) << "a text stays a text";
  EXPECT_EQ(Text(Loader::LoadAssetByUrl<engine::TextAsset>("tables/sysachi")), "table") << "no bundle: built in";
  auto async = Loader::LoadAssetAsync<engine::TextAsset>("common_fui");
  auto asyncByUrl = Loader::LoadAssetByUrlAsync<engine::TextAsset>("ui/common_fui");
  Frames(3);
  ASSERT_TRUE(async.done() && asyncByUrl.done());
  EXPECT_EQ(Text(async.result()), "from the bundle");
  EXPECT_EQ(Text(asyncByUrl.result()), "from the bundle");
  EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty()) << "every bundle is unloaded after its load";
  EXPECT_TRUE(Loader::loadingAssetBundle().empty());
}

TEST_F(LoaderTest, ABundleLoadsItsDependenciesAndUnloadsThemAfterwards) {
  const std::string package = "assets/resources/ui/common_fui.bytes";
  UseSample();
  // The package depends on the picture and the clip, and the picture on the prefab. The clip gets
  // no bundle file, which must not make the load fail.
  WriteBundles({{package, "package"}, {"assets/resources/effect/click.png", "png"}, {"assets/resources/fx/spark.prefab", "{}"}},
               {{package, {"assets/resources/effect/click.png", "assets/resources/sound/click.mp3"}},
                {"assets/resources/effect/click.png", {"assets/resources/fx/spark.prefab"}}});
  ListBundles({package, "assets/resources/effect/click.png", "assets/resources/sound/click.mp3",
               "assets/resources/fx/spark.prefab"});
  // Direct dependencies come first, followed by those they bring in, so the prefab is last
  // although it belongs to the picture.
  EXPECT_EQ(Loader::assetBundleManifest()->GetAllDependencies(package),
            (std::vector<std::string>{"assets/resources/effect/click.png", "assets/resources/sound/click.mp3",
                                      "assets/resources/fx/spark.prefab"}));
  // Watch the bundles loaded while an asynchronous load runs: the package first, then the
  // dependencies that have files (the clip has none).
  auto task = Loader::LoadAssetAsync<engine::TextAsset>("common_fui");
  std::vector<std::vector<std::string>> seen;
  // The limit of six frames keeps a load that never finishes from hanging the test.
  for (int i = 0; i < 6 && !task.done(); ++i) {
    Frames(1);
    seen.push_back(engine::AssetBundle::LoadedBundleNames());
  }
  ASSERT_TRUE(task.done());
  EXPECT_EQ(Text(task.result()), "package");
  // The next check looks at the frame before the last, so several frames must have been recorded.
  ASSERT_GE(seen.size(), 3u);
  // One frame before the end the prefab's bundle is not yet among the loaded ones. The last frame
  // must end with none loaded, the package's own bundle included.
  EXPECT_EQ(seen[seen.size() - 2], (std::vector<std::string>{package, "assets/resources/effect/click.png"}));
  EXPECT_TRUE(seen.back().empty());
  EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty());
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui")), "package");
  EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty());

  // A manifest that cannot be read is logged and gives none: the bundle loads alone.
  Loader::Reset();
  log.Clear();
  // The reset dropped the index, so the sample has to be set up again. The data folder is still
  // the same, so the package's bundle from above is used and just the manifest is replaced.
  UseSample();
  WriteBundleFile("Android", {"Android", {{"AssetBundleManifest", "[1, 2]"}}});
  ListBundles({package});
  EXPECT_TRUE(log.Contains("\"bundles\""));
  EXPECT_FALSE(Loader::assetBundleManifest());
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui")), "package");
  EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty());
}

TEST_F(LoaderTest, ADamagedOrMissingBundleLeavesTheBuiltInResource) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* logged;  // empty: nothing logged
  };
  const std::string package = "assets/resources/ui/common_fui.bytes";
  const Case cases[] = {
      {"damaged bundle", [&] {
         // A whole set is written first so that the folder and the manifest are in order, and then
         // the one file is overwritten with bad bytes.
         WriteBundles({{package, "x"}});
         // The text starts with the correct path, so the damage lies in what follows it. The
         // escape ends before the g, which is not a hexadecimal digit.
         WriteRaw("ui/common_fui.bytes.bundle", "ui/common_fui.bytes.bundleTVSABNDL\x01garbage");
       }, "could not be loaded"},
      {"bundle cut short", [&] {
         WriteBundles({{package, "x"}});
         std::string whole = bf::WriteFile("ui/common_fui.bytes.bundle", {package, {{package, "bundled text"}}});
         // With the last three bytes gone, the content is shorter than the length recorded for it,
         // so the reader would run past the end.
         WriteRaw("ui/common_fui.bytes.bundle", whole.substr(0, whole.size() - 3));
       }, "runs past the end"},
      {"bundle file missing", [&] {
         // The manifest names the bundle but there is no file. That is no error: the loader turns
         // to the built-in resource without logging.
         WriteBundles({}, {{package, {}}});
       }, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from a clean state. The reset has to come before UseSample, which sets the
    // roots and reads the index again, and each arrange step then moves to a new data folder.
    testsupport::ResetAll();
    log.Clear();
    UseSample();
    c.arrange();
    ListBundles({package});
    EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui")), "package") << c.what;
    // An empty string stands for a case that must stay silent.
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    } else {
      EXPECT_TRUE(log.lines().empty()) << c.what;
    }
    EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty()) << c.what;
  }
}

TEST_F(LoaderTest, AnotherExtensionPicksAVariantOfTheBundleFile) {
  const std::string package = "assets/resources/ui/common_fui.bytes";
  UseSample();
  WriteBundles({{package, "normal"}});
  // The variant lies next to the normal file and differs in its last extension. The bundle inside
  // carries the same name, so the manifest needs no entry of its own for it.
  WriteBundleFile("ui/common_fui.bytes.hd", {package, {{package, "high definition"}}});
  ListBundles({package});
  // The listed path ends in .bundle. The extension given here takes its place for this one load,
  // and the next call without one gets the normal file again.
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui", ".hd")), "high definition");
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui")), "normal");
  EXPECT_EQ(Text(Loader::LoadAsset<engine::TextAsset>("common_fui", ".none")), "package") << "no such variant";
}

TEST_F(LoaderTest, TwoAsynchronousLoadsOfOneBundleReadItInTurn) {
  const std::string package = "assets/resources/ui/common_fui.bytes";
  UseSample();
  const std::string root = WriteBundles({{package, "bundled"}});
  ListBundles({package});
  auto first = Loader::LoadAssetAsync<engine::TextAsset>("common_fui");
  auto second = Loader::LoadAssetByUrlAsync<engine::TextAsset>("ui/common_fui");
  // Both loads want the same file, but it is listed once: the second waits for its turn. Opening a
  // bundle that is still loaded would fail, which the check for "already loaded" below rules out.
  EXPECT_EQ(Loader::loadingAssetBundle(), (std::vector<std::string>{root + "ui/common_fui.bytes.bundle"}));
  for (int i = 0; i < 20 && !(first.done() && second.done()); ++i) Frames(1);
  ASSERT_TRUE(first.done() && second.done());
  EXPECT_EQ(Text(first.result()), "bundled");
  EXPECT_EQ(Text(second.result()), "bundled");
  EXPECT_TRUE(Loader::loadingAssetBundle().empty());
  EXPECT_FALSE(log.Contains("already loaded"));
}

TEST_F(LoaderTest, TheBuildWritesABundleOfEveryShippedAsset) {
  const std::string root = UseDataFolder();
  // The bundles made by the build are copied into the data folder of this test, where the loader
  // would find them if they were listed.
  ASSERT_TRUE(FileHelper::CopyFolder(TORVESSA_BUNDLE_DIR, root));
  ASSERT_TRUE(Loader::Init());  // the build's own index and resources
  EXPECT_TRUE(Loader::BundledPaths().empty()) << "the client lists none of them";
  EXPECT_TRUE(Loader::LoadAsset<engine::TextAsset>("AppSettings"));
  EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty());
  auto index = engine::Resources::Load<engine::TextAsset>("AssetsConfig");
  ASSERT_TRUE(index);
  std::vector<std::string> expected;
  for (const auto& entry : nlohmann::json::parse(index->text())) {
    const std::string path = entry.get<std::string>();
    // secrets.json is left out of the expected list, so the comparison with the manifest fails if
    // the build wrote a bundle for it.
    if (path.starts_with("assets/resources/") && path != "assets/resources/secrets.json") expected.push_back(path);
  }
  // The manifest's names and the loader's listed paths are both compared in sorted order.
  std::sort(expected.begin(), expected.end());
  // The manifest, read as the bundle source reads a bundle file: its path's length in bytes first.
  auto bytes = FileHelper::ReadBytes(root + "Android", static_cast<int>(std::string("Android").size()));
  ASSERT_TRUE(bytes);
  auto manifestBundle =
      engine::AssetBundle::LoadFromMemory(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  ASSERT_TRUE(manifestBundle);
  auto manifest = manifestBundle->LoadAsset<engine::AssetBundleManifest>(bf::kManifestAsset);
  // The manifest is held by its own pointer and is still used after its bundle is unloaded.
  // Leaving the bundle loaded would break the last check of the test.
  manifestBundle->Unload();
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->GetAllAssetBundles(), expected);
  for (const std::string& path : expected) {
    // Once the path is listed, the load by source path takes the bundle, and its text can be
    // compared with the built-in one below.
    Loader::AddAssetBundleForTests(path, root + path.substr(17) + std::string(Loader::BundleExtension));
    auto bundled = Loader::LoadBySourcePath<engine::Object>(path);
    ASSERT_TRUE(bundled) << path;
    if (auto text = std::dynamic_pointer_cast<engine::TextAsset>(bundled)) {
      // Cuts off the folder and the extension: assets/resources/ui/common_fui.bytes gives
      // ui/common_fui. Without a dot rfind returns npos, the count stays huge, and substr takes
      // the rest of the path.
      auto builtIn = engine::Resources::Load<engine::TextAsset>(path.substr(17, path.rfind('.') - 17));
      ASSERT_TRUE(builtIn) << path;
      EXPECT_EQ(text->text(), builtIn->text()) << path;
    }
  }
  EXPECT_EQ(Loader::BundledPaths(), expected);
  // A load that fell back to the built-in resource because of a bad bundle would pass the
  // comparison of texts, but it would leave a log line.
  EXPECT_FALSE(log.Contains("AssetBundle"));
  EXPECT_TRUE(engine::AssetBundle::LoadedBundleNames().empty());
}

TEST_F(LoaderTest, VersionedFileNames) {
  // The folder is dropped and the version goes in front of the extension. A name without an
  // extension gets it at the end.
  EXPECT_EQ(Loader::GetUpdateAssetsVersion("assets/resources/ui/common_fui.bytes", "3"), "common_fui-3.bytes");
  EXPECT_EQ(Loader::GetUpdateAssetsVersion("AssetsVersions", "1.2"), "AssetsVersions-1.2");
}

TEST_F(LoaderTest, SerializeDictionaryFindsAssignedObjects) {
  auto* holder = engine::SceneObject::Create("holder");
  auto* dict = holder->AddBehaviour<SerializeDictionary>();
  auto icon = std::make_shared<engine::Texture>("icon", 4, 4);
  auto clip = std::make_shared<engine::AudioClip>("clip", 1.0f);
  auto* gone = engine::SceneObject::Create("gone");
  // An entry with an empty key is found under the name of its object, here icon. The last object
  // is destroyed below while the dictionary still holds a pointer to it, and looking it up must
  // then give null.
  dict->Values = {{"", icon}, {"sound", clip}, {"sound", icon}, {"dead", gone->shared()}};
  gone->Destroy();

  EXPECT_EQ(dict->GetValue("icon"), icon);
  EXPECT_EQ(dict->GetValue("sound"), icon);  // the later entry replaces the earlier
  EXPECT_EQ(dict->GetValue("dead"), nullptr);
  EXPECT_EQ(dict->Get<engine::Texture>("icon"), icon);
  EXPECT_EQ(dict->Get<engine::AudioClip>("icon"), nullptr);
}

TEST_F(LoaderTest, ShowSceneReplacesTheSceneNextFrame) {
  auto* kept = engine::SceneObject::Create("kept");
  kept->DontDestroyOnLoad();
  auto* dropped = engine::SceneObject::Create("dropped");
  // A weak reference does not keep the object in memory, so it can be watched without changing
  // when it is freed.
  auto watch = dropped->weak();
  int called = 0;
  SceneMgr::ShowScene("Main", [&] { ++called; });
  // The callback must not run inside ShowScene itself; the scene changes in the next frame and the
  // callback runs then.
  EXPECT_EQ(called, 0);
  Frames(1);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(kept->alive());
  // Whether the object's memory is already freed is left open. It is enough that the object no
  // longer counts as alive.
  EXPECT_TRUE(watch.expired() || !watch.lock()->alive());
}

}  // namespace
