// Path confinement, atomic writes and folder listing for the per-user data folder.
#include "engine/platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/platform/file_writer.hpp"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Compares whole components rather than characters, so "/data/ab" is not within "/data/a". Both
// paths must already be normalised, since a ".." would be compared as an ordinary name.
bool is_within(const fs::path& base, const fs::path& p) {
  auto b = base.begin(), be = base.end();
  auto i = p.begin(), ie = p.end();
  for (; b != be; ++b, ++i) {
    if (b->empty()) continue;  // a trailing separator on the root
    if (i == ie || *i != *b) return false;
  }
  return true;
}

bool write_all_and_sync(const fs::path& path, std::string_view text) {
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link, so the text never
  // lands in the link's target.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  // One write may take only part of the text, so the loop advances by what was accepted: of 10
  // bytes with 4 taken, 6 remain. EINTR just repeats the call.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  // A failed flush or close also counts as a failed write, since a disk error may surface only
  // there; the descriptor is closed in either case.
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  return ok;
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: makes the rename itself durable
  ::close(fd);
}

bool default_rename(const fs::path& from, const fs::path& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// The text goes to `temp` in the same folder, is flushed to disk, then renamed over the target.
bool write_atomically(const fs::path& path, std::string_view text, const fs::path& temp,
                      const Files::RenameStep& rename_step) {
  std::error_code ec;
  // The target stays untouched until the rename. A failure before or at that step removes the
  // temporary file and reports false, while the folder flush afterwards cannot change the result.
  if (!write_all_and_sync(temp, text)) {
    fs::remove(temp, ec);
    return false;
  }
  bool renamed = rename_step ? rename_step(temp, path) : default_rename(temp, path);
  if (!renamed) {
    fs::remove(temp, ec);
    return false;
  }
  sync_folder(path.parent_path());
  return true;
}

}  // namespace

// The root is made absolute and normalised because resolve() compares it component by component
// with normalised paths. If the absolute path cannot be found, the root stays as it was given.
Files::Files(fs::path root) : root_(root.empty() ? default_root() : std::move(root)) {
  std::error_code ec;
  fs::path abs = fs::absolute(root_, ec);
  if (!ec) root_ = abs.lexically_normal();
}

// Defined here, where FileWriter is a complete type, as the unique_ptr member requires. Destroying
// writer_ runs the queued jobs and joins the thread.
Files::~Files() = default;
Files::Files(Files&&) noexcept = default;
Files& Files::operator=(Files&&) noexcept = default;

