// The system clipboard of a windowed instance.
#pragma once
#include "engine/platform/clipboard.hpp"

namespace eng {

class SdlClipboard final : public Clipboard {
 public:
  std::string get() const override;
  void set(std::string text) override;
};

}  // namespace eng
