// The REST layer over real sockets on 127.0.0.1: routing, argument binding, replies, the request
// limit and the body bound.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http/http_server.h"
#include "platform/http/rest_dispatcher.h"
#include "tests/platform/http/raw_http_client.h"
#include "tests/platform/http/refusal_texts.h"

namespace tarv::http {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::Nested;
using testing::RawConnection;
using testing::RawRequest;

// Prefixes integers with "i" and floats with "f", so a reply shows the type each argument was
// bound to. For example, "0042" bound as an integer shows as "i42", and 2.5 bound as a float shows
// as "f2.500000", because std::to_string prints six decimals.
std::string Text(const ParamValue& value) {
  if (auto* text = std::get_if<std::string>(&value)) return *text;
  if (auto* integer = std::get_if<int32_t>(&value)) return "i" + std::to_string(*integer);
  return "f" + std::to_string(std::get<double>(value));
}

// Holds calls of "updateHOLD" until released, counting those inside.
class Latch {
 public:
  // The count is raised and announced before blocking, so WaitForInside can see this caller while
  // it is held. Once released_ is set it stays set, and later callers pass straight through.
  void Enter() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++inside_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  void WaitForInside(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns once at least `count` callers are inside Enter, whether or not they have been
    // released.
    changed_.wait(lock, [&] { return inside_ >= count; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  bool released_ = false;
};

// Builds one dispatcher and one server per test. Port 0 lets the system choose a port, read back
// with port(), and the body bound of 1024 bytes is what the 413 tests exceed. dispatcher_ needs
// sessions_ and server_'s handler uses dispatcher_, so the declaration order of these members
// matters.
class RestServerTest : public ::testing::Test {
 protected:
  RestServerTest()
      : sessions_(clock_, std::chrono::minutes(20), 1000),
        dispatcher_("qorin", "tarv", {TestClass()}, sessions_),
        server_({.bind_address = "127.0.0.1", .port = 0, .max_body_bytes = 1024},
                [this](const HttpRequest& request) {
                  // Paths the dispatcher does not own get "index". Those 5 bytes are the
                  // Content-Length the HEAD test expects for "/".
                  if (dispatcher_.Owns(request.path)) return dispatcher_.Dispatch(request);
                  return HttpResponse{200, kLatin1Html, "index", {}};
                }) {
    const Status listening = server_.Listen();
    EXPECT_TRUE(listening.ok()) << listening.message();
  }

  // Only methods built on `joined` raise calls_; REPLY, SILENT and HOLD never do. The tests show
  // POST prefixes a path name with "update", so "ECHO" calls updateECHO.
  ServerClass TestClass() {
    auto joined = [this](const std::vector<ParamValue>& values) {
      ++calls_;
      std::string text;
      for (const ParamValue& value : values) text += "[" + Text(value) + "]";
      return MethodReply{text, ""};
    };
    return ServerClass{
        "Metodo",
        {
            {"updateECHO", {{"A"}, {"B"}}, joined},
            {"updateTYPED", {{"N", ParamType::kInteger}, {"F", ParamType::kFloat}, {"T"}}, joined},
            {"updateREPLY",
             {{"T"}},
             [](const std::vector<ParamValue>& values) {
               // T has no type given, and the tests bind it as text, so the argument comes back as
               // a string reply body.
               return MethodReply{std::get<std::string>(values[0]), ""};
             }},
            {"updateDOC", {{"X", ParamType::kText, true}}, joined},
            {"updateSILENT",
             {},
             [](const std::vector<ParamValue>&) {
               // No reply text: the test expects {"result":[…,""]} carrying this second field.
               return MethodReply{std::nullopt, "falla \"x\""};
             }},
            {"updateHOLD",
             {},
             [this](const std::vector<ParamValue>&) {
               // Blocks the server thread serving this request until the test calls Release,
               // keeping the request at work.
               latch_.Enter();
               return MethodReply{"held", ""};
             }},
        }};
  }

  httplib::Client Client() {
    httplib::Client client("127.0.0.1", server_.port());
    // A 10-second read lets held requests wait on the latch without the client giving up.
    client.set_read_timeout(10, 0);
    return client;
  }

  SteadyClock clock_;
  SessionStore sessions_;
  RestDispatcher dispatcher_;
  HttpServer server_;
  Latch latch_;
  // Atomic because server threads raise it while the test thread reads it.
  std::atomic<int> calls_{0};
};

// An empty content_type sends no Content-Type header.
struct BindingCase {
  const char* name;
  const char* method;
  const char* target;
  const char* content_type;
  const char* body;
  int status;
  const char* reply;
};

TEST_F(RestServerTest, BindsArgumentsFromPathAndBody) {
  // A single form or query field replaces the body. "B=%22y%22" decodes to the JSON string "y",
  // which becomes the second argument. The cases show two fields, or a body of one byte, leave the
  // body in place. GET looks up the name as given, PUT adds "accept", and POST adds "update".
  const BindingCase cases[] = {
      {"path only", "POST", "/qorin/tarv/Metodo/ECHO/x/y", "", "", 200, "[x][y]"},
      {"_parameters body", "POST", "/qorin/tarv/Metodo/ECHO", "application/json",
       R"({"_parameters":["x","y"]})", 200, "[x][y]"},
      {"path then body", "POST", "/qorin/tarv/Metodo/ECHO/x", "application/json", R"("y")", 200,
       "[x][y]"},
      {"path then _parameters", "POST", "/qorin/tarv/Metodo/ECHO/x", "application/json",
       R"({"_parameters":["y"]})", 200, "[x][y]"},
      {"encoded slash and blank stay in the segment", "POST", "/qorin/tarv/Metodo/ECHO/a%2Fb/c%20d",
       "", "", 200, "[a/b][c d]"},
      {"numbers and truth values keep their text", "POST", "/qorin/tarv/Metodo/ECHO/00123/true", "",
       "", 200, "[00123][true]"},
      {"object that is not _parameters is one argument", "POST", "/qorin/tarv/Metodo/ECHO/x",
       "application/json", R"({"k":1})", 200, R"([x][{"k":1}])"},
      {"typed parameters", "POST", "/qorin/tarv/Metodo/TYPED/0042/2.5", "application/json",
       R"("t")", 200, "[i42][f2.500000][t]"},
      {"one form field replaces the body", "POST", "/qorin/tarv/Metodo/ECHO/x",
       "application/x-www-form-urlencoded", "B=%22y%22", 200, "[x][y]"},
      {"one form field that is not JSON", "POST", "/qorin/tarv/Metodo/ECHO/x",
       "application/x-www-form-urlencoded", "B=y", 400,
       R"({"error":"Message content is not a valid JSON value."})"},
      {"one query field replaces the body", "POST", "/qorin/tarv/Metodo/ECHO/x?B=%22q%22",
       "text/plain", "ignored", 200, "[x][q]"},
      {"two fields leave the body alone", "POST", "/qorin/tarv/Metodo/ECHO/x?B=1&C=2",
       "application/json", R"("y")", 200, "[x][y]"},
      {"a body of one byte is never replaced", "POST", "/qorin/tarv/Metodo/ECHO/x?B=%22q%22",
       "application/json", "7", 200, "[x][7]"},
      {"body that is not JSON", "POST", "/qorin/tarv/Metodo/ECHO/x", "text/plain", "<xml/>", 400,
       R"({"error":"Message content is not a valid JSON value."})"},
      {"Latin-1 body", "POST", "/qorin/tarv/Metodo/ECHO/x", "application/json; charset=ISO-8859-1",
       "\"\xF1\"", 200, "[x][\xF1]"},
      {"GET calls the name as given", "GET", "/qorin/tarv/Metodo/updateECHO/x/y", "", "", 200,
       "[x][y]"},
      {"too few arguments", "POST", "/qorin/tarv/Metodo/ECHO/x", "", "", 400,
       R"({"error":"Method updateECHO takes 2 arguments; the request carries 1."})"},
      {"too many arguments", "POST", "/qorin/tarv/Metodo/ECHO/x/y/z", "", "", 400,
       R"({"error":"Method updateECHO takes 2 arguments; the request carries 3."})"},
      {"wrong type", "POST", "/qorin/tarv/Metodo/TYPED/abc/1/t", "", "", 400,
       R"({"error":"Argument N of method updateTYPED is not a valid integer value."})"},
      {"unknown method", "POST", "/qorin/tarv/Metodo/NADA", "", "", 404,
       R"({"error":"Server method Metodo.updateNADA not found."})"},
      {"GET without the update prefix", "GET", "/qorin/tarv/Metodo/ECHO/x/y", "", "", 404,
       R"({"error":"Server method Metodo.ECHO not found."})"},
      {"PUT looks for accept", "PUT", "/qorin/tarv/Metodo/ECHO/x/y", "", "", 404,
       R"({"error":"Server method Metodo.acceptECHO not found."})"},
      {"unknown class", "POST", "/qorin/tarv/Otro/ECHO/x/y", "", "", 404,
       R"({"error":"Server method Otro.updateECHO not found."})"},
      {"wrong REST context", "POST", "/qorin/otro/Metodo/ECHO/x/y", "", "", 404,
       R"({"error":"No REST method at this path."})"},
      {"not REST at all", "GET", "/anything.txt", "", "", 200, "index"},
  };
  for (const BindingCase& c : cases) {
    // Each case gets a new client, so a connection the server closes after an error does not spoil
    // the next case.
    httplib::Client client = Client();
    httplib::Request request;
    request.method = c.method;
    request.path = c.target;
    request.body = c.body;
    if (*c.content_type) request.set_header("Content-Type", c.content_type);
    httplib::Result result = client.send(request);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    EXPECT_EQ(result->body, c.reply) << c.name;
  }
}

// A body that is not JSON and a surplus argument are both refused before the method runs. The last
// call then shows calls_ does count a call that goes through.
TEST_F(RestServerTest, FrameworkErrorsRunNoMethod) {
  httplib::Client client = Client();
  ASSERT_TRUE(client.Post("/qorin/tarv/Metodo/ECHO/x", "nope", "text/plain"));
  ASSERT_TRUE(client.Post("/qorin/tarv/Metodo/ECHO/x/y/z", "", "text/plain"));
  EXPECT_EQ(calls_.load(), 0);
  ASSERT_TRUE(client.Post("/qorin/tarv/Metodo/ECHO/x/y", "", "text/plain"));
  EXPECT_EQ(calls_.load(), 1);
}

TEST_F(RestServerTest, ReplyIsLatin1HtmlWithSessionPragma) {
  struct ReplyCase {
    const char* sent;  // UTF-8
    const char* body;  // bytes on the wire
  } cases[] = {
      {"\"ñandú\"", "\xF1\x61nd\xFA"}, {"\"5 €\"", "5 ?"}, {"\" \"", ""}, {"\"  \"", "  "}};
  for (const ReplyCase& c : cases) {
    httplib::Client client = Client();
    httplib::Result result = client.Post("/qorin/tarv/Metodo/REPLY", c.sent, "application/json");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, c.body) << c.sent;
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/html; charset=ISO-8859-1");
    std::string pragma = result->get_header_value("Pragma");
    // rfind from 0 returning 0 means the header starts with "dssession=".
    EXPECT_EQ(pragma.rfind("dssession=", 0), 0u) << pragma;
    EXPECT_NE(pragma.find(",dssessionexpires=1200000"), std::string::npos) << pragma;
  }
}

TEST_F(RestServerTest, NamedSessionIsKept) {
  httplib::Client client = Client();
  httplib::Result first = client.Post("/qorin/tarv/Metodo/REPLY/a", "", "text/plain");
  ASSERT_TRUE(first);
  std::string pragma = first->get_header_value("Pragma");
  std::string id = SessionIdFromPragma(pragma);
  httplib::Result second =
      client.Post("/qorin/tarv/Metodo/REPLY/a", {{"Pragma", "dssession=" + id}}, "", "text/plain");
  ASSERT_TRUE(second);
  EXPECT_EQ(SessionIdFromPragma(second->get_header_value("Pragma")), id);
  EXPECT_EQ(sessions_.size(), 1u);
}

// Sends `request` as it stands and returns everything the server answers until it closes.
std::string RawExchange(int port, const std::string& request) {
  // ReadAll stops only when the server closes or after 10 s, so callers ask for "Connection:
  // close".
  RawConnection connection(port);
  if (!connection.Send(request)) return "<no connection>";
  return connection.ReadAll(seconds(10));
}

// Without Content-Length the body is empty, so the two path segments alone fill both parameters.
TEST_F(RestServerTest, PostWithoutContentLengthHasAnEmptyBody) {
  std::string reply = RawExchange(
      server_.port(),
      "POST /qorin/tarv/Metodo/ECHO/x/y HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n")) << reply;
  EXPECT_TRUE(reply.ends_with("\r\n\r\n[x][y]")) << reply;
}

TEST_F(RestServerTest, ChunkedBodyAboveTheBoundIsRefused) {
  std::string chunk(1500, 'a');
  char size[16];
  // The chunk size is written in hex: 1500 letters plus the two quotes make 1502, written "5de".
  // That exceeds the 1024-byte bound.
  std::snprintf(size, sizeof size, "%zx", chunk.size() + 2);
  std::string reply = RawExchange(
      server_.port(), std::string("POST /qorin/tarv/Metodo/REPLY HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                  "Connection: close\r\nContent-Type: application/json\r\n"
                                  "Transfer-Encoding: chunked\r\n\r\n") +
                          size + "\r\n\"" + chunk + "\"\r\n0\r\n\r\n");
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 413 ")) << reply.substr(0, 200);
  EXPECT_EQ(calls_.load(), 0);
}

TEST_F(RestServerTest, MethodWithoutReplyGetsTheResultEnvelope) {
  httplib::Client client = Client();
  httplib::Result result = client.Post("/qorin/tarv/Metodo/SILENT", "", "text/plain");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, R"({"result":["falla \"x\"",""]})");
}

