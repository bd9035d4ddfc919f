/*
 * Exercises the file helpers on real files in a temporary folder, which the fixture also installs
 * as the engine's data path so that helpers building paths from it stay inside. Put creates the
 * starting files and Slurp reads results back with plain streams, independent of the code under
 * test. Asynchronous helpers return a task that moves on only when the test steps Frames, so the
 * checks between steps fix what happens in which frame. Failures are expected as empty or false
 * results, in several cases with a log line, and not as exceptions.
 */
#include "core/FileHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/FileExtensiton.h"
#include "platform/engine/application.h"
#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders and replaces earlier content. The stream is a temporary, so it is
// closed and the data written out by the end of the statement, before a helper opens the file.
void Put(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

FileHelper::Bytes B(std::string_view s) { return FileHelper::Bytes(s.begin(), s.end()); }

class FileHelperTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The data path is shared by the whole process, so the old value is saved here and put back in
    // TearDown; otherwise later tests would point into this test's folder.
    savedDataPath_ = engine::Application::dataPath();
    root = fs::path(TempDir());
    engine::Application::SetDataPath(root.string());
  }
  void TearDown() override {
    engine::Application::SetDataPath(savedDataPath_);
    EngineTest::TearDown();
  }

  fs::path root;

 private:
  std::string savedDataPath_;
};

TEST_F(FileHelperTest, PathsUseForwardSlashes) {
  EXPECT_EQ(FileHelper::ROOT_PATH(), root.string());
  // DataPath joins onto the root and ends with a slash, so a file name can be appended directly.
  EXPECT_EQ(FileHelper::DataPath("Download"), root.string() + "/Download/");
  EXPECT_EQ(FileHelper::DataPath("Hot\\fix\\Android"), root.string() + "/Hot/fix/Android/");
  EXPECT_EQ(FileHelper::FormatPath("a\\b/c\\"), "a/b/c/");
  EXPECT_EQ(FileHelper::GetPlatformFolder(), "Android");

  struct Case {
    const char* in;
    const char* out;
  };
  // Only one trailing slash is dropped, so a double one still leaves a slash, and a lone slash
  // becomes empty.
  for (const Case& c : {Case{"a/b//", "a/b/"}, Case{"a/b/", "a/b"}, Case{"a/b", "a/b"}, Case{"", ""}, Case{"/", ""}})
    EXPECT_EQ(FileHelper::FormatDir(c.in), c.out) << c.in;

  EXPECT_EQ(FileHelper::GetDirectoryParent((root / "x" / "y").string()), FileHelper::FormatPath((root / "x").string()));
  // A trailing slash does not count as a further level: the parent of x/y/ is x, not x/y.
  EXPECT_EQ(FileHelper::GetDirectoryParent((root / "x" / "y").string() + "/"),
            FileHelper::FormatPath((root / "x").string()));
}

