#include "cad/message_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::cad {
namespace {

class RecordingRegistry final : public MessageFilterRegistry {
 public:
  std::uintptr_t Install(std::uintptr_t filter) override {
    installed.push_back(filter);
    const std::uintptr_t previous = current;
    current = filter;
    return previous;
  }
  std::uintptr_t current = 0xAB;
  std::vector<std::uintptr_t> installed;
};

TEST(TMessageFilter, AnswersIncomingCallsRejectedCallsAndPendingMessages) {
  TMessageFilter filter;
  EXPECT_EQ(filter.HandleInComingCall(), 0u);
  for (uint32_t other : {0u, 1u, 3u, 100u}) EXPECT_EQ(filter.RetryRejectedCall(other, 0), -1);
  EXPECT_EQ(filter.MessagePending(), 1u);
}

// A busy CAD is retried every second for about 30 seconds, then the call is given up.
TEST(TMessageFilter, ABusyCadIsRetriedSilentlyForThirtySecondsThenGivenUp) {
  TMessageFilter filter;
  struct Case {
    uint32_t elapsedMs;
    int32_t answer;
  };
  for (const Case c : {Case{0, 1000}, Case{1000, 1000}, Case{29999, 1000}, Case{30000, -1},
                       Case{45000, -1}, Case{0xFFFFFFFFu, -1}}) {
    EXPECT_EQ(filter.RetryRejectedCall(TMessageFilter::kRejectRetryLater, c.elapsedMs), c.answer)
        << c.elapsedMs;
  }
  // Retried every 1000 ms from the first refusal, a call is given up after 31 attempts.
  int attempts = 1;
  for (uint32_t elapsed = 0; filter.RetryRejectedCall(2, elapsed) >= 0; elapsed += 1000) ++attempts;
  EXPECT_EQ(attempts, 31);
}

TEST(TMessageFilter, PendingMessagesWaitWithoutDispatching) {
  TMessageFilter filter;
  EXPECT_EQ(filter.MessagePending(), 1u);
}

TEST(TMessageFilter, RevokingReinstallsTheFilterItReplaced) {
  RecordingRegistry registry;
  TMessageFilter filter;
  filter.RegisterFilter(registry, 0x10);
  filter.RegisterFilter(registry, 0x10);  // a second registration must not lose 0xAB
  EXPECT_TRUE(filter.Registered());
  filter.RevokeFilter(registry);
  filter.RevokeFilter(registry);
  EXPECT_EQ(registry.current, 0xABu);
  EXPECT_EQ(registry.installed, (std::vector<std::uintptr_t>{0x10, 0xAB}));
  EXPECT_FALSE(filter.Registered());
}

}  // namespace
}  // namespace vorn::cad
