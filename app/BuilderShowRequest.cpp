#include "BuilderShowRequest.h"

#include <QString>
#include <QVariantMap>
#include <string_view>

#include "Dialect.h"
#include "Forms.h"
#include "TarvixForm.h"

namespace tarvix {

void BuilderShowRequest::Show(const Settings& settings) {
  const std::string_view dialect = DialectName(settings.Language);
  const QString dialectName =
      QString::fromUtf8(dialect.data(), static_cast<qsizetype>(dialect.size()));
  // Activating the window that is active already changes nothing, and would cost a trip to the
  // display server on every click; but a click from a host of another Basic must still switch
  // what the builder writes, and the settings the requests have carried are what it writes.
  const TarvixForm* open = Forms::Builder();
  if (open && open->isActiveWindow() && !open->isMinimized() &&
      Forms::RequestSettings().value(QLatin1String(Forms::kDialectSetting)) == dialectName) {
    return;
  }
  Forms::ShowBuilder({{QLatin1String(Forms::kDialectSetting), dialectName}});
}

}  // namespace tarvix
