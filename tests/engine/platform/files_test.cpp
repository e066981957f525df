// The data folder: confinement of paths, atomic writes that survive a failed rename, listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/context.hpp"
#include "engine/platform/files.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {
// Runs the data folder class on real temporary directories and checks the outcome both through its
// own calls and directly on disk. This helper lists a folder through std::filesystem, so a
// leftover temporary file shows up whatever the class itself would report; it sorts the names
// because directory iteration has no fixed order. Several tests swap the rename step for a hook
// that fails, counts or inspects, which makes the last stage of an atomic write observable.
// Background writes need a waiting call, such as finish_writes, before their effect is checked on
// disk.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

TEST(Files, RefusesPathsThatLeaveTheRoot) {
  testsupport::TempDir dir;
  // The root is a subfolder, so a path that climbs out by one level still lands inside the
  // temporary directory, where the test can look for it.
  eng::Files files(dir.path() / "data");
  struct Case {
    const char* rel;
    bool allowed;
  };
  // The path a/../b would end up inside the root again, yet it is refused like the others that
  // contain a parent step. The empty path is allowed and stands for the root.
  const Case cases[] = {
      {"a.json", true},          {"worlds/w/world.json", true}, {"", true},
      {"./a.json", true},        {"..", false},                 {"../x", false},
      {"a/../../x", false},      {"a/../b", false},             {"/etc/passwd", false},
      {"worlds/../../x", false}, {"//x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    auto r = files.resolve(c.rel);
    EXPECT_EQ(r.has_value(), c.allowed);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (r) EXPECT_EQ(r->string().rfind(files.root().string(), 0), 0u);
  }
  EXPECT_FALSE(files.write_text("../escape.json", "{}"));
  EXPECT_FALSE(fs::exists(dir.path() / "escape.json"));
  EXPECT_FALSE(files.read_text("/etc/hostname"));
}

TEST(Files, RefusesSymlinkEscapes) {
  testsupport::TempDir dir;
  fs::create_directories(dir.path() / "data");
  fs::create_directories(dir.path() / "outside");
  fs::create_directory_symlink(dir.path() / "outside", dir.path() / "data" / "link");
  // This link is made before its target exists; the folder is created further down, before the
  // link is used.
  fs::create_directory_symlink(dir.path() / "data" / "inner_target", dir.path() / "data" / "inner");
  eng::Files files(dir.path() / "data");
  EXPECT_FALSE(files.resolve("link/x.json"));
  EXPECT_FALSE(files.write_text("link/x.json", "{}"));
  EXPECT_FALSE(fs::exists(dir.path() / "outside" / "x.json"));
  fs::create_directories(dir.path() / "data" / "inner_target");
  EXPECT_TRUE(files.resolve("inner/x.json")) << "a link that stays inside the root is fine";
  // The target does not exist, but opening the link for writing would create it outside the root,
  // so the link must be judged by where it points.
  fs::create_symlink(dir.path() / "outside" / "made.json", dir.path() / "data" / "dangling.json");
  EXPECT_FALSE(files.resolve("dangling.json"));
  // Both write modes are tried, because a plain write would go through the link while an atomic
  // one puts a new file in its place.
  EXPECT_FALSE(files.write_text("dangling.json", "{}", /*atomic=*/false));
  EXPECT_FALSE(files.write_text("dangling.json", "{}"));
  EXPECT_FALSE(fs::exists(dir.path() / "outside" / "made.json"));
}

TEST(Files, AtomicWriteKeepsOldFileWhenRenameFails) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  ASSERT_TRUE(files.make_dirs("worlds/w"));
  ASSERT_TRUE(files.write_text("worlds/w/world.json", "{\"good\":1}"));

  // The hook stands in for the rename and reports failure, so the new text gets no further than
  // the temporary file.
  files.set_rename_step([](const fs::path&, const fs::path&) { return false; });
  EXPECT_FALSE(files.write_text("worlds/w/world.json", "{\"torn"));
  EXPECT_EQ(files.read_text("worlds/w/world.json").value_or(""), "{\"good\":1}");
  // The listing must hold the old file alone: a failed write also has to clear away its temporary
  // file.
  EXPECT_EQ(names_in(dir.path() / "worlds" / "w"), std::vector<std::string>{"world.json"}) << "temp file left";

  // An empty function brings back the normal rename, and the next write succeeds.
  files.set_rename_step({});
  EXPECT_TRUE(files.write_text("worlds/w/world.json", "{\"good\":2}"));
  EXPECT_EQ(files.read_text("worlds/w/world.json").value_or(""), "{\"good\":2}");
  EXPECT_EQ(names_in(dir.path() / "worlds" / "w"), std::vector<std::string>{"world.json"});
}

