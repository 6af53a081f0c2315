/* sin, cos and sincos for the Windows build, rounded correctly from quadruple precision.
 *
 * mingw-w64's own versions run on the x87 unit (fsin, fcos, fsincos), whose argument reduction
 * uses a 66-bit pi: near multiples of pi/2 they lose most of their bits (sin of the double nearest
 * pi comes out as 0x3ca1a60000000000 instead of 0x3ca1a62633145c07), and their results depend on
 * the processor's microcode. The oscillator tables must hold the same bits as on Linux, so the
 * Windows module links these instead: GCC's libquadmath evaluates in 113 bits, and rounding that
 * to double gives the correctly rounded result that glibc gives. They run only when the tables are
 * built (and in tests), never on the audio thread. */
#include <quadmath.h>

double sin(double x) { return (double)sinq((__float128)x); }

double cos(double x) { return (double)cosq((__float128)x); }

/* GCC turns a sin and a cos of the same argument into one sincos call. */
void sincos(double x, double* s, double* c) {
    __float128 q = (__float128)x;
    *s = (double)sinq(q);
    *c = (double)cosq(q);
}
