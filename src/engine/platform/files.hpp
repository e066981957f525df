// File access under this instance's per-user data folder: every path is resolved inside the root first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Files {
 public:
  // Files larger than this are never read into memory (a hostile or broken file cannot exhaust it).
  static constexpr size_t DEFAULT_MAX_READ_BYTES = 64u * 1024u * 1024u;

  // An empty root means the platform default (see default_root).
  explicit Files(std::filesystem::path root = {});

  // `$XDG_DATA_HOME/vorble`, else `~/.local/share/vorble`, else a "vorble" folder in the working directory.
  static std::filesystem::path default_root();
  const std::filesystem::path& root() const { return root_; }

  // The absolute path of `rel` inside the root, or nothing for an absolute path, any ".." component, or a path
  // that leaves the root through a symbolic link. The empty text is the root itself.
  std::optional<std::filesystem::path> resolve(std::string_view rel) const;

  std::optional<std::string> read_text(std::string_view rel, size_t max_bytes = DEFAULT_MAX_READ_BYTES) const;
  // Atomic (the default): the text goes to a temporary file in the same folder, is flushed to disk, then renamed
  // over the target, so a crash or a failed rename leaves the old file whole. The folder must exist.
  bool write_text(std::string_view rel, std::string_view text, bool atomic = true);
  bool make_dirs(std::string_view rel);
  bool exists(std::string_view rel) const;
  bool is_dir(std::string_view rel) const;
  // What stands at a path, looked at without opening it. `Refused`: something is there, but the path
  // leads outside the data folder (a link pointing out, a dangling link), so nothing may use it.
  enum class EntryKind { None, File, Dir, Other, Refused };
  EntryKind entry_kind(std::string_view rel) const;
  // Entry names (not paths), in the order the operating system lists them; empty when not a folder.
  std::vector<std::string> list_dir(std::string_view rel) const;
  // Removes one file or empty folder.
  bool remove(std::string_view rel);

  // Tests replace the final rename of an atomic write to simulate a crash or a failing file system.
  using RenameStep = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
  void set_rename_step(RenameStep step) { rename_step_ = std::move(step); }

 private:
  std::filesystem::path root_;
  RenameStep rename_step_;
  uint64_t temp_serial_ = 0;
};

}  // namespace eng
