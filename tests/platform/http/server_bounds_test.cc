// What the HTTP server and the REST layer hold against callers that send too much or too little,
// over real sockets on 127.0.0.x: the count of JSON values, the budget of the bodies held at once,
// idle connections closed to make room, the connection bound within the open-file limit, and the
// interim "100 Continue" kept from HTTP/1.0 clients.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_server.h"
#include "platform/http/nesting_limits.h"
#include "platform/http/rest_dispatcher.h"
#include "tests/platform/http/raw_http_client.h"
#include "tests/platform/http/refusal_texts.h"

namespace tarv::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::RawConnection;
using testing::RawRequest;

// "[0,0,...,0]" with `elements` zeros: one plus as many values as the value count takes.
std::string ArrayOfZeros(size_t elements) {
  std::string text = "[";
  for (size_t i = 0; i < elements; ++i) text += i == 0 ? "0" : ",0";
  return text + "]";
}

// A REST server with one method, updateLEN, which answers the length of its one text argument.
class BoundsServer {
 public:
  explicit BoundsServer(HttpServer::Options options)
      : sessions_(clock_, std::chrono::minutes(20), 1000),
        dispatcher_("qorin", "tarv", {Class()}, sessions_),
        server_(std::move(options), [this](const HttpRequest& request) {
          if (dispatcher_.Owns(request.path)) return dispatcher_.Dispatch(request);
          return HttpResponse{200, kLatin1Html, "index", {}};
        }) {
    const Status listening = server_.Listen();
    EXPECT_TRUE(listening.ok()) << listening.message();
  }

  int port() const { return server_.port(); }
  int calls() const { return calls_.load(); }
  HttpServer& server() { return server_; }

 private:
  ServerClass Class() {
    return ServerClass{
        "Metodo",
        {{"updateLEN", {{"T"}}, [this](const std::vector<ParamValue>& values) {
            ++calls_;
            return MethodReply{std::to_string(std::get<std::string>(values[0]).size()), ""};
          }}}};
  }

  SteadyClock clock_;
  SessionStore sessions_;
  RestDispatcher dispatcher_;
  HttpServer server_;
  std::atomic<int> calls_{0};
};

TEST(ServerBoundsTest, AJsonBodyOfTooManyValuesIsRefusedBeforeItIsParsed) {
  BoundsServer rest({.bind_address = "127.0.0.1"});
  const std::string too_many =
      "Message content holds more than " + std::to_string(kMaxJsonValues) + " values.";
  const struct {
    const char* name;
    std::string body;
    int status;
    std::string reply;
  } cases[] = {
      {"a million small arrays, as an attacker sends them",
       "{\"_parameters\":[" +
           [] {
             std::string arrays = "[]";
             for (int i = 1; i < 1000000; ++i) arrays += ",[]";
             return arrays;
           }() +
           "]}",
       400, R"({"error":")" + too_many + R"("})"},
      {"one value beyond the bound", ArrayOfZeros(kMaxJsonValues), 400,
       R"({"error":")" + too_many + R"("})"},
      {"the bound itself is one argument", ArrayOfZeros(kMaxJsonValues - 1), 200,
       std::to_string(ArrayOfZeros(kMaxJsonValues - 1).size())},
      {"commas inside a text do not count", "\"" + std::string(3 * kMaxJsonValues, ',') + "\"", 200,
       std::to_string(3 * kMaxJsonValues)},
  };
  for (const auto& c : cases) {
    RawConnection connection(rest.port());
    ASSERT_TRUE(connection.Send(RawRequest("POST", "/qorin/tarv/Metodo/LEN", c.body))) << c.name;
    std::optional<testing::RawReply> reply = connection.ReadReply(seconds(10));
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->status, c.status) << c.name;
    EXPECT_EQ(reply->body, c.reply) << c.name;
  }
  EXPECT_EQ(rest.calls(), 2);
}

