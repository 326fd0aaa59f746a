// The send cycles over a test company and the substitute platform, as the service runs them.
#ifndef TARV_TESTS_SERVICE_CYCLES_CYCLE_FIXTURE_H_
#define TARV_TESTS_SERVICE_CYCLES_CYCLE_FIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures/sorvel/sorvel_sim.h"
#include "fixtures/sorvel/test_certificate_authority.h"
#include "platform/https/curl_https_client.h"
#include "platform/ini/local_file_system.h"
#include "service/cycles/cycle_member.h"
#include "service/cycles/cycle_tools.h"
#include "service/database/service_database.h"
#include "service/platform/platform_client.h"
#include "tests/service/support/service_company.h"

namespace tarv::service::cycles {

inline constexpr const char* kKey = "clave-secreta-8812";

// How long the tests' HTTPS client waits for a connection, its handshake or a byte of a reply.
// Loaded machines and sanitizer builds take more than a second for a handshake.
inline constexpr std::chrono::seconds kPostTimeLimit{2};

// A reply held back well past kPostTimeLimit: the post fails as a transport failure.
inline sorvel::MethodScript TransportFailure() {
  return sorvel::MethodScript::Delayed(kPostTimeLimit + std::chrono::seconds(2));
}

// A connected service database over a fresh test company whose platform address points at a trusted
// substitute platform. The HTTPS client gives up after kPostTimeLimit without a byte, so a reply
// delayed longer is a transport failure.
class CycleTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs one event cycle of `member`, as the tick would.
  void RunCycle(const CycleMember& member);

  // Queues a change of `element_id` the way the triggers do.
  void Queue(std::string_view kind, int element_id);
  // The element ids of the events of `kind` pending (PROCESO_ID 0), oldest first.
  std::vector<int> Pending(std::string_view kind);
  // The number of events of `kind` for `element_id`, whatever their PROCESO_ID.
  int EventCount(std::string_view kind, int element_id);

  // From now on the platform answers the posts of `metodo` with `replies`, one per post in order;
  // after the last one it answers as usual.
  void ReplyInTurn(const std::string& metodo, std::vector<sorvel::MethodScript> replies);

  // The texts of the log rows, oldest first; checks that no row holds the access key.
  std::vector<std::string> LogTexts();
  // The requests of `metodo` that reached the platform.
  std::vector<sorvel::RecordedRequest> Posts(std::string_view metodo);

  testing::ServiceCompany service_;
  sorvel::TestCertificateAuthority authority_;
  std::unique_ptr<sorvel::SorvelSim> sim_;
  ini::LocalFileSystem files_;
  ServiceDatabase database_{files_, service_.program_folder().string()};
  std::unique_ptr<https::CurlHttpsClient> transport_;
  std::unique_ptr<PlatformClient> platform_;
  std::unique_ptr<CycleTools> tools_;

 private:
  std::mutex replies_mutex_;
  std::map<std::string, std::deque<sorvel::MethodScript>> replies_;
};

}  // namespace tarv::service::cycles

#endif  // TARV_TESTS_SERVICE_CYCLES_CYCLE_FIXTURE_H_