TEST_F(RestServerTest, BodyAboveTheBoundIsRefusedBeforeAnyWork) {
  httplib::Client client = Client();
  httplib::Result result = client.Post("/qorin/tarv/Metodo/REPLY",
                                       "\"" + std::string(2000, 'a') + "\"", "application/json");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413);
  EXPECT_EQ(calls_.load(), 0);
}

TEST_F(RestServerTest, PortInUseCannotBeListenedOnAgain) {
  // Binding the port the fixture already listens on must fail with the system's message for that
  // error.
  HttpServer second({.bind_address = "127.0.0.1", .port = server_.port()},
                    [](const HttpRequest&) { return HttpResponse{}; });
  const Status listening = second.Listen();
  EXPECT_FALSE(listening.ok());
  EXPECT_EQ(listening.message(), "Address already in use");
}

// Each of the 32 holders keeps one request at work inside updateHOLD, so the 33rd request is
// expected to be refused with 503. calls_ stays 0 because ECHO is refused and HOLD does not count.
TEST_F(RestServerTest, ThirtyThirdConcurrentRequestIsRefused) {
  std::vector<std::thread> holders;
  std::vector<std::string> held_replies(32);
  for (int i = 0; i < 32; ++i) {
    holders.emplace_back([this, i, &held_replies] {
      httplib::Client client = Client();
      httplib::Result result = client.Post("/qorin/tarv/Metodo/HOLD", "", "text/plain");
      held_replies[i] = result ? result->body : "no reply";
    });
  }
  // Waits until all 32 are inside the method, so the refused request really arrives while they are
  // at work.
  latch_.WaitForInside(32);

  httplib::Client client = Client();
  httplib::Result refused = client.Post("/qorin/tarv/Metodo/ECHO/a/b", "", "text/plain");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->body, kBusyReply);
  EXPECT_EQ(calls_.load(), 0);

  latch_.Release();
  for (std::thread& holder : holders) holder.join();
  // Each slot is written by its own thread only and read after the join.
  for (const std::string& reply : held_replies) EXPECT_EQ(reply, "held");

  // Once the holders have left, the same request is served, so the refusal depended only on the
  // requests at work.
  httplib::Result accepted = client.Post("/qorin/tarv/Metodo/ECHO/a/b", "", "text/plain");
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->status, 200);
  EXPECT_EQ(accepted->body, "[a][b]");
}