TEST_F(FileHelperTest, ListingsWalkFilesThenSubfoldersAndFilterByExtension) {
  Put(root / "d" / "a.TXT", "1");
  Put(root / "d" / "b.png", "22");
  Put(root / "d" / "s" / "c.txt", "333");
  Put(root / "d" / "s" / "t" / "e.json", "4444");
  const std::string d = (root / "d").string();

  std::vector<std::string> direct;
  FileHelper::GetFileName(d, direct);
  // The file system lists entries in no fixed order, so results are sorted before comparing.
  std::sort(direct.begin(), direct.end());
  EXPECT_EQ(direct, (std::vector<std::string>{d + "/a.TXT", d + "/b.png"}));

  std::vector<std::string> all;
  FileHelper::GetDirectory(d, all);
  // The first two entries may come in either order, so only the later positions, each with a
  // single candidate, are checked.
  ASSERT_EQ(all.size(), 4u);
  // Files of a folder come before anything of its subfolders, depth first.
  EXPECT_EQ(all[2], d + "/s/c.txt");
  EXPECT_EQ(all[3], d + "/s/t/e.json");

  // Extensions match without regard to case, and the caller's list is lowered in place, as the
  // last check shows. The third argument is a prefix cut from each path found, leaving names
  // relative to d.
  std::vector<std::string> exts{".txt", ".JSON"};
  auto found = FileHelper::GetFiles(d, exts, d + "/");
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"a.TXT", "s/c.txt", "s/t/e.json"}));
  EXPECT_EQ(exts, (std::vector<std::string>{".txt", ".json"}));

  // The callback receives the running total once per matching file: a.TXT has 1 byte and c.txt 3,
  // which makes two calls ending at 4. Without a filter the four files add up to 1 + 2 + 3 + 4 =
  // 10.
  std::vector<int64_t> totals;
  std::vector<std::string> sizeExts{".TXT"};
  auto total = FileHelper::CalcTotalSize(d, &sizeExts, [&](int64_t t) { totals.push_back(t); });
  Frames(3);
  ASSERT_TRUE(total.done());
  EXPECT_EQ(total.result(), 4);
  EXPECT_EQ(totals.size(), 2u);
  EXPECT_EQ(totals.back(), 4);

  auto everything = FileHelper::CalcTotalSize(d);
  Frames(5);
  EXPECT_EQ(everything.result(), 10);
  // A missing folder completes without waiting for a frame and counts as zero bytes.
  auto missing = FileHelper::CalcTotalSize((root / "none").string());
  ASSERT_TRUE(missing.done());
  EXPECT_EQ(missing.result(), 0);
}

