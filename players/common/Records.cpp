/*
 * Escapes values into tab-separated record lines and splits such lines back into fields, so each
 * value, an empty one included, arrives as it was written.
 */
#include "Records.h"

namespace qvplayer {

std::string escapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescapeValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    // A backslash followed by t gives a tab, while a backslash followed by q gives q.
    out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

namespace {

template <class Values>
void appendValues(std::string& out, std::string_view name, const Values& values) {
  // Line feeds go only between records, so a reply never ends in one.
  if (!out.empty()) out += '\n';
  out += name;
  for (std::string_view value : values) {
    out += '\t';
    out += escapeValue(value);
  }
}

}  // namespace

void appendRecord(std::string& out, std::string_view name, std::initializer_list<std::string_view> values) {
  appendValues(out, name, values);
}

void appendRecord(std::string& out, std::string_view name, const std::vector<std::string>& values) {
  appendValues(out, name, values);
}

std::string unreachableReply(std::string_view what, std::string_view reason) {
  std::string out;
  appendRecord(out, "unreachable", {what, reason});
  return out;
}

std::string messageReply(std::string_view text) {
  std::string out;
  appendRecord(out, "message", {text});
  return out;
}

// Each line becomes a record, so an empty line inside a reply gives one record with a single empty
// field, and an empty reply gives no records.
std::vector<std::vector<std::string>> parseRecords(std::string_view reply) {
  std::vector<std::vector<std::string>> records;
  while (!reply.empty()) {
    const size_t end = reply.find('\n');
    const std::string_view line = reply.substr(0, end);
    std::vector<std::string>& fields = records.emplace_back();
    for (size_t start = 0;;) {
      // Splitting on raw tabs before unescaping keeps an escaped tab inside its value.
      const size_t tab = line.find('\t', start);
      // For the last field, npos serves as the length and takes the rest of the line.
      fields.push_back(unescapeValue(line.substr(start, tab == std::string_view::npos ? tab : tab - start)));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    reply = end == std::string_view::npos ? std::string_view() : reply.substr(end + 1);
  }
  return records;
}

}  // namespace qvplayer
