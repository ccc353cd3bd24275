#pragma once

namespace bk::guitest {

// How long a test waits for a window or a deferred step, in ms: far above what a loaded machine
// needs, for it only ends a wait that would never end; a wait ends as soon as its condition holds.
inline constexpr int kPatienceMs = 120'000;

}  // namespace bk::guitest