TEST_F(FileHelperTest, ReadsOfMissingFilesAndOutOfRangePositionsGiveNothing) {
  const std::string missing = (root / "missing.bin").string();
  EXPECT_FALSE(FileHelper::ReadAllText(missing));
  EXPECT_FALSE(FileHelper::ReadAllBytes(missing));
  EXPECT_FALSE(FileHelper::ReadBytes(missing, 0));
  EXPECT_FALSE(FileHelper::GetMD5(missing));
  // Size 0 stands for a missing file as well as an empty one, so it cannot be used to test for
  // existence.
  EXPECT_EQ(FileHelper::GetFileSize(missing), 0);
  EXPECT_FALSE(FileHelper::DeleteFile(missing));
  EXPECT_FALSE(FileExtensiton::ReadAllText(missing));
  EXPECT_TRUE(log.Contains("missing.bin"));  // the thin wrapper reports it

  const std::string file = (root / "data.bin").string();
  Put(file, "abcdef");
  EXPECT_EQ(FileHelper::ReadBytes(file, 2), B("cdef"));
  // Position 6 is exactly the end of the six-byte file: a valid read that returns an empty but
  // present result. One step further, or a negative position, gives no result and a log line.
  EXPECT_EQ(FileHelper::ReadBytes(file, 6), B(""));
  log.Clear();
  EXPECT_FALSE(FileHelper::ReadBytes(file, 7));
  EXPECT_FALSE(FileHelper::ReadBytes(file, -1));
  EXPECT_EQ(log.Count("outside"), 2u);
  EXPECT_EQ(FileHelper::GetFileSize(file), 6);
  // The hash is lower-case hex, checked against the well-known value for "abc". The overloads
  // differ in meaning: a string is a path to read, Bytes are the content itself.
  EXPECT_EQ(FileHelper::GetMD5(B("abc")), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(FileHelper::GetMD5(file), FileHelper::GetMD5(B("abcdef")));
  EXPECT_TRUE(FileHelper::DeleteFile(file));
  EXPECT_FALSE(fs::exists(file));
}

// A folder opens as a stream but fails on the first read: the thin reads give nothing with a
// log line, as for any unreadable path, instead of letting the stream's failure escape.
TEST_F(FileHelperTest, ThinReadsOfAFolderGiveNothing) {
  const fs::path folder = root / "notafile";
  fs::create_directories(folder);
  EXPECT_FALSE(FileExtensiton::ReadAllText(folder.string()));
  EXPECT_FALSE(FileExtensiton::ReadAllBytes(folder.string()));
  EXPECT_EQ(log.Count("notafile"), 2u);
  EXPECT_FALSE(FileHelper::ReadAllText(folder.string()));
  EXPECT_EQ(FileHelper::GetFileSize(folder.string()), 0);
}

TEST_F(FileHelperTest, TextReadsDropAByteOrderMark) {
  const std::string file = (root / "bom.txt").string();
  // The first three bytes are the UTF-8 byte order mark. Left in place, they would become part of
  // the text and break comparisons or parsing.
  Put(file, "\xEF\xBB\xBF战斗");
  EXPECT_EQ(FileHelper::ReadAllText(file), "战斗");
  EXPECT_EQ(FileExtensiton::ReadAllText(file), "战斗");
}

TEST_F(FileHelperTest, AsynchronousReadsCompleteInALaterFrame) {
  const std::string file = (root / "a.txt").string();
  Put(file, "0123456789");
  auto text = FileHelper::ReadAllTextAsync(file);
  auto tail = FileHelper::ReadBytesAsync(file, 8);
  auto size = FileHelper::GetFileSizeAsync(file);
  auto md5 = FileHelper::GetMD5Async(file);
  auto missing = FileExtensiton::ReadAllBytesSync((root / "none").string());
  // Nothing is ready in the frame of the request, even for a small file. One frame later all five
  // are done, including the read of a missing file, which finishes with an empty result.
  EXPECT_FALSE(text.done());
  Frames(1);
  ASSERT_TRUE(text.done() && tail.done() && size.done() && md5.done() && missing.done());
  EXPECT_EQ(text.result(), "0123456789");
  EXPECT_EQ(tail.result(), B("89"));
  EXPECT_EQ(size.result(), 10);
  EXPECT_EQ(md5.result(), FileHelper::GetMD5(B("0123456789")));
  EXPECT_FALSE(missing.result());
}

TEST_F(FileHelperTest, WritesReplaceTheWholeFile) {
  const fs::path file = root / "new" / "deep" / "f.txt";
  ASSERT_TRUE(FileHelper::CreateOrReplaceFile(file.string(), "a longer first content"));
  // The shorter text goes over a longer one on purpose: a write that did not truncate would leave
  // "shortger first content".
  ASSERT_TRUE(FileHelper::CreateOrReplaceFile(file.string(), B("short")));
  EXPECT_EQ(Slurp(file), "short");

  ASSERT_TRUE(FileHelper::CreateOrReplaceFile(file.string(), "a longer first content"));
  auto write = FileHelper::CreateOrReplaceFileAsync(file.string(), std::string("新"));
  // The task must not report completion in the calling frame. After one frame it is done, and its
  // result tells whether the write succeeded.
  EXPECT_FALSE(write.done());
  Frames(1);
  ASSERT_TRUE(write.done());
  EXPECT_TRUE(write.result());
  EXPECT_EQ(Slurp(file), "新");

  // The asynchronous form creates no folders.
  auto orphan = FileHelper::CreateOrReplaceFileAsync((root / "nofolder" / "f.txt").string(), B("x"));
  Frames(1);
  EXPECT_FALSE(orphan.result());
  EXPECT_FALSE(fs::exists(root / "nofolder"));
}

TEST_F(FileHelperTest, CreateDirMakesMissingParents) {
  const std::string dir = (root / "a" / "b" / "c").string();
  EXPECT_TRUE(FileHelper::CreateDir(dir, true));
  EXPECT_TRUE(fs::is_directory(dir));
  // A folder that already exists counts as success, so callers need not check first.
  EXPECT_TRUE(FileHelper::CreateDir(dir));
  // A plain file in the middle of the path cannot become a folder, so creation fails and returns
  // false.
  Put(root / "plain", "x");
  EXPECT_FALSE(FileHelper::CreateDir((root / "plain" / "sub").string()));
}

TEST_F(FileHelperTest, FileCopiesAndMovesRespectAnExistingTarget) {
  const std::string src = (root / "src.txt").string(), dst = (root / "dst.txt").string();
  Put(src, "new");
  Put(dst, "old");
  // Without the third argument an existing target is refused and left as it was; true allows
  // replacing it.
  EXPECT_FALSE(FileExtensiton::Copy(src, dst));
  EXPECT_EQ(Slurp(dst), "old");
  EXPECT_TRUE(FileExtensiton::Copy(src, dst, true));
  EXPECT_EQ(Slurp(dst), "new");
  EXPECT_TRUE(FileExtensiton::Copy(src, (root / "fresh.txt").string()));

  EXPECT_FALSE(FileExtensiton::Move(src, dst, false));
  // A refused move must leave the source in place, or the data would be lost.
  EXPECT_TRUE(fs::exists(src));
  const fs::path moved = root / "m" / "n" / "moved.txt";
  // The target folders m/n do not exist yet: with false the move is refused, with true they are
  // created.
  EXPECT_FALSE(FileExtensiton::Move(src, moved.string(), false));
  EXPECT_TRUE(FileExtensiton::Move(src, moved.string(), true));
  EXPECT_FALSE(fs::exists(src));
  EXPECT_EQ(Slurp(moved), "new");
}

TEST_F(FileHelperTest, CopyDirWithOrWithoutTheRootFolder) {
  Put(root / "src" / "a.txt", "A");
  Put(root / "src" / "sub" / "b.txt", "B");
  Put(root / "dest" / "a.txt", "stale");
  Put(root / "dest" / "own.txt", "kept");
  const std::string src = (root / "src").string(), dest = (root / "dest").string();

  // With false the contents of src are merged straight into dest: files of the same name are
  // replaced and unrelated ones remain.
  ASSERT_TRUE(FileHelper::CopyDir(src, dest, false));
  EXPECT_EQ(Slurp(root / "dest" / "a.txt"), "A");
  EXPECT_EQ(Slurp(root / "dest" / "sub" / "b.txt"), "B");
  EXPECT_EQ(Slurp(root / "dest" / "own.txt"), "kept");

  // With true the folder src itself appears under the destination. The trailing slash is
  // deliberate, since the last component of such a path is empty and the folder name could get
  // lost.
  ASSERT_TRUE(FileHelper::CopyDir(src + "/", (root / "other").string(), true));
  EXPECT_EQ(Slurp(root / "other" / "src" / "a.txt"), "A");
  EXPECT_EQ(Slurp(root / "other" / "src" / "sub" / "b.txt"), "B");
}

TEST_F(FileHelperTest, CopiesRefuseADestinationInsideTheSource) {
  Put(root / "src" / "a.txt", "A");
  const std::string src = (root / "src").string();
  struct Case {
    std::string dest;
    bool copyRoot;
  };
  // A copy into its own source could keep finding its own output. With copyRoot, naming the parent
  // folder is the same mistake, because root plus src is the source again, and the last case is
  // only recognised once the ".." is resolved.
  for (const Case& c : {Case{src + "/inner", false}, Case{src, false}, Case{src + "/inner", true},
                        Case{root.string(), true}, Case{src + "/../src/x", false}}) {
    log.Clear();
    EXPECT_FALSE(FileHelper::CopyDir(src, c.dest, c.copyRoot)) << c.dest;
    EXPECT_TRUE(log.Contains("into itself")) << c.dest;
  }
  // The refusal has to come before any folder is created.
  EXPECT_FALSE(fs::exists(root / "src" / "inner"));
  EXPECT_FALSE(fs::exists(root / "src" / "x"));
  EXPECT_FALSE(FileHelper::CopyDir((root / "none").string(), (root / "out").string()));
}

TEST_F(FileHelperTest, DeleteAllFileAsyncOnAMissingFolderFinishesAtOnce) {
  int calls = 0;
  // There is nothing to wait for, so the task is complete on return and the callback stays silent,
  // in later frames too.
  auto task = FileHelper::DeleteAllFileAsync((root / "Download").string(), true, [&](int, int) { ++calls; });
  EXPECT_TRUE(task.done());
  Frames(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(FileHelperTest, DeleteAllFileAsyncDeletesOneFilePerFrame) {
  const fs::path dl = root / "Download";
  Put(dl / "a.bin", "a");
  Put(dl / "sub" / "b.bin", "b");
  Put(dl / "sub" / "deep" / "c.bin", "c");
  fs::create_directories(dl / "empty" / "inner" / "innermost");
  // Counts regular files only, at any depth, so the empty folders do not disturb the numbers.
  auto remaining = [&] {
    int n = 0;
    for (auto& e : fs::recursive_directory_iterator(dl)) n += e.is_regular_file();
    return n;
  };

  std::vector<std::pair<int, int>> calls;
  auto task = FileHelper::DeleteAllFileAsync(FileHelper::DataPath("Download"), true,
                                             [&](int i, int n) { calls.emplace_back(i, n); });
  // The first file is already deleted inside the call, but its callback comes a frame later. With
  // three files, frame 1 reports (0, 3) and deletes the second, frame 2 reports (1, 3) and deletes
  // the third, and frame 3 reports (2, 3) and finishes.
  EXPECT_EQ(remaining(), 2);
  EXPECT_TRUE(calls.empty());
  Frames(1);
  EXPECT_EQ(remaining(), 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}}));
  Frames(1);
  EXPECT_EQ(remaining(), 0);
  EXPECT_FALSE(task.done());
  Frames(1);
  ASSERT_TRUE(task.done());
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
  // The folder itself survives; with the flag set, its emptied subfolders and the chain that was
  // empty from the start are gone.
  EXPECT_TRUE(fs::is_directory(dl));
  EXPECT_TRUE(fs::is_empty(dl));
}