// 64 levels pass and 65 are refused, whether counted in JSON brackets or in the XML elements of an
// argument. The XML cases sit inside a JSON string, so their JSON depth is only 2 and only the XML
// check can refuse them.
TEST_F(RestServerTest, DeepNestingIsRefusedBeforeAnyWork) {
  const std::string deep_xml = Nested("<a>", "</a>", 100000);
  const struct {
    const char* name;
    std::string target;
    std::string body;
    int status;
    std::string reply;
  } cases[] = {
      {"JSON arrays 100,000 deep", "/qorin/tarv/Metodo/REPLY", Nested("[", "]", 100000), 400,
       R"({"error":"Message content nests deeper than 64 levels."})"},
      {"JSON objects 100,000 deep", "/qorin/tarv/Metodo/REPLY", Nested("{\"a\":", "}", 100000), 400,
       R"({"error":"Message content nests deeper than 64 levels."})"},
      {"JSON 65 deep", "/qorin/tarv/Metodo/REPLY", Nested("[", "]", 65), 400,
       R"({"error":"Message content nests deeper than 64 levels."})"},
      {"JSON 64 deep is one argument", "/qorin/tarv/Metodo/REPLY", Nested("[", "]", 64), 200,
       Nested("[", "]", 64)},
      {"brackets inside a string do not count", "/qorin/tarv/Metodo/REPLY",
       "\"" + Nested("[", "]", 1000) + "\"", 200, Nested("[", "]", 1000)},
      {"an XML document 100,000 deep", "/qorin/tarv/Metodo/DOC",
       nlohmann::json{{"_parameters", {deep_xml}}}.dump(), 400,
       R"({"error":"Argument X of method updateDOC nests its elements deeper than 64 levels."})"},
      {"an XML document 64 deep", "/qorin/tarv/Metodo/DOC",
       nlohmann::json{{"_parameters", {Nested("<a>", "</a>", 64)}}}.dump(), 200,
       "[" + Nested("<a>", "</a>", 64) + "]"},
      {"comments, CDATA and empty elements do not count", "/qorin/tarv/Metodo/DOC",
       nlohmann::json{{"_parameters",
                       {"<r>" + Nested("<!-- <a> -->", "", 100) + "<![CDATA[" +
                        Nested("<a>", "", 100) + "]]>" + Nested("<b x='>'/>", "", 100) + "</r>"}}}
           .dump(),
       200, ""},
  };
  // The body bound of the other tests would refuse these bodies for their size.
  HttpServer roomy({.bind_address = "127.0.0.1"},
                   [this](const HttpRequest& request) { return dispatcher_.Dispatch(request); });
  const Status listening = roomy.Listen();
  ASSERT_TRUE(listening.ok()) << listening.message();
  for (const auto& c : cases) {
    httplib::Client client("127.0.0.1", roomy.port());
    httplib::Result result = client.Post(c.target, c.body, "application/json");
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->status, c.status) << c.name;
    // An empty expected reply means the body is not compared.
    if (!c.reply.empty()) {
      EXPECT_EQ(result->body, c.reply) << c.name;
    }
  }
  // Every refused case ran no method.
  EXPECT_EQ(calls_.load(), 2);  // the two documents accepted (REPLY counts no call)
}

