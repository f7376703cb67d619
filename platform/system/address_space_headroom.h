#pragma once

#include <cstddef>

namespace velmora {

// Whether `bytes` more of address space can be mapped now (a host may limit
// it with RLIMIT_AS): a library that fails for want of it may report
// something else, which the caller can then tell apart. Maps nothing but for
// a moment, and no memory at all.
bool hasFreeAddressSpace(std::size_t bytes);

}  // namespace velmora
