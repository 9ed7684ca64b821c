// The library export reader: any bytes as an export are trimmed and parsed without a crash;
// where the trimmed pieces end never changes the trimmed text; and whatever parses whole
// also parses trimmed, with the same values under every key the walk reads.
#include <QBuffer>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/ExportTrimmer.h"
#include "db/LibraryWalk.h"

namespace {

constexpr std::string_view kKept[] = {"Track ID", "Name", "Playlist ID", "Playlist Items"};
constexpr db::TrimRule kRule{kKept, 4};
constexpr db::TrimRule kWhole{{}, 1 << 30};

std::string trim(const QByteArray& input, const db::TrimRule& rule, size_t chunk) {
  QBuffer source;
  source.setData(input);
  source.open(QIODevice::ReadOnly);
  std::string text(size_t(input.size()) + 1, '\0');
  const qint64 size = db::readTrimmed(source, text.data(), size_t(input.size()), rule, chunk);
  if (size < 0 || size > input.size()) std::abort();
  text.resize(size_t(size));
  return text;
}

// What the walk reads: every kept key's value in the tracks and the playlists.
std::vector<std::string> walked(const pugi::xml_document& doc) {
  std::vector<std::string> values;
  for (const char* top : {"Tracks", "Playlists"}) {
    for (pugi::xml_node entry : db::topLevelValue(doc, top).children()) {
      if (std::string_view(entry.name()) != "dict") continue;
      for (std::string_view key : kKept) {
        const pugi::xml_node value = db::valueFor(entry, key);
        values.emplace_back(std::string(key) + "=" + std::string(db::textOf(value)));
        // As the playlist walk, which passes over items without a track id.
        for (pugi::xml_node item : value.children())
          if (const pugi::xml_node id = db::valueFor(item, "Track ID"))
            values.emplace_back(std::string(db::textOf(id)));
      }
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  const std::string trimmed = trim(input, kRule, size_t(1) << 20);
  for (size_t chunk : {1, 7, 64})
    if (trim(input, kRule, chunk) != trimmed) std::abort();
  if (trim(input, kWhole, 5) != input.toStdString()) std::abort();

  constexpr unsigned kOptions = pugi::parse_default | pugi::parse_embed_pcdata;
  pugi::xml_document whole, cut;
  const bool wholeParses = whole.load_buffer(data, size, kOptions, pugi::encoding_utf8);
  const bool cutParses = cut.load_buffer(trimmed.data(), trimmed.size(), kOptions, pugi::encoding_utf8);
  if (wholeParses && !cutParses) std::abort();
  if (wholeParses && walked(whole) != walked(cut)) std::abort();
  return 0;
}
