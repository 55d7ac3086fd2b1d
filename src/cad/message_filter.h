// The COM message filter's answers while an outgoing call waits on a busy CAD. The answers are
// plain logic so they can be tested everywhere; only the registration touches the system.
#pragma once

#include <cstdint>

namespace vorn::cad {

// Installs a filter and gives back the one it replaced (CoRegisterMessageFilter on Windows).
class MessageFilterRegistry {
 public:
  virtual ~MessageFilterRegistry() = default;
  virtual std::uintptr_t Install(std::uintptr_t filter) = 0;
};

class TMessageFilter {
 public:
  static constexpr uint32_t kServerCallIsHandled = 0;
  static constexpr int32_t kRetryAfterMs = 1000;
  // "Applications should silently retry calls that have returned with SERVERCALL_RETRYLATER.
  // If, after a reasonable amount of time has passed, say about 30 seconds, the application
  // should display the busy dialog box" (IMessageFilter::RetryRejectedCall). A CAD held in a
  // modal dialog would otherwise block the window thread inside one call for ever; giving up
  // fails the call (RPC_E_CALL_REJECTED) into the command's own failure path instead.
  static constexpr uint32_t kGiveUpAfterMs = 30000;
  static constexpr int32_t kCancelCall = -1;
  static constexpr uint32_t kRejectRetryLater = 2;  // SERVERCALL_RETRYLATER
  static constexpr uint32_t kWaitNoProcess = 1;     // PENDINGMSG_WAITNOPROCESS

  uint32_t HandleInComingCall() const { return kServerCallIsHandled; }
  // `elapsedMs`: the time since the call was first made (the system's tick count argument).
  int32_t RetryRejectedCall(uint32_t rejectType, uint32_t elapsedMs) const {
    if (rejectType != kRejectRetryLater || elapsedMs >= kGiveUpAfterMs) return kCancelCall;
    return kRetryAfterMs;
  }
  uint32_t MessagePending() const { return kWaitNoProcess; }

  // `self` is the handle under which the system knows this filter.
  void RegisterFilter(MessageFilterRegistry& registry, std::uintptr_t self);
  void RevokeFilter(MessageFilterRegistry& registry);
  bool Registered() const { return registered_; }

 private:
  std::uintptr_t FOldFilter = 0;
  bool registered_ = false;
};

}  // namespace vorn::cad