// A header announcing `length` bytes of JSON text, for a body sent apart.
std::string HeaderFor(size_t length, const std::string& extra = "",
                      const char* version = "HTTP/1.1") {
  return std::string("POST /qorin/tarv/Metodo/LEN ") + version +
         "\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" + extra +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// A JSON text `length` bytes long.
std::string TextOf(size_t length) { return "\"" + std::string(length - 2, 'a') + "\""; }

TEST(ServerBoundsTest, BodiesAreChargedForWhatTheyHoldAndRefusedWhenTheyOutgrowTheBudget) {
  // 4 MB in all: bodies above 16 KB may take 3 MB of it.
  constexpr size_t kMegabyte = 1024 * 1024;
  BoundsServer rest({.bind_address = "127.0.0.1", .max_held_body_bytes = 4 * kMegabyte});

  // Two bodies of 1.4 MB stall one byte short of their end, holding 2.8 MB.
  constexpr size_t kStalled = 1400 * 1024;
  std::vector<RawConnection> stalled;
  for (int i = 0; i < 2; ++i) {
    stalled.emplace_back(rest.port());
    ASSERT_TRUE(
        stalled.back().Send(HeaderFor(kStalled) + TextOf(kStalled).substr(0, kStalled - 1)));
  }
  std::this_thread::sleep_for(seconds(1));  // read to their last byte, also in a sanitizer build

  // A third large body is told to continue (its length takes nothing yet), and refused as its bytes
  // outgrow what is left.
  RawConnection third(rest.port());
  ASSERT_TRUE(third.Send(HeaderFor(kMegabyte, "Expect: 100-continue\r\n")));
  EXPECT_EQ(third.ReadAll(milliseconds(300)), "HTTP/1.1 100 Continue\r\n\r\n");
  third.Send(TextOf(kMegabyte));
  std::optional<testing::RawReply> refused = third.ReadReply(seconds(5));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, kBusyReply);
  EXPECT_TRUE(third.ClosedWithin(seconds(5)));

  // A chunked body is refused once it outgrows what is left.
  RawConnection chunked(rest.port());
  std::string chunks;
  for (int i = 0; i < 6; ++i)
    chunks += "10000\r\n" + std::string(0x10000, 'a') + "\r\n";  // 384 KB, 272 KB left
  ASSERT_TRUE(chunked.Send(
      "POST /qorin/tarv/Metodo/LEN HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
      chunks));
  std::optional<testing::RawReply> outgrown = chunked.ReadReply(seconds(5));
  ASSERT_TRUE(outgrown);
  EXPECT_EQ(outgrown->status, 503);

  // A call of the usual size is served meanwhile, and so is a small chunked one.
  RawConnection small(rest.port());
  ASSERT_TRUE(small.Send(HeaderFor(1000) + TextOf(1000)));
  std::optional<testing::RawReply> served = small.ReadReply(seconds(5));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "998");
  ASSERT_TRUE(small.Send(
      "POST /qorin/tarv/Metodo/LEN HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
      "5\r\n\"abc\"\r\n0\r\n\r\n"));
  served = small.ReadReply(seconds(5));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, "3");

  // A stalled body that ends gives its share back: a large body is taken whole now.
  ASSERT_TRUE(stalled[0].Send("\""));
  served = stalled[0].ReadReply(seconds(5));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body, std::to_string(kStalled - 2));
  RawConnection again(rest.port());
  ASSERT_TRUE(again.Send(HeaderFor(kMegabyte) + TextOf(kMegabyte)));
  served = again.ReadReply(seconds(5));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(rest.calls(), 4);
}

TEST(ServerBoundsTest, BodiesAnnouncedAndNeverSentLeaveRoomForEveryoneElse) {
  // As the budget was once charged, 70 bodies announced at 1 MB or 32 MB took all of it until
  // their deadline; held for what they hold, they take a few bytes each.
  constexpr size_t kMegabyte = 1024 * 1024;
  BoundsServer rest({.bind_address = "127.0.0.1", .max_held_body_bytes = 16 * kMegabyte});
  std::vector<RawConnection> announced;
  for (int i = 0; i < 70; ++i) {
    announced.emplace_back(rest.port(), "127.0.0.2");
    ASSERT_TRUE(announced.back().Send(HeaderFor(i < 6 ? 32 * kMegabyte - 1 : kMegabyte) + "\""));
  }
  std::this_thread::sleep_for(milliseconds(200));
  for (const size_t length : {size_t{300}, kMegabyte / 2}) {
    RawConnection other(rest.port(), "127.0.0.3");
    ASSERT_TRUE(other.Send(HeaderFor(length) + TextOf(length)));
    std::optional<testing::RawReply> reply = other.ReadReply(seconds(5));
    ASSERT_TRUE(reply) << length;
    EXPECT_EQ(reply->status, 200) << length;
    EXPECT_EQ(reply->body, std::to_string(length - 2));
  }
}

