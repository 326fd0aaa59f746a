// How the HTTP server shares its places between requests that write and requests that read, with
// writing requests that only wait for another one holding none, and how a stopping server finishes
// the requests it serves, and at its grace's end refuses those that have not begun to finish:
// over real sockets on 127.0.0.x.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_server.h"
#include "platform/http/request_gate.h"
#include "tests/platform/http/raw_http_client.h"
#include "tests/platform/http/refusal_texts.h"

namespace tarv::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::RawConnection;
using testing::RawReply;
using testing::RawRequest;

// A signal the handlers wait on until the test gives it, counting who waits.
class Signal {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return given_; });
    --waiting_;
  }
  void Give() {
    std::lock_guard lock(mutex_);
    given_ = true;
    changed_.notify_all();
  }
  // True once `count` handlers wait, within five seconds.
  bool AwaitWaiting(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, seconds(5), [&] { return waiting_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool given_ = false;
};

// The handlers of the tests:
//   /w/turn a writing request that waits for another one's turn (WaitingForAnotherRequest), then
//   works; /w/work a writing request that works until `work` is given; /w/finishing one that
//   begins to finish (ServedRequest::BeginFinishing) and then works until `work` is given;
//   /w/late one that works until `work` is given and then asks to finish, noting the answers in
//   `late`; /r/work a reading request that works until `work` is given; anything else answers at
//   once.
class LanesServer {
 public:
  explicit LanesServer(HttpServer::Options options)
      : server_(Adjusted(std::move(options)),
                [this](const HttpRequest& request) { return Handle(request); }) {
    const Status listening = server_.Listen();
    EXPECT_TRUE(listening.ok()) << listening.message();
  }

  HttpServer& server() { return server_; }
  int port() const { return server_.port(); }
  Signal turn;
  Signal work;
  // What /w/late was told once its work was given: whether it may finish, and whether the end of
  // the grace refused it.
  struct Late {
    bool may_finish = true;
    bool refused = false;
  };
  std::promise<Late> late;
  int most_writing_at_work() const { return most_writing_.load(); }

 private:
  static HttpServer::Options Adjusted(HttpServer::Options options) {
    options.writes = [](std::string_view, std::string_view path) {
      return path.starts_with("/w/");
    };
    return options;
  }

  HttpResponse Handle(const HttpRequest& request) {
    if (request.path == "/w/turn") {
      WaitingForAnotherRequest waiting;
      turn.Wait();
    }
    if (request.path == "/w/finishing") {
      if (!ServedRequest::OfThisThread()->BeginFinishing()) return {500, kLatin1Html, "", {}};
      work.Wait();
    }
    if (request.path == "/w/late") {
      work.Wait();
      ServedRequest& served = *ServedRequest::OfThisThread();
      const bool may_finish = served.BeginFinishing();
      late.set_value({may_finish, served.refused_for_stop()});
    }
    if (request.path.starts_with("/w/")) {
      const int now = ++writing_;
      int most = most_writing_.load();
      while (now > most && !most_writing_.compare_exchange_weak(most, now)) {
      }
      if (request.path == "/w/work") work.Wait();
      std::this_thread::sleep_for(milliseconds(20));
      --writing_;
    }
    if (request.path == "/r/work") work.Wait();
    return HttpResponse{200, kLatin1Html, "done " + request.path, {}};
  }

  std::atomic<int> writing_{0};
  std::atomic<int> most_writing_{0};
  HttpServer server_;
};

// A request to `path` sent on a connection of its own, its reply read on another thread.
std::future<std::optional<RawReply>> Send(int port, const std::string& path,
                                          const std::string& source = "127.0.0.1") {
  return std::async(std::launch::async, [port, path, source] {
    RawConnection connection(port, source);
    if (!connection.Send(RawRequest("GET", path))) return std::optional<RawReply>();
    return connection.ReadReply(seconds(10));
  });
}

TEST(RequestLanesTest, WritersWaitingForAnotherHoldNoPlaceWhileQueriesKeepTheCap) {
  LanesServer server({.bind_address = "127.0.0.1",
                      .max_concurrent_requests = 4,
                      .max_writing_requests = 3,
                      .max_writers = 8});
  std::vector<std::future<std::optional<RawReply>>> writers;
  for (int i = 0; i < 8; ++i) writers.push_back(Send(server.port(), "/w/turn"));
  ASSERT_TRUE(server.turn.AwaitWaiting(8));
  // Eight writers wait, and none holds a place: four queries are at work at once.
  std::vector<std::future<std::optional<RawReply>>> queries;
  for (int i = 0; i < 4; ++i) queries.push_back(Send(server.port(), "/r/work"));
  ASSERT_TRUE(server.work.AwaitWaiting(4));
  // The places are all at work now, and the writers admitted are as many as allowed.
  for (const char* path : {"/r", "/w/turn"}) {
    std::optional<RawReply> refused = Send(server.port(), path).get();
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 503) << path;
    EXPECT_EQ(refused->body, kBusyReply) << path;
  }
  server.work.Give();
  for (auto& query : queries) {
    std::optional<RawReply> reply = query.get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "done /r/work");
  }
  // Their turn come, the writers take places again, no more than the writing places at once.
  server.turn.Give();
  for (auto& writer : writers) {
    std::optional<RawReply> reply = writer.get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "done /w/turn");
  }
  EXPECT_LE(server.most_writing_at_work(), 3);
}

TEST(RequestLanesTest, WritersAtWorkLeaveQueriesTheirRoomAndTheRestWaitForAPlace) {
  LanesServer server({.bind_address = "127.0.0.1",
                      .max_concurrent_requests = 4,
                      .max_writing_requests = 3,
                      .max_writers = 8});
  std::vector<std::future<std::optional<RawReply>>> writers;
  for (int i = 0; i < 5; ++i) writers.push_back(Send(server.port(), "/w/work"));
  ASSERT_TRUE(server.work.AwaitWaiting(3));
  // Three writers at work, two waiting for a place: a query is served at once all the same.
  std::optional<RawReply> query = Send(server.port(), "/r").get();
  ASSERT_TRUE(query);
  EXPECT_EQ(query->status, 200);
  server.work.Give();
  for (auto& writer : writers) {
    std::optional<RawReply> reply = writer.get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
  }
  EXPECT_LE(server.most_writing_at_work(), 3);
}

TEST(ServerStopTest, AStoppingServerTakesNoNewRequestAndSendsTheRepliesOfThoseItServes) {
  LanesServer server({.bind_address = "127.0.0.1"});
  std::vector<std::future<std::optional<RawReply>>> at_work;
  for (int i = 0; i < 3; ++i) at_work.push_back(Send(server.port(), "/r/work"));
  ASSERT_TRUE(server.work.AwaitWaiting(3));
  RawConnection kept_alive(server.port());  // served once, waiting for its next request
  ASSERT_TRUE(kept_alive.Send(RawRequest("GET", "/")));
  ASSERT_TRUE(kept_alive.ReadReply(seconds(5)));
  RawConnection sending(server.port());  // its body is on the way
  ASSERT_TRUE(sending.Send("POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc"));
  std::this_thread::sleep_for(milliseconds(100));

  server.server().BeginStop();
  // The body being sent is refused before anything is done; the idle connection closes.
  std::optional<RawReply> refused = sending.ReadReply(seconds(5));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, kStopping);
  EXPECT_TRUE(sending.ClosedWithin(seconds(5)));
  EXPECT_TRUE(kept_alive.ClosedWithin(seconds(5)));
  // A new caller is not served.
  RawConnection late(server.port());
  EXPECT_TRUE(!late.connected() || !late.Send(RawRequest("GET", "/")) ||
              !late.ReadReply(seconds(2)));

  // The requests at work finish and their replies go out, with the connection's end.
  std::future<bool> stopped =
      std::async(std::launch::async, [&] { return server.server().Stop(); });
  EXPECT_EQ(stopped.wait_for(milliseconds(300)), std::future_status::timeout);
  server.work.Give();
  for (auto& request : at_work) {
    std::optional<RawReply> reply = request.get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, "done /r/work");
    EXPECT_NE(reply->head.find("Connection: close"), std::string::npos) << reply->head;
  }
  ASSERT_EQ(stopped.wait_for(seconds(5)), std::future_status::ready);
  EXPECT_TRUE(stopped.get());  // nothing left at work
}

