/*
 * Integrates one mass-action case with CVODE's BDF method and returns timings, counters and the
 * end state. The Jacobian's pattern is worked out once from the reaction list; after that the
 * callbacks fill values only, into a sparse matrix for KLU or a dense one for the engine's own LU.
 * Both matrix kinds share the pattern's entry list and one UserData, which also carries the beam
 * flag and a scratch array of partial rates. The driver sets that flag before integrating a
 * segment and restarts CVODE between segments, so no step spans a beam switch.
 */
#include "cvode_rows.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_dense.h>
#include <sunmatrix/sunmatrix_sparse.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "engine/kinetics/lu_sparse.h"

namespace bench {

namespace {

// CVODE's dense linear solver through the engine's blocked full LU (on the
// same number of threads), the factorisation the runner uses for full and
// fill-heavy iteration matrices; SUNDIALS' own dense solver is an unblocked
// loop. The rows keep their LAPACK label (dgetrf's algorithm).
struct LapackDense {
  std::vector<int> pivots;
  int threads = 1;
};

LapackDense& Content(SUNLinearSolver S) { return *static_cast<LapackDense*>(S->content); }

// The factors stay in A's own storage and the pivots in the content, and LapackSolve reads both,
// so a setup must come before the solves. SUNLS_LUFACT_FAIL is a positive, recoverable code: CVODE
// may try again with a smaller step.
int LapackSetup(SUNLinearSolver S, SUNMatrix A) {
  const int n = static_cast<int>(SUNDenseMatrix_Rows(A));
  Content(S).pivots.resize(static_cast<std::size_t>(n));
  return solvarion::FullLuFactor(n, SUNDenseMatrix_Data(A), Content(S).pivots.data(), Content(S).threads)
             ? SUNLS_SUCCESS
             : SUNLS_LUFACT_FAIL;
}

int LapackSolve(SUNLinearSolver S, SUNMatrix A, N_Vector x, N_Vector b, sunrealtype) {
  const int n = static_cast<int>(SUNDenseMatrix_Rows(A));
  // The solve works in place on x, so the right-hand side is copied there first and b stays as
  // CVODE passed it.
  N_VScale(1.0, b, x);
  return solvarion::FullLuSolve(n, SUNDenseMatrix_Data(A), Content(S).pivots.data(), N_VGetArrayPointer(x),
                                Content(S).threads)
             ? SUNLS_SUCCESS
             : SUNLS_PACKAGE_FAIL_UNREC;
}

SUNLinearSolver LapackDenseSolver(SUNContext ctx, int threads) {
  SUNLinearSolver S = SUNLinSolNewEmpty(ctx);
  S->ops->gettype = [](SUNLinearSolver) { return SUNLINEARSOLVER_DIRECT; };
  S->ops->getid = [](SUNLinearSolver) { return SUNLINEARSOLVER_CUSTOM; };
  S->ops->initialize = [](SUNLinearSolver) { return static_cast<int>(SUNLS_SUCCESS); };
  S->ops->setup = LapackSetup;
  S->ops->solve = LapackSolve;
  S->ops->free = [](SUNLinearSolver S) {
    if (!S) return static_cast<int>(SUNLS_SUCCESS);
    // The unnamed unique_ptr dies at the end of this statement and deletes the content with its
    // pivots. SUNLinSolFreeEmpty releases just the ops table and the solver struct, so the content
    // has to go first.
    std::unique_ptr<LapackDense>(static_cast<LapackDense*>(S->content));
    S->content = nullptr;
    SUNLinSolFreeEmpty(S);
    return static_cast<int>(SUNLS_SUCCESS);
  };
  auto content = std::make_unique<LapackDense>();
  content->threads = threads;
  S->content = content.release();  // freed by ops->free
  return S;
}

// Processor time summed over the threads of the process: with several LU threads it can exceed the
// wall time.
double CpuNow() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The Jacobian of the mass-action system: per reaction the two partial
// rates (d rate / d y[a], d rate / d y[b]) go with their stoichiometric
// coefficients into fixed places of the matrix. The pattern (compressed
// columns, diagonal always present) is built once.
struct JacobianPattern {
  struct Entry {
    int reaction;
    int partial;  // 0: column a, 1: column b
    long index;   // into the sparse data
    int row, col;
    double coefficient;
  };
  std::vector<sunindextype> colptr, rowval;
  std::vector<Entry> entries;

