#pragma once

#include <string>

#include "CallReader.h"

namespace tarvix::lsp {

/// The box that a call shows, in words, as Markdown for a hover: its icon, buttons, default
/// button, modality, title and message.
std::string DescribeBox(const ReadCall& call);

}  // namespace tarvix::lsp
