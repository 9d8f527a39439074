/*
 * Converts between a show request and the map of named settings that carries it over D-Bus.
 * Reading first measures the whole map, unknown names included, and gives up before looking at a
 * setting when the total is over the limit. Writing uses the same names and leaves out what the
 * request lacks, which reading takes as not given.
 */
#include "BuilderShowSettings.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>
#include <string_view>

namespace tarvix {
namespace {

constexpr char kDialectSetting[] = "dialect";
constexpr char kStatementSetting[] = "statement";
// A name or a value costs at least its alignment and type on the wire, so that a request of many
// empty settings counts too.
constexpr qsizetype kEntryBytes = 8;

// The overloads of Add call each other for nested values and share one total. It only grows, so
// once Over is true it stays true and the walks can stop early.
class SizeCount {
 public:
  // A total of exactly the limit still passes.
  bool Over() const { return bytes_ > BuilderShowSettings::kMaxBytes; }

  // For example, the name "dialect" with a value of three characters counts (7 + 8) + (3 + 8) =
  // 26.
  void Add(qsizetype bytes) { bytes_ += bytes + kEntryBytes; }

  void Add(const QVariant& value) {
    if (Over()) {
      return;
    }
    switch (value.metaType().id()) {
      case QMetaType::QString:
        Add(value.toString().size());
        return;
      case QMetaType::QByteArray:
        Add(value.toByteArray().size());
        return;
      case QMetaType::QStringList:
        for (const QString& text : value.toStringList()) {
          Add(text.size());
        }
        return;
      case QMetaType::QVariantList:
        for (const QVariant& item : value.toList()) {
          Add(item);
        }
        return;
      case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto entry = map.cbegin(); entry != map.cend() && !Over(); ++entry) {
          Add(entry.key().size());
          Add(entry.value());
        }
        return;
      }
      default:
        break;
    }
    // The D-Bus types have no built-in id to serve as a case label, so they are compared by meta
    // type.
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
      Add(value.value<QDBusVariant>().variant());
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
      Add(value.value<QDBusArgument>());
    } else if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
      Add(value.value<QDBusObjectPath>().path().size());
    } else if (value.metaType() == QMetaType::fromType<QDBusSignature>()) {
      Add(value.value<QDBusSignature>().signature().size());
    } else {
      // Numbers, booleans and other plain values count as the fixed entry cost alone.
      Add(0);
    }
  }

  // Qt leaves arrays, structures and maps of other types as the message's own arguments; they
  // are walked without being kept.
  void Add(const QDBusArgument& argument) {
    // Inside a container that was begun, atEnd means the end of that container, so the recursive
    // call stops there and the matching end call goes back to the outer level.
    while (!Over() && !argument.atEnd()) {
      switch (argument.currentType()) {
        case QDBusArgument::BasicType:
        case QDBusArgument::VariantType:
          // Reading the value also moves the argument on; a variant comes back wrapped and is
          // opened by the other overload.
          Add(argument.asVariant());
          break;
        case QDBusArgument::ArrayType:
          argument.beginArray();
          Add(argument);
          argument.endArray();
          break;
        case QDBusArgument::StructureType:
          argument.beginStructure();
          Add(argument);
          argument.endStructure();
          break;
        case QDBusArgument::MapType:
          argument.beginMap();
          Add(argument);
          argument.endMap();
          break;
        case QDBusArgument::MapEntryType:
          argument.beginMapEntry();
          Add(argument);
          argument.endMapEntry();
          break;
        case QDBusArgument::UnknownType:
          // Nothing is consumed for an unknown type, so looping on would never reach the end.
          return;
      }
    }
  }

 private:
  qsizetype bytes_ = 0;
};

}  // namespace

std::optional<BuilderRequest> BuilderShowSettings::Read(const QVariantMap& settings) {
  SizeCount size;
  size.Add(QVariant(settings));
  if (size.Over()) {
    return std::nullopt;
  }
  BuilderRequest request;
  // A missing name gives an invalid QVariant, which fails the type check just as a wrong type
  // does.
  const QVariant dialect = settings.value(QLatin1String(kDialectSetting));
  if (dialect.metaType().id() == QMetaType::QString) {
    request.Language = DialectNamed(dialect.toString().toStdString());
  }
  const QVariant statement = settings.value(QLatin1String(kStatementSetting));
  if (statement.metaType().id() == QMetaType::QString) {
    // An empty string still counts as a statement given.
    request.Statement = statement.toString().toStdString();
  }
  return request;
}

// A request's Requester is not carried over.
QVariantMap BuilderShowSettings::Of(const BuilderRequest& request) {
  QVariantMap settings;
  if (request.Language) {
    const std::string_view name = DialectName(*request.Language);
    settings.insert(QLatin1String(kDialectSetting),
                    QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
  }
  if (request.Statement) {
    settings.insert(QLatin1String(kStatementSetting), QString::fromStdString(*request.Statement));
  }
  return settings;
}

}  // namespace tarvix