TEST(Files, AtomicWriteRenamesACompleteTempFileFromTheSameFolder) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  ASSERT_TRUE(files.make_dirs("f"));
  std::string seen;
  fs::path seen_from;
  files.set_rename_step([&](const fs::path& from, const fs::path& to) {
    // Reading at the moment of the rename shows that the text is already complete on disk before
    // the final name points to it.
    std::ifstream in(from);
    seen.assign(std::istreambuf_iterator<char>(in), {});
    seen_from = from;
    // The hook replaces the real step, so it has to move the file itself for the write to succeed.
    fs::rename(from, to);
    return true;
  });
  ASSERT_TRUE(files.write_text("f/a.txt", "hello"));
  EXPECT_EQ(seen, "hello");
  // A temporary file in the same folder is on the same file system as its target, which a rename
  // needs to swap the file in one step.
  EXPECT_EQ(seen_from.parent_path(), dir.path() / "f");
}

TEST(Files, WritesIntoMissingFolderFail) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  EXPECT_FALSE(files.write_text("nowhere/a.json", "{}"));
  EXPECT_FALSE(files.write_text("nowhere/a.json", "{}", /*atomic=*/false));
  // A failed write must not create the missing folder on the way.
  EXPECT_FALSE(files.exists("nowhere"));
}

TEST(Files, ACopyKeptAsideNeverWritesOverAnotherAndIsMadeOncePerText) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  ASSERT_TRUE(files.make_dirs("s"));
  // The first number is taken by other text, so the next copy has to move on to 2.
  ASSERT_TRUE(files.write_text("s/a.json.kept-1", "older damage"));
  EXPECT_EQ(files.keep_copy("s/a.json", "{broken", "kept"), "s/a.json.kept-2");
  EXPECT_EQ(files.keep_copy("s/a.json", "{broken", "kept"), "s/a.json.kept-2") << "the same text is kept once";
  // Different text gets a number of its own, while the repeated text above got its existing name
  // back.
  EXPECT_EQ(files.keep_copy("s/a.json", "{broken again", "kept"), "s/a.json.kept-3");
  EXPECT_EQ(files.read_text("s/a.json.kept-1"), "older damage");
  EXPECT_EQ(files.read_text("s/a.json.kept-2"), "{broken");
  EXPECT_FALSE(files.keep_copy("../a.json", "x", "kept")) << "outside the data folder nothing is written";
  EXPECT_FALSE(files.keep_copy("missing/a.json", "x", "kept"));
}

TEST(Files, ListsMakesAndRemoves) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  ASSERT_TRUE(files.make_dirs("a/b/c"));
  EXPECT_TRUE(files.is_dir("a/b"));
  ASSERT_TRUE(files.write_text("a/one.json", "1", false));
  ASSERT_TRUE(files.write_text("a/two.json", "2"));
  auto names = files.list_dir("a");
  // The listing promises no order here, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"b", "one.json", "two.json"}));
  EXPECT_TRUE(files.list_dir("missing").empty());
  EXPECT_TRUE(files.remove("a/one.json"));
  EXPECT_FALSE(files.exists("a/one.json"));
  // The empty path means the root, which must not be removable.
  EXPECT_FALSE(files.remove(""));
  EXPECT_FALSE(files.is_dir("a/two.json"));
}

TEST(Files, ReadRefusesFilesOverTheLimit) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  ASSERT_TRUE(files.write_text("big.txt", std::string(100, 'x')));
  // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99.
  EXPECT_TRUE(files.read_text("big.txt", 100));
  EXPECT_FALSE(files.read_text("big.txt", 99));
  EXPECT_FALSE(files.read_text("missing.txt"));
}

