/*
 * Reads a search's ids the same way however they are kept: held ids get a cursor that slices them
 * in order, and the others come from a fresh cursor of the source.
 */
#include "app/TrackIds.h"

#include <limits>

namespace {

class HeldCursor : public TrackIdCursor {
 public:
  explicit HeldCursor(QStringList ids) : ids_(std::move(ids)) {}
  QStringList next(qsizetype limit) override {
    const QStringList slice = ids_.mid(at_, limit);
    at_ += slice.size();
    return slice;
  }

 private:
  QStringList ids_;
  qsizetype at_ = 0;
};

}  // namespace

TrackIds TrackIds::readLater(std::shared_ptr<const TrackIdSource> source, qsizetype count) {
  TrackIds ids;
  ids.source_ = std::move(source);
  ids.count_ = count;
  return ids;
}

void TrackIds::clear() { *this = TrackIds(); }

TrackIds::operator QStringList() const {
  if (!source_) return held_;
  // The largest possible limit reads every remaining id in one slice.
  return cursor()->next(std::numeric_limits<qsizetype>::max());
}

std::unique_ptr<TrackIdCursor> TrackIds::cursor() const {
  if (source_) return source_->cursor();
  return std::make_unique<HeldCursor>(held_);
}