// The first two cases carry both length headers, one in each order; the third carries a transfer
// coding other than chunked. The 5 added to Content-Length is the size of "0\r\n\r\n", so read by
// length, the body covers the chunk terminator and the smuggled GET.
TEST_F(RestServerTest, BothLengthHeadersAreRefusedAndTheConnectionEnds) {
  // Read as chunked, the body ends at once and the rest would be served as a second request.
  const std::string smuggled = RawRequest("GET", "/qorin/tarv/Metodo/updateECHO/a/b");
  const std::string cases[] = {
      "Content-Length: " + std::to_string(5 + smuggled.size()) +
          "\r\nTransfer-Encoding: chunked\r\n",
      "Transfer-Encoding: chunked\r\nContent-Length: " + std::to_string(5 + smuggled.size()) +
          "\r\n",
      "Transfer-Encoding: gzip\r\n",
  };
  for (const std::string& headers : cases) {
    RawConnection connection(server_.port());
    ASSERT_TRUE(connection.Send("POST /qorin/tarv/Metodo/ECHO/x/y HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                headers + "\r\n0\r\n\r\n" + smuggled));
    // Exactly one 400 reply with "Connection: close" is expected, followed by the close, so the
    // smuggled updateECHO never runs.
    std::optional<testing::RawReply> reply = connection.ReadReply(seconds(5));
    ASSERT_TRUE(reply) << headers;
    EXPECT_EQ(reply->status, 400) << headers;
    EXPECT_NE(reply->head.find("Connection: close"), std::string::npos) << reply->head;
    EXPECT_TRUE(connection.ClosedWithin(seconds(5))) << headers;
  }
  EXPECT_EQ(calls_.load(), 0);
}

TEST_F(RestServerTest, HeadRunsNoMethod) {
  RawConnection connection(server_.port());
  ASSERT_TRUE(connection.Send(RawRequest("HEAD", "/qorin/tarv/Metodo/updateECHO/a/b")));
  // With head=true, ReadReply does not wait for the body that Content-Length announces.
  std::optional<testing::RawReply> reply = connection.ReadReply(seconds(5), /*head=*/true);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 404);
  // The first HEAD, to the REST path, gets 404 and runs no method; this one, to "/", gets 200.
  ASSERT_TRUE(connection.Send(RawRequest("HEAD", "/")));
  reply = connection.ReadReply(seconds(5), /*head=*/true);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_NE(reply->head.find("Content-Length: 5\r\n"), std::string::npos) << reply->head;
  // No body came before the next reply.
  ASSERT_TRUE(connection.Send(RawRequest("POST", "/qorin/tarv/Metodo/ECHO/a/b")));
  // Had the server sent "index" after the HEAD reply, those bytes would come before this reply on
  // the wire, and this read would fail to parse a reply with body "[a][b]".
  reply = connection.ReadReply(seconds(5));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "[a][b]");
  EXPECT_EQ(calls_.load(), 1);
}

