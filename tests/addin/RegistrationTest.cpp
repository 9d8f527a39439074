/*
 * Checks how tarvix registers itself with the session bus, from the text of its service file to
 * the bus starting the program from that file. The text tests call ServiceRegistration directly;
 * the others run the built executable as a child process, with an environment that points its data
 * folder into the test's own. The activation tests register inside the callback given to
 * BusSession, then create an object through the factory, release it, and wait until the server's
 * name and process are gone.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "BusSession.h"
#include "ChildProcess.h"
#include "ServiceRegistration.h"
#include "TemporaryFolder.h"

namespace tarvix {
namespace {

constexpr char kService[] = "TarvixTool.TVXClass";
constexpr int kWaitMs = 30000;

struct ExecCase {
  const char* executable;
  const char* exec;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failing case would be shown as
// the raw bytes of its pointers.
void PrintTo(const ExecCase& c, std::ostream* os) {
  *os << c.executable;
}

class ServiceFileTextTest : public testing::TestWithParam<ExecCase> {};

// The --automation argument stays outside the quotes, so that it remains an argument of its own
// and not part of the path. An empty optional would not equal the string and fails the test.
TEST_P(ServiceFileTextTest, NamesTheClassAndStartsThisExecutableForAutomation) {
  EXPECT_EQ(ServiceRegistration::ServiceFileText(GetParam().executable),
            std::string("[D-BUS Service]\nName=TarvixTool.TVXClass\nExec=") + GetParam().exec +
                " --automation\n");
}

// Two layers of escaping are expected. For o'neil, the command line closes the quote, adds an
// escaped quote and opens it again, giving o'\''neil; the file's layer then doubles the backslash,
// giving o'\\''neil. A line break needs only the file's layer and becomes a backslash and an n
// inside the quotes. A path without special characters gets no quotes at all.
INSTANTIATE_TEST_SUITE_P(
    Paths, ServiceFileTextTest,
    testing::Values(ExecCase{"/usr/lib/tarvix/tarvix", "/usr/lib/tarvix/tarvix"},
                    ExecCase{"/home/a b/tarvix", "'/home/a b/tarvix'"},
                    // The file's own escapes come on top of the command line's quotes.
                    ExecCase{"/home/o'neil/tarvix", "'/home/o'\\\\''neil/tarvix'"},
                    ExecCase{"/home/back\\slash/tarvix", "'/home/back\\\\slash/tarvix'"},
                    ExecCase{"/home/line\nbreak/tarvix", "'/home/line\\nbreak/tarvix'"},
                    ExecCase{"/home/\"$x\"/tarvix", "'/home/\"$x\"/tarvix'"}));

// The byte 0xE9 opens a three-byte sequence in UTF-8, and the slash after it cannot continue one.
TEST(ServiceFileText, IsNothingForAPathThatIsNotUtf8) {
  EXPECT_EQ(ServiceRegistration::ServiceFileText("/home/caf\xe9/tarvix"), std::nullopt);
}

// Runs `program`, whose path may be any bytes, with `arguments` in `environment`.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const Environment& environment) {
  // The path stays a std::string from end to end, since a trip through QString would change bytes
  // that are not UTF-8.
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return ChildProcess::Run(ProcessRequest(command).WithEnvironment(environment), kWaitMs);
}

// Runs the tarvix executable with `arguments` in `environment` and gives its exit code, its
// messages passed on to the test's own.
int Tarvix(const std::vector<std::string>& arguments, const Environment& environment) {
  std::vector<std::string> command{TARVIX_EXECUTABLE};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return ChildProcess::Run(ProcessRequest(command).WithEnvironment(environment).PassingOutputOn(),
                           kWaitMs)
      .status;
}

// Gives each test a temporary home, with the configuration folder inside it, so that running
// tarvix leaves the user's own files alone. The environment starts as a copy of the test process's
// own, so a test must set or unset XDG_DATA_HOME before it runs tarvix, or an inherited value
// would decide where the files go.
class RegServerTest : public testing::Test {
 protected:
  RegServerTest() {
    environment.Set("HOME", Home()).Set("XDG_CONFIG_HOME", Home() + "/config").Unset("WINDIR");
  }
  std::string Home() const { return home.Path().string(); }
  static QString ServiceFile(const std::string& dataHome) {
    return QString::fromStdString(dataHome) +
           QStringLiteral("/dbus-1/services/TarvixTool.TVXClass.service");
  }
  static QString DescriptionFile(const std::string& dataHome) {
    return QString::fromStdString(dataHome) +
           QStringLiteral("/tarvix/add-ins/TarvixTool.TVXClass.desktop");
  }
  // A file that cannot be opened reads as empty, just like an empty one, so the tests check
  // absence with QFile::exists instead.
  static QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TemporaryFolder home;
  Environment environment = Environment::Current();
};

TEST_F(RegServerTest, WritesAndRemovesTheServiceFileAndTheDescriptionUnderXdgDataHome) {
  environment.Set("XDG_DATA_HOME", Home() + "/data");
  const QString file = ServiceFile(Home() + "/data");
  const QString description = DescriptionFile(Home() + "/data");

  ASSERT_EQ(Tarvix({"--regserver"}, environment), 0);
  // The service file is expected to name the path with symbolic links resolved, which may differ
  // from the path used to start the program.
  const QString executable = QFileInfo(QStringLiteral(TARVIX_EXECUTABLE)).canonicalFilePath();
  EXPECT_EQ(Content(file).toStdString(),
            ServiceRegistration::ServiceFileText(executable.toStdString()));
  EXPECT_EQ(Content(description), Content(QStringLiteral(TARVIX_DESCRIPTION_FILE)))
      << "the text that an install puts into the system's data folder";

  ASSERT_EQ(Tarvix({"--unregserver"}, environment), 0);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(description));
  EXPECT_EQ(Tarvix({"--unregserver"}, environment), 0) << "nothing to remove";
}

TEST_F(RegServerTest, DefaultsToTheLocalShareFolder) {
  // Without the variable, the XDG rule falls back to .local/share under HOME, which the fixture
  // has set to the temporary folder.
  environment.Unset("XDG_DATA_HOME");
  ASSERT_EQ(Tarvix({"--regserver"}, environment), 0);
  EXPECT_TRUE(QFile::exists(ServiceFile(Home() + "/.local/share")));
  EXPECT_TRUE(QFile::exists(DescriptionFile(Home() + "/.local/share")));
}

TEST_F(RegServerTest, ADescriptionThatCannotBeWrittenOrRemovedFailsWithOneSentence) {
  environment.Set("XDG_DATA_HOME", Home() + "/data");
  QDir().mkpath(QString::fromStdString(Home() + "/data"));
  // A plain file where the tarvix folder should be makes creating add-ins below it fail whatever
  // the user's rights, which permission bits would not do for root.
  QFile blocker(QString::fromStdString(Home() + "/data/tarvix"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  ProcessResult run = RunProgram(TARVIX_EXECUTABLE, {"--regserver"}, environment);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tarvix: Tarvix could not create the folder " + Home() + "/data/tarvix/add-ins.\n");

  // A description that is a folder cannot be removed; the service file goes all the same.
  blocker.remove();
  // The inner folder keeps the description's path from being removed even as an empty folder would
  // be.
  QDir().mkpath(DescriptionFile(Home() + "/data") + QStringLiteral("/inside"));
  run = RunProgram(TARVIX_EXECUTABLE, {"--unregserver"}, environment);
  EXPECT_EQ(run.status, 1);
  // Only the start of the message is compared, since the reason after the colon is not fixed here;
  // the count of line breaks then shows that it is a single line.
  EXPECT_TRUE(run.err.starts_with("tarvix: Tarvix could not remove " +
                                  DescriptionFile(Home() + "/data").toStdString() + ": "))
      << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(QFile::exists(ServiceFile(Home() + "/data")));
}

TEST_F(RegServerTest, AFolderThatCannotBeMadeFailsWithOneSentence) {
  // Here the data home itself is a file, so the very first folder below it cannot be made.
  environment.Set("XDG_DATA_HOME", Home() + "/file");
  QFile blocker(QString::fromStdString(Home() + "/file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const ProcessResult run = RunProgram(TARVIX_EXECUTABLE, {"--regserver"}, environment);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tarvix: Tarvix could not create the folder " + Home() + "/file/dbus-1/services.\n");
}

// The bus itself starts the server from the service file that --regserver wrote.
class ActivationTest : public testing::Test {
 protected:
  // Registering in the session's own environment puts the service file where this bus looks for
  // it. A failed ASSERT in the callback leaves only the callback, not SetUp, but GoogleTest still
  // skips the test body after a fatal failure.
  void SetUp() override {
    session_ = std::make_unique<BusSession>(
        [](const Environment& environment) { ASSERT_EQ(Tarvix({"--regserver"}, environment), 0); });
    ASSERT_TRUE(session_->IsUp());
    client_ = session_->Connect(QStringLiteral("client"));
  }
  void TearDown() override {
    // The connection is a shared handle, so it is replaced by an unconnected one before the
    // session behind it goes.
    client_ = QDBusConnection(QString());
    session_.reset();
  }

  // Asking for the owner does not start the service. For a name without an owner the bus replies
  // with an error, and the value is then empty, so an empty string means that no server holds the
  // name.
  QString Owner() { return client_.interface()->serviceOwner(QLatin1String(kService)).value(); }

  std::unique_ptr<BusSession> session_;
  QDBusConnection client_{QString()};
};

TEST_F(ActivationTest, CreateInstanceStartsTheServerWhichEndsWhenTheLastObjectGoes) {
  // With no owner beforehand, a successful CreateInstance can only have been answered by a server
  // that the bus started for it.
  ASSERT_TRUE(Owner().isEmpty());
  const QDBusMessage created = BusFixture::Call(client_, QLatin1String(BusFixture::kFactoryPath),
                                                BusFixture::kFactory, "CreateInstance");
  ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
  const QString owner = Owner();
  ASSERT_FALSE(owner.isEmpty());
  // The process id must be asked for now, because the bus can no longer give it once the owner has
  // left.
  const uint pid = client_.interface()->servicePid(owner).value();
  ASSERT_GT(pid, 0u);

  // A second server finds the name taken and leaves the clients to the first one.
  EXPECT_EQ(Tarvix({"--automation"}, session_->Variables()), 0);
  EXPECT_EQ(Owner(), owner);

  const QDBusMessage released =
      BusFixture::Call(client_, QLatin1String(BusFixture::kFactoryPath), BusFixture::kFactory,
                       "Release", {created.arguments().value(0)});
  ASSERT_EQ(released.type(), QDBusMessage::ReplyMessage);
  // Losing the name and ending the process are separate events, so each gets its own wait.
  EXPECT_TRUE(BusFixture::Within(kWaitMs, [&] { return Owner().isEmpty(); }));
  EXPECT_TRUE(
      BusFixture::Within(kWaitMs, [&] { return ChildProcess::HasEnded(static_cast<pid_t>(pid)); }));
}

TEST_F(ActivationTest, AServerThatNoClientAsksForEndsCleanlyAfterItsWait) {
  ChildProcess server;
  // A copy, so that the variable set next reaches this server alone and not the session's other
  // programs.
  Environment environment = session_->Variables();
  environment.Set("TARVIX_FIRST_CLIENT_WAIT_MS", "300");
  ASSERT_TRUE(server.Start(ProcessRequest({TARVIX_EXECUTABLE, "--automation"})
                               .WithEnvironment(environment)
                               .PassingOutputOn()));
  // Seeing the name owned first shows that the server got as far as serving; otherwise one that
  // stopped during its start could pass the checks below.
  ASSERT_TRUE(BusFixture::Within(kWaitMs, [&] { return !Owner().isEmpty(); }));
  ASSERT_TRUE(BusFixture::Within(kWaitMs, [&] { return !server.Running(); }));
  EXPECT_TRUE(server.ExitedNormally());
  EXPECT_EQ(server.ExitCode(), 0);
  EXPECT_TRUE(Owner().isEmpty());
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores,
// while the folder may hold any bytes a file name allows. The status is the exit code expected of
// --regserver: 0 leads on to starting the program over the bus, anything else to checking that no
// service file was left.
struct FolderCase {
  const char* name;
  const char* folder;
  int regserverStatus;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << c.name;
}

class ActivationFromFolderTest : public testing::TestWithParam<FolderCase> {};

// The attack: a user keeps the program in a folder whose name the service file must quote.
TEST_P(ActivationFromFolderTest, TheBusStartsTheProgramFromThereOrRegistrationRefuses) {
  const auto& c = GetParam();
  // Declared before the session and so destroyed after it, which keeps the program in place for as
  // long as the bus may start it.
  const TemporaryFolder top;
  const std::filesystem::path folder = top.Path() / c.folder;
  std::filesystem::create_directory(folder);
  const std::filesystem::path program = folder / "tarvix";
  std::error_code linked;
  // A symbolic link would not do, because registration and /proc would both resolve it to the
  // built executable outside the odd folder. Hard links cannot cross file systems, hence the copy
  // when linking fails.
  std::filesystem::create_hard_link(TARVIX_EXECUTABLE, program, linked);
  if (linked) {
    std::filesystem::copy_file(TARVIX_EXECUTABLE, program);
  }

  // Starts at a value that matches neither expected exit code, so a callback that never ran cannot
  // pass for a result.
  int status = -1;
  QString dataHome;
  auto session = std::make_unique<BusSession>([&](const Environment& environment) {
    status = RunProgram(program.string(), {"--regserver"}, environment).status;
    dataHome = QString::fromStdString(environment.Get("XDG_DATA_HOME").value_or(""));
  });
  ASSERT_TRUE(session->IsUp());
  ASSERT_EQ(status, c.regserverStatus);
  const QString serviceFile = dataHome + QStringLiteral("/dbus-1/services/") +
                              QLatin1String(ServiceRegistration::kFileName);
  if (status != 0) {
    EXPECT_FALSE(QFile::exists(serviceFile)) << "no file the bus cannot use";
    return;
  }

  QDBusConnection client = session->Connect(QStringLiteral("client"));
  const QDBusMessage created = BusFixture::Call(client, QLatin1String(BusFixture::kFactoryPath),
                                                BusFixture::kFactory, "CreateInstance");
  ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
  const QString owner = client.interface()->serviceOwner(QLatin1String(kService)).value();
  const uint pid = client.interface()->servicePid(owner).value();
  // The link in /proc names the file that is really running. If it equals the path, the bus has
  // undone both layers of escaping exactly: $HOME was not expanded, for example, and the two
  // blanks in a row did not become one.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe"), program);
  EXPECT_EQ(BusFixture::Call(client, QLatin1String(BusFixture::kFactoryPath), BusFixture::kFactory,
                             "Release", {created.arguments().value(0)})
                .type(),
            QDBusMessage::ReplyMessage);
  EXPECT_TRUE(
      BusFixture::Within(kWaitMs, [&] { return ChildProcess::HasEnded(static_cast<pid_t>(pid)); }));
  client = QDBusConnection(QString());
}

// AllAtOnce holds a backslash followed by the letter n, while TabAndLineBreak holds a real line
// break, so an escape that confuses the two fails one of them. NotUtf8 is the one case where
// registration must refuse, as there is no service file text for such a path.
INSTANTIATE_TEST_SUITE_P(OddNames, ActivationFromFolderTest,
                         testing::Values(FolderCase{"SingleQuote", "o'neil", 0},
                                         FolderCase{"Backslash", "back\\slash", 0},
                                         FolderCase{"DoubleQuote", "say \"hi\"", 0},
                                         FolderCase{"Dollar", "$HOME", 0},
                                         FolderCase{"Blanks", "two  blanks ", 0},
                                         FolderCase{"AllAtOnce", "it's \"$x\" \\n \\\\ \\' end", 0},
                                         FolderCase{"TabAndLineBreak", "tab\there\nand line", 0},
                                         FolderCase{"NotUtf8", "caf\xe9", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvix
