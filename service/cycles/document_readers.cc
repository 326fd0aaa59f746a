/*
 * Runs a pool of reading connections, each on its own thread, that fill one result slot per
 * element while the cycle takes the slots in order through Next(). One mutex and one condition
 * variable guard the shared indices: next_to_read_ hands elements out, and next_to_take_ bounds
 * how far reading runs ahead. Every change wakes all waiters. Calls must come in the order Start,
 * then Next once per element, then Finish.
 */
#include "service/cycles/document_readers.h"

#include <algorithm>
#include <utility>

#include "platform/firebird/attachment.h"
#include "platform/firebird/transaction.h"
#include "service/builders/builders.h"

namespace tarv::service::cycles {

// One reading connection with its read transaction and builders.
struct DocumentReaders::Connection {
  // The builders get the read transaction and a callback to Restart, so a failing builder leaves
  // this connection a fresh transaction.
  Connection() : builders(read, [this] { Restart(); }) {}

  // After a builder's failure: a fresh read transaction.
  void Restart() {
    if (read.IsActive()) read.Rollback();
    read.Start();
  }

  fb::Attachment attachment;
  fb::Transaction read{attachment};
  builders::Builders builders;
  std::uint64_t generation = 0;  // of the service's connection when this one was opened
};

DocumentReaders::DocumentReaders(int connections) {
  // A count of zero or less still opens one connection.
  for (int i = 0; i < std::max(connections, 1); ++i)
    connections_.push_back(std::make_unique<Connection>());
}

DocumentReaders::~DocumentReaders() { Finish(); }

void DocumentReaders::Start(const CycleMember& member, const fb::ConnectionParams& params,
                            std::uint64_t generation, std::vector<int> element_ids) {
  {
    std::lock_guard lock(mutex_);
    member_ = &member;
    element_ids_ = std::move(element_ids);
    results_.assign(element_ids_.size(), std::nullopt);
    next_to_read_ = 0;
    next_to_take_ = 0;
    failed_connections_ = 0;
    stopping_ = false;
  }
  // With no elements, no thread starts and Finish joins nothing.
  if (element_ids_.empty()) return;
  for (const auto& connection : connections_) {
    threads_.emplace_back([this, &connection = *connection, params, generation] {
      Read(connection, params, generation);
    });
  }
}

PreparedDocument DocumentReaders::Next() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return results_[next_to_take_].has_value(); });
  Result result = std::move(*results_[next_to_take_]);
  results_[next_to_take_].reset();
  ++next_to_take_;
  // Wakes any reader blocked because the read-ahead window was full.
  changed_.notify_all();
  lock.unlock();
  if (result.failure) std::rethrow_exception(result.failure);
  return std::move(result.document);
}

void DocumentReaders::Finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

std::optional<std::size_t> DocumentReaders::NextToRead() {
  std::unique_lock lock(mutex_);
  // For example, with next_to_take_ at 3, readers may claim indices up to 18 before they wait.
  changed_.wait(lock, [&] { return stopping_ || next_to_read_ < next_to_take_ + kReadAhead; });
  if (stopping_ || next_to_read_ >= element_ids_.size()) return std::nullopt;
  return next_to_read_++;
}

void DocumentReaders::Read(Connection& connection, const fb::ConnectionParams& params,
                           std::uint64_t generation) {
  std::exception_ptr setup_failure;
  try {
    // Reconnects when the attachment is closed or the service has reconnected since this
    // connection opened.
    if (!connection.attachment.IsConnected() || connection.generation != generation) {
      connection.attachment.Disconnect();
      connection.attachment.Connect(params);
      connection.generation = generation;
    }
    connection.Restart();
    connection.builders.BeginCycle();
  } catch (...) {
    setup_failure = std::current_exception();
  }
  if (setup_failure) {
    // The other connections read without this one; when none is left, every element reports the
    // failure.
    std::unique_lock lock(mutex_);
    // A failed connection leaves unless it is the last to fail. With 3 connections, the first two
    // failures return, and the third reads on, filling each remaining slot with its setup failure
    // so Next() cannot wait forever.
    if (++failed_connections_ < connections_.size()) return;
    lock.unlock();
  }
  while (const std::optional<std::size_t> index = NextToRead()) {
    Result result;
    if (setup_failure) {
      result.failure = setup_failure;
    } else {
      try {
        result.document =
            PrepareDocument(*member_, connection.read, connection.builders, element_ids_[*index]);
      } catch (...) {
        result.failure = std::current_exception();
      }
    }
    std::lock_guard lock(mutex_);
    results_[*index] = std::move(result);
    changed_.notify_all();
  }
  try {
    if (connection.read.IsActive()) connection.read.Commit();
  } catch (...) {
    // A read transaction that cannot end dies with its connection; the next cycle starts afresh.
  }
}

}  // namespace tarv::service::cycles
