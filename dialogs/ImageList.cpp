/*
 * Makes a pixmap from its file on request; position 1 is files_[0].
 */
#include "ImageList.h"

namespace tarvix {

QPixmap ImageList::Picture(int position) const {
  if (position < 1 || position > Count()) {
    return {};
  }
  return QPixmap(files_[position - 1]);
}

}  // namespace tarvix
