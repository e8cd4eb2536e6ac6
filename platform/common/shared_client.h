// One process-wide service client: the local stand-in for the current data folder, unless a
// test or tool installed another.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/core/dispatcher.h"
#include "engine/device/data_dir.h"

namespace skybird::platform {

/// Holds the shared client of one service interface. The local client (type Local, which has
/// dataDir()) is made for eng::DataDir::Current() and made again when that folder changes;
/// an installed client is kept until another is installed (nullptr brings the default back).
template <class Interface, class Local>
class SharedClient {
 public:
  static SharedClient& Holder() {
    // Made first so it is destroyed last: a client shut down at exit still posts its answers.
    eng::MainThreadDispatcher::Get();
    static SharedClient holder;
    return holder;
  }

  /// `makeLocal(dir)` makes the local client for a data folder.
  template <class Make>
  Interface& Get(Make makeLocal) {
    if (installed_ && client_) return *client_;
    const std::string& dir = eng::DataDir::Current();
    auto* local = dynamic_cast<Local*>(client_.get());
    if (!local || local->dataDir() != dir) {
      client_.reset();  // the old worker finishes and is joined before the new one starts
      client_ = makeLocal(dir);
    }
    return *client_;
  }

  void Install(std::unique_ptr<Interface> client) {
    client_.reset();
    installed_ = client != nullptr;
    client_ = std::move(client);
  }

 private:
  std::unique_ptr<Interface> client_;
  bool installed_ = false;
};

}  // namespace skybird::platform