  explicit JacobianPattern(const ScaleCase& c) {
    const int n = c.size();
    std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)].push_back(i);
    // A reaction with a == b lists that species twice at -1, which adds up to the -2 it needs. A
    // negative b means there is no second reactant.
    auto targets = [](const Reaction& r) {
      std::vector<std::pair<int, double>> t{{r.a, -1.0}};
      if (r.b >= 0) t.push_back({r.b, -1.0});
      for (const auto& p : r.products) t.push_back(p);
      return t;
    };
    for (const Reaction& r : c.reactions)
      for (int col : {r.a, r.b})
        if (col >= 0)
          for (const auto& [row, coefficient] : targets(r)) rows[static_cast<std::size_t>(col)].push_back(row);
    colptr.push_back(0);
    for (auto& column : rows) {
      // The sort serves both the removal of duplicates and the binary search in indexOf.
      std::sort(column.begin(), column.end());
      column.erase(std::unique(column.begin(), column.end()), column.end());
      rowval.insert(rowval.end(), column.begin(), column.end());
      colptr.push_back(static_cast<sunindextype>(rowval.size()));
    }
    // There is no check for a missing row: the pairs asked for below come from the same targets
    // that filled the columns, so the search always lands on the row itself.
    auto indexOf = [&](int row, int col) {
      const auto first = rowval.begin() + colptr[static_cast<std::size_t>(col)];
      const auto last = rowval.begin() + colptr[static_cast<std::size_t>(col) + 1];
      return static_cast<long>(std::lower_bound(first, last, row) - rowval.begin());
    };
    // Example: a = 0, b = 1 and product 2 with coefficient 1, among three species, give columns
    // {0,1,2}, {0,1,2} and {2}, so colptr is 0, 3, 6, 7. The reaction adds six entries, at indices
    // 0 to 5; the diagonal of column 2, index 6, has no entry and stays zero.
    for (std::size_t q = 0; q < c.reactions.size(); ++q) {
      const Reaction& r = c.reactions[q];
      for (int partial = 0; partial < (r.b >= 0 ? 2 : 1); ++partial) {
        const int col = partial == 0 ? r.a : r.b;
        for (const auto& [row, coefficient] : targets(r))
          entries.push_back({static_cast<int>(q), partial, indexOf(row, col), row, col, coefficient});
      }
    }
  }
};

struct UserData {
  const ScaleCase* c;
  const JacobianPattern* pattern;
  bool beam = false;
  std::vector<double> partials;  // 2 per reaction
};

// For a == b both partials are k*y, and with two targets at -1 the four entries add up to -4*k*y,
// the derivative of -2*k*y*y. Without a second reactant the odd slot is still written, but no
// entry refers to it.
void Partials(UserData& u, const double* y) {
  const auto& reactions = u.c->reactions;
  u.partials.resize(2 * reactions.size());
  for (std::size_t q = 0; q < reactions.size(); ++q) {
    const Reaction& r = reactions[q];
    u.partials[2 * q] = r.k * (r.b >= 0 ? y[r.b] : 1.0);
    u.partials[2 * q + 1] = r.k * y[r.a];
  }
}

int Rhs(sunrealtype, N_Vector y, N_Vector yd, void* data) {
  const UserData& u = *static_cast<UserData*>(data);
  MassActionRhs(*u.c, u.beam, N_VGetArrayPointer(y), N_VGetArrayPointer(yd));
  return 0;
}

int JacSparse(sunrealtype, N_Vector y, N_Vector, SUNMatrix J, void* data, N_Vector, N_Vector, N_Vector) {
  UserData& u = *static_cast<UserData*>(data);
  const JacobianPattern& p = *u.pattern;
  // SUNMatZero on a sparse matrix clears the index arrays along with the values, so the pattern is
  // written again at each evaluation.
  std::copy(p.colptr.begin(), p.colptr.end(), SUNSparseMatrix_IndexPointers(J));
  std::copy(p.rowval.begin(), p.rowval.end(), SUNSparseMatrix_IndexValues(J));
  sunrealtype* v = SUNSparseMatrix_Data(J);
  std::fill(v, v + p.rowval.size(), 0.0);
  Partials(u, N_VGetArrayPointer(y));
  // Several entries may share one place, hence the sum onto zeroed values.
  for (const auto& e : p.entries) v[e.index] += e.coefficient * u.partials[2 * static_cast<std::size_t>(e.reaction) + e.partial];
  return 0;
}

