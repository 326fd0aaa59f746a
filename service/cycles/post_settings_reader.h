// Reading the settings of a post at the moment of the post.
#ifndef TARV_SERVICE_CYCLES_POST_SETTINGS_READER_H_
#define TARV_SERVICE_CYCLES_POST_SETTINGS_READER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/firebird/attachment.h"
#include "platform/firebird/connection_params.h"
#include "platform/firebird/transaction.h"
#include "service/platform/preferences.h"

namespace tarv::service::cycles {

// The settings rows that a send cycle's posts read, "UrlWebservice" and "Key", read afresh for
// every post, just before it, on a connection of its own: during a send cycle the service's
// connection belongs to the cycle's outcome writer, and the documents are read ahead of their
// posts, so neither may stand for the settings of the moment. A setting changed in the database
// reaches the very next post. Reads run in a read-only read-committed transaction, which sees every
// committed change at once and holds back no garbage collection, kept from the first read of a
// cycle until Pause(). Used by one thread at a time.
class PostSettingsReader : public Preferences {
 public:
  // From now on reads the database of `params`, on a connection opened on the next read and again
  // whenever `generation` differs from the one it was opened for, so that it follows the service's
  // own reconnects. `params` hold the password: they are kept for the reconnects and never shown.
  void Follow(const fb::ConnectionParams& params, std::uint64_t generation);

  // The VALOR of the settings row `nombre`, untrimmed; empty when missing. Throws fb::Error when
  // the database cannot be read.
  std::string GetPrefer(std::string_view nombre) override;

  // Ends the read transaction until the next read; never throws.
  void Pause();

 private:
  fb::Attachment attachment_;
  fb::Transaction read_{attachment_, ReadOnlyCommitted()};
  fb::ConnectionParams params_;
  std::uint64_t generation_ = 0;         // to follow
  std::uint64_t opened_generation_ = 0;  // the connection was opened for

  static fb::TransactionOptions ReadOnlyCommitted();
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_POST_SETTINGS_READER_H_