TEST_F(RestServerTest, KeepAliveServesEveryRequestOfAConnection) {
  RawConnection connection(server_.port());
  // 200 requests in turn on one connection; open_connections() then shows no second connection was
  // opened.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(
        connection.Send(RawRequest("POST", "/qorin/tarv/Metodo/ECHO/" + std::to_string(i) + "/b")))
        << i;
    std::optional<testing::RawReply> reply = connection.ReadReply(seconds(5));
    ASSERT_TRUE(reply) << i;
    ASSERT_EQ(reply->body, "[" + std::to_string(i) + "][b]");
  }
  EXPECT_EQ(server_.open_connections(), 1u);
}

TEST_F(RestServerTest, NewCallersAreServedRightAfterABurstOfKeptAliveClients) {
  // 32 clients keep their connections busy to the end and leave; the next ones must find the
  // requests, not the connections, counted.
  std::atomic<int> refused{0};
  // Each thread sends 50 requests on its own connection and counts any reply that is missing or
  // not 200. The connection closes when the thread's lambda ends.
  const auto clients = [&](int count) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
      threads.emplace_back([&] {
        RawConnection connection(server_.port());
        for (int j = 0; j < 50; ++j) {
          connection.Send(RawRequest("POST", "/qorin/tarv/Metodo/ECHO/a/b"));
          std::optional<testing::RawReply> reply = connection.ReadReply(seconds(5));
          if (!reply || reply->status != 200) ++refused;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  };
  clients(32);
  clients(8);
  EXPECT_EQ(refused.load(), 0);
}

// A server whose header deadline and connection bounds are small enough to reach in a test.
class ConnectionBoundsTest : public ::testing::Test {
 protected:
  // Small bounds reachable in a test: a 400 ms header deadline, 3 connections per source address
  // and 5 in all.
  ConnectionBoundsTest()
      : server_({.bind_address = "127.0.0.1",
                 .header_deadline = milliseconds(400),
                 .max_connections_per_address = 3,
                 .max_connections = 5},
                [](const HttpRequest&) {
                  return HttpResponse{200, kLatin1Html, "ok", {}};
                }) {
    const Status listening = server_.Listen();
    EXPECT_TRUE(listening.ok()) << listening.message();
  }

  HttpServer server_;
};

TEST_F(ConnectionBoundsTest, AHeaderNotCompleteByTheDeadlineEndsTheConnection) {
  RawConnection slow(server_.port());
  ASSERT_TRUE(slow.Send("POST / HTTP/1.1\r\n"));
  const auto start = std::chrono::steady_clock::now();
  // One header line every 100 ms keeps bytes moving, but the header never ends.
  bool closed = false;
  // Each header line is followed by a 100 ms wait for a close. The 400 ms deadline should end the
  // connection well before the 1500 ms check.
  for (int i = 0; i < 30 && !closed; ++i) {
    slow.Send("X-Line-" + std::to_string(i) + ": a\r\n");
    closed = slow.ClosedWithin(milliseconds(100));
  }
  const auto after = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(closed);
  EXPECT_LT(after, milliseconds(1500));

  RawConnection idle(server_.port());  // a kept-alive connection idle past the deadline too
  ASSERT_TRUE(idle.Send(RawRequest("GET", "/")));
  ASSERT_TRUE(idle.ReadReply(seconds(5)));
  // After its reply the connection sits idle, and the 400 ms deadline should close it within 2 s.
  EXPECT_TRUE(idle.ClosedWithin(seconds(2)));
}

TEST_F(ConnectionBoundsTest, AnAddressHoldsABoundedNumberOfConnections) {
  std::vector<RawConnection> held;
  for (int i = 0; i < 3; ++i) {
    held.emplace_back(server_.port(), "127.0.0.2");
    ASSERT_TRUE(held.back().Send(RawRequest("GET", "/")));
    ASSERT_TRUE(held.back().ReadReply(seconds(5)));
  }
  // The fourth is closed unserved: a request it sends at once gets no reply (the header deadline
  // would close an admitted connection only after it had been answered).
  RawConnection fourth(server_.port(), "127.0.0.2");
  fourth.Send(RawRequest("GET", "/"));
  // The fourth connection from the same address is expected to get no reply within 2 s.
  EXPECT_FALSE(fourth.ReadReply(seconds(2)));

  RawConnection other(server_.port(), "127.0.0.3");  // another address is served
  ASSERT_TRUE(other.Send(RawRequest("GET", "/")));
  std::optional<testing::RawReply> reply = other.ReadReply(seconds(5));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "ok");

  RawConnection beyond_all(server_.port(), "127.0.0.4");  // 3 + 1 + this one: the total bound is 5
  ASSERT_TRUE(beyond_all.Send(RawRequest("GET", "/")));
  EXPECT_TRUE(beyond_all.ReadReply(seconds(5)));
  // A sixth is served in place of the connection idle the longest.
  RawConnection sixth(server_.port(), "127.0.0.5");
  ASSERT_TRUE(sixth.Send(RawRequest("GET", "/")));
  // held.front() has been idle the longest, so it is expected to be the connection closed to make
  // room for the sixth.
  EXPECT_TRUE(sixth.ReadReply(seconds(5)));
  EXPECT_TRUE(held.front().ClosedWithin(seconds(2)));

  held.clear();  // connections that end free their places
  bool served = false;
  for (int attempt = 0; attempt < 50 && !served; ++attempt) {
    RawConnection next(server_.port(), "127.0.0.2");
    served = next.Send(RawRequest("GET", "/")) && next.ReadReply(seconds(1)).has_value();
    if (!served) std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_TRUE(served);
}

}  // namespace
}  // namespace tarv::http
