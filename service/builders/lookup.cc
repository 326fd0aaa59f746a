#include "service/builders/lookup.h"

namespace tarv::service::builders {

namespace {

std::string FirstRowText(fb::Statement& query, std::string_view field) {
  query.Open();
  return query.Fetch() ? query.GetText(field) : std::string();
}

}  // namespace

std::string FirstText(fb::Transaction& read, std::string_view sql, std::string_view param, std::int64_t value,
                      std::string_view field) {
  fb::Statement query(read, sql);
  query.SetInt(param, value);
  return FirstRowText(query, field);
}

std::string LookupText(fb::Transaction& read, std::string_view sql, const fb::Statement& source,
                       std::string_view param, std::string_view field) {
  fb::Statement query(read, sql);
  if (source.IsNull(param)) {
    query.SetNull(param);
  } else {
    query.SetInt(param, source.GetInt(param));
  }
  return FirstRowText(query, field);
}

}  // namespace tarv::service::builders
