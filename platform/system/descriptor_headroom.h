#pragma once

namespace velmora {

// Throws std::system_error (EMFILE) unless `count` more descriptors can be
// opened. A run checks this before it opens any, so that a host that leaves
// it few (a low RLIMIT_NOFILE, descriptors leaked up to the limit) gets an
// error record rather than a half set-up main queue: asio's services, built
// one after another, do not unwind cleanly when one of them throws.
void requireFreeDescriptors(int count);

}  // namespace velmora
