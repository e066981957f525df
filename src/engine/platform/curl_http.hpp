// The real HTTP client: libcurl's multi interface, polled each frame, so no thread is involved.
#pragma once
#include <map>
#include <memory>

#include "engine/platform/http.hpp"

namespace eng {

class CurlHttp final : public HttpClient {
 public:
  CurlHttp();
  ~CurlHttp() override;
  CurlHttp(const CurlHttp&) = delete;
  CurlHttp& operator=(const CurlHttp&) = delete;

  bool available() const override { return multi_ != nullptr; }
  Err get(std::string url, std::function<void(const HttpResult&)> done) override;
  void poll() override;
  size_t in_flight() const { return requests_.size(); }
  struct Request;  // one transfer; public only for the library's callbacks

 private:
  void* multi_ = nullptr;
  bool library_ = false;
  std::map<void*, std::unique_ptr<Request>> requests_;
};

}  // namespace eng
