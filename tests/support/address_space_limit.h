// A small address space for one scope (ulimit -v): the process may map only
// ROOM bytes more than it holds now, so that an allocation of more than
// that fails (std::bad_alloc) as on a machine without the memory, whatever
// memory the machine has.
#pragma once
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace solvarion::testing {

// False in a build whose sanitizer reserves more address space than any
// such limit leaves.
inline bool AddressSpaceCanBeLimited() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
  return false;
#endif
#endif
  return true;
}

class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t room) {
    ::getrlimit(RLIMIT_AS, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = MappedNow() + room;
    if (saved_.rlim_max != RLIM_INFINITY && lowered.rlim_cur > saved_.rlim_max) lowered.rlim_cur = saved_.rlim_max;
    ::setrlimit(RLIMIT_AS, &lowered);
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &saved_); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

  // The bytes the process has mapped (VmSize).
  static rlim_t MappedNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) * 1024;
    return 0;
  }

 private:
  rlimit saved_{};
};

}  // namespace solvarion::testing
