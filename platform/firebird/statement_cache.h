#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace Firebird {
class IAttachment;
class IStatement;
class ITransaction;
}  // namespace Firebird

namespace tarv::fb {

class TextCodec;

// The idle prepared statements of one connection, kept so that a statement run again with the same
// SQL text is not prepared again: each prepare costs a round trip and server work, and the callers
// make a new Statement for every use.
//
// A handle belongs either to the cache (idle) or to the one Statement that took it; two statements
// of the same text alive at once each have their own. The cache holds at most `capacity` idle
// handles and frees the least recently given back beyond that. It knows nothing of connections: the
// attachment empties it (Clear()) before the connection it belongs to ends.
class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity);
  // Releases the idle handles without a server call (their connection is gone by then).
  ~StatementCache();

  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A prepared handle of `text` (SQL dialect 3, already in the connection's character set) for the
  // caller to own: an idle one when the cache holds one, else a new one prepared on `attachment`
  // with `transaction` (metadata prefetched). Throws Error (message converted with `codec`) when
  // the server refuses to prepare it.
  Firebird::IStatement* Acquire(Firebird::IAttachment* attachment,
                                Firebird::ITransaction* transaction, const std::string& text,
                                const TextCodec& codec);

  // Takes back `statement`, a handle of `text` on the present connection that has no open cursor
  // and whose last use did not fail, as idle.
  void GiveBack(const std::string& text, Firebird::IStatement* statement);

  // Frees every idle handle on the server (a handle that cannot be freed is only released). Never
  // throws.
  void Clear();

  // Lets go of every idle handle without asking the server: for a connection that is lost.
  void Abandon();

  // For tests and measurements: idle handles now, and since construction the handles prepared and
  // the ones handed out again from the cache.
  std::size_t idle_count() const { return idle_.size(); }
  std::uint64_t prepare_count() const { return prepare_count_; }
  std::uint64_t reuse_count() const { return reuse_count_; }

 private:
  struct Idle {
    std::string text;
    Firebird::IStatement* statement;
  };
  using IdleList = std::list<Idle>;

  // Takes `position` out of both the list and the index.
  void Remove(IdleList::iterator position);

  std::size_t capacity_;
  IdleList idle_;  // most recently given back first
  std::unordered_multimap<std::string, IdleList::iterator> by_text_;
  std::uint64_t prepare_count_ = 0;
  std::uint64_t reuse_count_ = 0;
};

}  // namespace tarv::fb
