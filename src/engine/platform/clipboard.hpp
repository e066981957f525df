// The clipboard: the system's in a window, an in-memory one per instance when headless.
#pragma once
#include <string>

namespace eng {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::string get() const = 0;
  virtual void set(std::string text) = 0;
};

class MemoryClipboard final : public Clipboard {
 public:
  std::string get() const override { return text_; }
  void set(std::string text) override { text_ = std::move(text); }

 private:
  std::string text_;
};

}  // namespace eng