TEST(Files, ContextRootsFilesAtTheGivenFolder) {
  testsupport::TempDir dir;
  auto clock = std::make_shared<eng::FakeClock>();
  eng::Context ctx(testsupport::headless_options(clock, dir.path()));
  // The root is kept in normalised form, so the expected path is normalised too.
  EXPECT_EQ(ctx.files().root(), dir.path().lexically_normal());
  ctx.clipboard().set("abc");
  EXPECT_EQ(ctx.clipboard().get(), "abc");
}

// Writes handed to the background: the same atomic write, seen by every later operation on the file or its folder,
// never repeated for the text the file already holds, and failures reported afterwards with the old file whole.
TEST(Files, BackgroundWritesAreAtomicSkipUnchangedTextAndAreWaitedFor) {
  testsupport::TempDir dir;
  eng::Files files(dir.path());
  ASSERT_TRUE(files.make_dirs("w"));
  // Counts finished hand-overs to the rename. The hook may run on another thread, so the count is
  // read only after a call that waits for the writes.
  int renames = 0;
  files.set_rename_step([&](const fs::path& from, const fs::path& to) {
    ++renames;
    return std::rename(from.c_str(), to.c_str()) == 0;
  });
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(files.write_text_behind("w/f" + std::to_string(i) + ".json", "{}"));
  // Listing the folder waits for them all: no temporary file shows, every file does.
  EXPECT_EQ(files.list_dir("w").size(), 50u);
  files.finish_writes();
  EXPECT_EQ(renames, 50);
  EXPECT_EQ(names_in(dir.path() / "w").size(), 50u);

  // Accepted, but the file already holds this text, so the count below stays at 50.
  EXPECT_TRUE(files.write_text_behind("w/f0.json", "{}"));  // unchanged
  files.finish_writes();
  EXPECT_EQ(renames, 50);
  EXPECT_EQ(files.known_text("w/f0.json"), "{}");

  EXPECT_TRUE(files.write_text_behind("w/f0.json", "{\"a\":1}"));
  EXPECT_EQ(files.read_text("w/f0.json"), "{\"a\":1}");  // the read waits for the write
  EXPECT_EQ(renames, 51);

  // Someone else changed the file: it is no longer known, and the same text is written again.
  { std::ofstream(dir.path() / "w" / "f1.json") << "[1, 2, 3]"; }
  // The remembered text no longer matches the file. If it were still trusted, the write below
  // would be skipped as unchanged and the foreign content would stay.
  EXPECT_FALSE(files.known_text("w/f1.json"));
  EXPECT_TRUE(files.write_text_behind("w/f1.json", "{}"));
  files.finish_writes();
  EXPECT_EQ(files.read_text("w/f1.json"), "{}");
  EXPECT_EQ(renames, 52);

  files.set_rename_step([](const fs::path&, const fs::path&) { return false; });
  // True means only that the write was accepted; the failure comes to light later through
  // take_failed_writes.
  EXPECT_TRUE(files.write_text_behind("w/f2.json", "new"));
  files.finish_writes();
  EXPECT_EQ(files.take_failed_writes(), (std::vector<std::string>{"w/f2.json"}));
  // Taking the list empties it, so each failure is reported once.
  EXPECT_TRUE(files.take_failed_writes().empty());
  EXPECT_EQ(files.read_text("w/f2.json"), "{}");
  // After a failure the text counts as unknown, so a later write is not skipped by mistake.
  EXPECT_FALSE(files.known_text("w/f2.json"));
  EXPECT_EQ(names_in(dir.path() / "w").size(), 50u);  // no temporary file left behind

  // A path outside the root is refused at once, not queued and reported later.
  EXPECT_FALSE(files.write_text_behind("../x.json", "{}"));
}

// A write still queued when the files go is finished first.
TEST(Files, BackgroundWritesAreDoneBeforeTheFilesGo) {
  testsupport::TempDir dir;
  {
    eng::Files files(dir.path());
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(files.write_text_behind("f" + std::to_string(i), std::string(10000, 'x')));
  }
  // The inner scope has ended, so the destructor has run. Checking sizes as well as names catches
  // a file cut short.
  auto names = names_in(dir.path());
  EXPECT_EQ(names.size(), 20u);
  for (const auto& n : names) EXPECT_EQ(fs::file_size(dir.path() / n), 10000u) << n;
}
