// How the window waits for a case being read. LOADCASE hands the whole
// reading to the installed port, which may run it on a thread of its own
// while the window goes on painting; without a port (the runner, the tests)
// the case is read where LOADCASE is called.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace solvarion {

class CaseReadPort {
 public:
  virtual ~CaseReadPort() = default;
  // Runs READ, the reading of the case file PATH, to its end and returns
  // after it; what READ asks of the window (CaseWindow()) is done on the
  // calling thread before the return.
  virtual void read(const std::string& path, const std::function<void()>& read) = 0;
};

// Installs the port (null: read where LOADCASE is called).
void SetCaseReadPort(std::shared_ptr<CaseReadPort> port);

// Whether the last LOADCASE was stopped by the user (a Stop while a run or a
// stoppable read was active): it left the empty case, never a part of one.
bool CaseReadWasStopped();

}  // namespace solvarion
