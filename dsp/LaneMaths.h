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

// y[i] = exp (x[i]) for i < count, within 1 ulp (x and y may be the same
// array), and its one-value form with the same bits.
void expOf (const double* x, double* y, size_t count) noexcept;
ScalarFunction expFunction() noexcept;

// Float tanh and sin within 1 ulp, one value at a time, for loops where each
// sample needs the one before; the build follows the target like the above.
using FloatFunction = float (*) (float);
FloatFunction tanhFloatFunction() noexcept;
FloatFunction sinFloatFunction() noexcept;

// values[0] and values[1] replaced by their float tanh within 1 ulp, in one
// call: for two channels that each need their previous sample.
using FloatPairFunction = void (*) (float* values) noexcept;
FloatPairFunction tanhFloatPairFunction() noexcept;
} // namespace lanemaths
