// What a faulty platform costs the service: a reply that never ends, and error pages of many
// megabytes answered to post after post. Prints the time and the peak memory of posts against an
// endless reply, and how much the company database grows over 100 failed posts with 10 MB error
// pages (the reply limit ends each one) and over 100 with 1 MB pages (each stored as a log row cut
// to its first kilobytes). Then, with the client's own limits (60 s without a byte, 1,024 bytes a
// second over 60 s), slow platforms side by side, about six minutes: one that reads the body at
// 1,100 bytes a second for five minutes, the same thinking 40 s before it answers, one that stops
// reading part way, and one that sends its headers after 40 s and its body 40 s later; for each,
// how the post ended and when.
//
//   platform_reply_bench
//
// Needs the local Firebird server and ISC_USER/ISC_PASSWORD. The platform runs in this process.
#include <cstdio>
#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "bench/outbound/platform_world.h"
#include "bench/support/measures.h"
#include "fixtures/sorvel/line_relay.h"
#include "fixtures/sorvel/sorvel_sim.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/https/curl_https_client.h"
#include "platform/ini/local_file_system.h"
#include "service/database/service_database.h"
#include "service/platform/platform_client.h"
#include "service/send_cycles.h"
#include "service/service_tick.h"
#include "service/status_file.h"
#include "tests/service/support/service_company.h"

namespace {

using tarv::bench::Clock;
using tarv::bench::SecondsSince;

// One read of the company database in a transaction of its own: a single integer.
long long ReadNumber(tarv::service::testing::ServiceCompany& service, const std::string& sql,
                     const char* column) {
  tarv::fb::Attachment attachment(service.company().CompanyAsSysdba());
  tarv::fb::Transaction read(attachment);
  read.Start();
  tarv::fb::Statement statement(read, sql);
  statement.Open();
  statement.Fetch();
  return statement.GetInt(column);
}

long long DatabaseBytes(tarv::service::testing::ServiceCompany& service) {
  return ReadNumber(service, "SELECT MON$PAGES * MON$PAGE_SIZE AS N FROM MON$DATABASE", "N");
}

long long LogRows(tarv::service::testing::ServiceCompany& service) {
  return ReadNumber(service, "SELECT COUNT(*) AS N FROM QXTARV_LOGS", "N");
}

void QueueCustomers(tarv::service::testing::ServiceCompany& service, int first, int last) {
  service.company().ExecuteSql(
      "EXECUTE BLOCK AS DECLARE I INTEGER = " + std::to_string(first) +
      "; BEGIN WHILE (I <= " + std::to_string(last) +
      ") DO BEGIN EXECUTE PROCEDURE QXTARV_INSERTA_EVENTO('CLIENTES', 'A', :I); "
      "I = I + 1; END END");
}

constexpr double kMegabyte = 1024.0 * 1024.0;

// A slow platform: how it answers its method and the line it reads the body through.
struct SlowPlatform {
  const char* what;
  const char* metodo;  // each case its own, so that each has its own script
  tarv::sorvel::MethodScript script;
  tarv::sorvel::LineRelay::Options line;
  std::size_t body_bytes;
};

// What became of one post to a slow platform.
struct SlowOutcome {
  std::string how;
  double seconds = 0;
};

// Posts to every slow platform at once, each through a client of its own with the service's limits.
std::vector<SlowOutcome> PostToSlowPlatforms(tarv::bench::PlatformWorld& world,
                                             const std::vector<SlowPlatform>& platforms) {
  std::vector<SlowOutcome> outcomes(platforms.size());
  std::vector<std::thread> posts;
  for (std::size_t i = 0; i < platforms.size(); ++i) {
    world.sim().Script(platforms[i].metodo, platforms[i].script);
    posts.emplace_back([&world, &platform = platforms[i], &outcome = outcomes[i]] {
      tarv::sorvel::LineRelay line(world.sim().port(), platform.line);
      tarv::https::CurlHttpsClient client(world.settings());
      const std::string body = R"({"xml":")" + std::string(platform.body_bytes, 'x') +
                               R"(","accesskey":"","metodo":")" + platform.metodo + R"("})";
      const Clock::time_point start = Clock::now();
      const tarv::https::PostOutcome answer = client.Post(line.base_url() + "api/api.php", body);
      outcome.seconds = SecondsSince(start);
      outcome.how = answer.replied()
                        ? "status " + std::to_string(answer.status()) + ", " + answer.body()
                        : answer.message();
    });
  }
  for (std::thread& post : posts) post.join();
  return outcomes;
}

}  // namespace

