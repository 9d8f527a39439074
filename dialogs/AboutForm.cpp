/*
 * Builds the About window from a compile-time table of controls, then sets on the finished widgets
 * what the rows do not carry: fonts, alignment, the title's colour and the version text. Rows are
 * found by name during compilation, and the index picks the widget out of what BuildControls
 * returned. The version label's pointer has to be stored before FormLoad writes through it.
 */
#include "AboutForm.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "ApplicationInfo.h"
#include "FormAccessibility.h"
#include "FormGeometry.h"
#include "FormTable.h"
#include "NumberText.h"

namespace tarvix {
namespace {

// Twips, 1440 to the inch: 4770 by 3165 comes to 318 by 211 pixels at 96 dots per inch.
constexpr int kClientWidth = 4770;
constexpr int kClientHeight = 3165;
constexpr double kTextPoints = 9.75;
constexpr double kTitlePoints = 18.0;
// Dark blue of the title, the one colour of its own on the form.
constexpr QColor kTitleColour{0, 0, 192};

using enum ControlKind;

// Front to back. Only the OK button takes the focus.
constexpr ControlRow kControls[] = {
    {"Command1", CommandButton, nullptr, 1800, 2580, 1095, 435, "OK", 0, NoTopic},
    {"Frame1", Frame, nullptr, 0, -60, 4755, 2475, nullptr, NoTabIndex, NoTopic},
    {"Frame2", Frame, "Frame1", 960, 900, 2835, 1395, nullptr, NoTabIndex, NoTopic},
    {"Label1", Label, "Frame2", -120, 180, 3135, 375, "Ombrel", NoTabIndex, NoTopic},
    {"Label2", Label, "Frame2", -120, 480, 3135, 255, TARVIX_CONTACT_EMAIL, NoTabIndex, NoTopic},
    {"VersionText", Label, "Frame2", -120, 780, 3135, 255, nullptr, NoTabIndex, NoTopic},
    {"Label5", Label, "Frame2", -120, 1080, 3135, 255, "Copyright \u00a9 2026 Ombrel", NoTabIndex,
     NoTopic},
    {"Label3", Label, "Frame1", 480, 360, 3900, 435, "Tarvix Tool", NoTabIndex, NoTopic},
    {"Frame3", Frame, nullptr, 0, 2400, 4755, 735, nullptr, NoTabIndex, NoTopic},
};

consteval std::size_t Row(std::string_view name) {
  return RowNamed(kControls, name);
}

// The labels of the text under the title.
constexpr std::size_t kTextLabels[] = {Row("Label1"), Row("Label2"), Row("VersionText"),
                                       Row("Label5")};

QFont SansSerifFont(double points, bool italic) {
  QFont font = ClassicDialogFont(points);
  font.setItalic(italic);
  return font;
}

}  // namespace

QString AboutVersionCaption(const VersionNumbers& version) {
  return QString::fromStdString("Version " + NumberWithSignPlace(version.Major) + "." +
                                NumberWithSignPlace(version.Minor) + "." +
                                NumberWithSignPlace(version.Revision));
}

AboutForm::AboutForm() {
  // Comes before anything can ask for this window's accessible interface, since Qt keeps the first
  // one it makes.
  FormAccessibility::Install();
  setObjectName(QStringLiteral("About"));
  setWindowTitle(QStringLiteral("About"));
  setWindowFlags(Qt::Window);
  setFont(FormDefaultFont());
  resize(TwipsSize(kClientWidth, kClientHeight));
  const FormControls controls = BuildControls(this, kControls);
  auto* ok = ControlAt<QPushButton>(controls, Row("Command1"));
  ok->setFont(SansSerifFont(kTextPoints, false));
  connect(ok, &QPushButton::clicked, this, &QWidget::close);
  for (const std::size_t row : kTextLabels) {
    auto* label = ControlAt<QLabel>(controls, row);
    // The labels run from -120 to 3015 in a frame 2835 wide, so centring puts their text near the
    // frame's middle, 1447 against 1417.
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Label1 reaches down to 555 while Label2 starts at 480, so a filled background could cover
    // part of a neighbour.
    label->setAutoFillBackground(false);
    label->setFont(SansSerifFont(kTextPoints, false));
  }
  auto* title = ControlAt<QLabel>(controls, Row("Label3"));
  title->setFont(SansSerifFont(kTitlePoints, true));
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, kTitleColour);
  title->setPalette(palette);
  SizeToText(title);
  versionText_ = ControlAt<QLabel>(controls, Row("VersionText"));
  FormLoad();
  // On a window not yet shown this only marks the button, which gets the keyboard once the window
  // is activated.
  ok->setFocus();
}

void AboutForm::FormLoad() {
  CentreOnPrimaryScreen(this);
  versionText_->setText(AboutVersionCaption(ApplicationInfo::Version()));
}

}  // namespace tarvix
