#pragma once
// The track ids a search found, in result order. Either held here, one by one as the
// rows arrive, or left with the search itself and read when asked for: page 1 of a large
// search then reads only the ids it shows, and the search-results playlist reads the
// rest in slices after the page has been sent.
#include <QStringList>
#include <initializer_list>
#include <memory>

// Hands out a search's ids in order, a slice at a time.
class TrackIdCursor {
 public:
  virtual ~TrackIdCursor() = default;
  // The next ids, at most limit of them; empty when there are no more.
  virtual QStringList next(qsizetype limit) = 0;
};

// A search whose ids are read on demand; each cursor reads them from the first.
class TrackIdSource {
 public:
  virtual ~TrackIdSource() = default;
  virtual std::unique_ptr<TrackIdCursor> cursor() const = 0;
};

class TrackIds {
 public:
  TrackIds() = default;
  TrackIds(std::initializer_list<QString> ids) : held_(ids) {}
  // The count ids of a search, read from source when asked for.
  static TrackIds readLater(std::shared_ptr<const TrackIdSource> source, qsizetype count);

  void append(const QString& id) { held_.append(id); }
  void clear();
  qsizetype size() const { return source_ ? count_ : held_.size(); }
  // Every id; those left with the search are read now, all at once.
  operator QStringList() const;
  // The ids in slices, from the first.
  std::unique_ptr<TrackIdCursor> cursor() const;

 private:
  QStringList held_;
  std::shared_ptr<const TrackIdSource> source_;
  qsizetype count_ = 0;
};