TEST_F(FileHelperTest, AFailedDeletionIsLoggedAndTheWalkGoesOn) {
  const fs::path dl = root / "Download";
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) Put(dl / name, name);
  std::vector<std::pair<int, int>> calls;
  auto task = FileHelper::DeleteAllFileAsync(dl.string(), false, [&](int i, int n) { calls.emplace_back(i, n); });
  // One of the two files still waiting turns into a folder that a file deletion cannot remove.
  fs::path blocked;
  // The call has already deleted one file, and which one depends on the listing order, so the test
  // looks for one that still exists.
  for (const char* name : {"a.bin", "b.bin", "c.bin"})
    if (fs::exists(dl / name) && blocked.empty()) blocked = dl / name;
  ASSERT_FALSE(blocked.empty());
  fs::remove(blocked);
  // The path stays on the task's list, but it now names a folder with something in it, so deleting
  // it as a file must fail.
  Put(blocked / "inside", "x");
  Frames(3);
  ASSERT_TRUE(task.done());
  // The failed entry is reported through the callback like the others, so progress still reaches
  // the full count.
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(log.Count("FileExtensiton.Delete"), 1u);
  EXPECT_TRUE(fs::exists(blocked / "inside"));
  int files = 0;
  for (auto& e : fs::directory_iterator(dl)) files += e.is_regular_file();
  EXPECT_EQ(files, 0);
}

