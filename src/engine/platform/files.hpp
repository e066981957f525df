// File access under this instance's per-user data folder: every path is resolved inside the root first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class FileWriter;

class Files {
 public:
  // Files larger than this are never read into memory (a hostile or broken file cannot exhaust it).
  static constexpr size_t DEFAULT_MAX_READ_BYTES = 64u * 1024u * 1024u;

  // An empty root means the platform default (see default_root).
  explicit Files(std::filesystem::path root = {});
  ~Files();  // after every write handed to the background is done
  Files(Files&&) noexcept;
  Files& operator=(Files&&) noexcept;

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
  // The same atomic write, done by the background writer: returns at once. Nothing is written when the file
  // already holds, or is about to hold, exactly this text as this instance wrote it and nothing changed it since.
  // False when the path is refused. Every other operation here on that file, or listing its folder, first waits
  // for the write.
  bool write_text_behind(std::string_view rel, std::string text);
  // What this instance last wrote to the file (or is writing), unless something else has changed it since.
  std::optional<std::string> known_text(std::string_view rel) const;
  // Waits until every background write is on disk.
  void finish_writes();
  // Whether a background write is queued or running: a caller that must not wait leaves its reads till later.
  bool writes_pending() const;
  // Files whose background write failed since the last call (paths relative to the root).
  std::vector<std::string> take_failed_writes();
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
  // Keeps `text` (what a damaged file held) beside it as "<rel>.<tag>-<n>" under the first n not taken, or
  // finds the copy that already holds exactly this text; never writes over anything. The copy's path, or
  // nothing when none could be written.
  std::optional<std::string> keep_copy(std::string_view rel, std::string_view text, std::string_view tag);

  // Tests replace the final rename of an atomic write to simulate a crash or a failing file system.
  using RenameStep = std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;
  void set_rename_step(RenameStep step) { rename_step_ = std::move(step); }

 private:
  // What a file looked like right after this instance wrote it.
  struct Stamp {
    uint64_t dev = 0, ino = 0, size = 0;
    int64_t mtime_ns = 0, ctime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct Written {
    std::string text;
    std::optional<Stamp> stamp;  // none while the background write is queued or running
    // Filled by the background writer right after its write; read only once the write is done.
    std::shared_ptr<std::optional<Stamp>> stamp_after_write;
  };
  static std::optional<Stamp> stamp_of(const std::filesystem::path& p);
  void wait_for_writes(const std::filesystem::path& p) const;
  const Written* still_known(const std::filesystem::path& p) const;

  std::filesystem::path root_;
  RenameStep rename_step_;
  uint64_t temp_serial_ = 0;
  mutable std::unordered_map<std::string, Written> written_;
  std::unique_ptr<FileWriter> writer_;  // started by the first background write
};

}  // namespace eng