// Identifies one state of a file. A replacement usually shows in the inode, an edit in place in
// the size or times. Seconds and nanoseconds are joined into one number: 2 s and 5 ns give
// 2000000005.
std::optional<Files::Stamp> Files::stamp_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return Stamp{uint64_t(st.st_dev), uint64_t(st.st_ino), uint64_t(st.st_size),
               int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

void Files::wait_for_writes(const fs::path& p) const {
  if (writer_) writer_->wait_for(p);
}

// Returns the remembered entry only while it still describes the file; otherwise the entry is
// dropped and the result is null. The pointer refers into written_, so it must not be used after
// that entry is erased.
const Files::Written* Files::still_known(const fs::path& p) const {
  auto it = written_.find(p.string());
  if (it == written_.end()) return nullptr;
  Written& w = it->second;
  if (!w.stamp) {
    // This check must come before stamp_after_write is read: the worker fills that value without a
    // lock of its own, and only a finished job, seen through the writer's mutex, makes it readable
    // here.
    if (writer_ && writer_->busy_with(p)) return &w;  // about to hold it
    // Done since: what the file looked like right after, or nothing when the write failed.
    if (w.stamp_after_write) w.stamp = *w.stamp_after_write;
    w.stamp_after_write.reset();
  }
  if (!w.stamp || stamp_of(p) != w.stamp) {
    written_.erase(it);
    return nullptr;
  }
  return &w;
}

bool Files::write_text_behind(std::string_view rel, std::string text) {
  auto path = resolve(rel);
  if (!path || path->filename().empty()) return false;
  if (const Written* w = still_known(*path); w && w->text == text) return true;
  if (!writer_) writer_ = std::make_unique<FileWriter>();
  const fs::path temp = path->parent_path() / ("." + path->filename().string() + ".tmp" + std::to_string(++temp_serial_));
  // Shared between the job and the entry in written_. The worker touches only this value, never
  // written_ itself, so the map needs no lock.
  auto after = std::make_shared<std::optional<Stamp>>();
  Written& w = written_[path->string()];
  w.text = text;
  w.stamp.reset();
  w.stamp_after_write = after;
  // The job captures copies and not `this`, so it still works after the Files object is moved.
  // True from here means the write was accepted; a later failure shows up in take_failed_writes().
  writer_->queue(*path, std::move(text), [temp, after, step = rename_step_](const fs::path& p, const std::string& t) {
    std::error_code ec;
    if (fs::is_directory(p, ec) || !write_atomically(p, t, temp, step)) return false;
    *after = stamp_of(p);
    return true;
  });
  return true;
}

std::optional<std::string> Files::known_text(std::string_view rel) const {
  auto path = resolve(rel);
  if (!path) return std::nullopt;
  const Written* w = still_known(*path);
  return w ? std::optional<std::string>(w->text) : std::nullopt;
}

void Files::finish_writes() {
  if (writer_) writer_->wait_all();
}

bool Files::writes_pending() const { return writer_ && !writer_->idle(); }

std::vector<std::string> Files::take_failed_writes() {
  std::vector<std::string> out;
  if (writer_)
    for (const fs::path& p : writer_->take_failures()) out.push_back(p.lexically_relative(root_).string());
  return out;
}

fs::path Files::default_root() {
  // An empty or relative XDG_DATA_HOME is passed over as if unset, and an empty HOME likewise.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
    return fs::path(xdg) / "vorble";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share" / "vorble";
  return fs::path("vorble");
}

std::optional<fs::path> Files::resolve(std::string_view rel) const {
  // System calls end a path at the first NUL, so "a\0b" would be checked as one name and opened as
  // "a".
  if (rel.find('\0') != std::string_view::npos) return std::nullopt;
  if (rel.empty()) return root_;
  fs::path p{std::string(rel)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return std::nullopt;
  // Tested before normalising, which would fold "a/../b" into "b" and hide the component.
  for (const auto& part : p)
    if (part == "..") return std::nullopt;
  fs::path joined = (root_ / p).lexically_normal();
  if (!is_within(root_, joined)) return std::nullopt;
  // Symbolic links inside the root may point anywhere: compare the real locations too. A dangling link is refused
  // outright, since the real location of what it would create cannot be checked before it exists.
  std::error_code ec;
  fs::path prefix = root_;
  for (const auto& part : p) {
    if (part.empty() || part == ".") continue;
    prefix /= part;
    auto st = fs::symlink_status(prefix, ec);
    if (ec) break;  // nothing there yet: the rest cannot be a link either
    if (fs::is_symlink(st) && !fs::exists(prefix, ec)) return std::nullopt;
  }
  ec.clear();
  // The root is resolved as well, because it may itself be reached through a link. With
  // "/home/u/data" leading to "/mnt/d", comparing real files with the unresolved root would refuse
  // them all.
  fs::path real_root = fs::weakly_canonical(root_, ec);
  if (ec) return std::nullopt;
  fs::path real = fs::weakly_canonical(joined, ec);
  if (ec || !is_within(real_root, real)) return std::nullopt;
  return joined;
}

std::optional<std::string> Files::read_text(std::string_view rel, size_t max_bytes) const {
  auto path = resolve(rel);
  if (!path) return std::nullopt;
  wait_for_writes(*path);
  std::error_code ec;
  // Checked before opening, since opening a FIFO could block the caller until a writer appears.
  if (!fs::is_regular_file(*path, ec)) return std::nullopt;
  auto size = fs::file_size(*path, ec);
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.resize(size_t(size));
  in.read(text.data(), std::streamsize(size));
  // Cuts the text to what was really read, in case the file shrank after its size was taken: 100
  // bytes expected and 60 read leave 60, without trailing zeros.
  text.resize(size_t(in.gcount()));
  if (in.bad()) return std::nullopt;
  return text;
}

bool Files::write_text(std::string_view rel, std::string_view text, bool atomic) {
  auto path = resolve(rel);
  if (!path || path->filename().empty()) return false;
  wait_for_writes(*path);
  // Forgets the remembered text after the wait and before the write, so neither success nor
  // failure leaves known_text() answering with old content.
  written_.erase(path->string());
  std::error_code ec;
  if (fs::is_directory(*path, ec)) return false;
  if (!atomic) return write_all_and_sync(*path, text);
  // For "notes.txt" and serial 3 this gives ".notes.txt.tmp3". It stays in the target's folder
  // because a rename cannot cross file systems.
  fs::path temp = path->parent_path() / ("." + path->filename().string() + ".tmp" + std::to_string(++temp_serial_));
  return write_atomically(*path, text, temp, rename_step_);
}

bool Files::make_dirs(std::string_view rel) {
  auto path = resolve(rel);
  if (!path) return false;
  std::error_code ec;
  fs::create_directories(*path, ec);
  // create_directories returns false for a folder that already exists, so success is judged by
  // whether a folder stands there now.
  return fs::is_directory(*path, ec);
}

bool Files::exists(std::string_view rel) const {
  auto path = resolve(rel);
  if (path) wait_for_writes(*path);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

bool Files::is_dir(std::string_view rel) const {
  auto path = resolve(rel);
  std::error_code ec;
  return path && fs::is_directory(*path, ec);
}

Files::EntryKind Files::entry_kind(std::string_view rel) const {
  std::error_code ec;
  if (auto path = resolve(rel)) {
    // Regular files and folders by what they lead to; FIFOs, sockets and devices are never opened.
    auto st = fs::status(*path, ec);
    if (ec || !fs::exists(st)) return EntryKind::None;
    if (fs::is_regular_file(st)) return EntryKind::File;
    if (fs::is_directory(st)) return EntryKind::Dir;
    return EntryKind::Other;
  }
  // Refused by resolve: report whether anything stands at the lexical path at all.
  if (rel.find('\0') != std::string_view::npos) return EntryKind::None;
  fs::path p{std::string(rel)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return EntryKind::None;
  for (const auto& part : p)
    if (part == "..") return EntryKind::None;
  // Looks at the entry itself without following it, so a dangling link still counts as something
  // there and is reported as Refused.
  auto st = fs::symlink_status((root_ / p).lexically_normal(), ec);
  return !ec && fs::exists(st) ? EntryKind::Refused : EntryKind::None;
}

std::vector<std::string> Files::list_dir(std::string_view rel) const {
  std::vector<std::string> names;
  auto path = resolve(rel);
  if (!path) return names;
  // A path with a trailing separator has an empty filename. Its parent is then the folder itself,
  // the form that wait_in() compares with each job's parent.
  if (writer_) writer_->wait_in(path->filename().empty() ? path->parent_path() : *path);
  std::error_code ec;
  fs::directory_iterator it(*path, ec), end;
  for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
  return names;
}

std::optional<std::string> Files::keep_copy(std::string_view rel, std::string_view text, std::string_view tag) {
  constexpr int MAX_COPIES = 1000;  // of one file; past them the damage is only reported
  for (int n = 1; n <= MAX_COPIES; ++n) {
    std::string copy = std::string(rel) + "." + std::string(tag) + "-" + std::to_string(n);
    auto path = resolve(copy);
    if (!path) return std::nullopt;
    wait_for_writes(*path);
    std::error_code ec;
    auto st = fs::symlink_status(*path, ec);
    if (!ec && fs::exists(st)) {
      // The limit is the wanted text's own size, so a larger copy is rejected without being read.
      // With "a.txt" and tag "bad", a differing "a.txt.bad-1" moves the search on to
      // "a.txt.bad-2".
      if (read_text(copy, text.size()) == text) return copy;
      continue;
    }
    return write_text(copy, text) ? std::optional<std::string>(copy) : std::nullopt;
  }
  return std::nullopt;
}

bool Files::remove(std::string_view rel) {
  auto path = resolve(rel);
  if (!path || *path == root_) return false;
  wait_for_writes(*path);
  written_.erase(path->string());
  std::error_code ec;
  return fs::remove(*path, ec) && !ec;
}

}  // namespace eng
