#include "platform/firebird/attachment.h"

#include <ibase.h>

#include <algorithm>

#include "platform/firebird/status.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// The per-connection provider order given to the client library.
const char* ProviderConfig(Providers providers) {
  switch (providers) {
    case Providers::kLocalServerFirst:
      return "Providers=Loopback,Engine12";
    case Providers::kEmbeddedOnly:
      return "Providers=Engine12";
    case Providers::kClientDefault:
      break;
  }
  return nullptr;
}

// Owns a parameter block builder; the block holds the password, so it lives no longer than the call.
class DpbBuilder {
 public:
  DpbBuilder() {
    Status status;
    builder_ = Master()->getUtilInterface()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    status.Check();
  }
  ~DpbBuilder() { builder_->dispose(); }
  DpbBuilder(const DpbBuilder&) = delete;
  DpbBuilder& operator=(const DpbBuilder&) = delete;

  void AddText(unsigned char tag, const std::string& value) {
    if (value.empty()) return;
    Status status;
    builder_->insertString(&status, tag, value.c_str());
    status.Check();
  }
  void AddInt(unsigned char tag, int value) {
    Status status;
    builder_->insertInt(&status, tag, value);
    status.Check();
  }
  unsigned Length() {
    Status status;
    const unsigned length = builder_->getBufferLength(&status);
    status.Check();
    return length;
  }
  const unsigned char* Buffer() {
    Status status;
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

void Attachment::Create(const ConnectionParams& params, const CreateOptions& options) { Open(params, &options); }

void Attachment::Open(const ConnectionParams& params, const CreateOptions* create) {
  Disconnect();
  database_ = params.database;
  codec_ = TextCodec(params.lc_ctype);

  DpbBuilder dpb;
  dpb.AddText(isc_dpb_user_name, params.user);
  dpb.AddText(isc_dpb_password, params.password);
  dpb.AddText(isc_dpb_sql_role_name, params.role);
  dpb.AddText(isc_dpb_lc_ctype, params.lc_ctype);
  if (const char* config = ProviderConfig(params.providers)) dpb.AddText(isc_dpb_config, config);
  if (create != nullptr) {
    dpb.AddInt(isc_dpb_page_size, create->page_size);
    dpb.AddInt(isc_dpb_sql_dialect, SQL_DIALECT_V6);
    dpb.AddText(isc_dpb_set_db_charset, create->default_character_set);
  }

  Firebird::IProvider* provider = Master()->getDispatcher();
  Status status;
  const std::string name = codec_.ToDatabase(params.database);
  Firebird::IAttachment* attachment =
      create != nullptr ? provider->createDatabase(&status, name.c_str(), dpb.Length(), dpb.Buffer())
                        : provider->attachDatabase(&status, name.c_str(), dpb.Length(), dpb.Buffer());
  provider->release();
  status.Check(codec_);
  attachment_ = attachment;
  ++generation_;
}

void Attachment::AbandonTransactions() {
  // Abandon() unregisters nothing; it only ends the transaction.
  for (Transaction* transaction : transactions_) transaction->Abandon();
}

void Attachment::Disconnect() {
  if (attachment_ == nullptr) return;
  AbandonTransactions();
  Status status;
  attachment_->detach(&status);  // releases the interface on success
  if (status.Failed()) attachment_->release();
  attachment_ = nullptr;
}

void Attachment::Drop() {
  Firebird::IAttachment* attachment = handle();
  AbandonTransactions();
  Status status;
  attachment->dropDatabase(&status);  // releases the interface on success
  status.Check(codec_);
  attachment_ = nullptr;
}

Firebird::IAttachment* Attachment::handle() const {
  if (attachment_ == nullptr) throw Error("The database is not connected.");
  return attachment_;
}

void Attachment::Register(Transaction* transaction) { transactions_.push_back(transaction); }

void Attachment::Unregister(Transaction* transaction) {
  transactions_.erase(std::remove(transactions_.begin(), transactions_.end(), transaction), transactions_.end());
}

}  // namespace tarv::fb
