// The window's wait for a case being read (case/case_read_port.h): the case
// is read on a thread of its own while the window keeps painting; a read
// that takes longer than a moment shows the progress dialog, modal, whose
// Stop ends it. A stopped read leaves the empty case (LOADCASE).
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "case/case_read_port.h"

namespace solvarion::ui {

// The progress shows after this long.
constexpr int ReadProgressDelayMs = 300;

// A hold on the window's reads of cases (a case load, each step of a job
// load), for tests that act while a read is in progress at any machine
// speed: each read waits at its start, on its own thread, until the latch is
// opened. The window serves its events meanwhile as during any read.
class ReadLatch {
 public:
  // Lets every read waiting, and every read after, go on.
  void open();
  // The reads that came to the latch (waiting or let go).
  int arrived() const;
  // How many of them read the file NAME (its name without the folder).
  int reads(const std::string& name) const;
  // Whether a read waits at the latch now.
  bool holding() const;
  // The reading thread, reading PATH: waits while the latch is closed.
  void pass(const std::string& path);

 private:
  mutable std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
  std::vector<std::string> arrived_;
  int waiting_ = 0;
};

// LATCH: the reads wait at it (tests); none: they read at once.
std::shared_ptr<CaseReadPort> MakeCaseReadWait(std::shared_ptr<ReadLatch> latch = nullptr);

}  // namespace solvarion::ui