int JacDense(sunrealtype, N_Vector y, N_Vector, SUNMatrix J, void* data, N_Vector, N_Vector, N_Vector) {
  UserData& u = *static_cast<UserData*>(data);
  SUNMatZero(J);
  Partials(u, N_VGetArrayPointer(y));
  for (const auto& e : u.pattern->entries)
    SM_ELEMENT_D(J, e.row, e.col) += e.coefficient * u.partials[2 * static_cast<std::size_t>(e.reaction) + e.partial];
  return 0;
}

}  // namespace

CvodeResult RunCvodeCase(const ScaleCase& c, CvodeMatrix matrix, double atol, int blasThreads) {
  CvodeResult r;
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = CpuNow();
  const int n = c.size();
  const JacobianPattern pattern(c);
  // CVODE keeps the address of u, and u points to c and pattern, so all three must outlive mem.
  UserData u{&c, &pattern, false, {}};

  SUNContext ctx = nullptr;
  SUNContext_Create(nullptr, &ctx);
  N_Vector y = N_VNew_Serial(n, ctx);
  std::copy(c.y0.begin(), c.y0.end(), N_VGetArrayPointer(y));
  void* mem = CVodeCreate(CV_BDF, ctx);
  CVodeInit(mem, Rhs, c.tstart, y);
  CVodeSStolerances(mem, c.rtol, atol);
  CVodeSetUserData(mem, &u);
  // The limit holds per CVode call, that is per segment; CVODE's default is 500.
  CVodeSetMaxNumSteps(mem, 1000000);
  SUNMatrix A = nullptr;
  SUNLinearSolver LS = nullptr;
  if (matrix == CvodeMatrix::Sparse) {
    A = SUNSparseMatrix(n, n, static_cast<sunindextype>(pattern.rowval.size()), CSC_MAT, ctx);
    LS = SUNLinSol_KLU(y, A, ctx);
    CVodeSetLinearSolver(mem, LS, A);
    // CVODE accepts a Jacobian function only once a linear solver is attached.
    CVodeSetJacFn(mem, JacSparse);
  } else {
    A = SUNDenseMatrix(n, n, ctx);
    LS = LapackDenseSolver(ctx, blasThreads);
    CVodeSetLinearSolver(mem, LS, A);
    CVodeSetJacFn(mem, JacDense);
  }
  r.nonzeros = static_cast<long>(pattern.rowval.size());

  sunrealtype t = c.tstart;
  r.ok = true;
  bool started = false;
  for (const Segment& s : c.Segments()) {
    u.beam = s.beamOn;
    // A segment within rounding of its start is stepped over, as the
    // engine's driver does.
    if (std::abs(s.tout - t) < 4.5e-16 * std::max(std::abs(t), std::abs(s.tout))) {
      // Only the time moves on; y stays as it is.
      t = s.tout;
      continue;
    }
    // Every segment starts afresh (its sources switched): the counters of
    // the finished one are kept first, as a restart clears them.
    if (started) CVodeReInit(mem, t, y);
    started = true;
    // CV_NORMAL may step past tout and interpolate back; the stop time keeps steps from reaching
    // into the next segment, where the beam differs.
    CVodeSetStopTime(mem, s.tout);
    const int flag = CVode(mem, s.tout, y, &t, CV_NORMAL);
    long v = 0;
    CVodeGetNumSteps(mem, &v);
    r.steps += v;
    CVodeGetNumRhsEvals(mem, &v);
    r.fevals += v;
    CVodeGetNumJacEvals(mem, &v);
    r.jacobians += v;
    CVodeGetNumLinSolvSetups(mem, &v);
    r.setups += v;
    // Only negative flags are errors; reaching the stop time returns a positive one. The counters
    // of a failed segment are already added.
    if (flag < 0) {
      r.ok = false;
      break;
    }
  }
  if (matrix == CvodeMatrix::Sparse)
    if (const sun_klu_numeric* numeric = SUNLinSol_KLUGetNumeric(LS))
      r.factorNonzeros = static_cast<long>(numeric->lnz + numeric->unz + numeric->nzoff);
  // The state is copied out before y is destroyed, after a failure too.
  const double* yd = N_VGetArrayPointer(y);
  r.yEnd.assign(yd, yd + n);
  CVodeFree(&mem);
  SUNLinSolFree(LS);
  SUNMatDestroy(A);
  N_VDestroy(y);
  // The context goes last, as the objects above were created in it.
  SUNContext_Free(&ctx);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  r.cpuSeconds = CpuNow() - cpu0;
  return r;
}

}  // namespace bench
