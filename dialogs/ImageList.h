#pragma once

#include <QPixmap>
#include <QStringList>

namespace tarvix {

/// A list of pictures addressed by position from 1, without keys, as the builder's `IconList`.
class ImageList {
 public:
  explicit ImageList(QStringList pictureFiles) : files_(std::move(pictureFiles)) {}

  int Count() const { return static_cast<int>(files_.size()); }
  /// Picture `position` (1 to `Count()`); a null pixmap outside that range.
  QPixmap Picture(int position) const;

 private:
  QStringList files_;
};

}  // namespace tarvix
