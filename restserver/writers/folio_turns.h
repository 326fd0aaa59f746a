#ifndef TARV_RESTSERVER_WRITERS_FOLIO_TURNS_H_
#define TARV_RESTSERVER_WRITERS_FOLIO_TURNS_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace tarv::rest {

// The order in which the writers of this process advance a folio counter. A writer that advances a
// series' counter row holds that row until its transaction ends, and a second writer that meets the
// row held waits on it in the database and then loses to the first one's commit; writers of one
// series in this process therefore take turns here, in the order they asked, and meet the row only
// when it is free (or held by someone outside the process, such as an ERP user).
//
// Thread safe. The turns only spare collisions: the database's row lock alone keeps folios apart.
class FolioTurns {
 public:
  // One writer's turn of one counter, held until the object ends or Release().
  class Turn {
   public:
    Turn() = default;
    Turn(Turn&& other) noexcept
        : queue_(std::exchange(other.queue_, nullptr)), key_(std::move(other.key_)) {}
    Turn& operator=(Turn&& other) noexcept;
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { Release(); }

    // True while this object holds the turn of counter `counter_id` of `database`.
    bool Holds(std::string_view database, std::int64_t counter_id) const;
    void Release();

   private:
    friend class FolioTurns;
    struct Queue;
    Turn(Queue* queue, std::pair<std::string, std::int64_t> key)
        : queue_(queue), key_(std::move(key)) {}

    Queue* queue_ = nullptr;
    std::pair<std::string, std::int64_t> key_;
  };

  FolioTurns();
  // Every turn must have ended.
  ~FolioTurns();
  FolioTurns(const FolioTurns&) = delete;
  FolioTurns& operator=(const FolioTurns&) = delete;

  // Waits behind the writers that asked before for the turn of counter `counter_id` (a
  // FOLIOS_VENTAS row) of `database`. Throws fb::Error, a lock time-out, when the turn has not come
  // within `patience`, and Failure(StoppedWork()) when the server's stop grace ends first (a stop
  // that has only begun does not end the wait).
  Turn Take(std::string_view database, std::int64_t counter_id, std::chrono::milliseconds patience);

  // The writers of this process.
  static FolioTurns& OfProcess();

 private:
  std::mutex mutex_;  // guards the map; each queue has its own lock
  std::map<std::pair<std::string, std::int64_t>, std::unique_ptr<Turn::Queue>> queues_;
};

}  // namespace tarv::rest

#endif  // TARV_RESTSERVER_WRITERS_FOLIO_TURNS_H_
