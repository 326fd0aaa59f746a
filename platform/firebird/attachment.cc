#include "platform/firebird/attachment.h"

#include <ibase.h>

#include <algorithm>
#include <string>

#include "platform/firebird/client_texts.h"
#include "platform/firebird/status.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// The per-connection configuration that restricts the client library to `provider` ("Engine12" is
// the embedded engine, "Loopback" the local server).
std::string ProviderConfig(const char* provider, int local_server_port) {
  std::string config = std::string("Providers=") + provider;
  if (local_server_port > 0) config += "\nRemoteServicePort=" + std::to_string(local_server_port);
  return config;
}

// Owns a parameter block builder; the block holds the password, so it lives no longer than the
// call.
class DpbBuilder {
 public:
  DpbBuilder() {
    CallStatus status;
    builder_ = Master()->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB,
                                                           nullptr, 0);
    status.Check();
  }
  ~DpbBuilder() { builder_->dispose(); }
  DpbBuilder(const DpbBuilder&) = delete;
  DpbBuilder& operator=(const DpbBuilder&) = delete;

  void AddTag(unsigned char tag) {
    CallStatus status;
    builder_->insertTag(&status, tag);
    status.Check();
  }
  void AddText(unsigned char tag, const std::string& value) {
    CallStatus status;
    builder_->insertString(&status, tag, value.c_str());
    status.Check();
  }
  // Only a text that is not empty.
  void AddGivenText(unsigned char tag, const std::string& value) {
    if (!value.empty()) AddText(tag, value);
  }
  void AddInt(unsigned char tag, int value) {
    CallStatus status;
    builder_->insertInt(&status, tag, value);
    status.Check();
  }
  unsigned Length() {
    CallStatus status;
    const unsigned length = builder_->getBufferLength(&status);
    status.Check();
    return length;
  }
  const unsigned char* Buffer() {
    CallStatus status;
    const unsigned char* buffer = builder_->getBuffer(&status);
    status.Check();
    return buffer;
  }

 private:
  Firebird::IXpbBuilder* builder_;
};

}  // namespace

Attachment::Attachment() = default;

Attachment::Attachment(const ConnectionParams& params) { Connect(params); }

Attachment::~Attachment() { Disconnect(); }

void Attachment::Connect(const ConnectionParams& params) { Open(params, nullptr); }

void Attachment::Create(const ConnectionParams& params, const CreateOptions& options) {
  Open(params, &options);
}

void Attachment::Open(const ConnectionParams& params, const CreateOptions* create) {
  Disconnect();
  embedded_ = false;
  lost_ = false;
  database_ = params.database;
  codec_ = TextCodec(params.lc_ctype);
  switch (params.providers) {
    case Providers::kClientDefault:
      attachment_ = OpenWith(params, create, "");
      break;
    case Providers::kEmbeddedOnly:
      attachment_ = OpenWith(params, create, ProviderConfig("Engine12", 0));
      embedded_ = true;
      break;
    case Providers::kLocalServerFirst:
      // The client library itself does not go on to the next provider when the first finds no
      // server (it reports the network failure), so the fall-back to the embedded engine is made
      // here.
      try {
        attachment_ =
            OpenWith(params, create, ProviderConfig("Loopback", params.local_server_port));
      } catch (const Error& error) {
        if (!error.IsNetworkFailure()) throw;
        attachment_ = OpenWith(params, create, ProviderConfig("Engine12", 0));
        embedded_ = true;
      }
      break;
  }
  ++generation_;
}

Firebird::IAttachment* Attachment::OpenWith(const ConnectionParams& params,
                                            const CreateOptions* create,
                                            const std::string& config) const {
  // Every text goes as the program holds it, in UTF-8 (see client_texts.h); the connection's
  // character set applies to the statements and data only.
  DpbBuilder dpb;
  dpb.AddTag(isc_dpb_utf8_filename);
  dpb.AddGivenText(isc_dpb_user_name, params.user);
  dpb.AddGivenText(isc_dpb_password, params.password);
  dpb.AddGivenText(isc_dpb_sql_role_name, params.role);
  dpb.AddGivenText(isc_dpb_lc_ctype, params.lc_ctype);
  dpb.AddGivenText(isc_dpb_config, config);
  dpb.AddText(isc_dpb_process_name, ProgramPath());
  dpb.AddText(isc_dpb_working_directory, WorkingDirectory());
  if (create != nullptr) {
    dpb.AddInt(isc_dpb_page_size, create->page_size);
    dpb.AddInt(isc_dpb_sql_dialect, SQL_DIALECT_V6);
    dpb.AddGivenText(isc_dpb_set_db_charset, create->default_character_set);
  }

  const Utf8ThreadLocale utf8_locale;
  Firebird::IProvider* provider = Master()->getDispatcher();
  CallStatus status;
  const char* name = params.database.c_str();
  Firebird::IAttachment* attachment =
      create != nullptr ? provider->createDatabase(&status, name, dpb.Length(), dpb.Buffer())
                        : provider->attachDatabase(&status, name, dpb.Length(), dpb.Buffer());
  provider->release();
  // Before there is a connection, the server words a failure (a file name in it) in its own
  // character set: UTF-8 on a server that opens such names at all.
  status.Check(TextCodec("UTF8"));
  return attachment;
}

void Attachment::AbandonTransactions() {
  // Abandon() unregisters nothing; it only ends the transaction.
  for (Transaction* transaction : transactions_) transaction->Abandon();
}

void Attachment::Disconnect() {
  if (attachment_ == nullptr) return;
  AbandonTransactions();
  if (lost_) {
    // Closed on this side already (MarkLost); the server has nothing left to be told.
    statement_cache_.Abandon();
    attachment_->release();
  } else {
    statement_cache_.Clear();
    CallStatus status;
    attachment_->detach(&status);  // releases the interface on success
    if (status.Failed()) attachment_->release();
  }
  attachment_ = nullptr;
  lost_ = false;
}

void Attachment::Drop() {
  Firebird::IAttachment* attachment = handle();
  AbandonTransactions();
  statement_cache_.Clear();
  CallStatus status;
  attachment->dropDatabase(&status);  // releases the interface on success
  status.Check(codec_);
  attachment_ = nullptr;
}

bool Attachment::Answers() {
  if (attachment_ == nullptr || lost_) return false;
  CallStatus status;
  attachment_->ping(&status);
  if (status.Failed()) MarkLost();
  return !lost_;
}

void Attachment::Check(CallStatus& status) {
  try {
    status.Check(codec_);
  } catch (const Error& error) {
    NoteFailure(error);
    throw;
  }
}

void Attachment::NoteFailure(const Error& error) {
  if (error.IsConnectionLost()) MarkLost();
}

void Attachment::MarkLost() {
  if (lost_ || attachment_ == nullptr) return;
  lost_ = true;
  // A server that has ended a connection may leave its socket open and never answer on it again:
  // the client's side of it is closed, so that whatever still reaches it (a rollback, the release
  // of a transaction) fails at once instead of waiting for ever.
  CallStatus status;
  attachment_->cancelOperation(&status, fb_cancel_abort);
}

Firebird::IAttachment* Attachment::handle() const {
  if (attachment_ == nullptr) throw Error("The database is not connected.");
  if (lost_) throw ConnectionLostError();
  return attachment_;
}

void Attachment::Register(Transaction* transaction) { transactions_.push_back(transaction); }

void Attachment::Unregister(Transaction* transaction) {
  transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction),
                      transactions_.end());
}

}  // namespace tarv::fb
