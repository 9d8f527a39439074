/*
 * Words each refusal for the user; AnotherWaits leaves the switch for the last return, so every
 * path yields a sentence.
 */
#include "StatementRequester.h"

namespace tarvix {

std::string_view StatementRequester::Sentence(Refusal why) {
  switch (why) {
    case Refusal::BuilderClosed:
      return "The builder was closed before a statement was copied.";
    case Refusal::AnotherWaits:
      break;
  }
  return "The builder is still open for an earlier request; copy or close it first, then ask "
         "again.";
}

}  // namespace tarvix
