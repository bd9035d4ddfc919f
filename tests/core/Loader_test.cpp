#include "core/Loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/SceneMgr.h"
#include "core/SerializeDictionary.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

class LoaderTest : public testsupport::EngineTest {
 protected:
  // A resources folder of its own: files on disk in mixed case, an index in lower case.
  void UseResources(const std::string& index, const std::vector<std::pair<std::string, std::string>>& files) {
    fs::path dir = fs::path(TempDir()) / "res";
    fs::create_directories(dir);
    std::ofstream(dir / "AssetsConfig.json") << index;
    for (const auto& [path, content] : files) {
      fs::create_directories((dir / path).parent_path());
      std::ofstream(dir / path, std::ios::binary) << content;
    }
    engine::Resources::SetRoots({dir.string()});
  }

  void UseSample() {
    UseResources(R"([
      "assets/resources/ui/common_fui.bytes",
      "assets/resources/sound/click.mp3",
      "assets/resources/effect/click.png",
      "assets/other/readme.txt",
      "assets/resources/UI/Upper.txt",
      "assets/resources/fx/spark.prefab",
      "assets/resources/tables/sysachi"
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
  EXPECT_TRUE(Loader::HasResource("readme"));
  EXPECT_EQ(Loader::LoadAsset<engine::Object>("readme"), nullptr);
  EXPECT_FALSE(Loader::HasResourceByUrl("readme"));
  EXPECT_EQ(Loader::LoadBySourcePath<engine::Object>("assets/other/readme.txt"), nullptr);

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
  for (const Case& c : {Case{"{\"a\":1}"}, Case{"[\"unterminated"}}) {
    Loader::Reset();
    UseResources(c.index, {});
    auto failed = Loader::InitAsync();
    Frames(1);
    ASSERT_TRUE(failed.done());
    EXPECT_FALSE(failed.result()) << c.index;
  }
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
      for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      return lower;
    }()) << "index entries are lower case";
    if (path.starts_with("assets/resources/")) {
      EXPECT_TRUE(Loader::LoadBySourcePath<engine::Object>(path)) << path;
    }
  }
}

TEST_F(LoaderTest, VersionedFileNames) {
  EXPECT_EQ(Loader::GetUpdateAssetsVersion("assets/resources/ui/common_fui.bytes", "3"), "common_fui-3.bytes");
  EXPECT_EQ(Loader::GetUpdateAssetsVersion("AssetsVersions", "1.2"), "AssetsVersions-1.2");
}

TEST_F(LoaderTest, SerializeDictionaryFindsAssignedObjects) {
  auto* holder = engine::SceneObject::Create("holder");
  auto* dict = holder->AddBehaviour<SerializeDictionary>();
  auto icon = std::make_shared<engine::Texture>("icon", 4, 4);
  auto clip = std::make_shared<engine::AudioClip>("clip", 1.0f);
  auto* gone = engine::SceneObject::Create("gone");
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
  auto watch = dropped->weak();
  int called = 0;
  SceneMgr::ShowScene("Main", [&] { ++called; });
  EXPECT_EQ(called, 0);
  Frames(1);
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(kept->alive());
  EXPECT_TRUE(watch.expired() || !watch.lock()->alive());
}

}  // namespace
