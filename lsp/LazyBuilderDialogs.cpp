#include "LazyBuilderDialogs.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace tarvix::lsp {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Where libdbus looks for the session bus when no address is given.
bool SessionBusThere() {
  if (Set("DBUS_SESSION_BUS_ADDRESS")) {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  return runtime != nullptr && *runtime != '\0' &&
         std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

std::string LoadError() {
  const char* error = dlerror();
  return error != nullptr ? error : "no reason given";
}

BuilderAnswer Refusal(const std::string& why) {
  return {std::nullopt,
          "Tarvix cannot open the builder, since its module did not load: " + why + "."};
}

}  // namespace

std::unique_ptr<LazyBuilderDialogs> LazyBuilderDialogs::WhereThereIsADisplay(std::string module) {
  if (!(Set("DISPLAY") || Set("WAYLAND_DISPLAY")) || !SessionBusThere()) {
    return nullptr;
  }
  return std::make_unique<LazyBuilderDialogs>(std::move(module));
}

LazyBuilderDialogs::LazyBuilderDialogs(std::string module) : module_(std::move(module)) {}

// The module stays loaded: its threads may still wait in their calls as the server ends.
LazyBuilderDialogs::~LazyBuilderDialogs() {
  for (const int end : wake_) {
    if (end >= 0) {
      close(end);
    }
  }
}

std::string LazyBuilderDialogs::Load() {
  // RTLD_NOW, so that a module that lacks a symbol fails here, with a reason, and not at a call.
  void* handle = dlopen(module_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return LoadError();
  }
  const auto make = reinterpret_cast<BuilderDialogsFactory>(dlsym(handle, kBuilderDialogsFactory));
  if (make == nullptr) {
    std::string why = LoadError();
    dlclose(handle);
    return why;
  }
  loaded_.reset(make());
  return loaded_ != nullptr ? "" : module_ + " made no builder";
}

void LazyBuilderDialogs::Ask(const BuilderRequest& request,
                             std::function<void(const BuilderAnswer&)> answered) {
  const std::string why = loaded_ != nullptr ? "" : Load();
  if (why.empty()) {
    loaded_->Ask(request, std::move(answered));
    return;
  }
  if (wake_[0] < 0 && pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    // Out of descriptors: the user is told at once rather than never.
    wake_[0] = wake_[1] = -1;
    answered(Refusal(why));
    return;
  }
  refused_.emplace_back(std::move(answered), why);
  const char byte = 1;
  while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

// While refusals wait, the loop must wake for them even when the module has loaded since.
int LazyBuilderDialogs::Descriptor() const {
  if (!refused_.empty()) {
    return wake_[0];
  }
  return loaded_ != nullptr ? loaded_->Descriptor() : -1;
}

void LazyBuilderDialogs::Ready() {
  if (loaded_ != nullptr) {
    loaded_->Ready();
  }
  if (refused_.empty()) {
    return;
  }
  char bytes[64];
  while (read(wake_[0], bytes, sizeof bytes) > 0) {
  }
  std::vector<std::pair<std::function<void(const BuilderAnswer&)>, std::string>> refused;
  refused.swap(refused_);
  for (const auto& [answered, why] : refused) {
    answered(Refusal(why));
  }
}

}  // namespace tarvix::lsp
