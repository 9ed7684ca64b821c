#pragma once
// The picture behind mpris:artUrl: a file:// picture read, a data: one decoded, an
// http(s):// one fetched with a short time-out. Pictures larger than a cap, or that
// cannot be had, count as none.
#include <QByteArray>
#include <QString>

namespace qvmpris {

inline constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;
inline constexpr int kFetchTimeoutMs = 2000;

QByteArray pictureAt(const QString& artUrl);

}  // namespace qvmpris
