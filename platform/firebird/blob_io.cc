#include "platform/firebird/blob_io.h"

#include <algorithm>

#include "platform/firebird/attachment.h"
#include "platform/firebird/status.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// A BLOB segment holds at most 65535 bytes.
constexpr size_t kSegmentSize = 65535;

// Closes (or, when closing fails, releases) the BLOB on the way out of a failing read or write.
class BlobGuard {
 public:
  explicit BlobGuard(Firebird::IBlob* blob) : blob_(blob) {}
  ~BlobGuard() {
    if (blob_ != nullptr) blob_->release();
  }
  BlobGuard(const BlobGuard&) = delete;
  BlobGuard& operator=(const BlobGuard&) = delete;

  Firebird::IBlob* get() const { return blob_; }
  // Closes the BLOB; the interface is released either way.
  void Close(CallStatus& status) {
    blob_->close(&status);  // releases the interface on success
    if (!status.Failed()) blob_ = nullptr;
  }

 private:
  Firebird::IBlob* blob_;
};

}  // namespace

ISC_QUAD WriteBlob(Transaction& transaction, std::string_view bytes) {
  Attachment& attachment = transaction.attachment();
  ISC_QUAD id{};
  CallStatus status;
  BlobGuard blob(attachment.handle()->createBlob(&status, transaction.handle(), &id, 0, nullptr));
  attachment.Check(status);
  for (size_t pos = 0; pos < bytes.size(); pos += kSegmentSize) {
    const size_t length = std::min(kSegmentSize, bytes.size() - pos);
    blob.get()->putSegment(&status, static_cast<unsigned>(length), bytes.data() + pos);
    attachment.Check(status);
  }
  blob.Close(status);
  attachment.Check(status);
  return id;
}

std::string ReadBlob(Transaction& transaction, ISC_QUAD id) {
  Attachment& attachment = transaction.attachment();
  CallStatus status;
  BlobGuard blob(attachment.handle()->openBlob(&status, transaction.handle(), &id, 0, nullptr));
  attachment.Check(status);
  std::string content;
  char segment[kSegmentSize];
  for (;;) {
    unsigned length = 0;
    const int result = blob.get()->getSegment(&status, sizeof segment, segment, &length);
    attachment.Check(status);
    if (result != Firebird::IStatus::RESULT_OK && result != Firebird::IStatus::RESULT_SEGMENT)
      break;
    content.append(segment, length);
  }
  blob.Close(status);
  attachment.Check(status);
  return content;
}

}  // namespace tarv::fb
