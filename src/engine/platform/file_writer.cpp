// The background writer's queue and thread.
#include "engine/platform/file_writer.hpp"

#include <algorithm>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

// Sets stop_ under the mutex so the worker cannot miss it between testing its condition and going
// to sleep. The join lasts until run() has emptied the queue; when nothing was ever queued there
// is no thread to join.
FileWriter::~FileWriter() {
  {
    std::lock_guard lock(m_);
    stop_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void FileWriter::queue(fs::path path, std::string text, Write write) {
  {
    std::lock_guard lock(m_);
    // Only waiting jobs are searched. A job already running has left queue_, so new text for its
    // path becomes a second job behind it, and wait_for() then waits for both.
    auto it = std::find_if(queue_.begin(), queue_.end(), [&](const Job& j) { return j.path == path; });
    if (it != queue_.end()) {
      it->text = std::move(text);
      it->write = std::move(write);
    } else {
      queue_.push_back({std::move(path), std::move(text), std::move(write)});
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  work_.notify_one();
}

void FileWriter::run() {
  std::unique_lock lock(m_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with everything written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    // Set under the same lock as the pop, so busy_locked() finds the path either in queue_ or
    // here, with no gap between.
    current_ = job.path;
    // The disk write runs unlocked, so queue() and the queries do not block behind it.
    lock.unlock();
    const bool ok = job.write(job.path, job.text);
    lock.lock();
    if (!ok) failures_.push_back(job.path);
    current_.clear();
    // Wakes all waiters because each tests a different condition: one path, one folder or
    // everything.
    done_.notify_all();
  }
}

// The caller must hold m_.
bool FileWriter::busy_locked(const std::function<bool(const fs::path&)>& match) const {
  if (!current_.empty() && match(current_)) return true;
  return std::any_of(queue_.begin(), queue_.end(), [&](const Job& j) { return match(j.path); });
}

bool FileWriter::busy_with(const fs::path& path) const {
  std::lock_guard lock(m_);
  return busy_locked([&](const fs::path& p) { return p == path; });
}

void FileWriter::wait_for(const fs::path& path) {
  std::unique_lock lock(m_);
  done_.wait(lock, [&] { return !busy_locked([&](const fs::path& p) { return p == path; }); });
}

void FileWriter::wait_in(const fs::path& folder) {
  std::unique_lock lock(m_);
  done_.wait(lock, [&] { return !busy_locked([&](const fs::path& p) { return p.parent_path() == folder; }); });
}

void FileWriter::wait_all() {
  std::unique_lock lock(m_);
  done_.wait(lock, [&] { return current_.empty() && queue_.empty(); });
}

bool FileWriter::idle() const {
  std::lock_guard lock(m_);
  return current_.empty() && queue_.empty();
}

std::vector<fs::path> FileWriter::take_failures() {
  std::lock_guard lock(m_);
  return std::exchange(failures_, {});
}

}  // namespace eng
