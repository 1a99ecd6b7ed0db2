#pragma once

// Whether this program is built with AddressSanitizer, whose allocator keeps freed memory in
// quarantine and runs code several times slower: bounds on memory or time do not hold there.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELARI_ADDRESS_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELARI_ADDRESS_SANITIZED 1
#endif

#if defined(VELARI_ADDRESS_SANITIZED)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