TEST_F(FileHelperTest, DeleteAllEmptyFolderRemovesNestedEmptyChains) {
  for (bool deleteSelf : {false, true}) {
    const fs::path top = root / "top";
    // A chain of empty folders must go from the inside out: b is empty only after c is removed,
    // and a only after b.
    fs::create_directories(top / "a" / "b" / "c");
    fs::create_directories(top / "d");
    Put(top / "full" / "keep.txt", "x");
    FileHelper::DeleteAllEmptyFolder(top.string(), deleteSelf);
    EXPECT_FALSE(fs::exists(top / "a")) << deleteSelf;
    EXPECT_FALSE(fs::exists(top / "d")) << deleteSelf;
    EXPECT_TRUE(fs::exists(top / "full" / "keep.txt")) << deleteSelf;  // not empty: stays, and so does top
    // Now nothing is left to keep top alive, so the second call shows what deleteSelf decides:
    // whether top itself is removed.
    fs::remove_all(top / "full");
    FileHelper::DeleteAllEmptyFolder(top.string(), deleteSelf);
    EXPECT_EQ(fs::exists(top), !deleteSelf);
    // Clears what the first pass leaves, so the second starts from the same state.
    fs::remove_all(top);
  }
}

TEST_F(FileHelperTest, DeletionsNeverFollowALinkOutOfTheFolder) {
  const fs::path outside = root / "outside";
  Put(outside / "precious.txt", "keep");
  Put(outside / "nested" / "also.txt", "keep");

  // Builds the same tree afresh for each kind of deletion, with folder links at two depths and one
  // link to a file. Following any of them would reach the files in outside.
  auto build = [&] {
    const fs::path dl = root / "dl";
    fs::remove_all(dl);
    Put(dl / "own.txt", "x");
    Put(dl / "sub" / "own2.txt", "y");
    fs::create_directory_symlink(outside, dl / "dirlink");
    fs::create_directory_symlink(outside, dl / "sub" / "dirlink2");
    fs::create_symlink(outside / "precious.txt", dl / "filelink");
    return dl;
  };
  // Slurp returns "" for a missing file, so comparing the content detects deletion as well as
  // change.
  auto untouched = [&](const char* what) {
    EXPECT_EQ(Slurp(outside / "precious.txt"), "keep") << what;
    EXPECT_EQ(Slurp(outside / "nested" / "also.txt"), "keep") << what;
  };

  fs::path dl = build();
  FileHelper::DeleteAllFile(dl.string());
  untouched("DeleteAllFile");
  // An empty folder shows that the links themselves were removed, and sub with them, not merely
  // skipped.
  EXPECT_TRUE(fs::is_empty(dl));

  dl = build();
  FileHelper::DeleteAllFile(dl.string(), true);
  untouched("DeleteAllFile(deleteEmpty)");
  EXPECT_TRUE(fs::is_empty(dl));

  dl = build();
  FileHelper::DeleteDir(dl.string());
  untouched("DeleteDir");
  EXPECT_FALSE(fs::exists(dl));

  dl = build();
  auto task = FileHelper::DeleteAllFileAsync(dl.string(), true);
  // There are two files and three links, so six frames suffice even if each of them takes a frame
  // of its own.
  Frames(6);
  ASSERT_TRUE(task.done());
  untouched("DeleteAllFileAsync");
  EXPECT_TRUE(fs::is_empty(dl));

  // A link handed to DeleteDir goes itself; its target stays.
  fs::create_directory_symlink(outside, root / "toplink");
  FileHelper::DeleteDir((root / "toplink").string());
  // symlink_status looks at the link itself. A plain exists would follow it and call a leftover
  // link absent if its target were gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "toplink")));
  untouched("DeleteDir(link)");
}

TEST_F(FileHelperTest, DeleteDirRemovesAReadOnlyTree) {
  const fs::path dir = root / "ro";
  Put(dir / "sub" / "f.txt", "x");
  // On POSIX systems, removing an entry needs write permission on the folder that holds it, so a
  // read-only sub protects f.txt until the deletion lifts the attribute.
  ASSERT_TRUE(FileExtensiton::SetAttributes((dir / "sub").string(), FileAttributes::ReadOnly));
  FileHelper::DeleteDir(dir.string());
  EXPECT_FALSE(fs::exists(dir));
  FileHelper::DeleteDir((root / "never").string());  // a missing folder is nothing to do
  EXPECT_FALSE(log.Contains("never"));
}

}  // namespace
