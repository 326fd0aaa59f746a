// Reading the documents of a send cycle ahead of their posts.
#ifndef TARV_SERVICE_CYCLES_DOCUMENT_READERS_H_
#define TARV_SERVICE_CYCLES_DOCUMENT_READERS_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/firebird/connection_params.h"
#include "service/cycles/cycle_member.h"
#include "service/cycles/prepared_document.h"

namespace tarv::service::cycles {

// Reads the documents of a cycle's claimed elements (PrepareDocument) on connections of its own,
// several elements at a time, while the cycle posts the ones already read. A document costs the
// database a few dozen round trips; read one after the other and between the posts they would take
// several times longer than the posts. Each connection reads in a read transaction of its own with
// builders of its own, started when the cycle starts. Used by one cycle at a time.
class DocumentReaders {
 public:
  // At most this many documents are read and not yet taken.
  static constexpr std::size_t kReadAhead = 16;

  // `connections` connections (at least one), opened when first needed.
  explicit DocumentReaders(int connections);
  // Finishes.
  ~DocumentReaders();

  DocumentReaders(const DocumentReaders&) = delete;
  DocumentReaders& operator=(const DocumentReaders&) = delete;

  // Starts reading the documents of `element_ids` of `member`, in the background. The connections
  // are opened with `params`, again whenever `generation` differs from the one they were opened for
  // (so they follow the service's own reconnects). `member` must outlive the reading. The previous
  // reading must have been finished.
  void Start(const CycleMember& member, const fb::ConnectionParams& params,
             std::uint64_t generation, std::vector<int> element_ids);

  // The document of the next element, in the order given to Start(); waits until it is read. Throws
  // what reading it threw. A connection that cannot be opened leaves its share to the others; when
  // none can, every element throws the connect's error. At most one call per element.
  PreparedDocument Next();

  // Stops reading and waits for the connections' threads to end; documents not taken are dropped.
  void Finish();

 private:
  struct Connection;
  // Either a document or what reading it threw.
  struct Result {
    PreparedDocument document;
    std::exception_ptr failure;
  };

  // The thread of one connection: reads elements until none is left or Finish() is called.
  void Read(Connection& connection, const fb::ConnectionParams& params, std::uint64_t generation);
  // The index of the next element for a connection to read, nullopt when it is to stop. Waits while
  // kReadAhead documents wait to be taken.
  std::optional<std::size_t> NextToRead();

  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable changed_;
  const CycleMember* member_ = nullptr;
  std::vector<int> element_ids_;
  std::vector<std::optional<Result>> results_;
  std::size_t next_to_read_ = 0;
  std::size_t next_to_take_ = 0;
  std::size_t failed_connections_ = 0;  // that could not be opened for this reading
  bool stopping_ = false;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_DOCUMENT_READERS_H_
