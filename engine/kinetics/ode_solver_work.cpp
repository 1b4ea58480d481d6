// Work arrays of the ODE solver with their named inputs and outputs.
#include "engine/kinetics/ode_solver_work.h"

#include <stdexcept>

namespace solvarion {

// Sizes and zero-fills the solver's arrays for a full, banded or sparse iteration matrix, then
// hands them to the solver with their own lengths. Only the sparse constructor creates a matrix
// object; otherwise the DLSODA overload passes on a null pointer.
DlsodaWork::DlsodaWork(int NEQ, int JT, int ML, int MU)
    : rwork(static_cast<std::size_t>(DlsodaRworkLength(NEQ, JT, ML, MU)), 0.0),
      iwork(static_cast<std::size_t>(DlsodaIworkLength(NEQ)), 0) {
  if (JT >= 4) setBandwidths(ML, MU);
}

DlsodaWork::DlsodaWork(int NEQ, SparsePattern pattern, OdeSparseJac jac)
    : rwork(static_cast<std::size_t>(DlsodaSparseRworkLength(NEQ)), 0.0),
      iwork(static_cast<std::size_t>(DlsodaIworkLength(NEQ)), 0) {
  if (pattern.N != NEQ) throw std::invalid_argument("sparse pattern of another order");
  // Both checks must precede the move below, which takes the pattern's contents.
  for (int j = 0; j < NEQ; ++j)
    if (pattern.find(j, j) < 0) throw std::invalid_argument("sparse pattern without its diagonal");
  sparse_ = std::make_unique<SparseIterationMatrix>(std::move(pattern), std::move(jac));
}

std::span<const double> DlsodaWork::history() const {
  constexpr std::size_t start = 20;  // RWORK(21)
  // A subspan offset beyond the size is undefined, hence the empty result; 50 elements give the 30
  // from RWORK(21) on.
  if (rwork.size() <= start) return {};
  return std::span<const double>(rwork).subspan(start);
}

void DLSODA(const OdeRhs& F, int NEQ, std::span<double> Y, double& T, double TOUT, int ITOL,
            std::span<const double> RTOL, std::span<const double> ATOL, int ITASK, int& ISTATE, int IOPT,
            DlsodaWork& work, const OdeJac& JAC, int JT) {
  DLSODA(F, NEQ, Y, T, TOUT, ITOL, RTOL, ATOL, ITASK, ISTATE, IOPT, work.rwork, work.lrw(), work.iwork, work.liw(),
         JAC, JT, work.sparseMatrix());
}

}  // namespace solvarion