TEST(ServerBoundsTest, TheBodiesOfOneAddressHoldOnlyItsPartOfTheBudget) {
  constexpr size_t kKilobyte = 1024;
  BoundsServer rest({.bind_address = "127.0.0.1",
                     .max_held_body_bytes = 8192 * kKilobyte,
                     .max_held_body_bytes_per_address = 1024 * kKilobyte});
  constexpr size_t kBody = 700 * kKilobyte;
  // One stalls short of its end; the next one from the same address outgrows the address's part.
  RawConnection first(rest.port(), "127.0.0.2");
  ASSERT_TRUE(first.Send(HeaderFor(kBody) + TextOf(kBody).substr(0, kBody - 1)));
  std::this_thread::sleep_for(seconds(1));  // read to its last byte, also in a sanitizer build
  RawConnection second(rest.port(), "127.0.0.2");
  second.Send(HeaderFor(kBody) + TextOf(kBody));
  std::optional<testing::RawReply> refused = second.ReadReply(seconds(5));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  // Another address has its own part.
  RawConnection other(rest.port(), "127.0.0.3");
  ASSERT_TRUE(other.Send(HeaderFor(kBody) + TextOf(kBody)));
  std::optional<testing::RawReply> served = other.ReadReply(seconds(5));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, std::to_string(kBody - 2));
}

TEST(ServerBoundsTest, ABodyThatStallsIsCutLongBeforeItsDeadline) {
  BoundsServer rest({.bind_address = "127.0.0.1",
                     .body_deadline = seconds(120),
                     .body_stall = milliseconds(300)});
  RawConnection stalled(rest.port());
  ASSERT_TRUE(stalled.Send(HeaderFor(1000) + "\""));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(stalled.ClosedWithin(seconds(3)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(2));

  // A body whose bytes keep coming, if slowly, is read to its end.
  RawConnection slow(rest.port());
  ASSERT_TRUE(slow.Send(HeaderFor(12) + "\""));
  for (int i = 0; i < 10; ++i) {
    std::this_thread::sleep_for(milliseconds(100));
    ASSERT_TRUE(slow.Send("a"));
  }
  ASSERT_TRUE(slow.Send("\""));
  std::optional<testing::RawReply> reply = slow.ReadReply(seconds(5));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "10");
}

TEST(ServerBoundsTest, OnlyHttp11ClientsAreToldToContinue) {
  BoundsServer rest({.bind_address = "127.0.0.1"});
  const struct {
    const char* version;
    bool continued;
  } cases[] = {{"HTTP/1.1", true}, {"HTTP/1.0", false}};
  for (const auto& c : cases) {
    RawConnection connection(rest.port());
    ASSERT_TRUE(connection.Send(HeaderFor(5, "Expect: 100-continue\r\n", c.version)));
    const std::string interim = connection.ReadAll(milliseconds(300));
    EXPECT_EQ(interim, c.continued ? "HTTP/1.1 100 Continue\r\n\r\n" : "") << c.version;
    // The body sent without the interim reply (as 1.0 clients do after a wait) is served.
    ASSERT_TRUE(connection.Send("\"abc\""));
    std::optional<testing::RawReply> reply = connection.ReadReply(seconds(5));
    ASSERT_TRUE(reply) << c.version;
    EXPECT_EQ(reply->status, 200) << c.version;
    EXPECT_EQ(reply->body, "3") << c.version;
  }
}

