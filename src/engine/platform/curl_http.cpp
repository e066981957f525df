// GET requests on a curl multi handle: plain http only, no redirects, a 10 s limit and a 4 KiB body cap.
#include "engine/platform/curl_http.hpp"

#include <curl/curl.h>

#include <string_view>

namespace eng {

// Runs GET requests without blocking: get() adds an easy handle to the multi handle, and poll()
// drives the transfers, fills in each finished result and calls its callback. Nothing advances
// between polls. A request is stored under its easy handle and owns the buffers that the curl
// callbacks write through a raw pointer, so it must stay at one heap address until that handle is
// removed.
struct CurlHttp::Request {
  CURL* easy = nullptr;
  std::string url;
  HttpResult result;
  bool over_cap = false;
  std::function<void(const HttpResult&)> done;
};

namespace {

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<CurlHttp::Request*>(user);
  const size_t n = size * count;
  // The body never exceeds the cap, so this cannot wrap. With 96 bytes of room, a 200-byte chunk
  // keeps 96 and returns 0, a short count that curl takes as a write error.
  const size_t room = HTTP_MAX_BODY_BYTES - r->result.body.size();
  if (n > room) {
    // A longer answer is not what the caller asked for: keep the cap and stop the transfer.
    r->result.body.append(data, room);
    r->over_cap = true;
    return 0;
  }
  r->result.body.append(data, n);
  return n;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<CurlHttp::Request*>(user);
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Lines past the 64th are dropped, yet the full size is still returned so that the transfer goes
  // on.
  if (!line.empty() && r->result.headers.size() < 64) r->result.headers.emplace_back(line);
  return size * count;
}

}  // namespace

// curl_global_init counts its own calls, so each client may pair one with its cleanup.
CurlHttp::CurlHttp() : library_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {
  if (library_) multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
  // Requests still running are dropped without calling their callbacks. Easy handles go before the
  // multi handle, and the library last.
  for (auto& [easy, req] : requests_) {
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), req->easy);
    curl_easy_cleanup(req->easy);
  }
  requests_.clear();
  if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
  if (library_) curl_global_cleanup();
}

Err CurlHttp::get(std::string url, std::function<void(const HttpResult&)> done) {
  if (!multi_) return Err::CantCreate;
  if (!url.starts_with("http://")) return Err::InvalidParameter;
  auto req = std::make_unique<Request>();
  req->easy = curl_easy_init();
  if (!req->easy) return Err::CantCreate;
  req->url = std::move(url);
  req->done = std::move(done);
  CURL* e = req->easy;
  curl_easy_setopt(e, CURLOPT_URL, req->url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, HTTP_TIMEOUT_MS);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, req.get());
  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
    // The request does not free its easy handle itself, so a failed add must do it here.
    curl_easy_cleanup(e);
    return Err::CantCreate;
  }
  requests_[e] = std::move(req);
  return Err::Ok;
}

void CurlHttp::poll() {
  if (!multi_ || requests_.empty()) return;
  auto* m = static_cast<CURLM*>(multi_);
  int running = 0;
  curl_multi_perform(m, &running);
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* e = msg->easy_handle;
    auto it = requests_.find(e);
    if (it == requests_.end()) continue;
    // Taken out of the map before the callback runs, so the callback may start another request
    // through get().
    std::unique_ptr<Request> req = std::move(it->second);
    requests_.erase(it);
    // Read before the handle is removed, because removal invalidates the message.
    req->result.result = int(msg->data.result);
    // Stays 0 when no response arrived.
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    req->result.response_code = int(code);
    curl_multi_remove_handle(m, e);
    curl_easy_cleanup(e);
    if (req->done) req->done(req->result);
  }
}

}  // namespace eng
