// Turns the window library's events into input events, window close and resize for one windowed instance.
#pragma once
#include <cstdint>
#include <map>

namespace eng {

class Context;

class SdlEventPump {
 public:
  explicit SdlEventPump(Context& ctx) : ctx_(ctx) {}
  // Drains the event queue into the context's input (called at the start of its input phase).
  void pump();

 private:
  int finger_index(int64_t finger_id, bool claim);
  Context& ctx_;
  std::map<int64_t, int> fingers_;  // live finger id -> stable index (lowest free)
};

}  // namespace eng
