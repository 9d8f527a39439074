#pragma once

#include <string>

#include "SourceFile.h"

/// What was read of the file's calls, as JSON for scripts and editors: an array of every call with
/// `all`, else the one call as an object (`null` when there is none). Offsets, lines and columns
/// are the file's own.
std::string CallsAsJson(const SourceFile& file, bool all);
