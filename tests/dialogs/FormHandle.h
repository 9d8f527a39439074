#pragma once

#include <QWidget>
#include <ostream>
#include <string>

#include "AboutForm.h"
#include "CopyForm.h"
#include "Forms.h"
#include "TarvixForm.h"
#include "TestBuilder.h"

namespace tarvix {

/// One form as tests that run over every form see it: its show request and its loaded window.
struct FormHandle {
  const char* Name;
  void (*Show)();
  QWidget* (*Loaded)();

  /// Makes the show request and returns the window, or nullptr if none loaded.
  QWidget* ShowAndGet() const {
    Show();
    return Loaded();
  }

  friend void PrintTo(const FormHandle& form, std::ostream* os) { *os << form.Name; }
};

inline const FormHandle kBuilderForm{"Tarvix", [] { TestBuilder().Show({}); },
                                     [] { return static_cast<QWidget*>(TestBuilder().Form()); }};
inline const FormHandle kCopyForm{"Copy", [] { Forms::ShowCopy(nullptr); },
                                  [] { return static_cast<QWidget*>(Forms::Copy()); }};
inline const FormHandle kAboutForm{"About", Forms::ShowAbout,
                                   [] { return static_cast<QWidget*>(Forms::About()); }};

/// Names parameterised tests after the form their parameter holds.
template <typename Case>
std::string FormCaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.Form.Name;
}

}  // namespace tarvix
