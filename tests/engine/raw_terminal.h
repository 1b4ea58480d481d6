// A pseudo-terminal for the runner's standard error (its progress line is
// drawn only on a terminal), raw so the lines come as written (no CR
// added), and its other end for reading.
#pragma once
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace solvarion::test {

struct Terminal {
  int master = -1, slave = -1;
  bool open() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
    const char* name = ::ptsname(master);
    slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
    termios mode{};
    if (slave < 0 || ::tcgetattr(slave, &mode) != 0) return false;
    ::cfmakeraw(&mode);
    return ::tcsetattr(slave, TCSANOW, &mode) == 0;
  }
  ~Terminal() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
};

}  // namespace solvarion::test
