#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "BuilderWindow.h"
#include "Dialect.h"
#include "LoadedForm.h"
#include "TarvixForm.h"

class QObject;
class QWidget;

namespace tarvix {

class StatementRequester;
struct CopiedStatement;

/// The builder dialog's form object, which the program owns: the one way into the builder. Every
/// show request, from the program's own start, a second start, a bus client or a host's click,
/// comes here, and only this loads, raises and fills the builder's window.
///
/// The object outlives its window: closing the window unloads it, and the next request loads it
/// afresh. Destroying the object while its window is loaded ends the whole program at once, so
/// that no handler runs after it and the other forms vanish with the process; the program owns it
/// for as long as it runs, so destroyed without a window it leaves the program to end with the
/// exit status it has.
class BuilderController : public BuilderWindow {
 public:
  /// Every window it loads stands as `role` says.
  explicit BuilderController(BuilderRole role = BuilderRole::Tool);
  ~BuilderController() override;
  BuilderController(const BuilderController&) = delete;
  BuilderController& operator=(const BuilderController&) = delete;

  /// What `request` asks for applies from now on, to a window loaded later too. A builder that is
  /// open but minimised is restored; while a modal box of the program is open, the box is
  /// activated instead. The call in the request's statement fills the builder when it holds no
  /// edits, once no modal box is open; a notice says why when it does not. A statement from a
  /// code window opens the builder on the call at the window's cursor, or, with none there, lets
  /// a new statement go in at the cursor, and Copy writes into the window from then on; the
  /// request's notice is said at the same time. Both leave a builder that is not loaded alone.
  ///
  /// The request's requester gets the next Copy, or is refused when the window closes first.
  /// While one waits, a request with a requester or a statement is not taken: the builder comes
  /// to the front with a notice that says so, and the requester that waits keeps its turn.
  void Show(const BuilderRequest& request) override;
  bool IsOpen() const override { return form_.Window() != nullptr; }

  /// The loaded window, or nullptr when it is not loaded.
  TarvixForm* Form() const { return form_.Window(); }
  /// The Basic that the requests so far asked for, the latest winning.
  std::optional<Dialect> Language() const { return language_; }

 private:
  bool RequesterWaits();
  void Raise();
  void Watch(TarvixForm* form);
  void Answer(const CopiedStatement& statement);
  void RefuseWaiting();
  void Deliver();
  std::optional<QString> OpenOnStatement(TarvixForm& form);
  void AwaitClose(QWidget* modal);

  BuilderRole role_;
  LoadedForm<TarvixForm> form_;
  std::optional<Dialect> language_;
  /// The statement of the latest request, until the builder has been opened on it.
  std::optional<std::string> statement_;
  /// Where that statement stands in a code window, if it came from one.
  std::optional<CodeOrigin> origin_;
  /// A notice that waits, like the statement, for no modal box to be open.
  std::optional<QString> notice_;
  /// Who gets the next Copy.
  std::shared_ptr<StatementRequester> requester_;
  /// The window whose Copy and end the object follows.
  QPointer<TarvixForm> watched_;
  /// The modal box that the statement waits for.
  QPointer<QWidget> awaited_;
  /// Ends what waits for a box when the object goes.
  std::unique_ptr<QObject> context_;
};

}  // namespace tarvix