TEST(ServerStopTest, ARequestStillAtWorkWhenTheGraceEndsIsAnsweredBusyAndLeftToTheProgram) {
  LanesServer server({.bind_address = "127.0.0.1",
                      .stop_grace = milliseconds(300),
                      .stop_wind_down = milliseconds(300)});
  std::future<std::optional<RawReply>> at_work = Send(server.port(), "/r/work");
  ASSERT_TRUE(server.work.AwaitWaiting(1));
  const auto start = std::chrono::steady_clock::now();
  // The stop does not wait for it: the program is told, and ends without it.
  EXPECT_FALSE(server.server().Stop());
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(3));
  // Answered at the grace's end as a request refused for the stop; its own reply never goes out.
  std::optional<RawReply> reply = at_work.get();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(reply->body, kStopping);
  server.work.Give();  // the server's end waits for it
}

TEST(ServerStopTest, AtTheGracesEndARequestThatFinishesIsAnsweredAndTheOthersAreRefused) {
  LanesServer server(
      {.bind_address = "127.0.0.1", .stop_grace = milliseconds(300), .stop_wind_down = seconds(5)});
  std::future<std::optional<RawReply>> finishing = Send(server.port(), "/w/finishing");
  std::future<std::optional<RawReply>> late = Send(server.port(), "/w/late");
  ASSERT_TRUE(server.work.AwaitWaiting(2));
  std::future<bool> stopped =
      std::async(std::launch::async, [&] { return server.server().Stop(); });
  // At the grace's end the request that has not begun to finish is refused at once.
  std::optional<RawReply> refused = late.get();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, kStopping);
  // The one that had begun is still at work, and the stop waits for it.
  EXPECT_EQ(finishing.wait_for(milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(stopped.wait_for(milliseconds(0)), std::future_status::timeout);
  server.work.Give();
  // The refused one may not make its work permanent now, and knows it was refused.
  const LanesServer::Late told = server.late.get_future().get();
  EXPECT_FALSE(told.may_finish);
  EXPECT_TRUE(told.refused);
  std::optional<RawReply> answered = finishing.get();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answered->status, 200);
  EXPECT_EQ(answered->body, "done /w/finishing");
  ASSERT_EQ(stopped.wait_for(seconds(5)), std::future_status::ready);
  EXPECT_TRUE(stopped.get());
}

TEST(ServerStopTest, AWriterAdmittedBeforeTheStopIsServedWhenAPlaceFreesWithinTheGrace) {
  LanesServer server({.bind_address = "127.0.0.1", .max_writing_requests = 1});
  std::future<std::optional<RawReply>> first = Send(server.port(), "/w/work");
  ASSERT_TRUE(server.work.AwaitWaiting(1));
  // Admitted, it waits for the only writing place.
  std::future<std::optional<RawReply>> second = Send(server.port(), "/w/next");
  EXPECT_EQ(second.wait_for(milliseconds(300)), std::future_status::timeout);
  server.server().BeginStop();
  server.work.Give();
  for (auto* request : {&first, &second}) {
    std::optional<RawReply> reply = request->get();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << reply->body;
  }
  EXPECT_TRUE(server.server().Stop());
}

}  // namespace
}  // namespace tarv::http