int main() {
  try {
    tarv::bench::PlatformWorld world;
    auto& service = world.service();
    auto& sim = world.sim();
    tarv::https::CurlHttpsClient curl(world.settings());

    // An endless reply, twenty times.
    constexpr int kEndlessPosts = 20;
    sim.Script("Clientes", tarv::sorvel::MethodScript::Endless(200));
    const long peak_before = tarv::bench::PeakKilobytes();
    const Clock::time_point endless_start = Clock::now();
    std::string message;
    for (int i = 0; i < kEndlessPosts; ++i) {
      message = curl.Post(sim.base_url() + "api/api.php",
                          R"({"xml":"<Clientes/>","accesskey":"","metodo":"Clientes"})")
                    .message();
    }
    const double endless_seconds = SecondsSince(endless_start);
    const long peak_after = tarv::bench::PeakKilobytes();
    std::printf("endless reply: %d posts in %.3f s (%.1f ms each), each ended with \"%s\"\n",
                kEndlessPosts, endless_seconds, endless_seconds * 1000 / kEndlessPosts,
                message.c_str());
    std::printf("  peak memory %.1f MB before, %.1f MB after (platform in the same process)\n",
                peak_before / 1024.0, peak_after / 1024.0);

    // The service's ticks against error pages.
    tarv::ini::LocalFileSystem files;
    tarv::service::ServiceDatabase database(files, service.program_folder().string());
    tarv::service::StatusFile status(files, service.program_folder().string());
    tarv::service::PlatformClient platform(curl, database);
    tarv::service::ServiceTick tick(database, status, platform,
                                    SendCyclesInOrder(database, platform));

    // 10 MB pages: each post ends at the reply limit, the cycle stops, the event waits for the next
    // tick.
    QueueCustomers(service, 101, 101);
    sim.Script("Clientes", tarv::sorvel::MethodScript::Answer(503, std::string(10 << 20, 'e')));
    long long before = DatabaseBytes(service);
    long long rows_before = LogRows(service);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < 100; ++i) tarv::bench::RunTick(tick);
    std::printf(
        "100 ticks, each a post answered 503 with a 10 MB page: %.3f s, %lld rows, database grew %.2f MB\n",
        SecondsSince(start), LogRows(service) - rows_before,
        (DatabaseBytes(service) - before) / kMegabyte);

    // Pages just under the reply limit: posted whole, each row cut.
    QueueCustomers(service, 102, 200);
    sim.Script("Clientes", tarv::sorvel::MethodScript::Answer(503, std::string(1000 * 1000, 'e')));
    before = DatabaseBytes(service);
    rows_before = LogRows(service);
    start = Clock::now();
    tarv::bench::RunTick(tick);
    std::printf(
        "1 tick of 100 posts answered 503 with a 1,000,000-byte page: %.3f s, %lld rows, database grew "
        "%.2f MB\n",
        SecondsSince(start), LogRows(service) - rows_before,
        (DatabaseBytes(service) - before) / kMegabyte);
    std::printf("  peak memory %.1f MB (platform and set-up included)\n",
                tarv::bench::PeakKilobytes() / 1024.0);
    database.Desconectar();

    using std::chrono::seconds;
    using tarv::sorvel::MethodScript;
    const std::vector<SlowPlatform> slow = {
        {"reads the body at 1,100 B/s for 5 min",
         "Productos",
         MethodScript{},
         {.upload_bytes_per_second = 1100},
         1100 * 300},
        {"reads the body at 1,100 B/s for 5 min, thinks 40 s",
         "Pedidos",
         MethodScript::Delayed(seconds(40)),
         {.upload_bytes_per_second = 1100},
         1100 * 300},
        {"reads at 1,100 B/s, stops reading after 50,000 bytes",
         "Cotizaciones",
         MethodScript{},
         {.upload_bytes_per_second = 1100, .stall_after_upload_bytes = 50000},
         1100 * 300},
        {"headers after 40 s, body 40 s later",
         "VentasMostrador",
         MethodScript::HeadersThenBody(seconds(40), seconds(40)),
         {},
         1000},
    };
    const std::vector<SlowOutcome> outcomes = PostToSlowPlatforms(world, slow);
    std::printf("slow platforms, each post with the client's own limits:\n");
    for (std::size_t i = 0; i < slow.size(); ++i) {
      std::printf("  %s: %s after %.1f s\n", slow[i].what, outcomes[i].how.c_str(),
                  outcomes[i].seconds);
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "platform_reply_bench: %s\n", error.what());
    return 1;
  }
}
