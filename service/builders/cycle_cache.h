#ifndef TARV_SERVICE_BUILDERS_CYCLE_CACHE_H_
#define TARV_SERVICE_BUILDERS_CYCLE_CACHE_H_

#include <map>
#include <utility>

namespace tarv::service::builders {

// Values read from the company database once and then kept until Clear(),
// which the builders call when a send cycle starts: each loopback round trip
// to Firebird costs about as much as building a whole small document, and
// catalogue rows (city names, free-field definitions) repeat across the
// elements of one cycle. What a cycle reads is thus never older than the
// cycle.
template <typename Key, typename Value>
class CycleCache {
 public:
  // The value kept for `key`. When there is none, `load()` gives it and it is
  // kept; a `load` that throws keeps nothing, so the next call loads again.
  // The reference stays valid until Clear().
  template <typename Load>
  const Value& Get(const Key& key, Load&& load) {
    auto found = values_.find(key);
    if (found == values_.end()) found = values_.emplace(key, std::forward<Load>(load)()).first;
    return found->second;
  }

  // Forgets every value kept.
  void Clear() { values_.clear(); }

 private:
  std::map<Key, Value> values_;
};

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_CYCLE_CACHE_H_
