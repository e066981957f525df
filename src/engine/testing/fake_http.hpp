// A scripted HTTP client for tests: each GET gets the next scripted answer at the next poll.
#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/http.hpp"

namespace eng::testkit {

class FakeHttp final : public HttpClient {
 public:
  bool is_available = true;
  Err start_result = Err::Ok;
  std::deque<HttpResult> answers;  // an empty queue answers with a failed transfer
  std::vector<std::string> requested;

  bool available() const override { return is_available; }
  Err get(std::string url, std::function<void(const HttpResult&)> done) override {
    if (start_result != Err::Ok) return start_result;
    requested.push_back(url);
    pending_.emplace_back(std::move(done));
    return Err::Ok;
  }
  void poll() override {
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& done : due) {
      HttpResult r;
      if (answers.empty()) {
        r.result = 7;  // could not connect
      } else {
        r = std::move(answers.front());
        answers.pop_front();
      }
      if (done) done(r);
    }
  }

 private:
  std::vector<std::function<void(const HttpResult&)>> pending_;
};

}  // namespace eng::testkit
