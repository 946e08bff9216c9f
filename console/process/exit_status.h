#pragma once

namespace kl720 {

// The exit statuses scripts rely on.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // the run failed, a file or port was refused, or "no"
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;  // 128 + SIGINT, as shells report it

}  // namespace kl720
