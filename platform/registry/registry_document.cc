/*
 * Keeps a registry export as TextLines and answers each query by rescanning them. Sections finds
 * the header lines and extends each one up to the next header. Entries finds the value lines
 * inside a section and joins hex continuation lines. Paths and names are compared after FoldCase.
 * Changes touch only their own lines: SetValue rewrites a value line, inserts one, or appends a
 * new section, and DeleteKey erases sections. Line positions taken from Sections or Entries hold
 * only until the next edit, so every method scans afresh.
 */
#include "platform/registry/registry_document.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "platform/registry/name_case.h"

namespace tarv::registry {
namespace {

constexpr std::string_view kFirstLine = "Windows Registry Editor Version 5.00";

// The path in a header line "[path]", or nullopt when the line is not a header. The path ends at
// the line's last "]", since names may hold "]".
std::optional<std::string_view> HeaderPath(std::string_view line) {
  // Text after the last ']' is dropped, and a line without any ']' is no header: "[a]b]" gives
  // "a]b", and "[a" gives nullopt.
  line = ini::TrimBlanks(line);
  if (!line.starts_with('[')) return std::nullopt;
  const auto close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

bool IsHexData(std::string_view data) {
  // Matches any data starting with "hex" in any case, so typed forms such as "hex(2):" count too.
  return data.size() >= 3 && (data[0] == 'h' || data[0] == 'H') &&
         (data[1] == 'e' || data[1] == 'E') && (data[2] == 'x' || data[2] == 'X');
}

// True when `path` is `key` or lies below it; both folded.
bool IsAtOrBelow(std::string_view folded_path, std::string_view folded_key) {
  // The separator test keeps "A\\BC" from counting as below "A\\B".
  return folded_path == folded_key ||
         (folded_path.size() > folded_key.size() && folded_path.starts_with(folded_key) &&
          folded_path[folded_key.size()] == '\\');
}

}  // namespace

std::optional<std::string> NormalizeKeyPath(std::string_view path) {
  while (path.starts_with('\\')) path.remove_prefix(1);
  while (path.ends_with('\\')) path.remove_suffix(1);
  // A double backslash would be an empty name; CR, LF or NUL would break the header line.
  if (path.find("\\\\") != std::string_view::npos) return std::nullopt;
  if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return std::nullopt;
  return std::string(path);
}

RegistryDocument RegistryDocument::Parse(std::string_view text) {
  RegistryDocument document;
  document.text_ = ini::TextLines::Parse(text);
  return document;
}

std::string RegistryDocument::ToText() const { return text_.ToText(); }

std::vector<RegistryDocument::Section> RegistryDocument::Sections() const {
  std::vector<Section> sections;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    const auto path = HeaderPath(text_[i]);
    if (!path) continue;
    if (!sections.empty()) sections.back().end = i;
    // A section runs to the end of the text until the next header closes it. A header whose path
    // does not normalize gets an empty path, which every lookup skips. Lines before the first
    // header belong to no section.
    sections.push_back({i, text_.size(), NormalizeKeyPath(*path).value_or(std::string())});
  }
  return sections;
}

std::optional<RegistryDocument::Section> RegistryDocument::FindSection(std::string_view key) const {
  const std::string folded = FoldCase(key);
  for (const Section& section : Sections()) {
    // Only the first section with this path is used; later duplicates are never read or changed.
    if (!section.path.empty() && FoldCase(section.path) == folded) return section;
  }
  return std::nullopt;
}

std::vector<RegistryDocument::Entry> RegistryDocument::Entries(const Section& section) const {
  std::vector<Entry> entries;
  for (std::size_t i = section.header + 1; i < section.end; ++i) {
    const auto value_line = ParseValueLine(text_[i]);
    if (!value_line) continue;
    Entry entry{i, i + 1, value_line->name, std::string(value_line->data)};
    // Long hex data goes on over further lines, each but the last ending with "\".
    while (IsHexData(entry.data) && entry.data.ends_with('\\') && entry.end < section.end) {
      entry.data.pop_back();
      entry.data += ini::TrimBlanks(text_[entry.end++]);
    }
    // Skips the continuation lines just joined.
    i = entry.end - 1;
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool RegistryDocument::HasKey(std::string_view key) const {
  const std::string folded = FoldCase(key);
  return std::ranges::any_of(Sections(), [&](const Section& section) {
    // A key also exists when only sections below it exist, such as "A\\B" for key "A".
    return !section.path.empty() && IsAtOrBelow(FoldCase(section.path), folded);
  });
}

std::vector<std::string> RegistryDocument::SubkeyNames(std::string_view key) const {
  const std::string folded_key = FoldCase(key);
  std::vector<std::pair<std::string, std::string>> names;  // folded, as spelt
  std::unordered_set<std::string> known;                   // the folded names in `names`
  for (const Section& section : Sections()) {
    const std::string folded = FoldCase(section.path);
    if (folded == folded_key || !IsAtOrBelow(folded, folded_key)) continue;
    // The name is the path component right after the key, so deeper sections count through their
    // first component. For key "A", the sections "A\\b\\c" and "A\\B" yield one name, spelt "b" as
    // first seen.
    const std::size_t start = folded_key.size() + 1;
    const std::size_t separator = folded.find('\\', start);
    const std::size_t length =
        separator == std::string::npos ? std::string::npos : separator - start;
    std::string folded_name = folded.substr(start, length);
    if (known.insert(folded_name).second)
      names.emplace_back(std::move(folded_name), section.path.substr(start, length));
  }
  // Sorting on the folded names gives an order without regard to case.
  std::ranges::stable_sort(names, {}, &std::pair<std::string, std::string>::first);
  std::vector<std::string> result;
  for (auto& name : names) result.push_back(std::move(name.second));
  return result;
}

std::optional<StoredValue> RegistryDocument::GetValue(std::string_view key,
                                                      std::string_view name) const {
  const auto section = FindSection(key);
  if (!section) return std::nullopt;
  for (const Entry& entry : Entries(*section)) {
    // The first entry with a matching name wins.
    if (SameName(entry.name, name)) return ParseValueData(entry.data);
  }
  return std::nullopt;
}

void RegistryDocument::SetValue(std::string_view key, std::string_view name,
                                const StoredValue& value) {
  const auto path = NormalizeKeyPath(key);
  // Throws std::invalid_argument for a path that does not normalize or for the root itself.
  if (!path || path->empty()) throw std::invalid_argument("invalid registry key path");
  const auto section = FindSection(*path);
  if (!section) {
    std::string line = FormatValueLine(name, value);
    // A new section goes at the end, after a blank line unless the text already ends in one; an
    // empty document first gets the export's first line.
    if (text_.empty()) text_.Append(std::string(kFirstLine));
    if (!ini::TrimBlanks(text_.back()).empty()) text_.Append({});
    text_.Append("[" + *path + "]");
    text_.Append(std::move(line));
    return;
  }
  for (const Entry& entry : Entries(*section)) {
    if (!SameName(entry.name, name)) continue;
    // Keeps the name as already spelt in the file, and reuses the entry's first line after erasing
    // its continuation lines.
    std::string line = FormatValueLine(entry.name, value);
    text_.Erase(entry.first + 1, entry.end);
    text_[entry.first] = std::move(line);
    return;
  }
  // Goes after the section's last non-blank line, so the blank lines before the next header stay
  // there; a section holding only blanks gets it right after its header.
  const std::size_t insert_at = text_.EndOfContent(section->header + 1, section->end);
  text_.Insert(insert_at, FormatValueLine(name, value));
}

bool RegistryDocument::DeleteKey(std::string_view key) {
  const std::string folded = FoldCase(key);
  std::vector<Section> doomed;
  for (const Section& section : Sections()) {
    if (!section.path.empty() && IsAtOrBelow(FoldCase(section.path), folded))
      doomed.push_back(section);
  }
  // From the last, so that the positions of the others stay valid.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    // Each erase takes the header through the line before the next header, comments and blank
    // lines included.
    text_.Erase(it->header, it->end);
  }
  // False when no section was at or below the key.
  return !doomed.empty();
}

}  // namespace tarv::registry
