// One-shot HTTP GET requests behind an interface; answers arrive on the frame thread when polled.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/net/net_types.hpp"

namespace eng {

struct HttpResult {
  int result = 0;          // 0: the transfer succeeded; otherwise the client's error number
  int response_code = 0;   // the HTTP status, 0 when none arrived
  std::vector<std::string> headers;
  std::string body;        // at most HTTP_MAX_BODY_BYTES
};

inline constexpr size_t HTTP_MAX_BODY_BYTES = 4096;
inline constexpr long HTTP_TIMEOUT_MS = 10000;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual bool available() const = 0;
  // Starts a GET; `done` runs later from poll(). Only plain http:// addresses are accepted.
  virtual Err get(std::string url, std::function<void(const HttpResult&)> done) = 0;
  virtual void poll() = 0;
};

// Reaches nothing: every request fails to start. The default in headless mode.
class NullHttp final : public HttpClient {
 public:
  bool available() const override { return true; }
  Err get(std::string, std::function<void(const HttpResult&)>) override { return Err::CantCreate; }
  void poll() override {}
};

}  // namespace eng
