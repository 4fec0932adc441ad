#pragma once

#include <cstddef>

// The lane kernels' vector maths functions over an array, on the instruction
// set the kernels use now: for the error tables in the tests and for code
// outside the kernels that must match them bit for bit.
namespace lanemaths
{
// y[i] = tanh (x[i]) for i < count, within 1 ulp.
void tanhOf (const double* x, double* y, size_t count) noexcept;
// y[i] = sin (x[i]) for i < count, within 1 ulp.
void sinOf (const double* x, double* y, size_t count) noexcept;

// The one-value forms that give the bits of tanhOf and sinOf, for code
// that renders one voice; fetched once per block (they follow the target).
using ScalarFunction = double (*) (double);
ScalarFunction tanhFunction() noexcept;
ScalarFunction sinFunction() noexcept;
} // namespace lanemaths
