// The one thread beside the main one: it writes whole files handed over as finished text, in the order given,
// each through the same atomic write as every other file, and touches nothing else. The main thread waits for it
// only where it would otherwise see a file half done: a path still queued, or a folder holding one.
#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class FileWriter {
 public:
  using Write = std::function<bool(const std::filesystem::path& path, const std::string& text)>;

  FileWriter() = default;
  ~FileWriter();  // writes everything queued, then stops
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // A queued write of the same path that has not started yet is replaced: only the newest text counts.
  void queue(std::filesystem::path path, std::string text, Write write);
  bool busy_with(const std::filesystem::path& path) const;
  void wait_for(const std::filesystem::path& path);
  void wait_in(const std::filesystem::path& folder);
  void wait_all();
  // Nothing queued and nothing being written.
  bool idle() const;
  // Paths whose write failed since the last call.
  std::vector<std::filesystem::path> take_failures();

 private:
  struct Job {
    std::filesystem::path path;
    std::string text;
    Write write;
  };
  void run();
  bool busy_locked(const std::function<bool(const std::filesystem::path&)>& match) const;

  mutable std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<Job> queue_;
  std::filesystem::path current_;  // being written; empty when idle
  std::vector<std::filesystem::path> failures_;
  bool stop_ = false;
  std::thread thread_;  // started by the first write
};

}  // namespace eng
