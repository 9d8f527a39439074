/*
 * Checks that BridgeLine turns a list of fields into a line and back, on cases that Cases loads
 * from a JSON file by kind: "both" rows run in both directions, "decode" rows only through Decode.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "BridgeLine.h"

namespace tarvix {
namespace {

// The line is held without its newline: Encode must append one, and Decode is given none.
struct LineCase {
  QStringList fields;
  QByteArray line;
};

// The cases of the one file that the Python side of the pipe is tested against too.
std::vector<LineCase> Cases(const char* kind) {
  QFile file(QStringLiteral(TARVIX_BRIDGE_LINES));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << TARVIX_BRIDGE_LINES;
  std::vector<LineCase> cases;
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll())[kind].toArray()) {
    const QJsonObject row = value.toObject();
    QStringList fields;
    for (const QJsonValue& field : row[QStringLiteral("fields")].toArray()) {
      fields.append(field.toString());
    }
    cases.push_back({fields, row[QStringLiteral("line")].toString().toUtf8()});
  }
  // A file that fails to open or an unknown kind yields an empty array, and the callers' loops
  // would then pass without checking anything.
  EXPECT_FALSE(cases.empty()) << kind;
  return cases;
}

TEST(BridgeLine, EncodesEachCaseToItsLineAndDecodesItBack) {
  for (const LineCase& c : Cases("both")) {
    EXPECT_EQ(BridgeLine::Encode(c.fields), c.line + '\n') << c.line.toStdString();
    EXPECT_EQ(BridgeLine::Decode(c.line), c.fields) << c.line.toStdString();
  }
}

TEST(BridgeLine, TakesLinesThatNoEncoderWrites) {
  for (const LineCase& c : Cases("decode")) {
    EXPECT_EQ(BridgeLine::Decode(c.line), c.fields) << c.line.toStdString();
  }
}

}  // namespace
}  // namespace tarvix
