/*
 * Keeps the idle prepared handles of one connection in a list ordered by when they were given
 * back, with a multimap from SQL text to list positions, so Acquire() can hand out an idle handle
 * again instead of preparing a new one. Acquire() takes a handle wholly out of the cache.
 * GiveBack() puts it at the front and frees from the back past capacity. Clear() frees handles on
 * the server, while Abandon() and the destructor only release them.
 */
#include "platform/firebird/statement_cache.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include "platform/firebird/status.h"

namespace tarv::fb {
namespace {

// Frees `statement` on the server; one that cannot be freed there is only released.
void Free(Firebird::IStatement* statement) {
  CallStatus status;
  statement->free(&status);  // releases the interface on success
  if (status.Failed()) statement->release();
}

}  // namespace

StatementCache::StatementCache(std::size_t capacity) : capacity_(capacity) {}

StatementCache::~StatementCache() { Abandon(); }

Firebird::IStatement* StatementCache::Acquire(Firebird::IAttachment* attachment,
                                              Firebird::ITransaction* transaction,
                                              const std::string& text, const TextCodec& codec) {
  // The multimap may hold several idle handles of one text; find() gives any one of them, and
  // Remove() erases just that entry.
  const auto found = by_text_.find(text);
  if (found != by_text_.end()) {
    Firebird::IStatement* statement = found->second->statement;
    Remove(found->second);
    ++reuse_count_;
    return statement;
  }
  CallStatus status;
  // A refused prepare throws in Check() before the count rises, so prepare_count_ counts only
  // handles actually prepared.
  Firebird::IStatement* statement =
      attachment->prepare(&status, transaction, static_cast<unsigned>(text.size()), text.c_str(),
                          SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  status.Check(codec);
  ++prepare_count_;
  return statement;
}

void StatementCache::GiveBack(const std::string& text, Firebird::IStatement* statement) {
  idle_.push_front(Idle{text, statement});
  by_text_.emplace(text, idle_.begin());
  // With capacity 2 and a third handle given back, the one at the back (given back longest ago) is
  // freed; with capacity 0 the handle just given back is freed at once.
  while (idle_.size() > capacity_) {
    // The pointer is read before Remove() erases the list node that holds it.
    Firebird::IStatement* oldest = idle_.back().statement;
    Remove(std::prev(idle_.end()));
    Free(oldest);
  }
}

void StatementCache::Clear() {
  for (const Idle& idle : idle_) Free(idle.statement);
  idle_.clear();
  by_text_.clear();
}

void StatementCache::Abandon() {
  for (const Idle& idle : idle_) idle.statement->release();
  idle_.clear();
  by_text_.clear();
}

void StatementCache::Remove(IdleList::iterator position) {
  // Among the entries of the same text, only the one pointing at this list node is erased, so
  // other idle handles of that text stay indexed.
  auto [first, last] = by_text_.equal_range(position->text);
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second == position) {
      by_text_.erase(entry);
      break;
    }
  }
  idle_.erase(position);
}

}  // namespace tarv::fb
