// The real HTTP client against a stub server on 127.0.0.1 inside the test, and the null client.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/platform/curl_http.hpp"
#include "engine/platform/http.hpp"

namespace {

// Answers one request with a canned response, then closes.
class StubServer {
 public:
  // The port stays zero in the address, so the system picks a free one and getsockname reads it
  // back. Listening starts before the thread does, so a client can connect even if accept has not
  // been reached yet.
  explicit StubServer(std::string response) : response_(std::move(response)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 1);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~StubServer() {
    // Wakes the thread if it still waits in accept because no client came. The descriptor is
    // closed only after the join, so the thread cannot use a number that has been given to
    // something else.
    shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string request;  // read only after the client finished

 private:
  void serve() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    char buf[1024];
    // The request may arrive in pieces, so the blank line that ends the headers is searched for in
    // everything received so far.
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
    size_t off = 0;
    while (off < response_.size()) {
      // A send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a client that
      // hangs up early, as in the body cap test, into an error return instead of a signal that
      // ends the process.
      ssize_t n = send(c, response_.data() + off, response_.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += size_t(n);
    }
    ::close(c);
  }
  std::string response_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// The extra headers go in as they are, so each must bring its own line ending.
std::string response(int code, const std::string& reason, const std::string& body, const std::string& extra = {}) {
  return "HTTP/1.1 " + std::to_string(code) + " " + reason + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n" + extra + "Connection: close\r\n\r\n" + body;
}

// Polls as the frame would, a bounded number of times.
std::optional<eng::HttpResult> fetch(eng::CurlHttp& http, const std::string& url) {
  std::optional<eng::HttpResult> got;
  EXPECT_EQ(http.get(url, [&](const eng::HttpResult& r) { got = r; }), eng::Err::Ok);
  // The callback fills the result during poll. With 1 ms pauses the loop gives up after roughly
  // five seconds or more, and the result stays empty.
  for (int i = 0; i < 5000 && !got; ++i) {
    http.poll();
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

TEST(CurlHttp, GetsTheBodyStatusAndHeaders) {
  StubServer stub(response(200, "OK", "203.0.113.9"));
  eng::CurlHttp http;
  ASSERT_TRUE(http.available());
  auto r = fetch(http, stub.url("/ip"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->result, 0);
  EXPECT_EQ(r->response_code, 200);
  EXPECT_EQ(r->body, "203.0.113.9");
  ASSERT_FALSE(r->headers.empty());
  // The status line is kept as the first header entry.
  EXPECT_EQ(r->headers[0], "HTTP/1.1 200 OK");
  EXPECT_EQ(stub.request.rfind("GET /ip HTTP/1.1\r\n", 0), 0u);
}

TEST(CurlHttp, ABodyOverTheCapStopsTheTransfer) {
  // The body is 1000 bytes over the cap. The client must report an error yet still hand over what
  // it received, cut to exactly the cap.
  StubServer stub(response(200, "OK", std::string(eng::HTTP_MAX_BODY_BYTES + 1000, 'a')));
  eng::CurlHttp http;
  auto r = fetch(http, stub.url());
  ASSERT_TRUE(r);
  EXPECT_NE(r->result, 0);
  EXPECT_EQ(r->body.size(), eng::HTTP_MAX_BODY_BYTES);
}

TEST(CurlHttp, RedirectsAreNotFollowed) {
  StubServer stub(response(302, "Found", "", "Location: http://127.0.0.1:1/elsewhere\r\n"));
  eng::CurlHttp http;
  auto r = fetch(http, stub.url());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->result, 0);
  // The redirect itself is the answer: the transfer counts as successful and the 302 reaches the
  // caller.
  EXPECT_EQ(r->response_code, 302);
}

TEST(CurlHttp, OnlyPlainHttpAddressesAreAccepted) {
  eng::CurlHttp http;
  for (const char* url : {"https://127.0.0.1/", "ftp://127.0.0.1/", "file:///etc/passwd", "127.0.0.1"}) {
    SCOPED_TRACE(url);
    // The refusal comes from get itself, so the callback must not run; it fails the test if it
    // does.
    EXPECT_EQ(http.get(url, [](const eng::HttpResult&) { FAIL(); }), eng::Err::InvalidParameter);
  }
  EXPECT_EQ(http.in_flight(), 0u);
}

TEST(NullHttp, StartsNothing) {
  eng::NullHttp http;
  bool called = false;
  EXPECT_EQ(http.get("http://127.0.0.1/", [&](const eng::HttpResult&) { called = true; }), eng::Err::CantCreate);
  // Polling gives a stored callback its chance to run, which shows that none was kept.
  http.poll();
  EXPECT_FALSE(called);
}

}  // namespace
