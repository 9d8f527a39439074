#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QTest>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "BuilderRequestersTest.h"
#include "ChildProcess.h"

namespace tarvix {
namespace {

constexpr int kFaultWaitMs = 1500;
// The centre of the builder's Test button, in pixels of its client area (its twips over 15).
constexpr int kTestButtonX = (1560 + 1035 / 2) / 15;
constexpr int kTestButtonY = (3780 + 375 / 2) / 15;

enum class Requester { SecondStart, BusClient, AddInClick };

std::string NameOf(Requester requester) {
  switch (requester) {
    case Requester::SecondStart:
      return "SecondStart";
    case Requester::BusClient:
      return "BusClient";
    case Requester::AddInClick:
      return "AddInClick";
  }
  return {};
}

// With the Test box of a builder open under openbox, a show request of each kind must leave the
// box on top and active: a builder raised above it would take no input and hide the one window
// that does.
class ModalShowRequestTest : public BuilderRequestersTest<Requester> {
 protected:
  // Opens the builder's Test box, which shows the title the builder's controls hold, and waits
  // until it is active.
  std::string OpenTestBox(const std::string& builder, const std::string& title) {
    if (!session_->Session().Click(builder, kTestButtonX, kTestButtonY)) {
      return {};
    }
    const std::string box = WaitForWindow(title);
    if (box.empty() || !QTest::qWaitFor(
                           [&] {
                             return Tool({"xdotool", "getactivewindow"}) == box;
                           },
                           kWaitMs)) {
      return {};
    }
    return box;
  }

  // The window manager's stacking order, bottom first, as decimal window ids.
  std::vector<std::string> Stacking() const {
    std::string list = Tool({"xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    std::vector<std::string> ids;
    std::istringstream words(list.substr(list.find('#') + 1));
    for (std::string word; words >> word;) {
      if (word.back() == ',') {
        word.pop_back();
      }
      ids.push_back(std::to_string(std::stoul(word, nullptr, 16)));
    }
    return ids;
  }

  bool Above(const std::string& upper, const std::string& lower) const {
    const std::vector<std::string> order = Stacking();
    const auto upperAt = std::find(order.begin(), order.end(), upper);
    const auto lowerAt = std::find(order.begin(), order.end(), lower);
    return upperAt != order.end() && lowerAt != order.end() && upperAt > lowerAt;
  }
};

TEST_P(ModalShowRequestTest, ActivatesTheOpenTestBoxInsteadOfTheBuilder) {
  QString item;
  if (GetParam() == Requester::AddInClick) {
    item = StartBridgeWithTheAddIn();
    ASSERT_FALSE(item.isEmpty()) << "the add-in added no menu item";
    ClickTheItem(item);
    ASSERT_TRUE(ClickAnswered());
  } else {
    StartBuilder();
  }
  const std::string builder = WaitForWindow("Tarvix");
  ASSERT_FALSE(builder.empty());
  ASSERT_TRUE(session_->Session().Click(builder, kTestButtonX, kTestButtonY));
  const std::string box = WaitForWindow("Dialog");
  ASSERT_FALSE(box.empty()) << "the Test box did not open";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Tool({"xdotool", "getactivewindow"}) == box;
      },
      kWaitMs));

  switch (GetParam()) {
    case Requester::SecondStart: {
      ChildProcess& second = StartBuilder();
      ASSERT_TRUE(second.WaitForExit(kWaitMs));
      EXPECT_EQ(second.ExitCode(), 0);
      break;
    }
    case Requester::BusClient: {
      QDBusMessage request =
          QDBusMessage::createMethodCall("io.github.ombrel.tarvix", "/io/github/ombrel/tarvix",
                                         "io.github.ombrel.tarvix.Builder", "Show");
      request << QVariantMap{};
      const QDBusMessage reply =
          session_->Connect(QStringLiteral("client")).call(request, QDBus::Block, kWaitMs);
      ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
      break;
    }
    case Requester::AddInClick:
      ClickTheItem(item);
      ASSERT_TRUE(ClickAnswered());
      break;
  }
  // The window manager may act on what the builder asked of it after the requester has its
  // answer, so the fault is given a while to show.
  const bool hidden = QTest::qWaitFor(
      [&] {
        return Tool({"xdotool", "getactivewindow"}) != box || !Above(box, builder);
      },
      kFaultWaitMs);
  EXPECT_FALSE(hidden) << "the builder came above its Test box, or took the focus from it";
  EXPECT_EQ(session_->Session().VisibleWindows("Dialog").size(), 1U);
}

// A call asked for while the box is open waits for it: the builder is filled when it closes.
class ModalCallRequestTest : public ModalShowRequestTest {};

TEST_P(ModalCallRequestTest, FillsTheBuilderOnceTheTestBoxCloses) {
  StartBuilder();
  const std::string builder = WaitForWindow("Tarvix");
  ASSERT_FALSE(builder.empty());
  const std::string box = OpenTestBox(builder, "Dialog");
  ASSERT_FALSE(box.empty()) << "the Test box did not open";
  constexpr char kCall[] = R"(MsgBox "From a call", vbInformation, "Filled")";
  if (GetParam() == Requester::SecondStart) {
    ChildProcess& second = StartBuilder({"--statement", kCall});
    ASSERT_TRUE(second.WaitForExit(kWaitMs));
    EXPECT_EQ(second.ExitCode(), 0);
  } else {
    QDBusMessage request =
        QDBusMessage::createMethodCall("io.github.ombrel.tarvix", "/io/github/ombrel/tarvix",
                                       "io.github.ombrel.tarvix.Builder", "Show");
    request << QVariantMap{{QStringLiteral("statement"), QString::fromUtf8(kCall)}};
    const QDBusMessage reply =
        session_->Connect(QStringLiteral("client")).call(request, QDBus::Block, kWaitMs);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
  }
  EXPECT_EQ(Tool({"xdotool", "getactivewindow"}), box);
  // The box's one button is OK, which Return presses.
  Tool({"xdotool", "key", "--window", box, "Return"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return session_->Session().VisibleWindows("Dialog").empty(); },
                              kWaitMs));
  EXPECT_FALSE(OpenTestBox(builder, "Filled").empty()) << "the builder was not filled";
}

INSTANTIATE_TEST_SUITE_P(Requesters, ModalCallRequestTest,
                         testing::Values(Requester::SecondStart, Requester::BusClient),
                         [](const testing::TestParamInfo<Requester>& info) {
                           return NameOf(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(EachRequester, ModalShowRequestTest,
                         testing::Values(Requester::SecondStart, Requester::BusClient,
                                         Requester::AddInClick),
                         [](const testing::TestParamInfo<Requester>& info) {
                           return NameOf(info.param);
                         });

}  // namespace
}  // namespace tarvix
