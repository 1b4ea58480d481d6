// Gaussian elimination with partial pivoting for full and banded matrices,
// the factor/solve pairs the stiff corrector of the ODE solver relies on.
// Storage is by columns and every index is 1-based as in the algorithms:
// full A(i,j) = A[(i-1) + (j-1)*LDA]; band element (i,j) sits in row
// i-j+ML+MU+1 of column j, ABD(r,c) = ABD[(r-1) + (c-1)*LDA], LDA >= 2*ML+MU+1.
// IPVT holds 1-based row numbers. INFO = 0, or the last step with a zero pivot.
#pragma once

namespace solvarion {

void DGEFA(double* A, int LDA, int N, int* IPVT, int& INFO);
// JOB = 0 solves A*x = b, any other value A'*x = b; B is overwritten by x.
void DGESL(const double* A, int LDA, int N, const int* IPVT, double* B, int JOB);

// The vector width of the full factorisation and solve: SSE2 (every x86-64
// processor), AVX or AVX-512 (avx512f). All do the same arithmetic, a product
// then a sum and never one fused multiply-add, so they give the same bits; the
// widest the processor has is taken, unless SOLVARION_KERNELS=sse2, avx or
// avx512 asks for one.
enum class KernelPath { Sse2, Avx, Avx512 };
KernelPath ActiveKernelPath();
const char* KernelPathName(KernelPath path);
bool KernelPathAvailable(KernelPath path);
// DGEFA and DGESL (JOB = 0) on the given path.
void FactorFullOn(KernelPath path, double* A, int LDA, int N, int* IPVT, int& INFO);
void SolveFullOn(KernelPath path, const double* A, int LDA, int N, const int* IPVT, double* B);

void DGBFA(double* ABD, int LDA, int N, int ML, int MU, int* IPVT, int& INFO);
void DGBSL(const double* ABD, int LDA, int N, int ML, int MU, const int* IPVT, double* B, int JOB);

}  // namespace solvarion