TEST(ServerBoundsTest, AFullServerClosesItsLongestIdleConnectionForANewCaller) {
  BoundsServer rest({.bind_address = "127.0.0.1", .max_connections = 4});
  // Four idle connections, the first the longest idle; the second has been served and waits
  // for its next request.
  std::vector<RawConnection> idle;
  for (int i = 0; i < 4; ++i) {
    idle.emplace_back(rest.port(), "127.0.0." + std::to_string(10 + i));
    if (i == 1) {
      ASSERT_TRUE(idle.back().Send(RawRequest("POST", "/qorin/tarv/Metodo/LEN", "\"a\"")));
      ASSERT_TRUE(idle.back().ReadReply(seconds(5)));
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
  std::vector<RawConnection> callers;  // kept open: idle themselves, but newer than the others
  for (int caller = 0; caller < 2; ++caller) {
    RawConnection& next = callers.emplace_back(rest.port(), "127.0.0.20");
    ASSERT_TRUE(next.Send(RawRequest("POST", "/qorin/tarv/Metodo/LEN", "\"ab\"")));
    std::optional<testing::RawReply> reply = next.ReadReply(seconds(5));
    ASSERT_TRUE(reply) << caller;
    EXPECT_EQ(reply->body, "2");
    // The caller's room came from the longest idle connection, the first and then the second.
    EXPECT_TRUE(idle[caller].ClosedWithin(seconds(2))) << caller;
  }
  // The others are still served.
  ASSERT_TRUE(idle[2].Send(RawRequest("POST", "/qorin/tarv/Metodo/LEN", "\"abc\"")));
  std::optional<testing::RawReply> reply = idle[2].ReadReply(seconds(5));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "3");
}

TEST(ServerBoundsTest, AFullServerClosesTheConnectionThatHasSentNothingForTheLongest) {
  BoundsServer rest({.bind_address = "127.0.0.1", .max_connections = 3});
  // First a body that stalls, then an idle connection, then a body whose bytes keep coming.
  RawConnection stalled(rest.port(), "127.0.0.30");
  ASSERT_TRUE(stalled.Send(HeaderFor(10) + "\"abc"));
  std::this_thread::sleep_for(milliseconds(50));
  RawConnection idle(rest.port(), "127.0.0.31");
  std::this_thread::sleep_for(milliseconds(50));
  RawConnection moving(rest.port(), "127.0.0.32");
  ASSERT_TRUE(moving.Send(HeaderFor(10) + "\"a"));
  std::vector<RawConnection> callers;  // kept open: the server stays full
  for (int caller = 0; caller < 2; ++caller) {
    ASSERT_TRUE(moving.Send("b"));
    std::this_thread::sleep_for(milliseconds(50));
    RawConnection& next = callers.emplace_back(rest.port(), "127.0.0.40");
    ASSERT_TRUE(next.Send(RawRequest("POST", "/qorin/tarv/Metodo/LEN", "\"ab\"")));
    std::optional<testing::RawReply> reply = next.ReadReply(seconds(5));
    ASSERT_TRUE(reply) << caller;
    EXPECT_EQ(reply->body, "2");
  }
  // The stalled body made room first, the idle connection next; the moving body is read whole.
  EXPECT_TRUE(stalled.ClosedWithin(seconds(1)));
  EXPECT_TRUE(idle.ClosedWithin(seconds(1)));
  ASSERT_TRUE(moving.Send("cdefg\""));
  std::optional<testing::RawReply> reply = moving.ReadReply(seconds(5));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "8");
}

TEST(ServerBoundsTest, TheConnectionBoundFitsTheOpenFileLimit) {
  BoundsServer rest({.bind_address = "127.0.0.1", .max_connections = 100000000});
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_LT(rest.server().max_connections(), 100000000u);
  if (limit.rlim_cur != RLIM_INFINITY) {
    // Room is left beside the connections for files and database connections.
    EXPECT_LE(rest.server().max_connections() + 256, limit.rlim_cur);
  }
  BoundsServer usual({.bind_address = "127.0.0.1", .max_connections = 100});
  EXPECT_EQ(usual.server().max_connections(), 100u);
}

}  // namespace
}  // namespace tarv::http
